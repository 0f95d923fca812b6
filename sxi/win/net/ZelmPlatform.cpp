// The Wi-Fi back end over the maker's network-management platform: every operation obtains the
// platform afresh through COM (in process), walks to the adapter's interfaces and converts what
// the platform answers into the Wi-Fi records.
#include "sxi/win/net/ZelmPlatform.h"

#include "host/win/com.h"
#include "host/win/time.h"
#include "host/win/variant.h"
#include "host/win/zelm.h"
#include "sxi/core/Trace.h"
#include "sxi/core/WifiChannel.h"

namespace Sxi::Networking {

namespace {

// How long a connect waits for the association with the requested network, and how often it
// looks. Measured on the tick count, so a change of the clock neither ends nor stretches it.
constexpr uint64_t kConnectWaitMs = 120000;
// With a 120000 ms limit and a 1000 ms pause, Connect checks about 120 times, and each check finds
// the platform and adapter again.
constexpr DWORD kConnectPollMs = 1000;
// What a started scan is given before the networks are read.
constexpr DWORD kScanWaitMs = 6000;

// The feature id that IsAvailable asks the platform root for. A nonzero answer turns the platform
// path on.
constexpr LONG kFeatureWifi = 0x8000;

// Holds one reference of an interface and releases it at the end of the scope.
template <class T>
class Ref {
public:
    // Starts empty, and copying is removed so that each reference is released exactly once.
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { Reset(); }
    void Reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }
    // Releases any reference held before handing out the slot, so reusing a Ref for a second
    // out-parameter never leaks the first.
    T** Out() {
        Reset();
        return &p_;
    }
    // The same slot typed for calls that take void** or IUnknown**.
    void** OutVoid() { return reinterpret_cast<void**>(Out()); }
    IUnknown** OutUnknown() { return reinterpret_cast<IUnknown**>(Out()); }
    T* operator->() const { return p_; }
    T* Get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// COM in the multithreaded apartment for one operation; a thread already in another apartment
// keeps it. Uninitialised only after its own successful initialisation.
class ComScope {
public:
    // When the thread is already in the multithreaded apartment, CoInitializeEx answers S_FALSE,
    // which still counts as success and is balanced by CoUninitialize. A thread in a
    // single-threaded apartment gets a failure and keeps its apartment without an uninitialise.
    ComScope() : init_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        if (SUCCEEDED(init_)) CoUninitialize();
    }

private:
    HRESULT init_;
};

// A BSTR owned for one call.
class Bstr {
public:
    // The length is passed explicitly, so the BSTR holds the whole String, including any embedded
    // NUL.
    explicit Bstr(const String& text) : value_(SysAllocStringLen(text.Units(), static_cast<UINT>(text.Length()))) {}
    Bstr() = default;
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    // SysFreeString accepts a null BSTR, so an empty or never-filled Bstr is freed without a
    // check.
    ~Bstr() { SysFreeString(value_); }
    BSTR* Out() {
        // The old value is freed before its address is handed out, so a second out-call does not
        // leak the first string.
        SysFreeString(value_);
        value_ = nullptr;
        return &value_;
    }
    BSTR Get() const { return value_; }
    // The text with the BSTR's own length.
    String Text() const { return value_ ? String(value_, static_cast<int32_t>(SysStringLen(value_))) : String(); }

private:
    BSTR value_ = nullptr;
};

bool GetRoot(Ref<IZelmPlatformRoot>& root) {
    Ref<IServiceProvider> provider;
    // In process only: no out-of-process or remote server is tried.
    HRESULT hr = CoCreateInstance(CLSID_ZelmPlatform, nullptr, CLSCTX_INPROC_SERVER, IID_IServiceProvider, provider.OutVoid());
    if (hr != S_OK) {
        // One second attempt, which may also answer S_FALSE with the provider.
        hr = CoCreateInstance(CLSID_ZelmPlatform, nullptr, CLSCTX_INPROC_SERVER, IID_IServiceProvider, provider.OutVoid());
        // Only a failure ends here. S_FALSE passes and is followed by the null check below.
        if (FAILED(hr)) return false;
    }
    if (!provider) return false;
    // The root comes from the provider's service. True only when the query succeeded and a root
    // came back.
    return SUCCEEDED(provider->QueryService(SID_ZelmPlatformRoot, IID_IZelmPlatformRoot, root.OutVoid())) && root;
}

bool GetAdapter(const String& adapterId, Ref<IZelmWLANAdapter>& adapter) {
    Ref<IZelmPlatformRoot> root;
    if (!GetRoot(root)) return false;
    Ref<IZelmDeviceCollection> devices;
    if (FAILED(root->GetDevices(devices.Out())) || !devices) return false;
    Ref<IZelmEnumerator> items;
    // The enumerator's arguments are passed to the platform as they stand.
    if (FAILED(devices->Enumerate(13, 0, 0, 1, items.Out())) || !items) return false;
    // Every item is looked at; the adapter of the matching device is the result.
    for (;;) {
        Ref<IUnknown> item;
        ULONG fetched = 0;
        // Any answer other than S_OK ends the walk, including S_FALSE at the end of the items.
        if (items->Next(1, item.Out(), &fetched) != S_OK) break;
        if (!item) continue;
        Ref<IZelmDevice> device;
        if (FAILED(item->QueryInterface(IID_IZelmDevice, device.OutVoid())) || !device) continue;
        Bstr identifier;
        if (FAILED(device->GetIdentifier(identifier.Out()))) continue;
        // The device's identifier is compared exactly with the adapter id. Devices whose
        // identifier cannot be read are skipped.
        if (identifier.Text() != adapterId) continue;
        Ref<IZelmWLANAdapter> found;
        if (SUCCEEDED(device->QueryInterface(IID_IZelmWLANAdapter, found.OutVoid())) && found) {
            adapter.Reset();
            // The extra reference belongs to the caller's Ref, because found releases its own at
            // the end of the iteration. A later match replaces an earlier one in the caller's Ref.
            found->AddRef();
            *adapter.Out() = found.Get();
        }
    }
    return static_cast<bool>(adapter);
}

bool GetService(const String& adapterId, Ref<IZelmWLANService>& service) {
    Ref<IZelmWLANAdapter> adapter;
    if (!GetAdapter(adapterId, adapter)) return false;
    // The WLAN service is another interface of the same adapter object.
    return SUCCEEDED(adapter->QueryInterface(IID_IZelmWLANService, service.OutVoid())) && service;
}

String TextOf(IZelmText* text) {
    Bstr value;
    // A null text object or a failed read both give an empty string.
    if (!text || FAILED(text->GetText(value.Out()))) return String();
    return value.Text();
}

// The platform writes hardware addresses with '-' or ':' between the bytes.
Bssid ParseBssid(const String& text) { return Bssid(text.Replace(String("-"), String(":"))); }

// ---- Value mappings ----

WLanTypes PhyTypes(LONG flags) {
    // Each platform phy bit maps to one WLanType bit. Unknown bits are dropped, so 0 means no
    // known type.
    WLanTypes types = 0;
    if (flags & ZELM_PHY_B) types |= WLanType80211b;
    if (flags & ZELM_PHY_A) types |= WLanType80211a;
    if (flags & ZELM_PHY_G) types |= WLanType80211g;
    if (flags & ZELM_PHY_N) types |= WLanType80211n;
    return types;
}

// Levels 2 to 6 map to 15 to 255 in steps of 60. Example: level 4 gives 135. Any other level,
// including the 0 set after a failed read, gives 0.
uint8_t SignalByte(LONG level) {
    switch (level) {
        case 2: return 15;
        case 3: return 75;
        case 4: return 135;
        case 5: return 195;
        case 6: return 255;
        default: return 0;
    }
}

// kHz is turned into MHz by integer division before FrequencyToChannel. Example: 2437000 kHz is
// passed as 2437. A nonpositive value, as after a failed read, gives channel 0.
int32_t ChannelOf(LONG kHz) { return kHz > 0 ? static_cast<int32_t>(FrequencyToChannel(static_cast<uint32_t>(kHz) / 1000)) : 0; }

// Every {authentication, cipher, cipher} the two flag words describe, authentication from the
// strongest bit down, ciphers in the platform's order.
Array<WLanSecurity> Securities(LONG authentication, LONG encryption) {
    Array<WLanSecurity> list;
    // Either word being 0, as after a failed read, gives one Unknown entry. Because any nonzero
    // authentication word sets a known bit or a bit outside known, the list is never empty, which
    // FromPlatform's [0] relies on.
    if (authentication == 0 || encryption == 0) {
        list.Append(WLanSecurity::Unknown);
        return list;
    }
    static const struct {
        LONG bit;
        int32_t code;
    } kAuthentications[] = {{ZELM_AUTH_WPA2_PSK, WLanAuthenticationWpa2Psk}, {ZELM_AUTH_WPA2, WLanAuthenticationWpa2},
                            {ZELM_AUTH_OTHER, WLanAuthenticationUnknown},   {ZELM_AUTH_WPA_PSK, WLanAuthenticationWpaPsk},
                            {ZELM_AUTH_WPA, WLanAuthenticationWpa},         {ZELM_AUTH_SHARED, WLanAuthenticationSharedKey},
                            {ZELM_AUTH_OPEN, WLanAuthenticationOpen}};
    LONG known = 0;
    // The union of all listed authentication bits, used below to find bits that none of them
    // covers.
    for (const auto& entry : kAuthentications) known |= entry.bit;
    LONG cipherBits = encryption;
    // The combined TKIP+AES bit is split into the separate bits so that both ciphers are listed.
    if (cipherBits & ZELM_ENCRYPTION_TKIP_AES) cipherBits = (cipherBits & ~ZELM_ENCRYPTION_TKIP_AES) | ZELM_ENCRYPTION_TKIP | ZELM_ENCRYPTION_AES;
    auto appendCiphers = [&](int32_t auth) {
        auto add = [&](int32_t cipher) { list.Append(WLanSecurity(auth, cipher, cipher)); };
        // Each authentication gets AES then TKIP when both are set; otherwise the first of TKIP,
        // WEP, none or unknown that applies. Example: WPA2-PSK with WPA-PSK over TKIP+AES gives
        // Wpa2Psk/Aes, Wpa2Psk/Tkip, WpaPsk/Aes, WpaPsk/Tkip.
        if (cipherBits & ZELM_ENCRYPTION_AES) {
            add(WLanEncryptionAes);
            if (cipherBits & ZELM_ENCRYPTION_TKIP) add(WLanEncryptionTkip);
        } else if (cipherBits & ZELM_ENCRYPTION_TKIP) {
            add(WLanEncryptionTkip);
        } else if (cipherBits & (ZELM_ENCRYPTION_WEP104 | ZELM_ENCRYPTION_WEP40)) {
            add(WLanEncryptionWep);
        } else if (cipherBits & ZELM_ENCRYPTION_NONE) {
            add(WLanEncryptionNone);
        } else {
            add(WLanEncryptionUnknown);
        }
    };
    for (const auto& entry : kAuthentications)
        if (authentication & entry.bit) appendCiphers(entry.code);
    // Bits outside the known set add an Unknown authentication entry after the known ones.
    if (authentication & ~known) appendCiphers(WLanAuthenticationUnknown);
    return list;
}

// The platform's flags for a profile's authentication and unicast cipher; false for a pair the
// platform cannot store.
bool PlatformSecurity(const WLanSecurity& security, LONG& authentication, LONG& encryption) {
    static const struct {
        int32_t auth, cipher;
        LONG platformAuth, platformEncryption;
    } kPairs[] = {{WLanAuthenticationWpa2Psk, WLanEncryptionAes, ZELM_AUTH_WPA2_PSK, ZELM_ENCRYPTION_AES},
                  {WLanAuthenticationWpa2Psk, WLanEncryptionTkip, ZELM_AUTH_WPA2_PSK, ZELM_ENCRYPTION_TKIP},
                  {WLanAuthenticationWpaPsk, WLanEncryptionAes, ZELM_AUTH_WPA_PSK, ZELM_ENCRYPTION_AES},
                  {WLanAuthenticationWpaPsk, WLanEncryptionTkip, ZELM_AUTH_WPA_PSK, ZELM_ENCRYPTION_TKIP},
                  {WLanAuthenticationOpen, WLanEncryptionWep, ZELM_AUTH_OPEN, ZELM_ENCRYPTION_WEP40},
                  {WLanAuthenticationOpen, WLanEncryptionNone, ZELM_AUTH_OPEN, ZELM_ENCRYPTION_NONE}};
    // The match is on authentication and unicast cipher only; the group cipher is not compared.
    // WEP is always written as WEP-40. Any other pair, such as shared key or enterprise WPA, gives
    // false.
    for (const auto& pair : kPairs) {
        if (pair.auth == security.authentication && pair.cipher == security.unicastEncryption) {
            authentication = pair.platformAuth;
            encryption = pair.platformEncryption;
            return true;
        }
    }
    return false;
}

WLanConnectionProfile FromPlatform(IZelmWLANProfile* platform) {
    Ref<IZelmText> ssidText;
    String ssid;
    if (SUCCEEDED(platform->GetSsid(ssidText.Out()))) ssid = TextOf(ssidText.Get());
    // Failed reads leave the defaults: 0 flags give an Unknown security, and autoConnect 1 gives
    // automatic mode. The key is never read back, so the profile has an empty key.
    LONG encryption = 0, authentication = 0, autoConnect = 1;
    platform->GetEncryptionFlags(&encryption);
    platform->GetAuthenticationFlags(&authentication);
    platform->GetAutoConnect(&autoConnect);
    // The first entry is the strongest authentication with AES preferred, as Securities orders
    // them.
    WLanSecurity security = Securities(authentication, encryption)[0];
    return WLanConnectionProfile(ssid, String(), security.authentication, security.unicastEncryption, security.groupEncryption,
                                 autoConnect == 0 ? WLanConnectionProfile::kModeManual : WLanConnectionProfile::kModeAutomatic);
}

// Writes a valid profile into a platform profile; false (traced) at the first step that fails.
// The passphrase never reaches the trace.
bool FillPlatform(IZelmWLANProfile* platform, const WLanConnectionProfile& profile) {
    const String& ssid = profile.GetSsid();
    // Only a valid profile is written. An invalid one is stopped before any setter is called.
    if (!profile.IsValid()) {
        Trace(0, "The provided Profile is not valid and cannot be converted into an IZelmWLANProfile");
        return false;
    }
    Bstr name(ssid);
    // The name and the SSID are both set from the SSID, so a later lookup by SSID finds this
    // profile.
    if (FAILED(platform->SetName(name.Get()))) {
        Trace(0, "Could not set the ZelmWLANProfile.Name to %1", ssid);
        return false;
    }
    Ref<IZelmText> ssidText;
    Bstr ssidValue(ssid);
    if (FAILED(platform->GetSsid(ssidText.Out())) || !ssidText || FAILED(ssidText->SetText(ssidValue.Get())) ||
        FAILED(platform->SetSsid(ssidText.Get()))) {
        Trace(0, "Could not set the ZelmWLANProfile.SSID to %1", ssid);
        return false;
    }
    // Only this step may fail without ending the fill; the platform's default stays in place.
    if (FAILED(platform->SetBroadcast(0)))
        Trace(1, "Could not set the ZelmWLANProfile.Broadcast to FALSE...continuing with default (TRUE)");
    if (FAILED(platform->SetInfrastructure(ZELM_INFRASTRUCTURE_ESS))) {
        Trace(0, "Could not set the ZelmWLANProfile.Infrastructure to ESS (aka an AP)");
        return false;
    }
    LONG authentication = 0, encryption = 0;
    if (!PlatformSecurity(profile.GetSecurity(), authentication, encryption)) {
        Trace(0, "Security of profile not valid! Cannot create ZelmWLANProfile");
        return false;
    }
    if (FAILED(platform->SetAuthenticationFlags(authentication)) || FAILED(platform->SetEncryptionFlags(encryption))) {
        Trace(0, "Security of profile could not be set into ZelmWLANProfile");
        return false;
    }
    Bstr passphrase(profile.GetKey());
    if (FAILED(platform->SetPassphrase(passphrase.Get()))) {
        Trace(0, "ZelmWLANProfile.SetPassphrase('%1') failed!", "???");
        return false;
    }
    // The ranking is only initialised here. SaveProfile sets the real position afterwards, and
    // Connect leaves this value.
    if (FAILED(platform->SetRanking(-1))) {
        Trace(0, "ZelmWLANProfile.Ranking init failed!");
        return false;
    }
    bool automatic = profile.GetMode() == WLanConnectionProfile::kModeAutomatic;
    if (FAILED(platform->SetAutoConnect(automatic ? 1 : 0))) {
        Trace(0, "Failed to set ZelmWLANProfile.AutoConnect to %1", automatic ? "TRUE" : "FALSE");
        return false;
    }
    return true;
}

// The beacons of one visible network, one per access point.
void AppendBeacons(IZelmWLAN* network, Array<WLanBeacon>& beacons) {
    Ref<IZelmText> ssidText;
    Bstr ssidValue;
    // Without an SSID the whole network is skipped, including all its access points.
    if (FAILED(network->GetSsid(ssidText.Out())) || !ssidText || FAILED(ssidText->GetText(ssidValue.Out()))) {
        Trace(0, "Could not retrieve SSID from IZelmWLAN...unusable IZelmWLAN!");
        return;
    }
    const String ssid = ssidValue.Text();
    Bstr profileName;
    // A profile name that differs from the SSID is only traced; the SSID is what goes into the
    // beacons.
    if (SUCCEEDED(network->GetProfileName(profileName.Out())) && !profileName.Text().IsEmpty() && profileName.Text() != ssid)
        Trace(2, "IZelmWLAN SSID (%1) != ProfileName (%2)", ssid, profileName.Text());
    LONG authentication = 0, encryption = 0;
    if (FAILED(network->GetAuthenticationFlags(&authentication))) {
        Trace(1, "IZelmWLAN (SSID:%1) failed to retrieve authentication", ssid);
        authentication = 0;
    }
    if (FAILED(network->GetEncryptionFlags(&encryption))) {
        Trace(1, "IZelmWLAN (SSID:%1) failed to retrieve encryption", ssid);
        encryption = 0;
    }
    // Built once per network and shared by all of its access points.
    Array<WLanSecurity> securities = Securities(authentication, encryption);
    Ref<IZelmBssList> bssList;
    Ref<IZelmCollection> points;
    LONG count = 0;
    if (FAILED(network->QueryInterface(IID_IZelmBssList, bssList.OutVoid())) || !bssList ||
        FAILED(bssList->GetAccessPoints(points.Out())) || !points || FAILED(points->GetCount(&count)) || count == 0) {
        Trace(1, "Could not retrieve BSS list from IZelmWLAN (SSID:%1)", ssid);
        return;
    }
    for (;;) {
        Ref<IUnknown> item;
        if (points->Next(item.Out()) != S_OK) break;
        if (!item) continue;
        IZelmBss* bss = static_cast<IZelmBss*>(static_cast<IUnknown*>(item.Get()));
        Ref<IZelmText> addressText;
        Bstr address;
        if (FAILED(bss->GetHardwareAddress(addressText.Out())) || !addressText || FAILED(addressText->GetText(address.Out()))) {
            Trace(1, "Could not retrive a MAC id of one BSS from IZelmWLAN (SSID:%1)", ssid);
            continue;
        }
        // A hardware address that converts to a zero BSSID is skipped, so every beacon added has a
        // nonzero BSSID.
        Bssid bssid = ParseBssid(address.Text());
        if (bssid.IsZero()) {
            Trace(1, "Retrieved BSSID from IZelmWLAN (SSID:%1) did not convert into Sxi::Bssid", ssid);
            continue;
        }
        const String bssidText = bssid.ToString();
        // A failed read leaves 0, which later becomes no phy types, signal 0 or channel 0 without
        // dropping the beacon.
        LONG phy = 0, level = 0, kHz = 0;
        if (FAILED(bss->GetPhyFlags(&phy))) {
            Trace(1, "Could not retrieve connection type from IZelmWLAN (SSID:%1;BSSID=%2)", ssid, bssidText);
            phy = 0;
        }
        if (FAILED(bss->GetSignalLevel(&level))) {
            Trace(1, "Could not retrieve the RSSI from from IZelmWLAN (SSID:%1;BSSID=%2)", ssid, bssidText);
            level = 0;
        }
        if (FAILED(bss->GetFrequency(&kHz))) {
            Trace(1, "Could not retrieve the Frequency from from IZelmWLAN (SSID:%1;BSSID=%2)", ssid, bssidText);
            kHz = 0;
        }
        WLanBeacon beacon(ssid, bssid, PhyTypes(phy), securities, ChannelOf(kHz), SignalByte(level), {});
        if (beacon.IsEmpty()) {
            Trace(1, "IZelmWLAN BSS (SSID:%1;BSSID=%2) resulted in an invalid WLanBeacon", ssid, bssidText);
            continue;
        }
        beacons.Append(beacon);
    }
}

}  // namespace

bool ZelmPlatform::IsPresent() {
    ComScope com;
    Ref<IZelmPlatformRoot> root;
    // True when the platform root can be reached, whether or not its Wi-Fi feature is on.
    return GetRoot(root);
}

bool ZelmPlatform::IsAvailable() {
    ComScope com;
    Ref<IZelmPlatformRoot> root;
    if (!GetRoot(root)) return false;
    LONG flag = 0;
    // A failed flag read counts as unavailable, just like a missing platform.
    return SUCCEEDED(root->GetFeatureFlag(kFeatureWifi, &flag)) && flag != 0;
}

WLanTypes ZelmPlatform::SupportedWLanTypes(const String& adapterId) {
    ComScope com;
    Ref<IZelmWLANAdapter> adapter;
    LONG flags = 0;
    // A missing adapter and a failed read both give an empty mask.
    if (!GetAdapter(adapterId, adapter) || FAILED(adapter->GetSupportedPhyFlags(&flags))) return 0;
    return PhyTypes(flags);
}

bool ZelmPlatform::SupportsWpa(const String& adapterId) {
    ComScope com;
    Ref<IZelmWLANAdapter> adapter;
    LONG flag = 0;
    // Any failure counts as not supported, so SupportedSecurity then offers only Open and WEP.
    return GetAdapter(adapterId, adapter) && SUCCEEDED(adapter->IsWpaSupported(&flag)) && flag != 0;
}

bool ZelmPlatform::SupportsWpa2(const String& adapterId) {
    ComScope com;
    Ref<IZelmWLANAdapter> adapter;
    LONG flag = 0;
    return GetAdapter(adapterId, adapter) && SUCCEEDED(adapter->IsWpa2Supported(&flag)) && flag != 0;
}

WLanBeacon ZelmPlatform::GetConnectedBeacon(const String& adapterId) {
    ComScope com;
    Ref<IZelmWLANAdapter> adapter;
    LONG associated = 0;
    // An unknown adapter, a failed association query and no association all give an empty beacon.
    if (!GetAdapter(adapterId, adapter) || FAILED(adapter->IsAssociated(&associated)) || associated == 0) return WLanBeacon();
    Ref<IZelmText> ssidText, bssidText;
    String ssid;
    if (SUCCEEDED(adapter->GetSsid(ssidText.Out()))) ssid = TextOf(ssidText.Get());
    Bssid bssid;
    if (SUCCEEDED(adapter->GetBssid(bssidText.Out()))) bssid = ParseBssid(TextOf(bssidText.Get()));
    LONG level = 0, authentication = 0, encryption = 0, phy = 0, kHz = 0;
    // Each failed read gives 0 for that field only, so a partly read beacon is still built.
    if (FAILED(adapter->GetSignalLevel(&level))) level = 0;
    if (FAILED(adapter->GetAuthenticationFlags(&authentication))) authentication = 0;
    if (FAILED(adapter->GetEncryptionFlags(&encryption))) encryption = 0;
    if (FAILED(adapter->GetPhyFlagsInUse(&phy))) phy = 0;
    if (FAILED(adapter->GetFrequency(&kHz))) kHz = 0;
    WLanBeacon beacon(ssid, bssid, PhyTypes(phy), Securities(authentication, encryption), ChannelOf(kHz), SignalByte(level), {});
    // An empty beacon is traced but still returned, and callers such as Connect's wait check
    // IsEmpty themselves.
    if (beacon.IsEmpty())
        Trace(1, "IZelmWLAN BSS (SSID:%1;BSSID=%2) resulted in an invalid WLanBeacon", ssid, bssid.ToString());
    return beacon;
}

int32_t ZelmPlatform::GetProfileCount(const String& adapterId) {
    ComScope com;
    Ref<IZelmWLANService> service;
    Ref<IZelmCollection> profiles;
    LONG count = 0;
    // Every failure gives 0, the same answer as an empty store.
    if (!GetService(adapterId, service) || FAILED(service->GetProfiles(profiles.Out())) || !profiles ||
        FAILED(profiles->GetCount(&count)))
        return 0;
    return count;
}

Array<WLanConnectionProfile> ZelmPlatform::GetProfiles(const String& adapterId) {
    ComScope com;
    Array<WLanConnectionProfile> result;
    Ref<IZelmWLANService> service;
    Ref<IZelmCollection> profiles;
    if (!GetService(adapterId, service) || FAILED(service->GetProfiles(profiles.Out())) || !profiles) return result;
    for (;;) {
        Ref<IUnknown> item;
        // Items are read in the platform's order, so positions here match those used by
        // DeleteProfileAt and SaveProfile's ranking.
        if (profiles->Next(item.Out()) != S_OK) break;
        if (!item) continue;
        result.Append(FromPlatform(static_cast<IZelmWLANProfile*>(static_cast<IUnknown*>(item.Get()))));
    }
    return result;
}

bool ZelmPlatform::SaveProfile(const String& adapterId, const WLanConnectionProfile& profile, int32_t position) {
    // Counted before the lookup, so that a profile made new below can be given one more position.
    int32_t count = GetProfileCount(adapterId);
    ComScope com;
    Ref<IZelmWLANService> service;
    if (!GetService(adapterId, service)) return false;
    Ref<IZelmWLANProfile> platform;
    Bstr name(profile.GetSsid());
    // A lookup that answers without a profile is treated as "not stored" as well: the profile is
    // made new (or, when it cannot be, the save fails) rather than reported saved.
    if (FAILED(service->GetProfile(name.Get(), platform.Out())) || !platform) {
        ++count;
        // Only a valid profile can be made new. For an invalid profile that is not stored,
        // platform stays null and the save fails.
        if (profile.IsValid()) service->NewProfile(platform.Out());
        if (!platform) {
            Trace(0, "Unable to create a temporary profile with the ZelmPlatform for saving");
            return false;
        }
    }
    // A profile that is not valid is not written: only the stored one's position changes.
    if (profile.IsValid() && !FillPlatform(platform.Get(), profile)) {
        Trace(0, "Unable to modify an old profile with the ZelmPlatform before saving");
        return false;
    }
    // Positions from count up go to the end as -1. Example: with three stored profiles and a new
    // one, count is 4, so position 3 stays and position 4 becomes -1.
    if (position >= count) {
        Trace(1, "Profile saving via ZelmPlatform out of range of number of profile indexes...coersing to -1 (end of list)");
        position = -1;
    }
    if (FAILED(platform->SetRanking(position))) {
        Trace(0, "Unable to set ZelmWLANProfile.Ranking to %1", static_cast<int>(position));
        return false;
    }
    if (FAILED(service->SaveProfile(platform.Get(), 1))) {
        Trace(0, "Unable to save profile with ZelmPlatform");
        return false;
    }
    return true;
}

bool ZelmPlatform::Connect(const String& adapterId, const WLanConnectionProfile& profile) {
    // The network to wait for: the given one, or that of the stored profile joined by name.
    String ssid = profile.GetSsid();
    {
        ComScope com;
        Ref<IZelmWLANService> service;
        if (!GetService(adapterId, service)) return false;
        Ref<IZelmWLANProfile> platform;
        // A valid profile is joined as a new platform profile filled from it. Any other profile is
        // looked up by its SSID among the stored ones.
        if (profile.IsValid()) {
            if (FAILED(service->NewProfile(platform.Out())) || !platform || !FillPlatform(platform.Get(), profile)) return false;
        } else {
            Bstr name(profile.GetSsid());
            if (FAILED(service->GetProfile(name.Get(), platform.Out())) || !platform) return false;
            Ref<IZelmText> storedSsid;
            // The stored profile's SSID is preferred for the wait when it can be read and is not
            // empty.
            if (SUCCEEDED(platform->GetSsid(storedSsid.Out())) && storedSsid && !TextOf(storedSsid.Get()).IsEmpty())
                ssid = TextOf(storedSsid.Get());
        }
        // The block ends here, so the service, the profile and this COM scope are released before
        // the wait, whose polls open their own.
        if (FAILED(service->Connect(platform.Get()))) return false;
    }
    // The platform answers once it has accepted the request; success is the association with
    // the requested network (not whatever the adapter was on before).
    const uint64_t start = GetTickCount64();
    for (;;) {
        WLanBeacon beacon = GetConnectedBeacon(adapterId);
        // Only an association with the wanted SSID counts. Example: an adapter still on its old
        // network keeps polling until the limit and then returns false.
        if (!beacon.IsEmpty() && beacon.GetSsid() == ssid) return true;
        if (GetTickCount64() - start >= kConnectWaitMs) return false;
        Sleep(kConnectPollMs);
    }
}

bool ZelmPlatform::DeleteProfileAt(const String& adapterId, int32_t position) {
    // A negative position is rejected before any COM work is done.
    if (position < 0) return false;
    ComScope com;
    Ref<IZelmWLANService> service;
    Ref<IZelmCollection> profiles;
    LONG count = 0;
    if (!GetService(adapterId, service) || FAILED(service->GetProfiles(profiles.Out())) || !profiles ||
        FAILED(profiles->GetCount(&count)) || position >= count)
        return false;
    Ref<IUnknown> item;
    // The platform collection is moved to the position and its item there is deleted.
    if (FAILED(profiles->MoveTo(position)) || profiles->Next(item.Out()) != S_OK || !item) return false;
    return SUCCEEDED(service->DeleteProfile(static_cast<IZelmWLANProfile*>(static_cast<IUnknown*>(item.Get()))));
}

int32_t ZelmPlatform::IndexOfProfile(const String& adapterId, const WLanConnectionProfile& profile) {
    // An empty profile or SSID never matches. Otherwise the first stored profile with the same
    // SSID and security wins.
    if (profile.IsEmpty() || profile.GetSsid().IsEmpty()) return -1;
    Array<WLanConnectionProfile> profiles = GetProfiles(adapterId);
    for (uint32_t i = 0; i < profiles.Count(); ++i)
        if (profiles[i].GetSsid() == profile.GetSsid() && profiles[i].GetSecurity() == profile.GetSecurity())
            return static_cast<int32_t>(i);
    return -1;
}

bool ZelmPlatform::DeleteProfiles(const String& adapterId, const String& ssid) {
    // An empty SSID deletes nothing and reports success.
    if (ssid.IsEmpty()) return true;
    for (;;) {
        Array<WLanConnectionProfile> profiles = GetProfiles(adapterId);
        int32_t found = -1;
        // Each round deletes only the first stored profile with the SSID, whatever its security,
        // and then reads the list anew.
        for (uint32_t i = 0; i < profiles.Count() && found < 0; ++i)
            if (profiles[i].GetSsid() == ssid) found = static_cast<int32_t>(i);
        if (found < 0) return true;
        // A round that leaves as many profiles as before would repeat for ever.
        if (!DeleteProfileAt(adapterId, found)) return false;
        // The count after the delete is compared with the size of the list read at the start of
        // the round.
        if (GetProfileCount(adapterId) >= static_cast<int32_t>(profiles.Count())) return false;
    }
}

bool ZelmPlatform::Disconnect(const String& adapterId) {
    ComScope com;
    Ref<IZelmWLANAdapter> adapter;
    if (!GetAdapter(adapterId, adapter)) return false;
    Ref<IZelmDevice> device;
    // PrepareDisconnect is called only when the adapter also exposes the device interface, and its
    // result is ignored. Only the adapter's Disconnect decides the answer.
    if (SUCCEEDED(adapter->QueryInterface(IID_IZelmDevice, device.OutVoid())) && device) device->PrepareDisconnect();
    return SUCCEEDED(adapter->Disconnect());
}

bool ZelmPlatform::StartScan(const String& adapterId) {
    ComScope com;
    Ref<IZelmWLANAdapter> adapter;
    // True only when the adapter is found and the platform accepts the scan request; the networks
    // are not read here.
    return GetAdapter(adapterId, adapter) && SUCCEEDED(adapter->StartScan());
}

Array<WLanBeacon> ZelmPlatform::GetVisibleNetworks(const String& adapterId) {
    ComScope com;
    Array<WLanBeacon> beacons;
    Ref<IZelmWLANService> service;
    Ref<IZelmEnumerator> networks;
    // A failed lookup or query gives an empty list, the same as no visible networks.
    if (!GetService(adapterId, service) || FAILED(service->GetVisibleNetworks(networks.Out())) || !networks) return beacons;
    for (;;) {
        Ref<IUnknown> item;
        ULONG fetched = 0;
        if (networks->Next(1, item.Out(), &fetched) != S_OK) break;
        if (!item) continue;
        // Each network adds one beacon per usable access point. Networks without an SSID or an
        // access point list add none.
        AppendBeacons(static_cast<IZelmWLAN*>(static_cast<IUnknown*>(item.Get())), beacons);
    }
    return beacons;
}

Array<WLanBeacon> ZelmPlatform::Scan(const String& adapterId, bool cachedOnly) {
    if (!cachedOnly) {
        // A scan that fails to start is only traced. The wait still happens and the networks known
        // so far are read.
        if (!StartScan(adapterId)) Trace(1, "Failed to initiate active wireless scan...continuing with query of bss list");
        Sleep(kScanWaitMs);
    }
    return GetVisibleNetworks(adapterId);
}

bool ZelmPlatform::GetServiceFlag(const String& adapterId) {
    ComScope com;
    Ref<IZelmWLANService> service;
    LONG flag = 0;
    // Any failure, or a flag of 0, reads as false.
    return GetService(adapterId, service) && SUCCEEDED(service->GetServiceFlag(&flag)) && flag != 0;
}

bool ZelmPlatform::SetServiceFlag(const String& adapterId, bool value) {
    ComScope com;
    Ref<IZelmWLANService> service;
    // True only when the service is found and accepts the new value.
    return GetService(adapterId, service) && SUCCEEDED(service->SetServiceFlag(value ? 1 : 0));
}

bool ZelmPlatform::InvokeServiceCommand(const String& adapterId) {
    ComScope com;
    Ref<IZelmWLANService> service;
    // True only when the service is found and the command returns success.
    return GetService(adapterId, service) && SUCCEEDED(service->InvokeServiceCommand());
}

}  // namespace Sxi::Networking
