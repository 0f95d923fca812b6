// The wireless adapter: the back end picked on first use and kept in the adapter's record, the
// null answers without one, and the choices built on the forwarded operations.
#include "sxi/core/net/WirelessIpAdapter.h"

#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "host/sim/Wlan.h"
#include "sxi/core/Library.h"
#include "sxi/core/System.h"
#include "sxi/core/Trace.h"
#include "tests/host/win/WlanScenario.h"

namespace {

using namespace Sxi;
using namespace Sxi::Networking;

// Collects the trace lines of the library.
class TraceLines : public ITraceCallback {
public:
    // Release does nothing because the collector is a fixture member and is destroyed with the
    // fixture.
    void Release() override {}
    // Each line is kept with its level, in the order the library sends them.
    void Trace(int level, const String& message) override { lines.push_back({level, message}); }
    // Count only matches whole lines equal to text. A line that merely contains the text does not
    // count, so a failure message with anything added to it gives 0.
    int Count(const char* text) const {
        int n = 0;
        // The comparison's bool adds 1 for a match and 0 otherwise.
        for (auto& line : lines) n += line.second == String(text);
        return n;
    }
    std::vector<std::pair<int, String>> lines;
};

// Fixture that builds the simulated Wi-Fi machine before the library starts. The same fixture
// tears the library down before the machine goes away.
class WirelessAdapter : public ::testing::Test {
protected:
    // Any os text is applied first, then the shared WLAN scenario. ResetCachedFacts runs between
    // the scenarios and Initialize, so the library starts on facts reset after this test's
    // scenario rather than on ones kept from an earlier test.
    explicit WirelessAdapter(const char* os = nullptr) {
        if (os) sim::ApplyScenarioText(*machine, os);
        // Time on the manual clock moves only when code advances it, so tests measure waits
        // exactly.
        machine->clock().UseManual(true);
        sim::ApplyScenarioText(*machine, testsupport::kWlanScenario);
        System::ResetCachedFacts();
        Initialize();
        // The collector is added after Initialize, so only lines traced after start-up are
        // counted.
        Trace::AddCallback(&traces);
    }
    // Teardown runs in reverse order: Uninitialize first, then the facts are reset for the next
    // test.
    ~WirelessAdapter() override {
        Uninitialize();
        System::ResetCachedFacts();
    }
    // Counts the calls the machine recorded to WlanOpenHandle. The tests use the count to see how
    // often a back end was opened.
    int Opens() const { return machine->failures().Calls("WlanOpenHandle"); }
    sim::Wlan& service() { return machine->State<sim::Wlan>(); }

    // Members are destroyed after the destructor body, so Uninitialize runs while both machine and
    // traces still exist.
    sim::ScopedMachine machine;
    TraceLines traces;
};

// Every forwarded operation of an adapter that has no back end, against the null answers.
void ExpectNullAnswers(WirelessIpAdapter adapter) {
    // One profile serves every call that takes one. Its values never matter because no call may
    // succeed.
    WLanConnectionProfile profile(String("Home"), String("test-pass-1"), 5, 3, 3);
    EXPECT_FALSE(adapter.IsAutoConfigEnabled());
    EXPECT_FALSE(adapter.IsPoweredOn());
    EXPECT_EQ(adapter.SupportedWLanTypes(), 0u);
    EXPECT_TRUE(adapter.SupportedSecurity().IsEmpty());
    EXPECT_TRUE(adapter.SupportedSecurityVector().empty());
    EXPECT_FALSE(adapter.Supports24GHz());
    EXPECT_FALSE(adapter.Supports5GHz());
    EXPECT_FALSE(adapter.IsAutosaveEnabled());
    // Even a request to turn autosave on reports failure.
    EXPECT_FALSE(adapter.SetAutosave(true));
    EXPECT_FALSE(adapter.ConnectAndSave(profile));
    EXPECT_FALSE(adapter.Connect(profile));
    EXPECT_FALSE(adapter.Disconnect());
    // An empty name and an empty Bssid are passed as filters, once with each value of the last
    // flag.
    EXPECT_TRUE(adapter.Scan(String(), Bssid(), false).IsEmpty());
    EXPECT_TRUE(adapter.ScanVector(String(), Bssid(), true).empty());
    EXPECT_TRUE(adapter.GetConnectedBeacon().IsEmpty());
    EXPECT_EQ(adapter.GetProfileCount(), 0);
    EXPECT_TRUE(adapter.GetProfiles().IsEmpty());
    EXPECT_TRUE(adapter.GetProfilesVector().empty());
    EXPECT_TRUE(adapter.GetProfile(String("Home")).IsEmpty());
    EXPECT_TRUE(adapter.GetProfileAt(0).IsEmpty());
    EXPECT_FALSE(adapter.DeleteProfile(profile));
    EXPECT_FALSE(adapter.DeleteProfileAt(0));
    EXPECT_FALSE(adapter.DeleteProfiles(String("Home")));
    EXPECT_FALSE(adapter.SaveProfile(profile, 0));
    // -1 is the index for no match.
    EXPECT_EQ(adapter.IndexOfProfile(profile), -1);
    EXPECT_FALSE(adapter.SetPower(true));
    EXPECT_FALSE(adapter.IsConnectedTo(Bssid(), String("Home")));
}

// A default adapter and one made from an empty id both give null answers. The zero open count and
// the absent failure trace show that neither tried to reach the service.
TEST_F(WirelessAdapter, TheEmptyAdapterAnswersNullWithoutOpeningTheService) {
    ExpectNullAnswers(WirelessIpAdapter());
    ExpectNullAnswers(WirelessIpAdapter::FromId(String()));
    EXPECT_EQ(Opens(), 0);
    EXPECT_EQ(traces.Count("Failed to EnsureWifiProxy!!!"), 0);
}

// Copies of an adapter share one back end. So does an adapter rebuilt from its IpNetworkAdapter
// view. A second FromId with the same id opens its own.
TEST_F(WirelessAdapter, CopiesShareOneHandleAndBackEndSeparateAdaptersOpenTheirOwn) {
    WirelessIpAdapter first = WirelessIpAdapter::FromId(String(testsupport::kWlanId));
    WirelessIpAdapter copy = first;
    // Braces build a WirelessIpAdapter from the IpNetworkAdapter view of first.
    WirelessIpAdapter viewed{IpNetworkAdapter(first)};
    EXPECT_TRUE(first.IsAutoConfigEnabled());
    EXPECT_TRUE(copy.IsAutoConfigEnabled());
    EXPECT_TRUE(viewed.IsAutoConfigEnabled());
    // Three adapters are answered through a single open.
    EXPECT_EQ(Opens(), 1);

    WirelessIpAdapter separate = WirelessIpAdapter::FromId(String(testsupport::kWlanId));
    EXPECT_TRUE(separate.IsAutoConfigEnabled());
    // The separate adapter adds the second open.
    EXPECT_EQ(Opens(), 2);
}

// With the service stopped, every call fails on its own. Once the service runs, the same adapter
// answers without being made again.
TEST_F(WirelessAdapter, WithoutTheServiceEveryCallIsNullAndTheFirstCallAfterItsStartWorks) {
    service().SetRunning(false);
    WirelessIpAdapter adapter = WirelessIpAdapter::FromId(String(testsupport::kWlanId));
    ExpectNullAnswers(adapter);
    // Every call tried to open the handle again, and said so.
    EXPECT_GT(traces.Count("Failed to EnsureWifiProxy!!!"), 20);

    // No new FromId is needed: the next call opens the back end itself.
    service().SetRunning(true);
    EXPECT_TRUE(adapter.IsAutoConfigEnabled());
    EXPECT_TRUE(adapter.Supports24GHz());
}

// A back end that worked and then lost the service recovers on a later call. The calls made while
// the service was stopped add nothing to the open count.
TEST_F(WirelessAdapter, AnAdapterUsedBeforeTheServiceStoppedWorksAgainOnceItRuns) {
    WirelessIpAdapter adapter = WirelessIpAdapter::FromId(String(testsupport::kWlanId));
    ASSERT_TRUE(adapter.IsAutoConfigEnabled());
    service().SetRunning(false);
    EXPECT_FALSE(adapter.IsAutoConfigEnabled());
    EXPECT_TRUE(adapter.GetConnectedBeacon().IsEmpty());
    service().SetRunning(true);
    EXPECT_TRUE(adapter.IsAutoConfigEnabled());
    // Two opens: the first use, and the one after the service came back.
    EXPECT_EQ(Opens(), 2);
    // A restart between two calls as well.
    service().SetRunning(false);
    service().SetRunning(true);
    EXPECT_TRUE(adapter.IsAutoConfigEnabled());
    EXPECT_EQ(Opens(), 3);
}

// Enumeration returns both wireless cards of the scenario in its order, each as an adapter with
// its own id.
TEST_F(WirelessAdapter, EnumerationListsTheWirelessAdaptersAsViewsOfTheirRecords) {
    Array<WirelessIpAdapter> adapters = WirelessIpAdapter::EnumerateWirelessAdapters();
    ASSERT_EQ(adapters.Count(), 2u);
    EXPECT_EQ(adapters[0].Id(), String(testsupport::kWlanId));
    EXPECT_EQ(adapters[1].Id(), String(testsupport::kOtherWlanId));
    // Enumerated entries carry the wireless adapter type.
    EXPECT_EQ(adapters[0].Type(), kAdapterWirelessIp);
    // Only the first card has 5 GHz.
    EXPECT_TRUE(adapters[0].Supports5GHz());
    EXPECT_FALSE(adapters[1].Supports5GHz());
}

// Windows XP before Service Pack 3 has no WLAN API for the setup: the handle is never asked for.
class WirelessAdapterOnOldXp : public WirelessAdapter {
protected:
    // The os text reaches the base constructor's first branch, so it is applied before the WLAN
    // scenario.
    WirelessAdapterOnOldXp() : WirelessAdapter(R"({"os": {"version": "5.1.2600", "servicePack": "2.0", "64bit": false}})") {}
};

// Each call traces the failure, but WlanOpenHandle is never called.
TEST_F(WirelessAdapterOnOldXp, AnswersNullWithoutAskingTheService) {
    ExpectNullAnswers(WirelessIpAdapter::FromId(String(testsupport::kWlanId)));
    EXPECT_EQ(Opens(), 0);
    EXPECT_GT(traces.Count("Failed to EnsureWifiProxy!!!"), 0);
}

// ---- The choices built on the forwarded operations, over an adapter whose answers are fixed ----

class FixedAdapter : public WirelessIpAdapter {
public:
    // The adapter's answers are fixed: SupportedSecurity and GetConnectedBeacon are overridden,
    // and the operations built on them run unchanged over these values. connected defaults to an
    // empty beacon, so such an adapter is on no network.
    FixedAdapter(Array<WLanSecurity> supported, WLanBeacon connected = {})
        : WirelessIpAdapter(kAdapterWirelessIp, String(testsupport::kWlanId)), supported_(supported), connected_(connected) {}
    Array<WLanSecurity> SupportedSecurity() const override { return supported_; }
    WLanBeacon GetConnectedBeacon() const override { return connected_; }

private:
    Array<WLanSecurity> supported_;
    WLanBeacon connected_;
};

// Builds an Array in the given order. The order of the offered lists is part of several cases.
Array<WLanSecurity> List(std::initializer_list<WLanSecurity> items) {
    Array<WLanSecurity> list;
    for (const WLanSecurity& s : items) list.Append(s);
    return list;
}

// Security triples named for the security the tests treat them as. The {5, 2, 3} entry in
// everything below is kWpa2Mixed with its last two values swapped.
constexpr WLanSecurity kOpen{0, 0, 0}, kWep{0, 1, 1}, kWpaTkip{2, 2, 2}, kWpaAes{2, 3, 3}, kWpa2Tkip{5, 2, 2},
    kWpa2Aes{5, 3, 3}, kWpa2Mixed{5, 3, 2}, kWpa2Enterprise{6, 3, 3};

// Table of cases. Each case builds a fresh adapter supporting its supported list, asks for the
// best of the offered list, and labels any failure with its what text.
TEST(WirelessAdapterChoice, BestCommonSecurity) {
    const Array<WLanSecurity> everything =
        List({kOpen, kWep, kWpaTkip, kWpaAes, kWpa2Tkip, kWpa2Aes, kWpa2Mixed, {5, 2, 3}, kWpa2Enterprise});
    struct Case {
        const char* what;
        Array<WLanSecurity> supported, offered;
        // WLanSecurity::Unknown is the answer when nothing offered can be chosen.
        WLanSecurity best;
    } cases[] = {
        {"WPA2 beats open", everything, List({kOpen, kWpa2Aes}), kWpa2Aes},
        {"one cipher beats a mixed pair", everything, List({kWpa2Mixed, kWpa2Aes}), kWpa2Aes},
        {"in either order", everything, List({kWpa2Aes, kWpa2Mixed}), kWpa2Aes},
        {"AES beats TKIP", everything, List({kWpa2Tkip, kWpa2Aes, kWpaAes}), kWpa2Aes},
        {"WPA beats WEP beats open", everything, List({kOpen, kWep, kWpaTkip}), kWpaTkip},
        {"WEP beats open", everything, List({kOpen, kWep}), kWep},
        {"enterprise is never chosen", everything, List({kWpa2Enterprise}), WLanSecurity::Unknown},
        {"only what the adapter supports", List({kOpen, kWpaTkip}), List({kWpa2Aes, kWpaTkip, kOpen}), kWpaTkip},
        {"nothing in common", List({kOpen}), List({kWpa2Aes}), WLanSecurity::Unknown},
        {"nothing offered", everything, List({}), WLanSecurity::Unknown},
    };
    for (const Case& c : cases) {
        FixedAdapter adapter(c.supported);
        EXPECT_EQ(adapter.BestCommonSecurity(c.offered), c.best) << c.what;
    }
}

// An empty beacon gives an empty profile. Otherwise the profile takes the beacon's SSID and the
// best security common to the beacon and the adapter. Here the offer is kWpaTkip and kWpa2Aes,
// both supported, so kWpa2Aes wins. The key is empty and the mode is automatic.
TEST(WirelessAdapterChoice, MakeProfileTakesTheNameAndTheBestSecurityWithoutAKey) {
    FixedAdapter adapter(List({kOpen, kWpaTkip, kWpa2Aes}));
    EXPECT_TRUE(adapter.MakeProfile(WLanBeacon()).IsEmpty());
    // The beacon is built from an SSID, a BSSID, a list of securities and fixed numbers that the
    // test does not check.
    WLanBeacon beacon(String("Corvane45678"), Bssid(String("58:6D:8F:00:00:02")), 0, List({kWpaTkip, kWpa2Aes}), 6, 200, {});
    WLanConnectionProfile profile = adapter.MakeProfile(beacon);
    EXPECT_EQ(profile.GetSsid(), String("Corvane45678"));
    EXPECT_EQ(profile.GetSecurity(), kWpa2Aes);
    EXPECT_TRUE(profile.GetKey().IsEmpty());
    EXPECT_EQ(profile.GetMode(), WLanConnectionProfile::kModeAutomatic);
}

// An empty Bssid or empty SSID counts as not given. Any value that is given must match the
// connected beacon exactly, and the SSID comparison is case-sensitive. If neither is given, or
// there is no connected beacon, the answer is false.
TEST(WirelessAdapterChoice, IsConnectedToComparesWhatIsGiven) {
    const Bssid home(String("00:24:01:AA:BB:01")), other(String("00:24:01:AA:BB:02"));
    FixedAdapter connected(List({kOpen}), WLanBeacon(String("Home"), home, 0, List({kWpa2Aes}), 11, 180, {}));
    FixedAdapter idle(List({kOpen}));
    struct Case {
        // The adapter is held by reference, so the cases do not copy the fixed adapters.
        const FixedAdapter& adapter;
        Bssid bssid;
        const char* ssid;
        bool expected;
    } cases[] = {
        {connected, Bssid(), "", false},       {connected, home, "", true},         {connected, Bssid(), "Home", true},
        {connected, home, "Home", true},       {connected, other, "Home", false},   {connected, home, "home", false},
        {connected, Bssid(), "Cafe", false},   {idle, home, "Home", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.adapter.IsConnectedTo(c.bssid, String(c.ssid)), c.expected) << c.ssid;
    // SupportsSecurity checks the fixed supported list, which holds only kOpen.
    EXPECT_TRUE(connected.SupportsSecurity(kOpen));
    EXPECT_FALSE(connected.SupportsSecurity(kWep));
}

}  // namespace
