// The router object itself: lifetime, discovery of the router behind an address, the
// administrator-password tests, the cached radio facts, the host-name rule and the waits.
#include "setup/router/Hotspot.h"

#include <cstring>

#include "quill/client/Device.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupThread.h"
#include "setup/router/ProtocolText.h"
#include "sxi/core/StringBuilder.h"

namespace core = QUILL::Velmor_orla_core;
namespace wireless = QUILL::Velmor_orla_wirelessap;

namespace {

// The longest host name HostNameFromSsid builds, counted in UTF-16 units.
constexpr int32_t kHostNameMaxLength = 15;

// The identifier of the ui module's Settings service: the module's namespace URI (the action URIs
// of the module without their action name) followed by "Settings".
Sxi::String UiSettingsService() {
    // The no-slash case uses a length of 0, which yields plain "Settings". For example,
    // "a/b/GetRemoteSetting" gives "a/b/" and then "a/b/Settings".
    const char* uri = OrlaModule()->methods[QUILL::OrlaAction::GetRemoteSetting].actionUri;
    const char* slash = std::strrchr(uri, '/');
    return Sxi::String::FromAscii(uri, static_cast<int32_t>(slash ? slash - uri + 1 : 0)) + Sxi::String("Settings");
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Letters, digits and hyphens are kept; HostNameFromSsid turns any other unit into a hyphen.
bool IsHostNameCharacter(char16_t c) { return IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-'; }

}  // namespace

// A function-local static: one router object per process, built on first use and destroyed at
// exit, when its destructor deletes the device.
Hotspot& Hotspot::Instance() {
    static Hotspot hotspot;
    return hotspot;
}

Hotspot::Hotspot() { Reset(); }

Hotspot::~Hotspot() { DeleteDevice(); }

void Hotspot::Reset() {
    // The device is built once and kept across resets; only its password goes back to the factory
    // credential below.
    if (!device_) {
        device_ = new QUILL::Device();
        device_->SetPort(kPort);
        device_->SetUsername(kFactoryCredential);
    }
    lastResult_ = 0;
    sideEffects_ = 0;
    routerAddress_ = Sxi::Networking::Ip4Address();
    ssid_ = Sxi::String();
    passphrase_ = Sxi::String();
    // The stored password and the device's password are both reset to the factory credential, so
    // the next Discover with that password and the same address may skip discovery.
    adminPassword_ = Sxi::String(kFactoryCredential);
    UseDevicePassword(kFactoryCredential);
    needsDiscovery_ = false;
    hasDeviceInfo_ = false;
    hasUiSettingsService_ = false;
    modelNumber_ = description_ = firmwareVersion_ = serialNumber_ = Sxi::String();
    factorySsid_ = defaultSsidVelmor_ = defaultSsid_ = defaultSsid5GHz_ = Sxi::String();
    wanConnectionType_ = WanConnection::Unclear;
    wanIpAddress_ = Sxi::Networking::Ip4Address();
    // The thread is not owned and is only forgotten here; Wait refuses to run until one is set
    // again.
    setupThread_ = nullptr;
    routerAdapter_ = Sxi::Networking::IpNetworkAdapter();
    adminPasswordAccepted_ = false;
    adminPasswordIsDefault_ = false;
    modified_ = false;
    radioInfoCached_ = false;
    radioInfo_.Clear();
}

void Hotspot::DeleteDevice() {
    delete device_;
    device_ = nullptr;
}

void Hotspot::UseDevicePassword(const char* password) {
    if (device_) device_->SetPassword(password);
}

// --- Discovery -------------------------------------------------------------------------------------

int32_t Hotspot::Discover(const Sxi::Networking::Ip4Address& address, const Sxi::String& password) {
    // Discovery runs again only when it was asked for or when the address or password changed;
    // otherwise the cached facts stay and the call reports success.
    if (needsDiscovery_ || password != adminPassword_ || address != routerAddress_) {
        needsDiscovery_ = false;
        if (device_) device_->SetHostAddress(ToQuillIpAddress(address));
        UseDevicePassword(ProtocolText::Utf8(password).c_str());
        DiscoverDevice();
    } else {
        lastResult_ = 0;
    }
    // lastResult_ is whatever the discovery calls left. On failure the old address and password
    // stay stored, so a repeat call with the same arguments still differs from them and tries
    // again.
    if (lastResult_ < 0) {
        SetupLog(LogError, "Discover: failed with %1", ErrorCodeName(lastResult_));
    } else {
        routerAddress_ = address;
        adminPassword_ = password;
    }
    return lastResult_;
}

int32_t Hotspot::DiscoverAt(const Sxi::Networking::Ip4Address& address) { return Discover(address, adminPassword_); }

int32_t Hotspot::DiscoverWithPassword(const Sxi::String& password) { return Discover(routerAddress_, password); }

int32_t Hotspot::DiscoverDevice() {
    SetupLog(LogInfo, "Discover: discovering device...");
    CacheDeviceInfo();
    // Cleared even when discovery fails, so the next radio query fetches from the router now
    // addressed.
    radioInfoCached_ = false;
    return lastResult_;
}

bool Hotspot::CacheDeviceInfo() {
    core::GetDeviceInfoOutputStruct info;
    // On failure the previous model, serial and default names are left as they were.
    hasDeviceInfo_ = GetDeviceInfo(info);
    if (!hasDeviceInfo_) return false;

    // Cleared before the search, so a router that no longer lists the service does not keep the
    // flag.
    hasUiSettingsService_ = false;
    const Sxi::String uiSettings = UiSettingsService();
    auto services = info.GetServices();
    for (auto it = services.Begin(); it != services.End(); ++it) {
        // Null entries in the service list are skipped.
        if (*it && Sxi::String(*it) == uiSettings) hasUiSettingsService_ = true;
    }
    modelNumber_ = Sxi::String(info.GetModelNumber());
    description_ = Sxi::String(info.GetDescription());
    firmwareVersion_ = Sxi::String(info.GetFirmwareVersion());
    serialNumber_ = Sxi::String(info.GetSerialNumber());

    // The default network names end in the serial number's last five characters (all of a
    // shorter one).
    const Sxi::String suffix = serialNumber_.Mid(serialNumber_.Length() - 5);
    // For example, a serial ending in "ABCDE" gives "VelmorABCDE", "CorvaneABCDE" and
    // "CorvaneABCDE_5GHz".
    defaultSsidVelmor_ = Sxi::String::Format("Velmor%1", suffix);
    defaultSsid_ = Sxi::String::Format("Corvane%1", suffix);
    defaultSsid5GHz_ = Sxi::String::Format("Corvane%1_5GHz", suffix);
    SetupLog(LogInfo, "CacheDeviceInfo: (%1 f/w %2 s/n %3)", modelNumber_, firmwareVersion_, serialNumber_);

    // The default-password query runs only when the stored password was accepted; otherwise
    // adminPasswordIsDefault_ keeps its earlier value.
    if (TestAdminPassword(adminPasswordAccepted_) && adminPasswordAccepted_) {
        core::IsAdminPasswordDefaultOutputStruct isDefault;
        if (IsAdminPasswordDefault(isDefault)) adminPasswordIsDefault_ = isDefault.GetIsAdminPasswordDefault();
    }
    return true;
}

// --- Administrator password ------------------------------------------------------------------------

bool Hotspot::TestAdminPassword(bool& accepted) {
    core::CheckAdminPasswordResponseStruct response;
    if (CheckAdminPassword(response)) {
        // Any other failure leaves accepted unchanged and lastResult_ negative, so the function
        // answers false.
        accepted = true;
    } else if (lastResult_ == S_E_ORLARESULT_UNAUTHORIZED || lastResult_ == S_E_QUILLCLIENT_HTTP_AUTH) {
        // A router that refuses the credentials is there all the same: it answers with its result
        // "_ErrorUnauthorized" or with HTTP 401.
        accepted = false;
        // Clearing the error makes the refusal a successful test whose answer is "not accepted".
        lastResult_ = 0;
    }
    return lastResult_ >= 0;
}

int32_t Hotspot::CheckRouterPassword(const Sxi::String& candidate, bool& accepted) {
    // The candidate is tried on the shared device; the stored password is put back afterwards
    // whatever the outcome, so later calls keep using it.
    UseDevicePassword(ProtocolText::Utf8(candidate).c_str());
    bool candidateAccepted = false;
    // accepted is written only when the test itself worked; otherwise it keeps its incoming value.
    if (TestAdminPassword(candidateAccepted)) accepted = candidateAccepted;
    UseDevicePassword(ProtocolText::Utf8(adminPassword_).c_str());
    return lastResult_;
}

// --- Radio facts -----------------------------------------------------------------------------------

bool Hotspot::CacheRadioInfo() {
    // Cached facts answer without a request and clear the last error; only DiscoverDevice and
    // Reset drop the cache.
    if (radioInfoCached_) {
        lastResult_ = 0;
        return true;
    }
    radioInfoCached_ = GetRadioInfo(radioInfo_);
    // ssid_ and passphrase_ are taken from the router only when both are still empty, so values
    // already set are not overwritten.
    if (radioInfoCached_ && ssid_.IsEmpty() && passphrase_.IsEmpty()) {
        auto radios = radioInfo_.GetRadios();
        if (radios.Begin() != radios.End()) {
            // Only the first radio supplies the network name and passphrase.
            wireless::RadioSettingsStruct settings = (*radios.Begin()).GetSettings();
            ssid_ = Sxi::String(settings.GetSsid());
            switch (settings.GetSecurity()) {
            case wireless::WirelessSecurity::kNone:
                passphrase_ = Sxi::String();
                break;
            case wireless::WirelessSecurity::kWEP:
                // For WEP, only key 1 is used as the passphrase.
                passphrase_ = Sxi::String(settings.GetWepSettings().GetKey1());
                break;
            case wireless::WirelessSecurity::kWPA_Personal:
            case wireless::WirelessSecurity::kWPA2_Personal:
            case wireless::WirelessSecurity::kWPA_Mixed_Personal:
                passphrase_ = Sxi::String(settings.GetWpaPersonalSettings().GetPassphrase());
                break;
            // Any other security leaves the passphrase empty.
            default:
                break;
            }
        }
    }
    return radioInfoCached_;
}

int32_t Hotspot::IsAnyRadioSecured(bool& secured) {
    bool found = false;
    if (CacheRadioInfo()) {
        auto radios = radioInfo_.GetRadios();
        // Stops at the first secured radio; with no radios the answer is false.
        for (auto it = radios.Begin(); it != radios.End() && !found; ++it) {
            // An absent security value counts as secured.
            found = (*it).GetSettings().GetSecurity() != wireless::WirelessSecurity::kNone;
        }
    }
    // The output is written only on success; on failure the caller's value stays as it was.
    if (lastResult_ >= 0) secured = found;
    return lastResult_;
}

int32_t Hotspot::AreSsidsFactoryDefault(bool& factoryDefault) {
    // Starts true, so a router that reports no radios counts as all-default.
    bool allDefault = true;
    if (CacheRadioInfo()) {
        auto radios = radioInfo_.GetRadios();
        for (auto it = radios.Begin(); it != radios.End() && allDefault; ++it) {
            const Sxi::String ssid((*it).GetSettings().GetSsid());
            // Each radio's SSID must equal one of the three names derived from the serial in
            // CacheDeviceInfo.
            allDefault = ssid == defaultSsidVelmor_ || ssid == defaultSsid_ || ssid == defaultSsid5GHz_;
        }
    }
    if (lastResult_ >= 0) factoryDefault = allDefault;
    return lastResult_;
}

// --- Host name -------------------------------------------------------------------------------------

Sxi::String Hotspot::HostNameFromSsid(const Sxi::String& ssid) {
    // For example, "5G Home!" gives "G-Home-": the leading "5" is skipped, and the space and "!"
    // become hyphens. The trailing hyphen is then trimmed, leaving "G-Home".
    Sxi::StringBuilder name;
    for (int32_t i = 0; i < ssid.Length() && name.Length() < kHostNameMaxLength; ++i) {
        const char16_t unit = ssid[i];
        // Units before the first ASCII letter are dropped, so the name always starts with a
        // letter, or is empty when the SSID has no letter.
        if (name.IsEmpty()) {
            if (IsAsciiLetter(unit)) name.Append(unit);
        } else {
            // The length limit is checked before each append, so the name stops at 15 units.
            // Trimming trailing hyphens afterwards can make it shorter still.
            name.Append(IsHostNameCharacter(unit) ? unit : u'-');
        }
    }
    while (!name.IsEmpty() && name.At(name.Length() - 1) == u'-') name.Remove(name.Length() - 1, 1);
    const Sxi::String result = name.ToString();
    SetupLog(LogInfo, "HostNameFromSsid: %1 --> %2", ssid, result);
    return result;
}

// --- Waits -----------------------------------------------------------------------------------------

int32_t Hotspot::Wait(int64_t milliseconds) {
    // Without a setup thread there is nothing to wait on, so the call returns at once with an
    // error code.
    if (!setupThread_) {
        SetupLog(LogError, "Hotspot: a wait was asked for without a setup thread.");
        return kHotspotNoSetupThread;
    }
    return InterruptibleWait(*setupThread_, milliseconds);
}
