#pragma once
// Hotspot: the router object, one for the whole process (Instance), through which the setup talks
// to the router it is configuring. It owns the protocol device (the router's address, port 80,
// plain HTTP, the user "kelpo" and the administrator password), caches what it has learnt about the
// router, sends every ORLA action through SendOrlaRequest (result codes, side effects, retries) and
// performs the router operations the steps call.
//
// Every operation runs on the setup thread: the waits sleep that thread in 200 ms steps and end at
// its cancel or back (SetSetupThread before the first wait). Failures are result codes, never
// exceptions: 0 (or, where stated, 1) for success, a negative S_E_ code otherwise, and the code of
// the last request or operation stays in LastResult. The UI thread reads the cached facts only while
// the setup thread waits or has ended; the object has no lock.
//
// The computer side of the router link (the adapter that reaches the router, the reconnection after
// a restart, undoing a run by a factory reset) runs on the brand adapter classes over the router
// adapter.
#include <cstdint>

#include "quill/generated/Orla.h"
#include "setup/router/CorvaneConnectWifiAdapter.h"
#include "setup/router/CorvaneConnectWiredAdapter.h"
#include "sxi/core/Ip4Address.h"
#include "sxi/core/MacAddress.h"
#include "sxi/core/String.h"

class ThreadInterface;

// The system's generic codes the router object answers (the values of E_FAIL and E_NOTIMPL), for
// portable code without the Windows headers.
constexpr int32_t kHotspotFail = static_cast<int32_t>(0x80004005u);
constexpr int32_t kHotspotNotImplemented = static_cast<int32_t>(0x80004001u);
// A wait asked for while no setup thread is set (E_UNEXPECTED).
constexpr int32_t kHotspotNoSetupThread = static_cast<int32_t>(0x8000FFFFu);

// Bits of the side effects the last ORLA reply announced.
namespace SideEffect {
constexpr uint32_t DeviceRestart = 1;
constexpr uint32_t DhcpRestart = 2;
constexpr uint32_t WiredInterruption = 4;
constexpr uint32_t WirelessInterruption = 8;
constexpr uint32_t WanInterruption = 16;
}  // namespace SideEffect

// Bits of the firmware-update state (reach and leave masks of PollForFirmwareUpdateStateChange).
namespace FirmwareState {
constexpr int32_t None = 0;  // a pending operation of an unknown kind
constexpr int32_t Idle = 1;
constexpr int32_t UpdateReady = 2;
constexpr int32_t Checking = 4;
constexpr int32_t Downloading = 8;
constexpr int32_t Installing = 16;
constexpr int32_t Rebooting = 32;
constexpr int32_t CheckFailed = 64;
constexpr int32_t DownloadFailed = 128;
constexpr int32_t InstallFailed = 256;
}  // namespace FirmwareState

// WAN connection types (GetWanConnectionType).
namespace WanConnection {
constexpr int32_t Dhcp = 0;
constexpr int32_t Other = 1;  // connected or connecting with anything but DHCP (PPPoE, ...)
constexpr int32_t Unclear = 2;
constexpr int32_t Disconnected = 3;
constexpr int32_t Detecting = 4;
}  // namespace WanConnection

class Hotspot {
public:
    // The router's factory administrator credential: the user name for the whole run and the
    // first password.
    static constexpr const char* kFactoryCredential = "kelpo";
    static constexpr uint16_t kPort = 80;
    // Each ORLA request may take this long; tests may lower it with SetRequestTimeoutSeconds.
    static constexpr int kRequestTimeoutSeconds = 60;

    // The process's router object, made on first use.
    static Hotspot& Instance();

    // The program uses Instance; a test may make objects of its own.
    Hotspot();
    ~Hotspot();
    Hotspot(const Hotspot&) = delete;
    Hotspot& operator=(const Hotspot&) = delete;

    // The one hook on the request time-out (kRequestTimeoutSeconds), for tests that make a router
    // time out without waiting a minute of real time.
    void SetRequestTimeoutSeconds(int seconds) { requestTimeoutSeconds_ = seconds; }

    // --- Lifetime and discovery --------------------------------------------------------------------

    // Every member back to its first value: factory credential, no address, no facts, no setup
    // thread, not modified. The device stays; one dropped by DeleteDevice is made again.
    void Reset();
    // Drops the protocol device (the close path); later requests fail with the client's
    // invalid-argument code.
    void DeleteDevice();
    // Finds the router at an address with a password: unless the address and password are those of
    // the last successful discovery (and InvalidateDiscovery was not called), asks the router for
    // its facts and tests the password. A wrong password still succeeds (IsAdminPasswordAccepted
    // tells); on failure the stored address and password stay as they were.
    int32_t Discover(const Sxi::Networking::Ip4Address& address, const Sxi::String& password);
    int32_t DiscoverAt(const Sxi::Networking::Ip4Address& address);
    int32_t DiscoverWithPassword(const Sxi::String& password);
    int32_t DiscoverDevice();
    // The next Discover contacts the router even with an unchanged address and password.
    void InvalidateDiscovery() { needsDiscovery_ = true; }
    // GetDeviceInfo into the cached facts and the default network names, then the password test.
    bool CacheDeviceInfo();
    // GetRadioInfo into the cache, once until the next discovery or radio change.
    bool CacheRadioInfo();

    // --- Administrator password --------------------------------------------------------------------

    // CheckAdminPassword with the device's credentials: accepted true on success, false when the
    // router refuses them (then LastResult is 0); other failures leave accepted alone. True when
    // LastResult is not negative.
    bool TestAdminPassword(bool& accepted);
    // TestAdminPassword with a candidate password; the stored password never changes.
    int32_t CheckRouterPassword(const Sxi::String& candidate, bool& accepted);

    // --- Radio facts (from the cached radio list; the out flag only when the result is not negative)

    int32_t IsAnyRadioSecured(bool& secured);
    int32_t AreSsidsFactoryDefault(bool& factoryDefault);

    // The LAN host name made of an SSID: from its first ASCII letter on, letters, digits and '-'
    // kept and any other unit as '-', at most 15 characters, no trailing '-'.
    static Sxi::String HostNameFromSsid(const Sxi::String& ssid);

    // --- Accessors (no request is sent) ------------------------------------------------------------

    int32_t LastResult() const { return lastResult_; }
    uint32_t SideEffects() const { return sideEffects_; }
    Sxi::Networking::Ip4Address GetRouterAddress() const { return routerAddress_; }
    Sxi::String GetSsid() const { return ssid_; }
    Sxi::String GetPassphrase() const { return passphrase_; }
    Sxi::String GetAdminPassword() const { return adminPassword_; }
    Sxi::String GetModelNumber() const { return modelNumber_; }
    Sxi::String GetDescription() const { return description_; }
    Sxi::String GetFirmwareVersion() const { return firmwareVersion_; }
    Sxi::String GetSerialNumber() const { return serialNumber_; }
    Sxi::String GetFactorySsid() const { return factorySsid_; }
    void SetFactorySsid(const Sxi::String& ssid) { factorySsid_ = ssid; }
    Sxi::String GetDefaultSsidVelmor() const { return defaultSsidVelmor_; }
    Sxi::String GetDefaultSsid() const { return defaultSsid_; }
    Sxi::String GetDefaultSsid5GHz() const { return defaultSsid5GHz_; }
    bool IsModelNumber(const Sxi::String& model) const { return modelNumber_ == model; }
    bool HasDeviceInfo() const { return hasDeviceInfo_; }
    bool HasUiSettingsService() const { return hasUiSettingsService_; }
    bool IsAdminPasswordAccepted() const { return adminPasswordAccepted_; }
    bool HasDefaultAdminPassword() const { return adminPasswordIsDefault_; }
    bool WasModified() const { return modified_; }
    int32_t GetCachedWanConnectionType() const { return wanConnectionType_; }
    Sxi::Networking::Ip4Address GetCachedWanIpAddress() const { return wanIpAddress_; }
    ThreadInterface* GetSetupThread() const { return setupThread_; }
    // The computer's adapter that reaches the router (the empty adapter until one is chosen).
    Sxi::Networking::IpNetworkAdapter GetRouterAdapter() const { return routerAdapter_; }
    // The adapter of this id, of the type the system classifies it as.
    void SetRouterAdapter(const Sxi::String& adapterId);
    void SetSetupThread(ThreadInterface* thread) { setupThread_ = thread; }
    // When the router's facts are known, deletes the computer's Wi-Fi profile of the factory network.
    void DeleteFactoryProfile();

    // --- ORLA requests -----------------------------------------------------------------------------

    // Sends the action with this index of the ORLA table (only the 28 actions below are known:
    // any other index returns false at once, LastResult unchanged), retrying as the router's
    // answers ask; the reply lands in the response tree. True when LastResult is not negative.
    bool SendOrlaRequest(int32_t actionIndex, QUILL_Member* input, QUILL_Member* response);

    // Typed wrappers: output-shaped ones copy the reply's output into the caller's structure (also
    // when the request failed), input-shaped ones send the caller's input.
    bool CheckAdminPassword(QUILL::Velmor_orla_core::CheckAdminPasswordResponseStruct& response);
    bool FactoryReset();
    bool GetDeviceInfo(QUILL::Velmor_orla_core::GetDeviceInfoOutputStruct& output);
    bool IsAdminPasswordDefault(QUILL::Velmor_orla_core::IsAdminPasswordDefaultOutputStruct& output);
    bool SetAdminPassword(const QUILL::Velmor_orla_core::SetAdminPasswordStruct& input);
    bool SetUnsecuredWiFiWarning(const QUILL::Velmor_orla_core::SetUnsecuredWiFiWarningStruct& input);
    bool GetDevices(const QUILL::Velmor_orla_devicelist::GetDevicesStruct& input,
                    QUILL::Velmor_orla_devicelist::GetDevicesOutputStruct& output);
    bool SetDeviceProperties(const QUILL::Velmor_orla_devicelist::SetDevicePropertiesStruct& input);
    bool GetFirmwareUpdateSettings(QUILL::Velmor_orla_firmwareupdate::GetFirmwareUpdateSettingsOutputStruct& output);
    bool GetFirmwareUpdateStatus(QUILL::Velmor_orla_firmwareupdate::GetFirmwareUpdateStatusOutputStruct& output);
    bool SetFirmwareUpdateSettings(const QUILL::Velmor_orla_firmwareupdate::SetFirmwareUpdateSettingsStruct& input);
    bool UpdateFirmwareNow(const QUILL::Velmor_orla_firmwareupdate::UpdateFirmwareNowStruct& input);
    bool GetGuestNetworkSettings(QUILL::Velmor_orla_guestnetwork::GetGuestNetworkSettingsOutputStruct& output);
    bool SetGuestNetworkSettings(const QUILL::Velmor_orla_guestnetwork::SetGuestNetworkSettingsStruct& input);
    bool GetTimeSettings(QUILL::Velmor_orla_locale::GetTimeSettingsOutputStruct& output);
    bool SetTimeSettings(const QUILL::Velmor_orla_locale::SetTimeSettingsStruct& input);
    bool GetOwnedNetworkID(QUILL::Velmor_orla_ownednetwork::GetOwnedNetworkIDOutputStruct& output);
    bool GetLANSettings(QUILL::Velmor_orla_router::GetLANSettingsOutputStruct& output);
    bool GetMACAddressCloneSettings(QUILL::Velmor_orla_router::GetMACAddressCloneSettingsOutputStruct& output);
    bool GetWANSettings(QUILL::Velmor_orla_router::GetWANSettingsOutputStruct& output);
    bool GetWANStatus(QUILL::Velmor_orla_router::GetWANStatusOutputStruct& output);
    bool SetLANSettings(const QUILL::Velmor_orla_router::SetLANSettingsStruct& input);
    bool SetMACAddressCloneSettings(const QUILL::Velmor_orla_router::SetMACAddressCloneSettingsStruct& input);
    bool SetWANSettings(const QUILL::Velmor_orla_router::SetWANSettingsStruct& input);
    bool GetRemoteSetting(QUILL::Velmor_orla_ui::GetRemoteSettingOutputStruct& output);
    bool SetRemoteSetting(const QUILL::Velmor_orla_ui::SetRemoteSettingStruct& input);
    bool GetRadioInfo(QUILL::Velmor_orla_wirelessap::GetRadioInfoOutputStruct& output);
    bool SetRadioSettings(const QUILL::Velmor_orla_wirelessap::SetRadioSettingsStruct& input);

    // --- Router operations (each returns LastResult unless stated) --------------------------------

    // Guest network on, every radio to the new name with a WPA-Mixed-Personal key, the unsecured
    // Wi-Fi warning off, the computer reconnected. A refused radio change is returned unless the
    // router shows the new name and key on every radio all the same.
    int32_t ConfigureWifi(const Sxi::String& ssid, const Sxi::String& passphrase, const Sxi::String& guestSsid,
                          const Sxi::String& guestPassword);
    // Names the router's own entry of its device list and derives its LAN host name.
    int32_t SetDeviceName(const Sxi::String& name);
    // The router's time zone and daylight-saving flag from the computer's. When the computer's zone
    // cannot be read or the router offers no zone at its offset, nothing is sent.
    int32_t SetTimeZoneFromPc();
    int32_t SetTimeZone(const Sxi::String& timeZoneId, bool autoAdjustForDst);
    // A new administrator password, used from then on; nothing is stored when the router refuses it.
    int32_t SetRouterPassword(const Sxi::String& password);
    // WAN MAC cloning on with this address; 1 when the router already clones it.
    int32_t CloneMacAddress(const Sxi::Networking::MacAddress& mac);
    int32_t GetFirmwareAutoUpdate(bool& automaticInstall, int32_t& startMinute, int32_t& durationMinutes);
    int32_t SetFirmwareAutoUpdate(bool automaticInstall, int32_t startMinute, int32_t durationMinutes);
    int32_t IsRemoteSettingEnabled(bool& enabled);
    int32_t SetRemoteSettingEnabled(bool enabled);
    // Whether the router's network already has an owner.
    int32_t HasOwnedNetworkId(bool& owned);
    // wanStatus: Indeterminate 0 .. Connected 4; wanType: DHCP 0, PPPoE 1, ... (-1 when absent).
    int32_t GetWanStatus(bool& detecting, int32_t& wanStatus, int32_t& wanType);
    // One of WanConnection, also cached.
    int32_t GetWanConnectionType(int32_t& type);
    int32_t GetWanIpAddress(Sxi::Networking::Ip4Address& address);
    // Asks every 5 s for up to 60 s until the router is connected with an address;
    // S_E_ADAPTER_NO_IP_TIMEOUT without one.
    int32_t PollForWanIpAddress(Sxi::Networking::Ip4Address& address);
    int32_t SetPppoeCredentials(const Sxi::String& user, const Sxi::String& password);
    int32_t UpdateFirmware(bool onlyCheck);
    int32_t CheckForFirmwareUpdate() { return UpdateFirmware(true); }
    int32_t StartFirmwareUpdate() { return UpdateFirmware(false); }
    // Asks every 500 ms until the state enters one of reach or leaves every state of leave (masks
    // of FirmwareState; 0 ignores one): 0 then, kHotspotFail when the time ran out.
    int32_t PollForFirmwareUpdateStateChange(int32_t reach, int32_t leave, int64_t timeoutMilliseconds,
                                             int32_t& state);
    static Sxi::String FirmwareUpdateStateName(int32_t state);

    // --- The router adapter ------------------------------------------------------------------------

    // The router adapter is a wireless IP adapter (type exactly 0x81).
    bool IsRouterAdapterWireless() const;
    CorvaneConnectWifiAdapter GetRouterWifiAdapter() const { return CorvaneConnectWifiAdapter(routerAdapter_); }
    CorvaneConnectWiredAdapter GetRouterWiredAdapter() const { return CorvaneConnectWiredAdapter(routerAdapter_); }
    // The DNS cache flush through the brand adapter of the router adapter's kind.
    bool FlushDnsCache();
    // Whether the router being configured answers at the adapter's gateway (a fresh discovery
    // there); checked up to three times 1 s apart while no gateway or another device answers.
    int32_t PollForAdapterConnectedToHotspot(const Sxi::Networking::IpNetworkAdapter& adapter);
    int32_t CheckForAdapterConnectedToHotspot(const Sxi::Networking::IpNetworkAdapter& adapter);

    // --- Joining Wi-Fi networks ---------------------------------------------------------------------

    // Joins the network of the profile (keeping the profile with save) until the router answers
    // behind the adapter; after an association or address time-out the adapter is switched off and
    // on and the join tried once more. Stores the network's name and key as the router's.
    int32_t ConnectToWirelessProfile(const Sxi::Networking::WirelessIpAdapter& adapter,
                                     const Sxi::Networking::WLanConnectionProfile& profile, bool save);
    int32_t ConnectToWirelessProfileInternal(const Sxi::Networking::WirelessIpAdapter& adapter,
                                             const Sxi::Networking::WLanConnectionProfile& profile, bool save);
    // Off, 5 s, on, 5 s: 0, or S_E_ADAPTER_NO_IP_TIMEOUT when a switch failed.
    int32_t ResetWirelessAdapter(CorvaneConnectWifiAdapter& adapter);
    // Waits up to 150 s for the network to show in the scans, then joins it (with the password when
    // it is secured); beacon is the network found.
    int32_t ConnectToWirelessNetwork(const Sxi::Networking::WirelessIpAdapter& adapter, const Sxi::String& ssid,
                                     const Sxi::String& password, Sxi::Networking::WLanBeacon& beacon, bool save);
    int32_t PollForSpecificWirelessNetwork(const Sxi::Networking::WirelessIpAdapter& adapter, const Sxi::String& ssid,
                                           bool passwordGiven, Sxi::Networking::WLanBeacon& beacon);
    // One scan: the first network of that name (a secured one when a password was given), or
    // S_E_SPECIFIC_SSID_NOT_FOUND.
    int32_t CheckForSpecificWirelessNetwork(const Sxi::Networking::WirelessIpAdapter& adapter, const Sxi::String& ssid,
                                            bool passwordGiven, Sxi::Networking::WLanBeacon& beacon);

    // --- Reconnection and undo ---------------------------------------------------------------------

    // Brings the computer back onto the router after a restart, with this network name and key (a
    // wireless router adapter joins it, a wired one renews its lease), and finds the router again.
    int32_t ReconnectToHotspotAfterReboot(const Sxi::String& ssid, const Sxi::String& password, bool saveProfile);
    // ReconnectToHotspotAfterReboot when the last reply announced a restart or an interruption of
    // the LAN side (a WAN interruption alone needs none); 0 otherwise.
    int32_t ReconnectToHotspotAfterSideEffects();
    // FactoryReset, the wait for the router to come back, the computer's profile of the run's network
    // deleted and Reset. A computer that lost the router rejoins its current network first; when the
    // router stays out of reach nothing is sent and the failure is returned (the object is kept).
    int32_t FactoryResetAndWait(bool reconnect);
    // When this run changed the router: FactoryResetAndWait (with a reconnection); 0 otherwise.
    int32_t UndoChanges();
    int32_t UndoChangesAndReconnect();
    // Deletes the computer's stored Wi-Fi profile of an SSID.
    void DeleteWirelessProfile(const Sxi::String& ssid);

    // --- Waits -------------------------------------------------------------------------------------

    // An interruptible wait on the setup thread: 200 ms steps, each followed by the cancel and back
    // check point. kHotspotNoSetupThread when no setup thread is set.
    int32_t Wait(int64_t milliseconds);

private:
    // Sets the device's password (a C string in the form the caller chose).
    void UseDevicePassword(const char* password);
    // The side-effect bits of a reply's "sideEffects" list, each entry logged.
    void RecordSideEffects(int32_t actionIndex, QUILL_Member* response);
    // The pause between two attempts of a request; false (and LastResult the code) when the user
    // cancelled or went back meanwhile.
    bool PauseBetweenAttempts();
    // After a change request: when it succeeded, the router counts as modified and the
    // reconnection its side effects ask for follows. A failed request or reconnection gives its
    // code, else LastResult.
    int32_t AfterChange(bool changed);
    // Whether a fresh GetRadioInfo shows this name and key on every radio.
    bool RadiosShow(const Sxi::String& ssid, const Sxi::String& passphrase);
    // The wired half of ReconnectToHotspotAfterReboot: renewing the lease until the router answers
    // at the gateway, for up to 120 s; checked tells whether the router was asked at all.
    int32_t ReconnectWired(bool& checked);
    // The discovery that ends a reconnection, at the router adapter's gateway (askAgain: even when
    // the address and password are those of the last discovery).
    int32_t DiscoverAtRouterAdapter(bool askAgain);
    // The cancel and back check point without a sleep (kHotspotNoSetupThread without a thread).
    int32_t CheckPoint();
    // Before a factory reset: 0 when the router answers behind the router adapter, else the result
    // of rejoining the router's current network.
    int32_t RejoinRouterBeforeReset();
    // SetTimeSettings with these values, then what a change asks for.
    int32_t SendTimeSettings(const char* timeZoneId, bool autoAdjustForDst);

    QUILL::Device* device_ = nullptr;
    int32_t lastResult_ = 0;
    uint32_t sideEffects_ = 0;
    Sxi::Networking::Ip4Address routerAddress_;
    Sxi::String ssid_;
    Sxi::String passphrase_;
    Sxi::String adminPassword_;
    bool needsDiscovery_ = false;
    bool hasDeviceInfo_ = false;
    bool hasUiSettingsService_ = false;
    Sxi::String modelNumber_;
    Sxi::String description_;
    Sxi::String firmwareVersion_;
    Sxi::String serialNumber_;
    Sxi::String factorySsid_;
    Sxi::String defaultSsidVelmor_;
    Sxi::String defaultSsid_;
    Sxi::String defaultSsid5GHz_;
    int32_t wanConnectionType_ = WanConnection::Unclear;
    Sxi::Networking::Ip4Address wanIpAddress_;
    ThreadInterface* setupThread_ = nullptr;
    Sxi::Networking::IpNetworkAdapter routerAdapter_;
    bool adminPasswordAccepted_ = false;
    bool adminPasswordIsDefault_ = false;
    bool modified_ = false;
    bool radioInfoCached_ = false;
    QUILL::Velmor_orla_wirelessap::GetRadioInfoOutputStruct radioInfo_;
    int requestTimeoutSeconds_ = kRequestTimeoutSeconds;
};

// The adapter is enabled and connected and its gateway is a private or public address.
bool HasUsableGateway(const Sxi::Networking::IpNetworkAdapter& adapter);
// The adapter is associated with a network of this name (any access point).
bool IsConnectedToSsid(const Sxi::Networking::WirelessIpAdapter& adapter, const Sxi::String& ssid);

// Conversions between the platform's address values and the protocol's.
QUILL::IPAddressValue ToQuillIpAddress(const Sxi::Networking::Ip4Address& address);
Sxi::Networking::Ip4Address FromQuillIpAddress(const QUILL::IPAddressValue& address);
QUILL::MACAddressValue ToQuillMacAddress(const Sxi::Networking::MacAddress& mac);
Sxi::Networking::MacAddress FromQuillMacAddress(const QUILL::MACAddressValue& mac);
