/*
 * Tests the Zelm platform's COM objects over the WLAN scenario. The fixture adds a zelm section
 * that manages only the card and initialises COM for each test. Its helpers walk from the class
 * object through the root and its device collection to the card's adapter and service, fill new
 * profiles step by step, and list saved profile names. Ref releases each interface pointer at the
 * end of its scope, and Take converts a BSTR and frees it. The tests cover feature flags, profile
 * ranking and lookup, scans and connections through the simulated air, and a table that makes
 * every used method fail once through its failure point.
 */
#include "host/win/zelm.h"

#include <gtest/gtest.h>

#include <functional>

#include "host/sim/Zelm.h"
#include "host/win/wide.h"
#include "tests/host/win/WlanScenario.h"

namespace {

using testsupport::kWlanId;

// Releases an interface pointer at the end of a scope.
template <class T>
struct Ref {
    // Owned interface pointer, or null. It is released in the destructor.
    T* p = nullptr;
    ~Ref() {
        if (p) p->Release();
    }
    // Hands out the address of p for COM out parameters. Filling a Ref that already holds a
    // pointer would overwrite it without a Release.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// Converts using the stored BSTR length, so embedded nulls are kept, and then frees the BSTR. The
// caller gives up the BSTR.
std::string Take(BSTR text) {
    std::string utf8 = hostwin::ToUtf8(std::u16string_view(text, SysStringLen(text)));
    SysFreeString(text);
    return utf8;
}

// Reads an IZelmText's value as UTF-8. The BSTR it returns is freed inside Take.
std::string ZelmTextOf(IZelmText* text) {
    BSTR value = nullptr;
    EXPECT_EQ(text->GetText(&value), S_OK);
    return Take(value);
}

class WinZelm : public testsupport::WlanMachine {
protected:
    // Only the card's id is listed in the zelm section, so the other wireless adapter is not
    // managed. COM is initialised multithreaded for every test and uninitialised in the
    // destructor.
    WinZelm() {
        sim::ApplyScenarioText(*machine, R"({"zelm": {"adapters": ["{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}"]}})");
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    }
    ~WinZelm() override { CoUninitialize(); }

    // Creates the platform object and asks it for the root service. A failed creation is returned
    // unchanged, and the provider is released when the function returns.
    HRESULT MakeRoot(IZelmPlatformRoot** root) {
        Ref<IServiceProvider> provider;
        HRESULT hr = CoCreateInstance(CLSID_ZelmPlatform, nullptr, CLSCTX_INPROC_SERVER, IID_IServiceProvider,
                                      reinterpret_cast<void**>(&provider));
        if (FAILED(hr)) return hr;
        return provider->QueryService(SID_ZelmPlatformRoot, IID_IZelmPlatformRoot, reinterpret_cast<void**>(root));
    }
    // The adapter interface of a device, found as the system finds it: every device, by its id.
    void FindAdapter(const char* id, IZelmWLANAdapter** adapter) {
        // Walks every enumerated device and compares its identifier with id. A matching device is
        // queried for the adapter interface, so adapter stays null when nothing matches. An ASSERT
        // failure returns from the helper early.
        Ref<IZelmPlatformRoot> root;
        ASSERT_EQ(MakeRoot(&root), S_OK);
        Ref<IZelmDeviceCollection> devices;
        ASSERT_EQ(root->GetDevices(&devices), S_OK);
        Ref<IZelmEnumerator> items;
        ASSERT_EQ(devices->Enumerate(13, 0, 0, 1, &items), S_OK);
        for (;;) {
            Ref<IUnknown> item;
            ULONG fetched = 0;
            // Any result other than S_OK from Next ends the walk.
            if (items->Next(1, &item, &fetched) != S_OK) break;
            Ref<IZelmDevice> device;
            ASSERT_EQ(item->QueryInterface(IID_IZelmDevice, reinterpret_cast<void**>(&device)), S_OK);
            BSTR identifier = nullptr;
            ASSERT_EQ(device->GetIdentifier(&identifier), S_OK);
            // The QueryInterface result is not checked here; callers test adapter for null.
            if (Take(identifier) == id) device->QueryInterface(IID_IZelmWLANAdapter, reinterpret_cast<void**>(adapter));
        }
    }
    // The service interface is reached from the card's adapter through QueryInterface.
    void FindService(IZelmWLANService** wlanService) {
        Ref<IZelmWLANAdapter> adapter;
        FindAdapter(kWlanId, &adapter);
        ASSERT_TRUE(adapter);
        ASSERT_EQ(adapter->QueryInterface(IID_IZelmWLANService, reinterpret_cast<void**>(wlanService)), S_OK);
    }
    // A new platform profile filled as the system fills one.
    void Fill(IZelmWLANService* wlanService, IZelmWLANProfile** profile, const char16_t* ssid, LONG auth, LONG encryption,
              const char16_t* passphrase, LONG rank = -1) {
        // Fills the new profile in this order: name; the SSID text object taken from the profile,
        // set to the same name and handed back; broadcast off; ESS; auth and encryption flags;
        // passphrase; rank; and auto-connect. The one name BSTR serves both name and SSID and is
        // freed after both. With the default rank of -1, profiles keep their save order.
        ASSERT_EQ(wlanService->NewProfile(profile), S_OK);
        BSTR name = SysAllocString(ssid);
        EXPECT_EQ((*profile)->SetName(name), S_OK);
        Ref<IZelmText> text;
        ASSERT_EQ((*profile)->GetSsid(&text), S_OK);
        EXPECT_EQ(text->SetText(name), S_OK);
        EXPECT_EQ((*profile)->SetSsid(text.p), S_OK);
        SysFreeString(name);
        EXPECT_EQ((*profile)->SetBroadcast(0), S_OK);
        EXPECT_EQ((*profile)->SetInfrastructure(ZELM_INFRASTRUCTURE_ESS), S_OK);
        EXPECT_EQ((*profile)->SetAuthenticationFlags(auth), S_OK);
        EXPECT_EQ((*profile)->SetEncryptionFlags(encryption), S_OK);
        BSTR key = SysAllocString(passphrase);
        EXPECT_EQ((*profile)->SetPassphrase(key), S_OK);
        SysFreeString(key);
        EXPECT_EQ((*profile)->SetRanking(rank), S_OK);
        EXPECT_EQ((*profile)->SetAutoConnect(1), S_OK);
    }
    // Walks the profile collection until Next stops returning S_OK. Each item is owned by the
    // caller, so it is released after its name is read.
    std::vector<std::string> ProfileNames(IZelmWLANService* wlanService) {
        Ref<IZelmCollection> profiles;
        EXPECT_EQ(wlanService->GetProfiles(&profiles), S_OK);
        std::vector<std::string> names;
        for (;;) {
            IUnknown* item = nullptr;
            if (profiles->Next(&item) != S_OK) break;
            // Items are cast straight to IZelmWLANProfile, not queried.
            auto* profile = static_cast<IZelmWLANProfile*>(item);
            BSTR name = nullptr;
            EXPECT_EQ(profile->GetName(&name), S_OK);
            names.push_back(Take(name));
            profile->Release();
        }
        return names;
    }
};

TEST(WinZelmAbsent, ThePlatformIsAbsentWithoutItsSection) {
    sim::ScopedMachine machine;
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // Pre-filled with a sentinel so the test can see that the failed creation sets the out pointer
    // to null.
    IUnknown* object = reinterpret_cast<IUnknown*>(0xdeadbeef);
    EXPECT_EQ(CoCreateInstance(CLSID_ZelmPlatform, nullptr, CLSCTX_INPROC_SERVER, IID_IServiceProvider, reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    CoUninitialize();
}

// The wifi feature reads 1 while the platform is available, and another flag reads 0. After
// SetAvailable(false), wifi reads 0 while the call still returns S_OK. Only the card's adapter is
// found. It reports a, b, g and n, WPA and WPA2, and no association, so its SSID cannot be read.
TEST_F(WinZelm, TheRootReportsItsFeatureAndTheManagedAdapterHasItsWifi) {
    Ref<IZelmPlatformRoot> root;
    ASSERT_EQ(MakeRoot(&root), S_OK);
    LONG flag = -1;
    EXPECT_EQ(root->GetFeatureFlag(ZELM_FEATURE_WIFI, &flag), S_OK);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(root->GetFeatureFlag(0x10, &flag), S_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(root->Reserved3(), E_NOTIMPL) << "operations the system does not use";
    // Availability is changed in the simulated platform state, and the existing root sees the
    // change.
    machine->State<sim::Zelm>().SetAvailable(false);
    EXPECT_EQ(root->GetFeatureFlag(ZELM_FEATURE_WIFI, &flag), S_OK);
    EXPECT_EQ(flag, 0);

    Ref<IZelmWLANAdapter> managed, other;
    FindAdapter(kWlanId, &managed);
    FindAdapter(testsupport::kOtherWlanId, &other);
    ASSERT_TRUE(managed);
    EXPECT_FALSE(other) << "a wireless adapter the platform does not manage";
    LONG phy = 0, wpa = 0, wpa2 = 0, associated = -1;
    EXPECT_EQ(managed->GetSupportedPhyFlags(&phy), S_OK);
    EXPECT_EQ(phy, ZELM_PHY_A | ZELM_PHY_B | ZELM_PHY_G | ZELM_PHY_N);
    EXPECT_EQ(managed->IsWpaSupported(&wpa), S_OK);
    EXPECT_EQ(managed->IsWpa2Supported(&wpa2), S_OK);
    EXPECT_EQ(wpa + wpa2, 2);
    EXPECT_EQ(managed->IsAssociated(&associated), S_OK);
    EXPECT_EQ(associated, 0);
    Ref<IZelmText> ssid;
    EXPECT_EQ(managed->GetSsid(&ssid), HRESULT_FROM_WIN32(ERROR_INVALID_STATE)) << "not associated";

    IServiceProvider* provider = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ZelmPlatform, nullptr, CLSCTX_INPROC_SERVER, IID_IServiceProvider,
                               reinterpret_cast<void**>(&provider)),
              S_OK);
    void* unknownService = nullptr;
    // A service id the provider does not know yields SVC_E_UNKNOWNSERVICE. This provider is a raw
    // pointer, so it is released by hand.
    EXPECT_EQ(provider->QueryService(IID_IZelmDevice, IID_IZelmPlatformRoot, &unknownService), SVC_E_UNKNOWNSERVICE);
    provider->Release();
}

// Home and Cafe, saved with the default rank, keep their save order, and Mixed, saved at rank 0,
// goes first. The collection supports counting and seeking, lookup ignores case, and the
// platform's store is separate from the WLAN service's own profile list.
TEST_F(WinZelm, ProfilesAreSavedAtTheirRankAndFoundByName) {
    Ref<IZelmWLANService> wlanService;
    FindService(&wlanService);
    for (const char16_t* ssid : {u"Home", u"Cafe"}) {
        Ref<IZelmWLANProfile> profile;
        Fill(wlanService.p, &profile, ssid, ZELM_AUTH_WPA2_PSK, ZELM_ENCRYPTION_AES, u"some-pass-1");
        ASSERT_EQ(wlanService->SaveProfile(profile.p, 1), S_OK);
    }
    Ref<IZelmWLANProfile> first;
    Fill(wlanService.p, &first, u"Mixed", ZELM_AUTH_WPA_PSK, ZELM_ENCRYPTION_TKIP, u"mixed-pass-1", 0);
    ASSERT_EQ(wlanService->SaveProfile(first.p, 1), S_OK);
    EXPECT_EQ(ProfileNames(wlanService.p), (std::vector<std::string>{"Mixed", "Home", "Cafe"}));

    Ref<IZelmCollection> profiles;
    ASSERT_EQ(wlanService->GetProfiles(&profiles), S_OK);
    LONG count = 0;
    EXPECT_EQ(profiles->GetCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    // MoveTo(2) seeks to the third profile, Cafe. The Next after it reaches the end with S_FALSE
    // and a null item, and 3 is out of range for three profiles.
    EXPECT_EQ(profiles->MoveTo(2), S_OK);
    IUnknown* item = nullptr;
    ASSERT_EQ(profiles->Next(&item), S_OK);
    // Cafe was filled with the same WPA2-PSK and AES flags as Home, with auto-connect on.
    auto* cafe = static_cast<IZelmWLANProfile*>(item);
    LONG auth = 0, encryption = 0, autoConnect = 0;
    EXPECT_EQ(cafe->GetAuthenticationFlags(&auth), S_OK);
    EXPECT_EQ(cafe->GetEncryptionFlags(&encryption), S_OK);
    EXPECT_EQ(cafe->GetAutoConnect(&autoConnect), S_OK);
    EXPECT_EQ(auth, ZELM_AUTH_WPA2_PSK);
    EXPECT_EQ(encryption, ZELM_ENCRYPTION_AES);
    EXPECT_EQ(autoConnect, 1);
    cafe->Release();
    EXPECT_EQ(profiles->Next(&item), S_FALSE);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(profiles->MoveTo(3), E_INVALIDARG);

    BSTR name = SysAllocString(u"home");
    Ref<IZelmWLANProfile> home;
    // The lower-case name finds the profile saved as "Home".
    ASSERT_EQ(wlanService->GetProfile(name, &home), S_OK) << "names match without regard to case";
    EXPECT_EQ(wlanService->DeleteProfile(home.p), S_OK);
    Ref<IZelmWLANProfile> gone;
    EXPECT_EQ(wlanService->GetProfile(name, &gone), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    SysFreeString(name);
    EXPECT_EQ(ProfileNames(wlanService.p), (std::vector<std::string>{"Mixed", "Cafe"}));
    // The simulated platform store holds Mixed first, with its passphrase as it was given.
    EXPECT_EQ(machine->State<sim::Zelm>().Profiles(kWlanId)[0].passphrase, "mixed-pass-1");
    EXPECT_TRUE(service().Profiles(kWlanId).empty()) << "the system's own store is another";
}

// Cafe is removed before the scan, so after 4000 ms the visible list shows only the other
// broadcast networks, and Home's flags and access point are checked. A wrong key is accepted but
// does not associate. With the right key the card joins Home after 2500 ms and gets its address.
// Disconnect drops the association, and with the hardware radio off, both connect and scan fail.
TEST_F(WinZelm, ScansAndConnectionsGoThroughTheAir) {
    Ref<IZelmWLANAdapter> adapter;
    FindAdapter(kWlanId, &adapter);
    Ref<IZelmWLANService> wlanService;
    FindService(&wlanService);

    machine->State<sim::Air>().Remove(*sim::ParseMac("00-24-01-AA-BB-02"));
    ASSERT_EQ(adapter->StartScan(), S_OK);
    machine->clock().Advance(4000);
    Ref<IZelmEnumerator> networks;
    ASSERT_EQ(wlanService->GetVisibleNetworks(&networks), S_OK);
    std::vector<std::string> ssids;
    for (;;) {
        Ref<IUnknown> item;
        if (networks->Next(1, &item, nullptr) != S_OK) break;
        // Enumerator items are cast straight to IZelmWLAN; only the BSS list is reached through
        // QueryInterface.
        auto* network = static_cast<IZelmWLAN*>(item.p);
        Ref<IZelmText> ssid;
        ASSERT_EQ(network->GetSsid(&ssid), S_OK);
        ssids.push_back(ZelmTextOf(ssid.p));
        if (ssids.back() != "Home") continue;
        LONG auth = 0, encryption = 0;
        EXPECT_EQ(network->GetAuthenticationFlags(&auth), S_OK);
        EXPECT_EQ(network->GetEncryptionFlags(&encryption), S_OK);
        EXPECT_EQ(auth, ZELM_AUTH_WPA2_PSK);
        EXPECT_EQ(encryption, ZELM_ENCRYPTION_AES);
        Ref<IZelmBssList> list;
        ASSERT_EQ(network->QueryInterface(IID_IZelmBssList, reinterpret_cast<void**>(&list)), S_OK);
        Ref<IZelmCollection> points;
        ASSERT_EQ(list->GetAccessPoints(&points), S_OK);
        IUnknown* first = nullptr;
        ASSERT_EQ(points->Next(&first), S_OK);
        // The first access point is a raw owned pointer, released at the end of this loop pass.
        auto* bss = static_cast<IZelmBss*>(first);
        Ref<IZelmText> address;
        ASSERT_EQ(bss->GetHardwareAddress(&address), S_OK);
        EXPECT_EQ(ZelmTextOf(address.p), "00-24-01-AA-BB-01");
        LONG level = 0, kHz = 0, phy = 0;
        EXPECT_EQ(bss->GetSignalLevel(&level), S_OK);
        EXPECT_EQ(bss->GetFrequency(&kHz), S_OK);
        EXPECT_EQ(bss->GetPhyFlags(&phy), S_OK);
        EXPECT_EQ(level, 5) << "quality 70";
        EXPECT_EQ(kHz, 2462000);
        // The access point reports b, g and n, although the card also has a.
        EXPECT_EQ(phy, ZELM_PHY_B | ZELM_PHY_G | ZELM_PHY_N);
        bss->Release();
    }
    EXPECT_EQ(ssids, (std::vector<std::string>{"Home", "OldLink", "Mixed", "Fast"})) << "after the scan; hidden ones not listed";

    Ref<IZelmWLANProfile> wrong;
    Fill(wlanService.p, &wrong, u"Home", ZELM_AUTH_WPA2_PSK, ZELM_ENCRYPTION_AES, u"wrong-pass-1");
    // Connect only starts the association; the outcome shows once the clock has moved by Home's
    // association time.
    ASSERT_EQ(wlanService->Connect(wrong.p), S_OK) << "accepted; the association follows";
    machine->clock().Advance(2500);
    LONG associated = -1;
    EXPECT_EQ(adapter->IsAssociated(&associated), S_OK);
    EXPECT_EQ(associated, 0) << "the network refused the key";

    Ref<IZelmWLANProfile> right;
    // A new profile with the scenario's key for Home.
    Fill(wlanService.p, &right, u"Home", ZELM_AUTH_WPA2_PSK, ZELM_ENCRYPTION_AES, u"test-pass-1");
    ASSERT_EQ(wlanService->Connect(right.p), S_OK);
    machine->clock().Advance(2500);
    EXPECT_EQ(adapter->IsAssociated(&associated), S_OK);
    EXPECT_EQ(associated, 1);
    Ref<IZelmText> ssid, bssid;
    ASSERT_EQ(adapter->GetSsid(&ssid), S_OK);
    ASSERT_EQ(adapter->GetBssid(&bssid), S_OK);
    EXPECT_EQ(ZelmTextOf(ssid.p), "Home");
    EXPECT_EQ(ZelmTextOf(bssid.p), "00-24-01-AA-BB-01");
    LONG kHz = 0, phy = 0, auth = 0;
    EXPECT_EQ(adapter->GetFrequency(&kHz), S_OK);
    EXPECT_EQ(adapter->GetPhyFlagsInUse(&phy), S_OK);
    EXPECT_EQ(adapter->GetAuthenticationFlags(&auth), S_OK);
    EXPECT_EQ(kHz, 2462000);
    // The PHY in use is n alone, while the access point offered b, g and n.
    EXPECT_EQ(phy, ZELM_PHY_N);
    EXPECT_EQ(auth, ZELM_AUTH_WPA2_PSK);
    // The card takes the lease after the wired adapter's in lan1.
    EXPECT_EQ(sim::Ipv4Text(network().FindById(kWlanId)->address), "127.1.9.101");

    Ref<IZelmDevice> device;
    ASSERT_EQ(adapter->QueryInterface(IID_IZelmDevice, reinterpret_cast<void**>(&device)), S_OK);
    // PrepareDisconnect on the device interface is called before Disconnect on the adapter.
    EXPECT_EQ(device->PrepareDisconnect(), S_OK);
    EXPECT_EQ(adapter->Disconnect(), S_OK);
    EXPECT_EQ(adapter->IsAssociated(&associated), S_OK);
    EXPECT_EQ(associated, 0);
    // Turning the hardware radio off in the WLAN service makes both connect and scan return the
    // NDIS power-state error, cast to HRESULT.
    service().SetHardwareRadio(kWlanId, false);
    EXPECT_EQ(wlanService->Connect(right.p), static_cast<HRESULT>(ERROR_NDIS_DOT11_POWER_STATE_INVALID)) << "radio off";
    EXPECT_EQ(adapter->StartScan(), static_cast<HRESULT>(ERROR_NDIS_DOT11_POWER_STATE_INVALID));
}

// Builds one live object for each interface in use. Then, for each table entry, it arms the
// failure point named by interface and slot number to fail once with ERROR_ACCESS_DENIED. The call
// must return E_ACCESSDENIED, the HRESULT form of that code, and reach the point exactly once.
// Objects a failed call still hands out are kept so they can be flagged and released.
TEST_F(WinZelm, EveryOperationUsedCanBeMadeToFail) {
    Ref<IZelmPlatformRoot> root;
    ASSERT_EQ(MakeRoot(&root), S_OK);
    Ref<IZelmWLANAdapter> adapter;
    FindAdapter(kWlanId, &adapter);
    Ref<IZelmWLANService> wlanService;
    FindService(&wlanService);
    Ref<IZelmDevice> device;
    ASSERT_EQ(adapter->QueryInterface(IID_IZelmDevice, reinterpret_cast<void**>(&device)), S_OK);
    Ref<IZelmWLANProfile> profile;
    Fill(wlanService.p, &profile, u"Home", ZELM_AUTH_WPA2_PSK, ZELM_ENCRYPTION_AES, u"test-pass-1");
    // A saved profile is needed so that the collection and the delete entries have something to
    // work on.
    ASSERT_EQ(wlanService->SaveProfile(profile.p, 1), S_OK);
    Ref<IZelmCollection> profiles;
    ASSERT_EQ(wlanService->GetProfiles(&profiles), S_OK);
    Ref<IZelmEnumerator> networks;
    ASSERT_EQ(wlanService->GetVisibleNetworks(&networks), S_OK);
    Ref<IUnknown> firstNetwork;
    // The first visible network is enough to reach a BSS list and an access point.
    ASSERT_EQ(networks->Next(1, &firstNetwork, nullptr), S_OK);
    auto* network = static_cast<IZelmWLAN*>(firstNetwork.p);
    Ref<IZelmBssList> bssList;
    ASSERT_EQ(network->QueryInterface(IID_IZelmBssList, reinterpret_cast<void**>(&bssList)), S_OK);
    Ref<IZelmCollection> points;
    ASSERT_EQ(bssList->GetAccessPoints(&points), S_OK);
    IUnknown* firstPoint = nullptr;
    ASSERT_EQ(points->Next(&firstPoint), S_OK);
    Ref<IZelmBss> bss;
    // Ref takes ownership of the raw pointer that Next returned.
    bss.p = static_cast<IZelmBss*>(firstPoint);
    Ref<IZelmText> text;
    // This text object is the one the IZelmText and SetSsid entries work on.
    ASSERT_EQ(profile->GetSsid(&text), S_OK);
    Ref<IServiceProvider> provider;
    ASSERT_EQ(CoCreateInstance(CLSID_ZelmPlatform, nullptr, CLSCTX_INPROC_SERVER, IID_IServiceProvider,
                               reinterpret_cast<void**>(&provider)),
              S_OK);

    LONG value = 0;
    BSTR bstr = nullptr;
    IUnknown* unknown = nullptr;
    std::vector<IUnknown*> made;  // what a call made despite the test's expectation
    // Records any non-null object a call produced, so it can be reported and still released.
    auto keep = [&](auto* object) {
        if (object) made.push_back(object);
    };
    // One BSTR serves as the name, text and passphrase argument of every entry that takes a
    // string, and it is freed at the end.
    BSTR home = SysAllocString(u"Home");
    const struct {
        const char* point;
        // Each call uses the shared out variables value, bstr and unknown, or a local out pointer
        // that it hands to keep.
        std::function<HRESULT()> call;
    } kCalls[] = {
        {"IServiceProvider:3", [&] { void* o = nullptr; HRESULT hr = provider->QueryService(SID_ZelmPlatformRoot, IID_IZelmPlatformRoot, &o); keep(static_cast<IUnknown*>(o)); return hr; }},
        {"IZelmPlatformRoot:16", [&] { return root->GetFeatureFlag(ZELM_FEATURE_WIFI, &value); }},
        {"IZelmPlatformRoot:27", [&] { IZelmDeviceCollection* o = nullptr; HRESULT hr = root->GetDevices(&o); keep(o); return hr; }},
        {"IZelmDeviceCollection:22", [&] {
             // This entry first fetches its own collection. Only the Enumerate point is armed, so
             // that GetDevices call is not made to fail.
             Ref<IZelmDeviceCollection> devices;
             root->GetDevices(&devices);
             IZelmEnumerator* o = nullptr;
             HRESULT hr = devices->Enumerate(13, 0, 0, 1, &o);
             keep(o);
             return hr;
         }},
        {"IZelmEnumerator:8", [&] { HRESULT hr = networks->Next(1, &unknown, nullptr); keep(unknown); return hr; }},
        {"IZelmDevice:3", [&] { HRESULT hr = device->GetIdentifier(&bstr); SysFreeString(bstr); return hr; }},
        {"IZelmDevice:15", [&] { return device->PrepareDisconnect(); }},
        {"IZelmWLANAdapter:3", [&] { IZelmText* o = nullptr; HRESULT hr = adapter->GetSsid(&o); keep(o); return hr; }},
        {"IZelmWLANAdapter:4", [&] { IZelmText* o = nullptr; HRESULT hr = adapter->GetBssid(&o); keep(o); return hr; }},
        {"IZelmWLANAdapter:5", [&] { return adapter->GetSignalLevel(&value); }},
        {"IZelmWLANAdapter:7", [&] { return adapter->GetAuthenticationFlags(&value); }},
        {"IZelmWLANAdapter:8", [&] { return adapter->GetPhyFlagsInUse(&value); }},
        {"IZelmWLANAdapter:9", [&] { return adapter->GetSupportedPhyFlags(&value); }},
        {"IZelmWLANAdapter:11", [&] { return adapter->GetEncryptionFlags(&value); }},
        {"IZelmWLANAdapter:13", [&] { return adapter->StartScan(); }},
        {"IZelmWLANAdapter:15", [&] { return adapter->IsAssociated(&value); }},
        {"IZelmWLANAdapter:18", [&] { return adapter->Disconnect(); }},
        {"IZelmWLANAdapter:19", [&] { return adapter->IsWpaSupported(&value); }},
        {"IZelmWLANAdapter:20", [&] { return adapter->IsWpa2Supported(&value); }},
        {"IZelmWLANAdapter:21", [&] { return adapter->GetFrequency(&value); }},
        {"IZelmWLANService:3", [&] { IZelmCollection* o = nullptr; HRESULT hr = wlanService->GetProfiles(&o); keep(o); return hr; }},
        {"IZelmWLANService:4", [&] { IZelmEnumerator* o = nullptr; HRESULT hr = wlanService->GetVisibleNetworks(&o); keep(o); return hr; }},
        {"IZelmWLANService:5", [&] { IZelmWLANProfile* o = nullptr; HRESULT hr = wlanService->GetProfile(home, &o); keep(o); return hr; }},
        {"IZelmWLANService:6", [&] { return wlanService->SaveProfile(profile.p, 1); }},
        {"IZelmWLANService:7", [&] { return wlanService->DeleteProfile(profile.p); }},
        {"IZelmWLANService:9", [&] { return wlanService->GetServiceFlag(&value); }},
        {"IZelmWLANService:10", [&] { return wlanService->SetServiceFlag(1); }},
        {"IZelmWLANService:11", [&] { return wlanService->InvokeServiceCommand(); }},
        {"IZelmWLANService:12", [&] { return wlanService->Connect(profile.p); }},
        {"IZelmWLANService:14", [&] { IZelmWLANProfile* o = nullptr; HRESULT hr = wlanService->NewProfile(&o); keep(o); return hr; }},
        {"IZelmCollection:5", [&] { return profiles->MoveTo(0); }},
        {"IZelmCollection:6", [&] { return profiles->GetCount(&value); }},
        {"IZelmCollection:9", [&] { HRESULT hr = profiles->Next(&unknown); keep(unknown); return hr; }},
        {"IZelmWLAN:3", [&] { HRESULT hr = network->GetProfileName(&bstr); SysFreeString(bstr); return hr; }},
        {"IZelmWLAN:4", [&] { IZelmText* o = nullptr; HRESULT hr = network->GetSsid(&o); keep(o); return hr; }},
        {"IZelmWLAN:10", [&] { return network->GetEncryptionFlags(&value); }},
        {"IZelmWLAN:11", [&] { return network->GetAuthenticationFlags(&value); }},
        {"IZelmBssList:14", [&] { IZelmCollection* o = nullptr; HRESULT hr = bssList->GetAccessPoints(&o); keep(o); return hr; }},
        {"IZelmBss:3", [&] { IZelmText* o = nullptr; HRESULT hr = bss->GetHardwareAddress(&o); keep(o); return hr; }},
        {"IZelmBss:6", [&] { return bss->GetPhyFlags(&value); }},
        {"IZelmBss:10", [&] { return bss->GetSignalLevel(&value); }},
        {"IZelmBss:12", [&] { return bss->GetFrequency(&value); }},
        {"IZelmText:3", [&] { HRESULT hr = text->GetText(&bstr); SysFreeString(bstr); return hr; }},
        {"IZelmText:4", [&] { return text->SetText(home); }},
        {"IZelmWLANProfile:3", [&] { HRESULT hr = profile->GetName(&bstr); SysFreeString(bstr); return hr; }},
        {"IZelmWLANProfile:4", [&] { return profile->SetName(home); }},
        {"IZelmWLANProfile:5", [&] { IZelmText* o = nullptr; HRESULT hr = profile->GetSsid(&o); keep(o); return hr; }},
        {"IZelmWLANProfile:6", [&] { return profile->SetSsid(text.p); }},
        {"IZelmWLANProfile:8", [&] { return profile->SetBroadcast(0); }},
        {"IZelmWLANProfile:10", [&] { return profile->SetInfrastructure(ZELM_INFRASTRUCTURE_ESS); }},
        {"IZelmWLANProfile:11", [&] { return profile->GetEncryptionFlags(&value); }},
        {"IZelmWLANProfile:12", [&] { return profile->SetEncryptionFlags(ZELM_ENCRYPTION_AES); }},
        {"IZelmWLANProfile:13", [&] { return profile->GetAuthenticationFlags(&value); }},
        {"IZelmWLANProfile:14", [&] { return profile->SetAuthenticationFlags(ZELM_AUTH_WPA2_PSK); }},
        {"IZelmWLANProfile:18", [&] { return profile->SetPassphrase(home); }},
        {"IZelmWLANProfile:23", [&] { return profile->SetRanking(-1); }},
        {"IZelmWLANProfile:24", [&] { return profile->GetAutoConnect(&value); }},
        {"IZelmWLANProfile:25", [&] { return profile->SetAutoConnect(1); }},
    };
    // Entries run in table order, against the same live objects.
    for (auto& c : kCalls) {
        SCOPED_TRACE(c.point);
        // Calls counts how often a point has been reached, so before + 1 proves that the entry
        // reached its own slot exactly once.
        const int before = machine->failures().Calls(c.point);
        // Armed for a single failure, so later entries and calls are not affected.
        machine->failures().Fail(c.point, ERROR_ACCESS_DENIED, 1);
        EXPECT_EQ(c.call(), E_ACCESSDENIED);
        EXPECT_EQ(machine->failures().Calls(c.point), before + 1) << "the slot was called once";
    }
    // Checked before the release loop, so any object a failed call handed out is both reported and
    // released.
    EXPECT_TRUE(made.empty()) << "a failed call hands out nothing";
    for (IUnknown* object : made) object->Release();
    SysFreeString(home);
}

}  // namespace
