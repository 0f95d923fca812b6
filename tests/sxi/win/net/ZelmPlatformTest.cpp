// The Wi-Fi back end over the maker's network-management platform, against the platform's
// stand-in on the Wi-Fi machine (the platform manages the first card).
#include "sxi/win/net/ZelmPlatform.h"

#include <gtest/gtest.h>

#include <map>

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "host/sim/Wlan.h"
#include "host/sim/Zelm.h"
#include "sxi/core/Library.h"
#include "sxi/core/System.h"
#include "sxi/core/Trace.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "tests/host/win/WlanScenario.h"

namespace {

using namespace Sxi;
using namespace Sxi::Networking;

// Converts to std::string so traces and SSIDs can be compared and used as map keys.
std::string ZelmPlatformUtf8(const String& text) {
    ByteArray bytes = text.ToUtf8(EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

class ZelmPlatformTraceLines : public ITraceCallback {
public:
    void Release() override {}
    void Trace(int level, const String& message) override { lines.push_back({level, ZelmPlatformUtf8(message)}); }
    // Has needs a whole line equal to text.
    bool Has(const std::string& text) const {
        for (auto& line : lines)
            if (line.second == text) return true;
        return false;
    }
    // AnyContains matches a substring anywhere. The tests use it to show that no passphrase
    // fragment reached a trace.
    bool AnyContains(const std::string& text) const {
        for (auto& line : lines)
            if (line.second.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::pair<int, std::string>> lines;
};

// The first card, the one the default platform text lists.
const String kId(testsupport::kWlanId);

class Zelm : public ::testing::Test {
protected:
    // The platform text is applied after the WLAN scenario. The default text lists only kId's
    // card. Passing nullptr skips it, leaving the machine without the platform.
    explicit Zelm(const char* zelm = R"({"zelm": {"adapters": ["{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}"]}})") {
        machine->clock().UseManual(true);
        sim::ApplyScenarioText(*machine, testsupport::kWlanScenario);
        if (zelm) sim::ApplyScenarioText(*machine, zelm);
        System::ResetCachedFacts();
        Initialize();
        Trace::AddCallback(&traces);
    }
    ~Zelm() override {
        Uninitialize();
        System::ResetCachedFacts();
    }
    sim::Wlan& service() { return machine->State<sim::Wlan>(); }
    sim::Zelm& platform() { return machine->State<sim::Zelm>(); }
    uint64_t Now() { return machine->clock().TickCountMs(); }
    // Joins a network as the platform would by itself, and lets the association finish.
    void Associate(const char* ssid) { ASSERT_TRUE(service().AssociateNow(testsupport::kWlanId, ssid)); }

    sim::ScopedMachine machine;
    ZelmPlatformTraceLines traces;
};

// Builds a profile from the triple (5, cipher, cipher). The default cipher 3 gives (5, 3, 3), and
// 2 gives (5, 2, 2).
WLanConnectionProfile ZelmPlatformWpa2(const char* ssid, const char* key, int32_t cipher = 3) {
    return WLanConnectionProfile(String(ssid), String(key), 5, cipher, cipher);
}

Bssid Mac(const char* text) { return Bssid(String(text)); }

class NoZelm : public Zelm {
protected:
    NoZelm() : Zelm(nullptr) {}
};

// Every operation fails or is empty. The association of the card stays Disconnected, so nothing
// was passed on to Wi-Fi.
TEST_F(NoZelm, AnAbsentPlatformFailsEveryOperationWithoutTouchingWifi) {
    EXPECT_FALSE(ZelmPlatform::IsPresent());
    EXPECT_FALSE(ZelmPlatform::IsAvailable());
    EXPECT_EQ(ZelmPlatform::SupportedWLanTypes(kId), 0u);
    EXPECT_FALSE(ZelmPlatform::SupportsWpa(kId));
    EXPECT_TRUE(ZelmPlatform::GetConnectedBeacon(kId).IsEmpty());
    EXPECT_EQ(ZelmPlatform::GetProfileCount(kId), 0);
    EXPECT_TRUE(ZelmPlatform::GetProfiles(kId).IsEmpty());
    EXPECT_FALSE(ZelmPlatform::SaveProfile(kId, ZelmPlatformWpa2("Home", "test-pass-1"), 0));
    EXPECT_FALSE(ZelmPlatform::Connect(kId, ZelmPlatformWpa2("Home", "test-pass-1")));
    EXPECT_FALSE(ZelmPlatform::DeleteProfileAt(kId, 0));
    EXPECT_FALSE(ZelmPlatform::Disconnect(kId));
    EXPECT_FALSE(ZelmPlatform::StartScan(kId));
    EXPECT_TRUE(ZelmPlatform::Scan(kId, true).IsEmpty());
    EXPECT_EQ(service().Association(testsupport::kWlanId).state, sim::WlanState::Disconnected);
}

class ZelmWithoutWifiFeature : public Zelm {
protected:
    // The platform is present, but its text marks the feature as unavailable.
    ZelmWithoutWifiFeature() : Zelm(R"({"zelm": {"available": false}})") {}
};

TEST_F(ZelmWithoutWifiFeature, IsPresentButNotAvailable) {
    EXPECT_TRUE(ZelmPlatform::IsPresent());
    EXPECT_FALSE(ZelmPlatform::IsAvailable());
}

// The managed card reports type mask 0xF. A card the platform does not list reports 0.
TEST_F(Zelm, AdapterCapabilities) {
    EXPECT_TRUE(ZelmPlatform::IsAvailable());
    EXPECT_EQ(ZelmPlatform::SupportedWLanTypes(kId), 0xFu);
    EXPECT_TRUE(ZelmPlatform::SupportsWpa(kId));
    EXPECT_TRUE(ZelmPlatform::SupportsWpa2(kId));
    // Not an adapter the platform manages.
    EXPECT_EQ(ZelmPlatform::SupportedWLanTypes(String(testsupport::kOtherWlanId)), 0u);
}

// An uncached scan takes at least 6000 ms on the manual clock. Beacons are keyed by SSID, so a
// later beacon with the same name would replace an earlier one. Five names remain.
TEST_F(Zelm, ScanGivesOneBeaconPerAccessPointWithTheNetworksSecurities) {
    uint64_t before = Now();
    Array<WLanBeacon> beacons = ZelmPlatform::Scan(kId, false);
    EXPECT_GE(Now() - before, 6000u);
    std::map<std::string, WLanBeacon> bySsid;
    for (const WLanBeacon& beacon : beacons) bySsid[ZelmPlatformUtf8(beacon.GetSsid())] = beacon;
    // The hidden network has no name to list.
    EXPECT_EQ(bySsid.size(), 5u);
    EXPECT_EQ(bySsid.count("Attic"), 0u);
    // operator[] inserts an empty beacon when a name is missing. That is why the size and Attic
    // checks come before any lookup by name.
    const WLanBeacon& home = bySsid["Home"];
    EXPECT_EQ(home.GetBssid(), Mac("00:24:01:AA:BB:01"));
    EXPECT_EQ(home.GetChannel(), 11);
    EXPECT_EQ(home.GetSecurities().Count(), 1u);
    EXPECT_EQ(home.GetSecurities()[0], WLanSecurity(5, 3, 3));
    EXPECT_EQ(home.GetSignal(), 195);  // level 5 of the platform
    EXPECT_TRUE(home.GetElements().IsEmpty());
    EXPECT_EQ(bySsid["Cafe"].GetSecurities()[0], WLanSecurity::Open);
    EXPECT_EQ(bySsid["OldLink"].GetSecurities()[0], WLanSecurity::Wep);
    EXPECT_EQ(bySsid["Fast"].GetChannel(), 36);
    // WPA and WPA2 with both ciphers: authentication from the strongest, AES before TKIP.
    Array<WLanSecurity> mixed = bySsid["Mixed"].GetSecurities();
    ASSERT_EQ(mixed.Count(), 4u);
    EXPECT_EQ(mixed[0], WLanSecurity(5, 3, 3));
    EXPECT_EQ(mixed[1], WLanSecurity(5, 2, 2));
    EXPECT_EQ(mixed[2], WLanSecurity(2, 3, 3));
    EXPECT_EQ(mixed[3], WLanSecurity(2, 2, 2));
}

// A cached scan does not move the clock. When starting a fresh scan fails once, the call traces
// that failure and still returns the listed networks.
TEST_F(Zelm, ACachedScanReturnsAtOnceAndAFailedStartStillLists) {
    uint64_t before = Now();
    EXPECT_FALSE(ZelmPlatform::Scan(kId, true).IsEmpty());
    EXPECT_EQ(Now(), before);
    machine->failures().Fail("IZelmWLANAdapter:13", E_FAIL, 1);
    EXPECT_FALSE(ZelmPlatform::Scan(kId, false).IsEmpty());
    EXPECT_TRUE(traces.Has("Failed to initiate active wireless scan...continuing with query of bss list"));
}

// One access point fails to give its address, and only that one is dropped. Four of the five
// remain.
TEST_F(Zelm, AnAccessPointWithoutAUsableAddressIsSkippedTheOthersStay) {
    machine->failures().Fail("IZelmBss:3", E_FAIL, 1);
    Array<WLanBeacon> beacons = ZelmPlatform::Scan(kId, true);
    EXPECT_EQ(beacons.Count(), 4u);
    EXPECT_TRUE(traces.AnyContains("Could not retrive a MAC id of one BSS from IZelmWLAN"));
}

// There is no beacon before any association. After Associate, the beacon carries the joined
// network's details.
TEST_F(Zelm, ConnectedBeacon) {
    EXPECT_TRUE(ZelmPlatform::GetConnectedBeacon(kId).IsEmpty());
    Associate("Home");
    WLanBeacon beacon = ZelmPlatform::GetConnectedBeacon(kId);
    ASSERT_FALSE(beacon.IsEmpty());
    EXPECT_EQ(beacon.GetSsid(), String("Home"));
    EXPECT_EQ(beacon.GetBssid(), Mac("00:24:01:AA:BB:01"));
    EXPECT_EQ(beacon.GetChannel(), 11);
    EXPECT_EQ(beacon.GetPhyTypes(), WLanType80211n);
    EXPECT_EQ(beacon.GetSecurities()[0], WLanSecurity(5, 3, 3));
}

// Both saves are at position 0, so Cafe, saved second, ends first. The platform keeps Home's
// passphrase. Home's authentication and encryption are stored as the platform's own values, 0x40
// and 0x10. Reading back gives the security triple again, with no key.
TEST_F(Zelm, SavedProfilesKeepTheirKeyInThePlatformAndReadBackWithout) {
    ASSERT_TRUE(ZelmPlatform::SaveProfile(kId, ZelmPlatformWpa2("Home", "test-pass-1", 2), 0));
    // A manual-mode profile with an empty key and zero security values. It reads back as Open.
    WLanConnectionProfile manual(String("Cafe"), String(), 0, 0, 0, WLanConnectionProfile::kModeManual);
    ASSERT_TRUE(ZelmPlatform::SaveProfile(kId, manual, 0));
    std::vector<sim::ZelmProfile> stored = platform().Profiles(testsupport::kWlanId);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].ssid, "Cafe");
    EXPECT_EQ(stored[1].name, "Home");
    EXPECT_EQ(stored[1].authentication, 0x40);
    EXPECT_EQ(stored[1].encryption, 0x10);
    EXPECT_EQ(stored[1].passphrase, "test-pass-1");
    EXPECT_FALSE(stored[1].broadcast);

    EXPECT_EQ(ZelmPlatform::GetProfileCount(kId), 2);
    Array<WLanConnectionProfile> profiles = ZelmPlatform::GetProfiles(kId);
    ASSERT_EQ(profiles.Count(), 2u);
    EXPECT_EQ(profiles[0].GetSsid(), String("Cafe"));
    EXPECT_EQ(profiles[0].GetSecurity(), WLanSecurity::Open);
    EXPECT_EQ(profiles[0].GetMode(), WLanConnectionProfile::kModeManual);
    EXPECT_EQ(profiles[1].GetSecurity(), WLanSecurity(5, 2, 2));
    EXPECT_TRUE(profiles[1].GetKey().IsEmpty());
    EXPECT_EQ(profiles[1].GetMode(), WLanConnectionProfile::kModeAutomatic);
    EXPECT_FALSE(traces.AnyContains("test-pass-1"));
}

// Position -1 appends. Position 7 is past the end, so it is traced and the profile goes last. The
// name-only profile, with 0x7fff in every security field, moves the stored Other to position 0 and
// keeps its passphrase. The final order is Other, Home, Mixed.
TEST_F(Zelm, SavePositions) {
    ASSERT_TRUE(ZelmPlatform::SaveProfile(kId, ZelmPlatformWpa2("Home", "test-pass-1"), -1));
    // A new profile counts itself: position 1 of then two profiles is kept.
    ASSERT_TRUE(ZelmPlatform::SaveProfile(kId, ZelmPlatformWpa2("Mixed", "mixed-pass-1"), 1));
    EXPECT_FALSE(traces.AnyContains("coersing to -1"));
    // Beyond the count: last.
    ASSERT_TRUE(ZelmPlatform::SaveProfile(kId, ZelmPlatformWpa2("Other", "other-pass-1"), 7));
    EXPECT_TRUE(traces.AnyContains("coersing to -1"));
    // A profile with only a name moves the stored one.
    ASSERT_TRUE(ZelmPlatform::SaveProfile(kId, WLanConnectionProfile(String("Other"), String(), 0x7fff, 0x7fff, 0x7fff), 0));
    std::vector<sim::ZelmProfile> stored = platform().Profiles(testsupport::kWlanId);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].ssid, "Other");
    EXPECT_EQ(stored[0].passphrase, "other-pass-1");
    EXPECT_EQ(stored[1].ssid, "Home");
    EXPECT_EQ(stored[2].ssid, "Mixed");
}

// Each case clears the traces and arms at most one failure, for one call. It then expects false,
// the case's exact trace line, an empty store and no passphrase fragment in any trace.
TEST_F(Zelm, SaveFailures) {
    struct Case {
        const char* what;
        WLanConnectionProfile profile;
        const char* failurePoint;
        const char* trace;
    } cases[] = {
        {"enterprise", WLanConnectionProfile(String("Corp"), String("corp-pass-1"), 6, 3, 3), nullptr,
         "Unable to create a temporary profile with the ZelmPlatform for saving"},
        {"only a name, none stored", WLanConnectionProfile(String("Nowhere"), String(), 0x7fff, 0x7fff, 0x7fff), nullptr,
         "Unable to create a temporary profile with the ZelmPlatform for saving"},
        {"the passphrase is refused", ZelmPlatformWpa2("Home", "test-pass-1"), "IZelmWLANProfile:18", "ZelmWLANProfile.SetPassphrase('\x3F\x3F\x3F') failed!"},
        {"the ranking is refused", ZelmPlatformWpa2("Home", "test-pass-1"), "IZelmWLANProfile:23", "ZelmWLANProfile.Ranking init failed!"},
        {"the save is refused", ZelmPlatformWpa2("Home", "test-pass-1"), "IZelmWLANService:6", "Unable to save profile with ZelmPlatform"},
    };
    for (const Case& c : cases) {
        traces.lines.clear();
        // Cases without a failure point fail on their profile alone: an enterprise triple, or a
        // name with no stored profile.
        if (c.failurePoint) machine->failures().Fail(c.failurePoint, E_FAIL, 1);
        EXPECT_FALSE(ZelmPlatform::SaveProfile(kId, c.profile, 0)) << c.what;
        EXPECT_TRUE(traces.Has(c.trace)) << c.what;
        EXPECT_TRUE(platform().Profiles(testsupport::kWlanId).empty()) << c.what;
        EXPECT_FALSE(traces.AnyContains("pass-1")) << c.what;
    }
}

// Index -1 and index 2, which equals the count, are both refused. Index 1 removes Mixed and leaves
// Home.
TEST_F(Zelm, DeleteProfileAt) {
    ASSERT_TRUE(ZelmPlatform::SaveProfile(kId, ZelmPlatformWpa2("Home", "test-pass-1"), -1));
    ASSERT_TRUE(ZelmPlatform::SaveProfile(kId, ZelmPlatformWpa2("Mixed", "mixed-pass-1"), -1));
    EXPECT_FALSE(ZelmPlatform::DeleteProfileAt(kId, -1));
    EXPECT_FALSE(ZelmPlatform::DeleteProfileAt(kId, 2));
    EXPECT_TRUE(ZelmPlatform::DeleteProfileAt(kId, 1));
    ASSERT_EQ(ZelmPlatform::GetProfileCount(kId), 1);
    EXPECT_EQ(ZelmPlatform::GetProfiles(kId)[0].GetSsid(), String("Home"));
}

// IndexOfProfile matches on name and security but ignores the key. A different key still finds
// index 1, another cipher finds nothing, and so does an empty profile. Deleting a name that is not
// stored succeeds.
TEST_F(Zelm, FindAndDeleteByNameInThePlatformsStore) {
    ASSERT_TRUE(ZelmPlatform::SaveProfile(kId, ZelmPlatformWpa2("Home", "test-pass-1"), -1));
    ASSERT_TRUE(ZelmPlatform::SaveProfile(kId, ZelmPlatformWpa2("Mixed", "mixed-pass-1"), -1));
    EXPECT_EQ(ZelmPlatform::IndexOfProfile(kId, ZelmPlatformWpa2("Mixed", "other-key-1")), 1);
    EXPECT_EQ(ZelmPlatform::IndexOfProfile(kId, ZelmPlatformWpa2("Mixed", "mixed-pass-1", 2)), -1);
    EXPECT_EQ(ZelmPlatform::IndexOfProfile(kId, WLanConnectionProfile()), -1);
    EXPECT_TRUE(ZelmPlatform::DeleteProfiles(kId, String("Nothing")));
    EXPECT_TRUE(ZelmPlatform::DeleteProfiles(kId, String("Home")));
    ASSERT_EQ(ZelmPlatform::GetProfileCount(kId), 1);
    // A deletion the platform accepts but that removes nothing ends the loop with false.
    machine->failures().Fail("IZelmWLANService:7", S_OK, 1);
    EXPECT_FALSE(ZelmPlatform::DeleteProfiles(kId, String("Mixed")));
    // An outright refusal also gives false. The third call, with nothing armed, removes Mixed.
    machine->failures().Fail("IZelmWLANService:7", E_FAIL, 1);
    EXPECT_FALSE(ZelmPlatform::DeleteProfiles(kId, String("Mixed")));
    EXPECT_TRUE(ZelmPlatform::DeleteProfiles(kId, String("Mixed")));
    EXPECT_EQ(ZelmPlatform::GetProfileCount(kId), 0);
}

// Connect returns after the association time, within 10 s. It stores nothing, and the adapter's
// gateway comes from the lease the network gives.
TEST_F(Zelm, ConnectWaitsForTheAssociationAndTheAdapterGetsItsLease) {
    uint64_t before = Now();
    ASSERT_TRUE(ZelmPlatform::Connect(kId, ZelmPlatformWpa2("Home", "test-pass-1")));
    EXPECT_GE(Now() - before, 2500u);
    EXPECT_LT(Now() - before, 10000u);
    // A valid profile is handed over without being stored.
    EXPECT_TRUE(platform().Profiles(testsupport::kWlanId).empty());
    IpNetworkAdapter adapter = IpNetworkAdapter::FromId(kId);
    EXPECT_EQ(adapter.GetGateway().ToString(), String("127.1.9.1"));
    EXPECT_EQ(adapter.GetGatewayMacAddress(), Mac("00:11:22:33:44:55"));

    EXPECT_TRUE(ZelmPlatform::Disconnect(kId));
    EXPECT_TRUE(ZelmPlatform::GetConnectedBeacon(kId).IsEmpty());
}

// A name-only profile joins through the stored profile of that name. The Upstairs profile belongs
// to the Cafe network, so Connect waits for Cafe. A name with no stored profile fails.
TEST_F(Zelm, ConnectByNameUsesTheStoredProfile) {
    ASSERT_TRUE(ZelmPlatform::SaveProfile(kId, ZelmPlatformWpa2("Home", "test-pass-1"), -1));
    EXPECT_TRUE(ZelmPlatform::Connect(kId, WLanConnectionProfile(String("Home"), String(), 0x7fff, 0x7fff, 0x7fff)));
    // A stored profile whose name is not its network's: the wait is for its network.
    sim::ZelmProfile attic{"Upstairs", "Cafe", 0x01, 0x01, "", true, 2, true};
    ASSERT_TRUE(platform().SaveProfile(testsupport::kWlanId, attic, -1));
    uint64_t before = Now();
    EXPECT_TRUE(ZelmPlatform::Connect(kId, WLanConnectionProfile(String("Upstairs"), String(), 0x7fff, 0x7fff, 0x7fff)));
    EXPECT_LT(Now() - before, 10000u);
    EXPECT_FALSE(ZelmPlatform::Connect(kId, WLanConnectionProfile(String("Unknown"), String(), 0x7fff, 0x7fff, 0x7fff)));
}

// The association already in place must not satisfy a join to another network. Connect waits out
// its limit of about 120 s, returns false, and the wrong passphrase is never traced.
TEST_F(Zelm, AConnectThatNeverReachesTheRequestedNetworkIsFalseAfterTheWait) {
    // On "Home" already: a join elsewhere that fails must not count the old association.
    Associate("Home");
    uint64_t before = Now();
    EXPECT_FALSE(ZelmPlatform::Connect(kId, ZelmPlatformWpa2("Mixed", "wrong-pass-1")));
    EXPECT_GE(Now() - before, 120000u);
    EXPECT_LT(Now() - before, 125000u);
    EXPECT_FALSE(traces.AnyContains("wrong-pass-1"));
}

// When the platform refuses the request, Connect does not wait, so the clock stays where it was.
TEST_F(Zelm, ARefusedConnectReturnsAtOnce) {
    machine->failures().Fail("IZelmWLANService:12", E_FAIL, 1);
    uint64_t before = Now();
    EXPECT_FALSE(ZelmPlatform::Connect(kId, ZelmPlatformWpa2("Home", "test-pass-1")));
    EXPECT_EQ(Now(), before);
}

// The flag starts false and reads back true after it is set. The command is counted once by the
// platform.
TEST_F(Zelm, ServiceValues) {
    EXPECT_FALSE(ZelmPlatform::GetServiceFlag(kId));
    EXPECT_TRUE(ZelmPlatform::SetServiceFlag(kId, true));
    EXPECT_TRUE(ZelmPlatform::GetServiceFlag(kId));
    EXPECT_TRUE(ZelmPlatform::InvokeServiceCommand(kId));
    EXPECT_EQ(platform().ServiceCommands(), 1);
}

}  // namespace
