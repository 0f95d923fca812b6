// The PPPoE hang-up of the Windows program against the remote access stand-in, on the machine's
// manual clock (each 100 ms poll moves it).
#include "setup/win/WinPPPoEConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/DialUp.h"
#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "setup/win/WinSetupPlatform.h"
#include "tests/setup/engine/support/TestApplication.h"

namespace {

using setuptest::ContainsInOrder;
using WinPPPoEConfigStrings = std::vector<std::string>;

// A VPN entry followed by a broadband PPPoE entry that takes 2500 ms to go after it is hung up;
// only the second may be hung up.
constexpr char kVpnThenDsl[] = R"({"dialUp": [
    {"entry": "Office VPN", "deviceType": "vpn", "entryType": "vpn"},
    {"entry": "Home DSL", "deviceType": "pppoe", "entryType": "broadband", "hangUpMs": 2500}]})";

class PPPoEHangUp : public ::testing::Test {
protected:
    // With the manual clock moving on each sleep, the 100 ms poll sleeps advance the tick count
    // without real waiting, so elapsed times come out exact.
    PPPoEHangUp() { machine->clock().UseManual(/*advanceOnSleep=*/true); }

    void Load(const char* scenario) { sim::ApplyScenarioText(*machine, scenario); }
    sim::DialUp& dialUp() { return machine->State<sim::DialUp>(); }
    // The remote access calls with the given beginning.
    int CallsOf(const std::string& start) {
        int count = 0;
        for (const std::string& call : dialUp().Calls()) count += call.rfind(start, 0) == 0;
        return count;
    }
    uint64_t Now() { return machine->clock().TickCountMs(); }

    sim::ScopedMachine machine;
    setuptest::TestApplication app;
    // Declared after the machine, the config is destroyed before it.
    WinPPPoEConfig config;
};

// With no connections, Initialize returns 1, a later hang-up returns 1, and only one enumeration
// call is made.
TEST_F(PPPoEHangUp, WithoutAConnectionNothingIsHeldAndNothingIsHungUp) {
    EXPECT_EQ(config.Initialize(), 1);
    EXPECT_EQ(config.HangUpConnection(), 1);
    EXPECT_EQ(dialUp().Calls(), WinPPPoEConfigStrings{"RasEnumConnectionsW"});
}

// Trace: the entry goes at 2500 ms, and polling every 100 ms first sees it gone on the poll at
// 2500 = 25 × 100, so the elapsed time equals the hang-up time.
TEST_F(PPPoEHangUp, TheBroadbandPPPoEConnectionIsHungUpAndWaitedFor) {
    Load(kVpnThenDsl);
    ASSERT_EQ(config.Initialize(), 0);
    const uint64_t start = Now();
    EXPECT_EQ(config.HangUpConnection(), 0);
    EXPECT_EQ(Now() - start, 2500u) << "polled every 100 ms until the service let it go";
    EXPECT_EQ(CallsOf("RasGetConnectStatusW"), 26) << "at 0, 100, ... 2500 ms";
    ASSERT_EQ(dialUp().Connections().size(), 1u);
    EXPECT_EQ(dialUp().Connections()[0].entry.name, "Office VPN") << "only the PPPoE line goes";
    EXPECT_TRUE(ContainsInOrder(dialUp().Calls(), {"RasEnumConnectionsW", "RasGetEntryPropertiesW(Home DSL)",
                                                  "RasHangUpW(Home DSL)", "RasGetConnectStatusW(?)"}));
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"0 PPPoEConfig::_GetRasConn() : connection 'Office VPN', device type 'vpn'.",
                                                 "0 PPPoEConfig::_GetRasConn() : connection 'Home DSL', device type 'pppoe'."}));
    // After a hang-up succeeds, the held connection is dropped, so a second hang-up finds nothing.
    EXPECT_EQ(config.HangUpConnection(), 1) << "nothing is held once it is gone";
}

// "PPPoE" here and "pppoe" in kVpnThenDsl both match; after the hang-up, the other three entries
// remain.
TEST_F(PPPoEHangUp, ThePPPoEConnectionIsFoundBeyondTheFirstTwoRecords) {
    Load(R"({"dialUp": [{"entry": "A", "deviceType": "vpn"}, {"entry": "B", "deviceType": "modem"},
                        {"entry": "C", "deviceType": "isdn"}, {"entry": "DSL", "deviceType": "PPPoE", "hangUpMs": 0}]})");
    ASSERT_EQ(config.Initialize(), 0);
    // Two enumerations mean exactly one retry, made after the first call reported that it needed
    // more room.
    EXPECT_EQ(CallsOf("RasEnumConnectionsW"), 2) << "asked again with the room it asked for";
    EXPECT_EQ(config.HangUpConnection(), 0);
    EXPECT_EQ(dialUp().Connections().size(), 3u);
}

// The device is PPPoE but the entry is a VPN, so a connection is listed (Initialize gives 0) and
// no RasHangUpW is made: the device type and the entry type must both match.
TEST_F(PPPoEHangUp, APPPoEDeviceOfAnEntryThatIsNotBroadbandIsLeftAlone) {
    Load(R"({"dialUp": [{"entry": "Tunnel", "deviceType": "PPPoE", "entryType": "vpn"}]})");
    EXPECT_EQ(config.Initialize(), 0);
    EXPECT_EQ(config.HangUpConnection(), 1);
    EXPECT_EQ(CallsOf("RasHangUpW"), 0);
}

// The entry would take 60000 ms to go, far beyond the timeout; the elapsed time lands between the
// timeout and one poll after it, so the wait ends at the first poll past the limit.
TEST_F(PPPoEHangUp, AConnectionThatNeverGoesTimesOutAfterFifteenSeconds) {
    Load(R"({"dialUp": [{"entry": "Home DSL", "deviceType": "PPPoE", "hangUpMs": 60000}]})");
    ASSERT_EQ(config.Initialize(), 0);
    const uint64_t start = Now();
    EXPECT_EQ(config.HangUpConnection(), static_cast<int32_t>(0x800705B4u));  // ERROR_TIMEOUT
    EXPECT_GE(Now() - start, WinPPPoEConfig::kHangUpTimeoutMs);
    EXPECT_LT(Now() - start, WinPPPoEConfig::kHangUpTimeoutMs + WinPPPoEConfig::kPollMs);
}

struct FailureCase {
    // The name of the simulated remote access call made to fail.
    const char* point;
    // The Win32 error it fails with; the expected result is its HRESULT, for example 668 = 0x29C
    // gives 0x8007029C.
    uint32_t error;
    int skip;             // calls of the point that succeed first
    bool duringHangUp;    // the failure comes from HangUpConnection, not Initialize
    // What the failing call returns: Initialize, or HangUpConnection when duringHangUp is set.
    int32_t result;
    const char* logLine;  // empty: none
};

// The same fixture, run once for each FailureCase.
class PPPoEHangUpFailures : public PPPoEHangUp, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PPPoEHangUpFailures, EachRasFailureIsLoggedAndAnsweredAsItsCode) {
    const FailureCase& c = GetParam();
    Load(kVpnThenDsl);
    // The call fails once, after c.skip calls of it have succeeded.
    machine->failures().Fail(c.point, c.error, 1, c.skip);
    const int32_t initialized = config.Initialize();
    if (c.duringHangUp) {
        ASSERT_EQ(initialized, 0);
        EXPECT_EQ(config.HangUpConnection(), c.result);
    } else {
        EXPECT_EQ(initialized, c.result);
        EXPECT_EQ(config.HangUpConnection(), 1) << "a failed look keeps nothing";
    }
    // An empty logLine means no log line is checked.
    if (*c.logLine) {
        EXPECT_TRUE(ContainsInOrder(app.LogLines(), {c.logLine}));
    }
}

// With skip 1, the first entry's properties are read and the second entry's read fails, so
// properties are read for each connection during Initialize; with skip 3, three status polls pass
// and the fourth fails.
INSTANTIATE_TEST_SUITE_P(
    Points, PPPoEHangUpFailures,
    ::testing::Values(
        FailureCase{"RasEnumConnectionsW", 668, 0, false, static_cast<int32_t>(0x8007029Cu),
                    "0 PPPoEConfig::_GetRasConn() : RasEnumConnectionsA failure = 668."},
        // Out of memory asks again, and the second listing finds the line.
        FailureCase{"RasEnumConnectionsW", 8, 0, true, 0, ""},
        FailureCase{"RasGetEntryPropertiesW", 623, 0, false, static_cast<int32_t>(0x8007026Fu),
                    "0 PPPoEConfig::_GetRasConnProperties() : RasGetEntryProperties failure = 623."},
        FailureCase{"RasGetEntryPropertiesW", 5, 1, false, static_cast<int32_t>(0x80070005u),
                    "0 PPPoEConfig::_GetRasConnProperties() : RasGetEntryProperties failure = 5."},
        FailureCase{"RasHangUpW", 5, 0, true, static_cast<int32_t>(0x80070005u),
                    "0 PPPoEConfig::HangUpConnection() : RasHangUp failure = 5."},
        FailureCase{"RasGetConnectStatusW", 668, 3, true, static_cast<int32_t>(0x8007029Cu),
                    "0 PPPoEConfig::HangUpConnection() : RasGetConnectStatus failure = 668."}),
    [](const auto& info) {
        // Test names are point_error_skip; no two cases share all three.
        return std::string(info.param.point) + "_" + std::to_string(info.param.error) + "_" +
               std::to_string(info.param.skip);
    });

// The second config was never initialized, so it finds nothing even though the first one found the
// line.
TEST_F(PPPoEHangUp, TheWindowsPlatformMakesAFreshConfigEachTime) {
    Load(kVpnThenDsl);
    auto first = WinSetupPlatform::Instance().CreatePPPoEConfig();
    auto second = WinSetupPlatform::Instance().CreatePPPoEConfig();
    EXPECT_NE(first.get(), second.get());
    ASSERT_EQ(first->Initialize(), 0);
    EXPECT_EQ(second->HangUpConnection(), 1) << "what one found is its own";
}

}  // namespace
