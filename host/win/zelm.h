#pragma once
// The maker's network-management platform (Zelm) as the Windows stand-in offers it: an in-process
// COM class whose service provider hands out the platform's root, and behind it the wireless
// adapters it manages, their visible networks and access points, and a profile store per adapter
// (host/sim/Zelm.h). Scans and connections go through the simulated air like those of the
// system's own wireless service.
//
// Kept from the platform (as much as a caller sees of it): the interfaces and the positions of
// their operations; every operation answers an HRESULT; texts are BSTRs the caller frees; objects
// handed out carry one reference the caller releases; an enumerator's or collection's next item
// answers S_FALSE at the end; a scan returns at once and the visible networks follow after the
// scan time; a connect returns once the platform accepted it and the association follows on the
// machine's clock; a profile is found by its name (without regard to case) and saved at the rank
// set on it (-1: last).
// Not kept: everything the system does not call (the placeholder operations, ReservedN, answer
// E_NOTIMPL).
// Absent unless the machine's scenario has a "zelm" section (the class is then not registered).
//
// Failure switches: "<interface>:<slot>" for every operation used, e.g. "IZelmWLANService:6"
// (the armed code is the HRESULT answered; a system error code becomes one).
//
// The operations are named after what they do; the comment before each gives its slot (the
// position in the interface's table of operations, counting the three of IUnknown). Items of a
// collection or enumerator come as IUnknown pointers: a device is asked for IZelmDevice; a
// network is an IZelmWLAN, a profile an IZelmWLANProfile and an access point an IZelmBss as they
// come (static_cast the pointer).
#include "host/win/com.h"
#include "host/win/servprov.h"
#include "host/win/variant.h"

// The platform's class (created in process) and the service its provider offers.
extern const CLSID CLSID_ZelmPlatform;          // {36124697-19BB-4A77-964F-AC2D44BE7D01}
extern const GUID SID_ZelmPlatformRoot;         // {04A34868-BB41-4A0E-B035-A2B6B18D0C4A}
extern const IID IID_IZelmPlatformRoot;         // {E67DE657-CEEB-4AD8-8A0D-1C4EB5BAF1BE}
extern const IID IID_IZelmDevice;               // {C7A33939-17C3-44B0-B12C-6CE464EC8739}
extern const IID IID_IZelmWLANAdapter;          // {EB34311D-B567-4DDA-B81D-C8539031C51F}
extern const IID IID_IZelmWLANService;          // {23148D68-DF81-41DB-9674-DD5DF37FEE43}
extern const IID IID_IZelmBssList;              // {F556F66B-F787-4408-AA1F-1889A22968CA}

// The feature whose flag tells that the platform runs the computer's Wi-Fi.
constexpr LONG ZELM_FEATURE_WIFI = 0x8000;

// Authentication flags.
constexpr LONG ZELM_AUTH_OPEN = 0x01;
constexpr LONG ZELM_AUTH_SHARED = 0x02;
constexpr LONG ZELM_AUTH_WPA = 0x04;
constexpr LONG ZELM_AUTH_WPA_PSK = 0x08;
constexpr LONG ZELM_AUTH_OTHER = 0x10;
constexpr LONG ZELM_AUTH_WPA2 = 0x20;
constexpr LONG ZELM_AUTH_WPA2_PSK = 0x40;
// Encryption flags.
constexpr LONG ZELM_ENCRYPTION_NONE = 0x01;
constexpr LONG ZELM_ENCRYPTION_WEP40 = 0x02;
constexpr LONG ZELM_ENCRYPTION_WEP104 = 0x04;
constexpr LONG ZELM_ENCRYPTION_TKIP = 0x10;
constexpr LONG ZELM_ENCRYPTION_AES = 0x20;
constexpr LONG ZELM_ENCRYPTION_TKIP_AES = 0x40;
// PHY flags.
constexpr LONG ZELM_PHY_B = 0x04;
constexpr LONG ZELM_PHY_A = 0x08;
constexpr LONG ZELM_PHY_G = 0x10;
constexpr LONG ZELM_PHY_N = 0x20;
// Signal levels run from 2 (weakest) to 6 (strongest); 0 or 1: no signal.
// Infrastructure kinds.
constexpr LONG ZELM_INFRASTRUCTURE_ESS = 2;

struct IZelmText;
struct IZelmEnumerator;
struct IZelmCollection;
struct IZelmWLANProfile;

// One text value (an SSID, a hardware address).
struct IZelmText : IUnknown {
    virtual HRESULT GetText(BSTR* text) = 0;  // 3
    virtual HRESULT SetText(BSTR text) = 0;   // 4
};

// Hands out items one at a time.
struct IZelmEnumerator : IUnknown {
    virtual HRESULT Reserved3() { return E_NOTIMPL; }
    virtual HRESULT Reserved4() { return E_NOTIMPL; }
    virtual HRESULT Reserved5() { return E_NOTIMPL; }
    virtual HRESULT Reserved6() { return E_NOTIMPL; }
    virtual HRESULT Reserved7() { return E_NOTIMPL; }
    // 8: S_OK with an item while items remain (count must be 1), S_FALSE at the end.
    virtual HRESULT Next(ULONG count, IUnknown** item, ULONG* fetched) = 0;
};

// A list with a position: Next hands out the item at the position and moves on.
struct IZelmCollection : IUnknown {
    virtual HRESULT Reserved3() { return E_NOTIMPL; }
    virtual HRESULT Reserved4() { return E_NOTIMPL; }
    virtual HRESULT MoveTo(LONG index) = 0;    // 5
    virtual HRESULT GetCount(LONG* count) = 0;  // 6
    virtual HRESULT Reserved7() { return E_NOTIMPL; }
    virtual HRESULT Reserved8() { return E_NOTIMPL; }
    virtual HRESULT Next(IUnknown** item) = 0;  // 9: S_OK with the item, S_FALSE past the end
};

// The platform's devices.
struct IZelmDeviceCollection : IUnknown {
    virtual HRESULT Reserved3() { return E_NOTIMPL; }
    virtual HRESULT Reserved4() { return E_NOTIMPL; }
    virtual HRESULT Reserved5() { return E_NOTIMPL; }
    virtual HRESULT Reserved6() { return E_NOTIMPL; }
    virtual HRESULT Reserved7() { return E_NOTIMPL; }
    virtual HRESULT Reserved8() { return E_NOTIMPL; }
    virtual HRESULT Reserved9() { return E_NOTIMPL; }
    virtual HRESULT Reserved10() { return E_NOTIMPL; }
    virtual HRESULT Reserved11() { return E_NOTIMPL; }
    virtual HRESULT Reserved12() { return E_NOTIMPL; }
    virtual HRESULT Reserved13() { return E_NOTIMPL; }
    virtual HRESULT Reserved14() { return E_NOTIMPL; }
    virtual HRESULT Reserved15() { return E_NOTIMPL; }
    virtual HRESULT Reserved16() { return E_NOTIMPL; }
    virtual HRESULT Reserved17() { return E_NOTIMPL; }
    virtual HRESULT Reserved18() { return E_NOTIMPL; }
    virtual HRESULT Reserved19() { return E_NOTIMPL; }
    virtual HRESULT Reserved20() { return E_NOTIMPL; }
    virtual HRESULT Reserved21() { return E_NOTIMPL; }
    // 22: an enumerator over the devices (the system passes 13, 0, 0, 1).
    virtual HRESULT Enumerate(LONG kind, LONG first, LONG second, LONG third, IZelmEnumerator** enumerator) = 0;
};

struct IZelmPlatformRoot : IUnknown {
    virtual HRESULT Reserved3() { return E_NOTIMPL; }
    virtual HRESULT Reserved4() { return E_NOTIMPL; }
    virtual HRESULT Reserved5() { return E_NOTIMPL; }
    virtual HRESULT Reserved6() { return E_NOTIMPL; }
    virtual HRESULT Reserved7() { return E_NOTIMPL; }
    virtual HRESULT Reserved8() { return E_NOTIMPL; }
    virtual HRESULT Reserved9() { return E_NOTIMPL; }
    virtual HRESULT Reserved10() { return E_NOTIMPL; }
    virtual HRESULT Reserved11() { return E_NOTIMPL; }
    virtual HRESULT Reserved12() { return E_NOTIMPL; }
    virtual HRESULT Reserved13() { return E_NOTIMPL; }
    virtual HRESULT Reserved14() { return E_NOTIMPL; }
    virtual HRESULT Reserved15() { return E_NOTIMPL; }
    virtual HRESULT GetFeatureFlag(LONG feature, LONG* flag) = 0;  // 16
    virtual HRESULT Reserved17() { return E_NOTIMPL; }
    virtual HRESULT Reserved18() { return E_NOTIMPL; }
    virtual HRESULT Reserved19() { return E_NOTIMPL; }
    virtual HRESULT Reserved20() { return E_NOTIMPL; }
    virtual HRESULT Reserved21() { return E_NOTIMPL; }
    virtual HRESULT Reserved22() { return E_NOTIMPL; }
    virtual HRESULT Reserved23() { return E_NOTIMPL; }
    virtual HRESULT Reserved24() { return E_NOTIMPL; }
    virtual HRESULT Reserved25() { return E_NOTIMPL; }
    virtual HRESULT Reserved26() { return E_NOTIMPL; }
    virtual HRESULT GetDevices(IZelmDeviceCollection** devices) = 0;  // 27
};

struct IZelmDevice : IUnknown {
    virtual HRESULT GetIdentifier(BSTR* id) = 0;  // 3: the adapter id ("{GUID}", upper case)
    virtual HRESULT Reserved4() { return E_NOTIMPL; }
    virtual HRESULT Reserved5() { return E_NOTIMPL; }
    virtual HRESULT Reserved6() { return E_NOTIMPL; }
    virtual HRESULT Reserved7() { return E_NOTIMPL; }
    virtual HRESULT Reserved8() { return E_NOTIMPL; }
    virtual HRESULT Reserved9() { return E_NOTIMPL; }
    virtual HRESULT Reserved10() { return E_NOTIMPL; }
    virtual HRESULT Reserved11() { return E_NOTIMPL; }
    virtual HRESULT Reserved12() { return E_NOTIMPL; }
    virtual HRESULT Reserved13() { return E_NOTIMPL; }
    virtual HRESULT Reserved14() { return E_NOTIMPL; }
    virtual HRESULT PrepareDisconnect() = 0;  // 15
};

struct IZelmWLANAdapter : IUnknown {
    virtual HRESULT GetSsid(IZelmText** ssid) = 0;          // 3: of the current association
    virtual HRESULT GetBssid(IZelmText** bssid) = 0;        // 4: "00-24-01-AA-BB-01"
    virtual HRESULT GetSignalLevel(LONG* level) = 0;        // 5
    virtual HRESULT Reserved6() { return E_NOTIMPL; }
    virtual HRESULT GetAuthenticationFlags(LONG* flags) = 0;  // 7
    virtual HRESULT GetPhyFlagsInUse(LONG* flags) = 0;      // 8
    virtual HRESULT GetSupportedPhyFlags(LONG* flags) = 0;  // 9
    virtual HRESULT Reserved10() { return E_NOTIMPL; }
    virtual HRESULT GetEncryptionFlags(LONG* flags) = 0;    // 11
    virtual HRESULT Reserved12() { return E_NOTIMPL; }
    virtual HRESULT StartScan() = 0;                        // 13
    virtual HRESULT Reserved14() { return E_NOTIMPL; }
    virtual HRESULT IsAssociated(LONG* associated) = 0;     // 15
    virtual HRESULT Reserved16() { return E_NOTIMPL; }
    virtual HRESULT Reserved17() { return E_NOTIMPL; }
    virtual HRESULT Disconnect() = 0;                       // 18
    virtual HRESULT IsWpaSupported(LONG* supported) = 0;    // 19
    virtual HRESULT IsWpa2Supported(LONG* supported) = 0;   // 20
    virtual HRESULT GetFrequency(LONG* kHz) = 0;            // 21: of the current association
};

struct IZelmWLANService : IUnknown {
    virtual HRESULT GetProfiles(IZelmCollection** profiles) = 0;           // 3: in rank order
    virtual HRESULT GetVisibleNetworks(IZelmEnumerator** networks) = 0;    // 4: one IZelmWLAN per SSID
    virtual HRESULT GetProfile(BSTR name, IZelmWLANProfile** profile) = 0;  // 5: failure when there is none
    virtual HRESULT SaveProfile(IZelmWLANProfile* profile, LONG flag) = 0;  // 6
    virtual HRESULT DeleteProfile(IZelmWLANProfile* profile) = 0;          // 7
    virtual HRESULT Reserved8() { return E_NOTIMPL; }
    virtual HRESULT GetServiceFlag(LONG* flag) = 0;  // 9
    virtual HRESULT SetServiceFlag(LONG flag) = 0;   // 10
    virtual HRESULT InvokeServiceCommand() = 0;      // 11
    virtual HRESULT Connect(IZelmWLANProfile* profile) = 0;  // 12
    virtual HRESULT Reserved13() { return E_NOTIMPL; }
    virtual HRESULT NewProfile(IZelmWLANProfile** profile) = 0;  // 14: an empty profile, not yet saved
};

// One visible network (an SSID); its access points come through IZelmBssList.
struct IZelmWLAN : IUnknown {
    virtual HRESULT GetProfileName(BSTR* name) = 0;  // 3: the stored profile's, or the SSID
    virtual HRESULT GetSsid(IZelmText** ssid) = 0;   // 4
    virtual HRESULT Reserved5() { return E_NOTIMPL; }
    virtual HRESULT Reserved6() { return E_NOTIMPL; }
    virtual HRESULT Reserved7() { return E_NOTIMPL; }
    virtual HRESULT Reserved8() { return E_NOTIMPL; }
    virtual HRESULT Reserved9() { return E_NOTIMPL; }
    virtual HRESULT GetEncryptionFlags(LONG* flags) = 0;      // 10
    virtual HRESULT GetAuthenticationFlags(LONG* flags) = 0;  // 11
};

struct IZelmBssList : IUnknown {
    virtual HRESULT Reserved3() { return E_NOTIMPL; }
    virtual HRESULT Reserved4() { return E_NOTIMPL; }
    virtual HRESULT Reserved5() { return E_NOTIMPL; }
    virtual HRESULT Reserved6() { return E_NOTIMPL; }
    virtual HRESULT Reserved7() { return E_NOTIMPL; }
    virtual HRESULT Reserved8() { return E_NOTIMPL; }
    virtual HRESULT Reserved9() { return E_NOTIMPL; }
    virtual HRESULT Reserved10() { return E_NOTIMPL; }
    virtual HRESULT Reserved11() { return E_NOTIMPL; }
    virtual HRESULT Reserved12() { return E_NOTIMPL; }
    virtual HRESULT Reserved13() { return E_NOTIMPL; }
    virtual HRESULT GetAccessPoints(IZelmCollection** accessPoints) = 0;  // 14
};

// One access point of a network.
struct IZelmBss : IUnknown {
    virtual HRESULT GetHardwareAddress(IZelmText** address) = 0;  // 3
    virtual HRESULT Reserved4() { return E_NOTIMPL; }
    virtual HRESULT Reserved5() { return E_NOTIMPL; }
    virtual HRESULT GetPhyFlags(LONG* flags) = 0;  // 6
    virtual HRESULT Reserved7() { return E_NOTIMPL; }
    virtual HRESULT Reserved8() { return E_NOTIMPL; }
    virtual HRESULT Reserved9() { return E_NOTIMPL; }
    virtual HRESULT GetSignalLevel(LONG* level) = 0;  // 10
    virtual HRESULT Reserved11() { return E_NOTIMPL; }
    virtual HRESULT GetFrequency(LONG* kHz) = 0;  // 12
};

struct IZelmWLANProfile : IUnknown {
    virtual HRESULT GetName(BSTR* name) = 0;       // 3
    virtual HRESULT SetName(BSTR name) = 0;        // 4
    virtual HRESULT GetSsid(IZelmText** ssid) = 0;  // 5: the profile's own text object
    virtual HRESULT SetSsid(IZelmText* ssid) = 0;  // 6
    virtual HRESULT Reserved7() { return E_NOTIMPL; }
    virtual HRESULT SetBroadcast(LONG broadcast) = 0;  // 8
    virtual HRESULT Reserved9() { return E_NOTIMPL; }
    virtual HRESULT SetInfrastructure(LONG kind) = 0;  // 10: ZELM_INFRASTRUCTURE_ESS
    virtual HRESULT GetEncryptionFlags(LONG* flags) = 0;      // 11
    virtual HRESULT SetEncryptionFlags(LONG flags) = 0;       // 12
    virtual HRESULT GetAuthenticationFlags(LONG* flags) = 0;  // 13
    virtual HRESULT SetAuthenticationFlags(LONG flags) = 0;   // 14
    virtual HRESULT Reserved15() { return E_NOTIMPL; }
    virtual HRESULT Reserved16() { return E_NOTIMPL; }
    virtual HRESULT Reserved17() { return E_NOTIMPL; }
    virtual HRESULT SetPassphrase(BSTR passphrase) = 0;  // 18
    virtual HRESULT Reserved19() { return E_NOTIMPL; }
    virtual HRESULT Reserved20() { return E_NOTIMPL; }
    virtual HRESULT Reserved21() { return E_NOTIMPL; }
    virtual HRESULT Reserved22() { return E_NOTIMPL; }
    virtual HRESULT SetRanking(LONG position) = 0;        // 23: -1 for the end
    virtual HRESULT GetAutoConnect(LONG* autoConnect) = 0;  // 24
    virtual HRESULT SetAutoConnect(LONG autoConnect) = 0;   // 25
};

namespace hostwin {
// The class factory of CLSID_ZelmPlatform (host/win/comclasses.cpp); REGDB_E_CLASSNOTREG while the
// machine has no platform.
HRESULT CreateZelmPlatform(REFIID riid, void** object);
}  // namespace hostwin
