// The Zelm platform stand-in: its service provider, root, devices and their Wi-Fi (host/win/zelm.h).
#include "host/win/zelm.h"

#include <algorithm>
#include <map>

#include "host/sim/Machine.h"
#include "host/sim/Wlan.h"
#include "host/sim/Zelm.h"
#include "host/win/wlanapi.h"
#include "host/win/zelm.objects.h"

const CLSID CLSID_ZelmPlatform = {0x36124697, 0x19BB, 0x4A77, {0x96, 0x4F, 0xAC, 0x2D, 0x44, 0xBE, 0x7D, 0x01}};
const GUID SID_ZelmPlatformRoot = {0x04A34868, 0xBB41, 0x4A0E, {0xB0, 0x35, 0xA2, 0xB6, 0xB1, 0x8D, 0x0C, 0x4A}};
const IID IID_IZelmPlatformRoot = {0xE67DE657, 0xCEEB, 0x4AD8, {0x8A, 0x0D, 0x1C, 0x4E, 0xB5, 0xBA, 0xF1, 0xBE}};
const IID IID_IZelmDevice = {0xC7A33939, 0x17C3, 0x44B0, {0xB1, 0x2C, 0x6C, 0xE4, 0x64, 0xEC, 0x87, 0x39}};
const IID IID_IZelmWLANAdapter = {0xEB34311D, 0xB567, 0x4DDA, {0xB8, 0x1D, 0xC8, 0x53, 0x90, 0x31, 0xC5, 0x1F}};
const IID IID_IZelmWLANService = {0x23148D68, 0xDF81, 0x41DB, {0x96, 0x74, 0xDD, 0x5D, 0xF3, 0x7F, 0xEE, 0x43}};
const IID IID_IZelmBssList = {0xF556F66B, 0xF787, 0x4408, {0xAA, 0x1F, 0x18, 0x89, 0xA2, 0x29, 0x68, 0xCA}};
const IID IID_IServiceProvider = {0x6D5140C1, 0x7436, 0x11CE, {0x80, 0x34, 0x00, 0xAA, 0x00, 0x60, 0x09, 0xFA}};

namespace hostwin::zelm {

namespace {

// Looked up on every call, so each operation reads the state of whichever machine is current at
// that moment.
sim::Wlan& Service() { return sim::Machine::Current().State<sim::Wlan>(); }
sim::Zelm& Platform() { return sim::Machine::Current().State<sim::Zelm>(); }

// A null target gives E_POINTER before the switch is consulted, and the target is reset to T{}
// first so an armed failure leaves it zeroed. For example Out<LONG>(level, "IZelmWLANAdapter:5",
// 4) stores 0, returns any armed code, and otherwise stores 4 and answers S_OK.
template <class T>
HRESULT Out(T* target, const char* point, T value) {
    if (!target) return E_POINTER;
    *target = T{};
    if (auto failure = Fails(point)) return *failure;
    *target = value;
    return S_OK;
}

// For operations without an out-parameter: the armed code of the switch, else S_OK.
HRESULT Done(const char* point) {
    if (auto failure = Fails(point)) return *failure;
    return S_OK;
}

// An HRESULT for a system error code of the wireless service.
HRESULT Refused(DWORD code) { return HresultOf(code); }

// One network adapter as the platform sees it; a wireless one it manages also has its Wi-Fi.
class Device : public IZelmDevice, public IZelmWLANAdapter, public IZelmWLANService, public ComObjectBase {
public:
    // wifi_ decides whether QueryInterface offers the two Wi-Fi interfaces; id_ is the key for
    // every lookup in the wireless service and the profile store.
    Device(std::string id, bool wifi) : id_(std::move(id)), wifi_(wifi) {}

    // IUnknown and IZelmDevice are always answered; the Wi-Fi interfaces only when wifi_ is set,
    // otherwise E_NOINTERFACE with the out-pointer nulled. One AddRef is taken for the caller on
    // success.
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IZelmDevice)) *object = static_cast<IZelmDevice*>(this);
        if (wifi_ && IsEqualIID(riid, IID_IZelmWLANAdapter)) *object = static_cast<IZelmWLANAdapter*>(this);
        if (wifi_ && IsEqualIID(riid, IID_IZelmWLANService)) *object = static_cast<IZelmWLANService*>(this);
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    // ---- IZelmDevice ----
    HRESULT GetIdentifier(BSTR* id) override {
        if (!id) return E_POINTER;
        *id = nullptr;
        if (auto failure = Fails("IZelmDevice:3")) return *failure;
        *id = ToBstr(id_);
        return S_OK;
    }
    HRESULT PrepareDisconnect() override { return Done("IZelmDevice:15"); }

    // ---- IZelmWLANAdapter ----
    HRESULT GetSsid(IZelmText** ssid) override {
        if (!ssid) return E_POINTER;
        *ssid = nullptr;
        if (auto failure = Fails("IZelmWLANAdapter:3")) return *failure;
        // Any association state other than Connected fails with ERROR_INVALID_STATE, converted to
        // an HRESULT.
        auto association = Connected();
        if (!association) return Refused(ERROR_INVALID_STATE);
        *ssid = new Text(association->point.ssid, false);
        return S_OK;
    }
    HRESULT GetBssid(IZelmText** bssid) override {
        if (!bssid) return E_POINTER;
        *bssid = nullptr;
        if (auto failure = Fails("IZelmWLANAdapter:4")) return *failure;
        auto association = Connected();
        if (!association) return Refused(ERROR_INVALID_STATE);
        *bssid = new Text(sim::MacText(association->point.bssid), false);
        return S_OK;
    }
    HRESULT GetSignalLevel(LONG* level) override {
        // The level comes from the associated access point's signal as this adapter hears it;
        // without an association it reads 0, the no-signal value.
        auto association = Connected();
        return Out<LONG>(level, "IZelmWLANAdapter:5", association ? SignalLevel(association->point.SignalFor(id_)) : 0);
    }
    HRESULT GetAuthenticationFlags(LONG* flags) override {
        auto association = Connected();
        return Out<LONG>(flags, "IZelmWLANAdapter:7", association ? sim::Zelm::AuthenticationFlags(association->point.security) : 0);
    }
    HRESULT GetPhyFlagsInUse(LONG* flags) override {
        auto association = Connected();
        LONG inUse = 0;
        if (association) {
            // The fastest kind both sides have.
            uint32_t common = association->point.Phy() & Service().Config(id_).phy;
            // The loop keeps the first kind present in both masks, in the order N, A, G, B. For
            // example point N|G and adapter G|B give common G, so the result is PhyFlags(kPhyG);
            // with nothing in common it stays 0.
            for (uint32_t kind : {sim::kPhyN, sim::kPhyA, sim::kPhyG, sim::kPhyB})
                if (!inUse && (common & kind)) inUse = PhyFlags(kind);
        }
        return Out<LONG>(flags, "IZelmWLANAdapter:8", inUse);
    }
    HRESULT GetSupportedPhyFlags(LONG* flags) override {
        // The adapter's whole configured PHY mask, independent of any association.
        return Out<LONG>(flags, "IZelmWLANAdapter:9", PhyFlags(Service().Config(id_).phy));
    }
    HRESULT GetEncryptionFlags(LONG* flags) override {
        auto association = Connected();
        return Out<LONG>(flags, "IZelmWLANAdapter:11", association ? sim::Zelm::EncryptionFlags(association->point.security) : 0);
    }
    HRESULT StartScan() override {
        if (auto failure = Fails("IZelmWLANAdapter:13")) return *failure;
        // A refused scan is answered as ERROR_NDIS_DOT11_POWER_STATE_INVALID.
        return Service().Scan(id_) ? S_OK : Refused(ERROR_NDIS_DOT11_POWER_STATE_INVALID);
    }
    HRESULT IsAssociated(LONG* associated) override {
        return Out<LONG>(associated, "IZelmWLANAdapter:15", Connected() ? 1 : 0);
    }
    HRESULT Disconnect() override {
        if (auto failure = Fails("IZelmWLANAdapter:18")) return *failure;
        Service().Disconnect(id_);
        return S_OK;
    }
    HRESULT IsWpaSupported(LONG* supported) override {
        // WPA counts as supported when the configured securities include TKIP PSK or mixed PSK;
        // WPA2 below also accepts Wpa2Eap.
        return Out<LONG>(supported, "IZelmWLANAdapter:19",
                         Supports({sim::WifiSecurity::WpaPskTkip, sim::WifiSecurity::MixedPsk}) ? 1 : 0);
    }
    HRESULT IsWpa2Supported(LONG* supported) override {
        return Out<LONG>(supported, "IZelmWLANAdapter:20",
                         Supports({sim::WifiSecurity::Wpa2PskAes, sim::WifiSecurity::MixedPsk, sim::WifiSecurity::Wpa2Eap}) ? 1 : 0);
    }
    HRESULT GetFrequency(LONG* kHz) override {
        auto association = Connected();
        // The channel's MHz are scaled to kHz, e.g. 2412 MHz reads as 2412000; 0 without an
        // association.
        return Out<LONG>(kHz, "IZelmWLANAdapter:21",
                         association ? static_cast<LONG>(sim::ChannelFrequencyMhz(association->point.channel) * 1000) : 0);
    }

    // ---- IZelmWLANService ----
    HRESULT GetProfiles(IZelmCollection** profiles) override {
        if (!profiles) return E_POINTER;
        *profiles = nullptr;
        if (auto failure = Fails("IZelmWLANService:3")) return *failure;
        // A new collection is built on every call from the profiles the platform holds for this
        // adapter at that moment.
        auto* collection = new Collection;
        for (auto& profile : Platform().Profiles(id_))
            collection->Items().Add(static_cast<IZelmWLANProfile*>(new Profile(profile)));
        *profiles = collection;
        return S_OK;
    }
    HRESULT GetVisibleNetworks(IZelmEnumerator** networks) override {
        if (!networks) return E_POINTER;
        *networks = nullptr;
        if (auto failure = Fails("IZelmWLANService:4")) return *failure;
        // One network per SSID, in the order they were heard; hidden names are not networks.
        std::vector<std::pair<std::string, std::vector<sim::AccessPoint>>> grouped;
        // The linear search keeps first-heard order: heard A(x), B(y), A(z) gives [A: x, z], [B:
        // y].
        for (auto& point : Service().Heard(id_)) {
            if (point.ssid.empty()) continue;
            auto it = std::find_if(grouped.begin(), grouped.end(), [&](const auto& g) { return g.first == point.ssid; });
            if (it == grouped.end()) it = grouped.insert(grouped.end(), {point.ssid, {}});
            it->second.push_back(point);
        }
        auto* enumerator = new Enumerator;
        for (auto& [ssid, points] : grouped) {
            // Falls back to the SSID; when several profiles share the SSID, the last one listed
            // wins.
            std::string profileName = ssid;
            for (auto& profile : Platform().Profiles(id_))
                if (profile.ssid == ssid) profileName = profile.name;
            enumerator->Items().Add(static_cast<IZelmWLAN*>(new VisibleNetwork(ssid, profileName, points, id_)));
        }
        *networks = enumerator;
        return S_OK;
    }
    HRESULT GetProfile(BSTR name, IZelmWLANProfile** profile) override {
        if (!profile) return E_POINTER;
        *profile = nullptr;
        if (auto failure = Fails("IZelmWLANService:5")) return *failure;
        auto found = Platform().FindProfile(id_, FromBstr(name));
        // An unknown name answers ERROR_NOT_FOUND as an HRESULT, leaving the out-pointer null.
        if (!found) return Refused(ERROR_NOT_FOUND);
        *profile = new Profile(*found);
        return S_OK;
    }
    // The second argument is ignored; the ranking carried by the profile decides its position.
    HRESULT SaveProfile(IZelmWLANProfile* profile, LONG) override {
        if (auto failure = Fails("IZelmWLANService:6")) return *failure;
        Profile* ours = ProfileOf(profile);
        // When ProfileOf yields null, or the profile lacks a name or an SSID, nothing is stored.
        if (!ours || ours->Value().name.empty() || ours->Value().ssid.empty()) return E_INVALIDARG;
        Platform().SaveProfile(id_, ours->Value(), ours->Ranking());
        return S_OK;
    }
    HRESULT DeleteProfile(IZelmWLANProfile* profile) override {
        if (auto failure = Fails("IZelmWLANService:7")) return *failure;
        Profile* ours = ProfileOf(profile);
        if (!ours) return E_INVALIDARG;
        // Deletion goes by the given profile's name; with none by that name in the store the
        // answer is ERROR_NOT_FOUND.
        return Platform().DeleteProfile(id_, ours->Value().name) ? S_OK : Refused(ERROR_NOT_FOUND);
    }
    HRESULT GetServiceFlag(LONG* flag) override { return Out<LONG>(flag, "IZelmWLANService:9", Platform().ServiceFlag()); }
    HRESULT SetServiceFlag(LONG flag) override {
        if (auto failure = Fails("IZelmWLANService:10")) return *failure;
        // The flag lives in the platform state, which is not keyed by adapter, so every device
        // reads and writes the same value.
        Platform().SetServiceFlag(flag);
        return S_OK;
    }
    HRESULT InvokeServiceCommand() override {
        if (auto failure = Fails("IZelmWLANService:11")) return *failure;
        // Only increments a counter in the platform state.
        Platform().CountServiceCommand();
        return S_OK;
    }
    HRESULT Connect(IZelmWLANProfile* profile) override {
        if (auto failure = Fails("IZelmWLANService:12")) return *failure;
        Profile* ours = ProfileOf(profile);
        if (!ours || ours->Value().ssid.empty()) return E_INVALIDARG;
        // The profile is converted to the wireless service's form and joined in platform mode; a
        // refused join is reported as ERROR_NDIS_DOT11_POWER_STATE_INVALID.
        bool accepted = Service().Join(id_, sim::JoinMode::Platform, sim::Zelm::ToWlanProfile(ours->Value()));
        return accepted ? S_OK : Refused(ERROR_NDIS_DOT11_POWER_STATE_INVALID);
    }
    HRESULT NewProfile(IZelmWLANProfile** profile) override {
        if (!profile) return E_POINTER;
        *profile = nullptr;
        if (auto failure = Fails("IZelmWLANService:14")) return *failure;
        *profile = new Profile;
        return S_OK;
    }

private:
    // Every state other than Connected reads as no association, which the getters turn into 0 or
    // ERROR_INVALID_STATE.
    std::optional<sim::WlanAssociation> Connected() const {
        sim::WlanAssociation association = Service().Association(id_);
        if (association.state != sim::WlanState::Connected) return std::nullopt;
        return association;
    }
    // True when any wanted security appears in the adapter's configured list; an empty wanted list
    // gives false.
    bool Supports(std::initializer_list<sim::WifiSecurity> wanted) const {
        auto securities = Service().Config(id_).securities;
        return std::any_of(wanted.begin(), wanted.end(), [&](sim::WifiSecurity s) {
            return std::find(securities.begin(), securities.end(), s) != securities.end();
        });
    }

    // Set by Devices to the upper-cased adapter id; returned by GetIdentifier and used as the
    // lookup key.
    std::string id_;
    bool wifi_;
};

// Each Enumerate builds a fresh enumerator over the current network's enabled adapters; the four
// LONG arguments are ignored.
class Devices : public IZelmDeviceCollection, public ComObjectBase {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        return QueryOwnInterface<IZelmDeviceCollection>(this, riid, IID_IUnknown, object);
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }
    HRESULT Enumerate(LONG, LONG, LONG, LONG, IZelmEnumerator** enumerator) override {
        if (!enumerator) return E_POINTER;
        *enumerator = nullptr;
        if (auto failure = Fails("IZelmDeviceCollection:22")) return *failure;
        auto* made = new Enumerator;
        sim::Zelm& platform = Platform();
        for (auto& adapter : CurrentNetwork().Adapters()) {
            if (!adapter.Enabled()) continue;
            // A device gets Wi-Fi interfaces only if it is wireless and the platform manages its
            // id; a wired adapter is still listed as a plain device.
            bool wifi = adapter.kind == sim::AdapterKind::Wireless && platform.Manages(adapter.id);
            made->Items().Add(static_cast<IZelmDevice*>(new Device(sim::AsciiUpper(adapter.id), wifi)));
        }
        *enumerator = made;
        return S_OK;
    }
};

class ZelmRoot : public IZelmPlatformRoot, public ComObjectBase {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        return QueryOwnInterface<IZelmPlatformRoot>(this, riid, IID_IZelmPlatformRoot, object);
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }
    HRESULT GetFeatureFlag(LONG feature, LONG* flag) override {
        // 1 only for ZELM_FEATURE_WIFI while the platform is available; any other feature reads 0.
        return Out<LONG>(flag, "IZelmPlatformRoot:16", feature == ZELM_FEATURE_WIFI && Platform().Available() ? 1 : 0);
    }
    HRESULT GetDevices(IZelmDeviceCollection** devices) override {
        if (!devices) return E_POINTER;
        *devices = nullptr;
        if (auto failure = Fails("IZelmPlatformRoot:27")) return *failure;
        *devices = new Devices;
        return S_OK;
    }
};

class Provider : public IServiceProvider, public ComObjectBase {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        return QueryOwnInterface<IServiceProvider>(this, riid, IID_IServiceProvider, object);
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }
    HRESULT QueryService(REFGUID service, REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // Checked before the service id, so an armed failure wins even for an unknown service.
        if (auto failure = Fails("IServiceProvider:3")) return *failure;
        if (!IsEqualGUID(service, SID_ZelmPlatformRoot)) return SVC_E_UNKNOWNSERVICE;
        return MakeComObject<ZelmRoot>(riid, object);
    }
};

}  // namespace

}  // namespace hostwin::zelm

namespace hostwin {

HRESULT CreateZelmPlatform(REFIID riid, void** object) {
    // Present decides whether the class exists at all; Available, checked in GetFeatureFlag, only
    // decides the Wi-Fi flag, so a present but unavailable platform can still be created.
    if (!sim::Machine::Current().State<sim::Zelm>().Present()) return REGDB_E_CLASSNOTREG;
    return MakeComObject<zelm::Provider>(riid, object);
}

}  // namespace hostwin
