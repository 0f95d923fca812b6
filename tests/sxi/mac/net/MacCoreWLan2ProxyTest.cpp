// The CoreWLAN 2 back end over the simulated framework and air: scans (channels and PHY kinds on
// both bands), joins with the lease of the network's segment and over a failing access point,
// the remembered networks in the interface configuration (the one store the wireless service
// auto-joins from), and the store's commits: nothing written without a store, nothing lost that
// another writer changed meanwhile.
#include <gtest/gtest.h>

#include "host/sim/MacWifiStore.h"
#include "host/sim/Scenario.h"
#include "host/sim/Wlan.h"
#include "sxi/core/net/WirelessIpAdapter.h"
#include "sxi/mac/net/MacCoreWLan2Proxy.h"
#include "sxi/mac/net/MacWifiCodes.h"
#include "sxi/mac/net/WirelessConfiguration.h"
#include "tests/sxi/mac/net/MacNetMachine.h"

namespace {

using namespace Sxi::Networking;
using Sxi::Bssid;
using Sxi::String;

// SSID of the WPA2 network that leases from the home segment. Cafe has no segment.
constexpr char kHome[] = "Home 5";

class CoreWlan2 : public ::testing::Test {
protected:
    CoreWlan2() : world("10.7.5") {
        // "Home 5" is WPA2 on channel 6, joined in 1500 ms, with a DHCP reply after 500 ms. "Cafe"
        // is open on channel 1.
        sim::ApplyScenarioText(*world.machine, R"({
            "segments": {"home": {"gateway": "127.1.50.1", "gatewayMac": "00-11-22-33-50-01", "mask": "255.255.255.0",
                                  "dhcp": {"pool": "127.1.50.100-127.1.50.120", "dns": ["127.1.50.1"], "replyMs": 500}}},
            "air": [{"ssid": "Home 5", "bssid": "00-1F-33-50-00-01", "channel": 6, "security": "wpa2psk-aes",
                     "key": "home-key-five", "signal": 80, "segment": "home", "associationMs": 1500},
                    {"ssid": "Cafe", "bssid": "00-1F-33-50-00-02", "channel": 1, "security": "open", "signal": 40}]})");
    }
    WirelessIpAdapter Wifi() { return WirelessIpAdapter::FromId(String(macnet::kAirPort)); }
    // Unlike the CoreWLAN 1 helper, this reads SSID_STR without a null check, so every stored
    // entry must carry one.
    std::vector<std::string> StoredSsids() {
        std::vector<std::string> ssids;
        auto configuration = sim::MacWifiConfiguration(*world.machine, "en1");
        const sim::PlistValue* list = configuration ? configuration->Find("PreferredNetworks") : nullptr;
        if (list)
            for (const auto& entry : list->items) ssids.push_back(entry.Find("SSID_STR")->text);
        return ssids;
    }

    macnet::MacNetWorld world;
};

TEST(MacWifiCodes, SecurityNamesRssiAndTranslations) {
    struct Name {
        const char* name;
        WLanSecurity read;
        WLanSecurity written;
    } names[] = {{"Open", {0, 0, 0}, {0, 0, 0}},         {"WEP", {0, 1, 1}, {0, 1, 1}},
                 {"WPA Personal", {2, 2, 2}, {2, 3, 3}}, {"WPA2 Personal", {5, 3, 3}, {5, 2, 2}},
                 {"WPA Enterprise", {3, 0x7fff, 0x7fff}, {3, 0x7fff, 0x7fff}},
                 {"WPA2 Enterprise", {6, 0x7fff, 0x7fff}, {6, 0x7fff, 0x7fff}}};
    // For personal kinds, reading and writing are not inverses. "WPA Personal" reads as {2,2,2}
    // but is named from {2,3,3}. "WPA2 Personal" reads as {5,3,3` but is named from {5,2,2}.
    for (const Name& name : names) {
        EXPECT_EQ(CoreWlanSecurityFromName(String(name.name)), name.read) << name.name;
        EXPECT_EQ(SecurityNameOf(name.written), String(name.name)) << name.name;
    }
    EXPECT_EQ(CoreWlanSecurityFromName(String("wpa2 personal")), WLanSecurity::Unknown) << "names match exactly";
    // Kind 0 is named "Open" whatever the other two values are.
    EXPECT_EQ(SecurityNameOf(WLanSecurity(0, 2, 2)), String("Open"));
    // Quality is 255 from -35 up and 0 from -95 down; -65 gives 127. An RSSI of 0 gives 0, not
    // 255.
    for (auto [rssi, quality] : {std::pair{0, 0}, {-20, 255}, {-35, 255}, {-65, 127}, {-95, 0}, {-100, 0}})
        EXPECT_EQ(SignalQualityFromRssi(rssi), quality) << rssi;
    // Modes 0 to 2 map to themselves. Later modes skip values (3 gives 4, 6 gives 9), 7 gives a
    // negative code, and 8 has none.
    for (auto [mode, code] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 6}, {5, 7}, {6, 9}, {7, -7}, {8, kUnknownSecurityCode}})
        EXPECT_EQ(CWSecurityFromSecurityMode(mode), code) << mode;
    // Only the version field is set on each library: 120.5 counts as first generation and 210 does
    // not.
    CoreWlanLibrary first, second;
    first.version = 120.5;
    second.version = 210;
    EXPECT_TRUE(TranslatesFirstGeneration(&first));
    EXPECT_FALSE(TranslatesFirstGeneration(&second));
    // Angle brackets are stripped and hex digits upper-cased. Text with only five groups gives an
    // empty Bssid.
    EXPECT_EQ(BssidFromText(String("<00:1a:2b:3c:4d:5e>")).ToString(), String("00:1A:2B:3C:4D:5E"));
    EXPECT_EQ(BssidFromText(String("00:1a:2b:3c:4d")), Bssid());
}

TEST_F(CoreWlan2, ScanFindsTheAirAndConnectAndSaveJoinsWithTheSegmentsLease) {
    WirelessIpAdapter wifi = Wifi();
    // An empty SSID and a null Bssid match every network, so both networks are found.
    Sxi::Array<WLanBeacon> beacons = wifi.Scan(String(), Bssid(), false);
    ASSERT_EQ(beacons.Count(), 2u);
    WLanBeacon home = wifi.Scan(String(kHome), Bssid(), false)[0];
    ASSERT_EQ(home.GetSecurities().Count(), 1u);
    EXPECT_EQ(home.GetSecurities()[0], WLanSecurity(5, 3, 3));
    EXPECT_EQ(home.GetChannel(), 6);

    // The profile takes its SSID and security from the beacon. The key has to be set separately.
    WLanConnectionProfile profile = wifi.MakeProfile(home);
    profile.SetKey(String("home-key-five"));
    ASSERT_TRUE(wifi.ConnectAndSave(profile));
    EXPECT_EQ(wifi.GetConnectedBeacon().GetSsid(), String(kHome));
    // The gateway comes from the home segment's DHCP lease, so the join went through DHCP.
    EXPECT_EQ(wifi.GetIpConfiguration().GetGateway().ToString(), String("127.1.50.1"));
    EXPECT_EQ(StoredSsids(), std::vector<std::string>{kHome});
    EXPECT_EQ(sim::MacRememberedKey(*world.machine, kHome, ""), "home-key-five");

    // The remembered network is what the wireless service joins by itself.
    ASSERT_TRUE(wifi.Disconnect());
    // Tells the simulated wireless service to re-read its stored profiles. The 5000 ms advance
    // covers the 1500 ms association and the 500 ms DHCP reply.
    world.machine->State<sim::Wlan>().StoredProfilesChanged();
    world.machine->clock().Advance(5000);
    EXPECT_EQ(world.machine->State<sim::Wlan>().Association("{5C0E1A7B-2D3F-4B61-8A9C-0D1E2F3A4B02}").state,
              sim::WlanState::Connected);
}

TEST_F(CoreWlan2, AWrongKeyFailsAndAnUnknownSsidIsLookedForFiveTimes) {
    macnet::TraceLines trace;
    WirelessIpAdapter wifi = Wifi();
    // The wrong key makes association fail, and the trace names the SSID.
    EXPECT_FALSE(wifi.Connect(WLanConnectionProfile(String(kHome), String("not-the-key"), 5, 3, 3)));
    EXPECT_TRUE(trace.HasStart("0 Could not associate to network 'Home 5'!"));
    EXPECT_FALSE(wifi.Connect(WLanConnectionProfile(String("Nowhere"), String("some-key-1"), 5, 3, 3)));
    EXPECT_TRUE(trace.Has("0 Matching network 'Nowhere' was never found!"));
    // No trace line may contain the wrong key.
    for (const std::string& line : trace.lines) EXPECT_EQ(line.find("not-the-key"), std::string::npos) << line;
}

TEST_F(CoreWlan2, SaveProfilePositionsDeletesAndAutosave) {
    WirelessIpAdapter wifi = Wifi();
    // A goes into an empty list. B at index 7 is past the end and lands last. C at index 1 goes
    // between them.
    ASSERT_TRUE(wifi.SaveProfile(WLanConnectionProfile(String("A"), String(), 0, 0, 0), 0));
    ASSERT_TRUE(wifi.SaveProfile(WLanConnectionProfile(String("B"), String(), 0, 0, 0), 7));
    ASSERT_TRUE(wifi.SaveProfile(WLanConnectionProfile(String("C"), String("key-of-cccc"), 5, 3, 3), 1));
    EXPECT_EQ(StoredSsids(), (std::vector<std::string>{"A", "C", "B"}));
    // A's old entry is removed first: {A,C,B} becomes {C,B}, and index 2 then appends A.
    ASSERT_TRUE(wifi.SaveProfile(WLanConnectionProfile(String("A"), String(), 0, 0, 0), 2));
    EXPECT_EQ(StoredSsids(), (std::vector<std::string>{"C", "B", "A"})) << "an SSID is stored once";
    // GetProfile returns the security the entry was saved with.
    EXPECT_EQ(wifi.GetProfile(String("C")).GetSecurity(), WLanSecurity(5, 3, 3));
    EXPECT_TRUE(wifi.GetProfile(String("c")).IsEmpty()) << "names match exactly";
    ASSERT_TRUE(wifi.DeleteProfiles(String("C")));
    // Deleting C also drops its remembered key.
    EXPECT_EQ(sim::MacRememberedKey(*world.machine, "C", ""), "");
    // Deleting an SSID that was never stored still answers true.
    EXPECT_TRUE(wifi.DeleteProfiles(String("Never stored")));
    EXPECT_EQ(StoredSsids(), (std::vector<std::string>{"B", "A"}));

    EXPECT_TRUE(wifi.SetAutosave(false));
    EXPECT_FALSE(wifi.IsAutosaveEnabled());
    // Commit count before a second SetAutosave(false) that has nothing to change.
    const int commits = world.machine->State<sim::MacNetworkPreferences>().Commits();
    EXPECT_TRUE(wifi.SetAutosave(false));
    EXPECT_EQ(world.machine->State<sim::MacNetworkPreferences>().Commits(), commits) << "nothing to write";
}

TEST_F(CoreWlan2, ACommitFailureKeepsTheStoreAndIsLogged) {
    macnet::TraceLines trace;
    WirelessIpAdapter wifi = Wifi();
    ASSERT_TRUE(wifi.SaveProfile(WLanConnectionProfile(String("A"), String(), 0, 0, 0), 0));
    // The next commit fails once, so saving B must return false and leave the store as {A}.
    world.machine->failures().Fail("CWInterface:commitConfiguration", 3903, 1);
    EXPECT_FALSE(wifi.SaveProfile(WLanConnectionProfile(String("B"), String(), 0, 0, 0), 0));
    EXPECT_EQ(StoredSsids(), std::vector<std::string>{"A"});
    // Only the start of the message is checked. The NSError text after it is not.
    EXPECT_TRUE(trace.HasStart("0 [CWInterface commitConfiguration:authorization:error:] returned an error!  NSError = "));
}

TEST_F(CoreWlan2, AChangeMadeBetweenReadAndCommitIsKept) {
    WirelessIpAdapter wifi = Wifi();
    ASSERT_TRUE(wifi.SaveProfile(WLanConnectionProfile(String("A"), String(), 0, 0, 0), 0));
    // The save reads the configuration, then reads it again just before its commit: auto-join
    // remembered a network in between.
    world.machine->failures().Fail("CWInterface:configuration-changed", 0, 1, 1);
    // The save builds its commit from the second read, so B goes to the front and the "Interloper"
    // entry added between the reads is kept after A.
    ASSERT_TRUE(wifi.SaveProfile(WLanConnectionProfile(String("B"), String(), 0, 0, 0), 0));
    EXPECT_EQ(StoredSsids(), (std::vector<std::string>{"B", "A", "Interloper"}));
}

TEST_F(CoreWlan2, WithoutAStoreNothingIsWrittenAndSettersAnswerFalse) {
    // The Wi-Fi interface has no configuration to load: a commit would replace it with nothing.
    sim::MacNetworkPreferences& preferences = world.machine->State<sim::MacNetworkPreferences>();
    // Copies the stored preferences and removes the configuration of every IEEE80211 interface,
    // then stores the copy back.
    sim::MacNetworkConfiguration stored = preferences.Stored();
    for (auto& service : stored.services)
        if (service.interface && service.interface->type == "IEEE80211") service.interface->configuration.reset();
    preferences.Store(stored);
    // If the commit count is unchanged at the end, nothing was written.
    const int commits = preferences.Commits();
    WirelessIpAdapter wifi = Wifi();
    // Negating the current state means any real change is asked for, and it must still fail.
    EXPECT_FALSE(wifi.SetAutosave(!wifi.IsAutosaveEnabled()));
    EXPECT_FALSE(wifi.SaveProfile(WLanConnectionProfile(String("A"), String(), 0, 0, 0), 0));
    EXPECT_EQ(preferences.Commits(), commits);
}

TEST(CoreWlan2Missing, WithoutTheInterfaceClassEveryCallFailsAndNothingIsWritten) {
    macnet::MacNetWorld world("10.7.5");
    // The scenario removes CWInterface from the simulated framework.
    sim::ApplyScenarioText(*world.machine, R"({"coreWlan": {"missing": ["CWInterface"]}})");
    // Snapshot of the en1 configuration before the adapter exists, compared at the end.
    const auto before = sim::MacWifiConfiguration(*world.machine, "en1");
    WirelessIpAdapter wifi = WirelessIpAdapter::FromId(String(macnet::kAirPort));
    EXPECT_FALSE(wifi.IsPoweredOn());
    EXPECT_FALSE(wifi.SetAutosave(true));
    EXPECT_FALSE(wifi.SaveProfile(WLanConnectionProfile(String("A"), String(), 0, 0, 0), 0));
    EXPECT_TRUE(wifi.Scan(String(), Bssid(), false).IsEmpty());
    EXPECT_EQ(sim::MacWifiConfiguration(*world.machine, "en1"), before) << "the interface configuration is unchanged";
}

// A store whose deletions report success but leave the entry in place.
class StubbornStore : public WifiProxy {
public:
    // The name is passed to WifiProxy. Every other member is a fixed stub.
    StubbornStore() : WifiProxy(String("stubborn")) {}
    bool IsAutoConfigEnabled() override { return true; }
    bool IsPoweredOn() override { return true; }
    WLanTypes SupportedWLanTypes() override { return 0; }
    Sxi::Array<WLanSecurity> SupportedSecurity() override { return {}; }
    bool Supports24GHz() override { return true; }
    bool Supports5GHz() override { return false; }
    bool IsAutosaveEnabled() override { return false; }
    bool SetPower(bool) override { return true; }
    bool SetAutosave(bool) override { return true; }
    bool ConnectAndSave(const WLanConnectionProfile&) override { return false; }
    bool Connect(const WLanConnectionProfile&) override { return false; }
    bool Disconnect() override { return false; }
    Sxi::Array<WLanBeacon> Scan(const String&, const Bssid&, bool) override { return {}; }
    WLanBeacon GetConnectedBeacon() override { return {}; }
    // The count stays at 1, so the profile seems to remain after each deletion.
    int GetProfileCount() override { return 1; }
    Sxi::Array<WLanConnectionProfile> GetProfiles() override { return {}; }
    WLanConnectionProfile GetProfile(const String&) override { return {}; }
    WLanConnectionProfile GetProfileAt(int) override { return {}; }
    // Goes through the shared DeleteEqualProfiles, which reaches DeleteProfileAt; the deletion
    // count shows how many times.
    bool DeleteProfile(const WLanConnectionProfile& profile) override { return DeleteEqualProfiles(*this, profile); }
    // Reports success but removes nothing, and counts the call.
    bool DeleteProfileAt(int) override {
        ++deletions;
        return true;
    }
    bool DeleteProfiles(const String&) override { return false; }
    bool SaveProfile(const WLanConnectionProfile&, int) override { return false; }
    // Always finds the profile at index 0 again.
    int IndexOfProfile(const WLanConnectionProfile&) override { return 0; }
    int deletions = 0;
};

TEST(DeleteEqualProfiles, AnEntryThatSurvivesAReportedDeletionEndsTheLoopWithFalse) {
    StubbornStore store;
    // After one reported deletion whose entry is still there, DeleteEqualProfiles must return
    // false rather than delete again.
    EXPECT_FALSE(store.DeleteProfile(WLanConnectionProfile(String("A"), String(), 0, 0, 0)));
    EXPECT_EQ(store.deletions, 1);
}

}  // namespace

// The second generation reads a network's PHY kinds from its own answers (no band guessing as
// the first does), and the card's bands from its channel objects.
TEST_F(CoreWlan2, ChannelBandAndPhyBitsOnBothBands) {
    // Five open networks are added to the fixture's air. Their PHY lists vary, and "Default 44"
    // has none.
    sim::ApplyScenarioText(*world.machine, R"({"air": [
        {"ssid": "A N 36", "bssid": "00-1F-33-50-01-01", "channel": 36, "phy": ["a", "n"], "security": "open"},
        {"ssid": "A 149", "bssid": "00-1F-33-50-01-02", "channel": 149, "phy": ["a"], "security": "open"},
        {"ssid": "Default 44", "bssid": "00-1F-33-50-01-03", "channel": 44, "security": "open"},
        {"ssid": "B G N 6", "bssid": "00-1F-33-50-01-04", "channel": 6, "phy": ["b", "g", "n"], "security": "open"},
        {"ssid": "N 11", "bssid": "00-1F-33-50-01-05", "channel": 11, "phy": ["n"], "security": "open"}]})");
    constexpr char kCard[] = "{5C0E1A7B-2D3F-4B61-8A9C-0D1E2F3A4B02}";
    WirelessIpAdapter wifi = Wifi();
    EXPECT_TRUE(wifi.Supports24GHz());
    // With the card as first configured, only 2.4 GHz is supported.
    EXPECT_FALSE(wifi.Supports5GHz()) << "the shipped card has no 5 GHz channels";

    // The same card change as the CoreWLAN 1 fixture: all four PHY kinds and 5 GHz.
    sim::WlanInterfaceConfig card = world.machine->State<sim::Wlan>().Config(kCard);
    card.phy = sim::kPhyA | sim::kPhyB | sim::kPhyG | sim::kPhyN;
    card.band5 = true;
    world.machine->State<sim::Wlan>().Configure(kCard, card);
    EXPECT_TRUE(wifi.Supports24GHz());
    EXPECT_TRUE(wifi.Supports5GHz());

    // "Default 44" has no PHY list and reports a|n. "N 11" reports n alone, with no b or g added
    // for its band.
    struct Row {
        const char* ssid;
        int channel;
        WLanTypes types;
    } rows[] = {{"A N 36", 36, WLanType80211a | WLanType80211n},
                {"A 149", 149, WLanType80211a},
                {"Default 44", 44, WLanType80211a | WLanType80211n},
                {"B G N 6", 6, WLanType80211b | WLanType80211g | WLanType80211n},
                {"N 11", 11, WLanType80211n}};
    // Scans by SSID one row at a time. Each SSID is unique, so exactly one beacon is expected.
    for (const Row& row : rows) {
        Sxi::Array<WLanBeacon> found = wifi.Scan(String(row.ssid), Bssid(), false);
        ASSERT_EQ(found.Count(), 1u) << row.ssid;
        EXPECT_EQ(found[0].GetChannel(), row.channel) << row.ssid;
        EXPECT_EQ(found[0].GetPhyTypes(), row.types) << row.ssid;
    }

    // The current network's channel comes from the interface's own channel object.
    ASSERT_TRUE(wifi.Connect(WLanConnectionProfile(String("A N 36"), String(), 0, 0, 0)));
    // The connected channel is 36, the channel of the network joined.
    EXPECT_EQ(wifi.GetConnectedBeacon().GetChannel(), 36);
}

// Joining tries each access point of the SSID in turn: one that fails to associate is passed
// over for the next; the join fails only when none takes it, or when the SSID is never seen.
// Each row has a machine of its own: a joined network is remembered and the wireless service
// would join it again by itself while a later row waits.
TEST(CoreWlan2Join, TriesEveryAccessPointOfTheSsid) {
    // failingAssociations is how many associate calls are made to fail (0 for none). failureLines
    // is the expected count of "Could not associate" lines. neverFound is whether the not-found
    // line is expected.
    struct Row {
        const char* name;
        const char* ssid;
        int failingAssociations;
        bool joined;
        size_t failureLines;
        bool neverFound;
    } rows[] = {{"the first fails, the second joins", "Twin", 1, true, 1, false},
                {"every access point fails", "Twin", sim::Failures::kAlways, false, 2, false},
                {"an SSID never seen", "Elsewhere", 0, false, 0, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        macnet::MacNetWorld world("10.7.5");
        sim::ApplyScenarioText(*world.machine, R"({
            "segments": {"twin": {"gateway": "127.1.52.1", "gatewayMac": "00-11-22-33-52-01", "mask": "255.255.255.0",
                                  "dhcp": {"pool": "127.1.52.100-127.1.52.120", "dns": ["127.1.52.1"], "replyMs": 500}}},
            "air": [{"ssid": "Twin", "bssid": "00-1F-33-52-00-01", "channel": 1, "security": "wpa2psk-aes",
                     "key": "twin-key-one", "signal": 70, "segment": "twin", "associationMs": 500},
                    {"ssid": "Twin", "bssid": "00-1F-33-52-00-02", "channel": 11, "security": "wpa2psk-aes",
                     "key": "twin-key-one", "signal": 60, "segment": "twin", "associationMs": 500}]})");
        // Failures are injected before the adapter is built and before the join.
        if (row.failingAssociations) world.machine->failures().Fail("CWInterface:associate", 3905, row.failingAssociations);
        WirelessIpAdapter wifi = WirelessIpAdapter::FromId(String(macnet::kAirPort));
        macnet::TraceLines trace;
        // "Twin" has two access points: signal 70 on channel 1 and signal 60 on channel 11, both
        // with the same key.
        EXPECT_EQ(wifi.Connect(WLanConnectionProfile(String(row.ssid), String("twin-key-one"), 5, 3, 3)), row.joined);
        size_t failures = 0;
        for (const std::string& line : trace.lines)
            if (line.rfind("0 Could not associate to network 'Twin'", 0) == 0) ++failures;
        EXPECT_EQ(failures, row.failureLines);
        EXPECT_EQ(trace.Has(std::string("0 Matching network '") + row.ssid + "' was never found!"), row.neverFound);
        // Associate calls equal the failures plus one if joined. The rows give 1+1=2, 2+0=2 and
        // 0+0=0.
        EXPECT_EQ(world.machine->failures().Calls("CWInterface:associate"), static_cast<int>(row.failureLines + row.joined));
        EXPECT_EQ(macnet::Text(wifi.GetConnectedBeacon().GetSsid()), row.joined ? row.ssid : "");
        world.machine->failures().ClearAll();
    }
}
