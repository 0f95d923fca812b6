// The setup thread's check point and interruptible wait, and the wait for the router to finish its
// own WAN configuration.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/SetupMetrics.h"
#include "setup/engine/SetupThread.h"
#include "tests/support/Platform.h"
#include "tests/setup/engine/support/ScriptedSteps.h"
#include "tests/setup/engine/support/TestApplication.h"

namespace {

using CheckPointStrings = std::vector<std::string>;

// The flags and the sleep of a setup thread, on the calling thread.
class Flags : public ThreadInterface {
public:
    // Each flag is read at the moment the code under test checks it, so a case can change it
    // between calls.
    bool IsCancelled() override { return cancel; }
    bool IsBackRequested() override { return back; }
    bool IsCancelSuppressed() override { return suppressed; }
    // Counts each sleep and moves the simulated clock by its length. It sets cancel once the count
    // reaches cancelAfterSleeps, where zero means never. It always returns 0.
    int32_t Sleep(int32_t milliseconds) override {
        ++sleeps;
        sim::Machine::Current().clock().Sleep(static_cast<uint64_t>(milliseconds));
        if (cancelAfterSleeps && sleeps == cancelAfterSleeps) cancel = true;
        return 0;
    }

    bool cancel = false;
    bool back = false;
    bool suppressed = false;
    // Counted across calls, so cases reset it before each measured wait.
    int sleeps = 0;
    int cancelAfterSleeps = 0;
};

class CheckPoint : public ::testing::Test {
protected:
    // With advanceOnSleep, the manual clock moves exactly by each sleep, so the elapsed time
    // equals the sum of the sleeps.
    CheckPoint() { machine->clock().UseManual(/*advanceOnSleep=*/true); }
    uint64_t Now() { return machine->clock().TickCountMs(); }

    platform::ScopedMachine machine;
    // Provides the log that the checks write their lines to.
    setuptest::TestApplication app;
    Flags thread;
};

// Neither flag gives 0, and back alone gives the back code. Cancel wins when both are set.
// Suppression turns both into 0.
TEST_F(CheckPoint, CancelComesBeforeBackAndSuppressionHoldsBoth) {
    EXPECT_EQ(CheckCancelOrBack(thread), 0);
    thread.back = true;
    EXPECT_EQ(CheckCancelOrBack(thread), S_E_USER_CLICKED_BACK);
    thread.cancel = true;
    EXPECT_EQ(CheckCancelOrBack(thread), S_E_OPERATION_CANCELLED_BY_USER);
    thread.suppressed = true;
    EXPECT_EQ(CheckCancelOrBack(thread), 0);
    EXPECT_TRUE(setuptest::ContainsInOrder(
        app.LogLines(), {"2 User clicked Back. Restarting setup...", "2 User cancelled. Exiting setup thread..."}));
}

TEST_F(CheckPoint, AnInterruptibleWaitSleepsIn200MsStepsRoundedUp) {
    // Pairs of requested milliseconds and expected sleeps. 201 ms takes two 200 ms sleeps, 400 ms
    // in all. Zero and negative waits do not sleep.
    const std::pair<int64_t, int> waits[] = {{0, 0},   {1, 1},    {199, 1},   {200, 1}, {201, 2},
                                             {500, 3}, {1000, 5}, {5000, 25}, {-200, 0}};
    for (const auto& [milliseconds, sleeps] : waits) {
        thread.sleeps = 0;
        const uint64_t before = Now();
        // Each wait ends with 0, since nothing is cancelled.
        EXPECT_EQ(InterruptibleWait(thread, milliseconds), 0);
        EXPECT_EQ(thread.sleeps, sleeps) << milliseconds;
        EXPECT_EQ(Now() - before, static_cast<uint64_t>(sleeps) * 200) << milliseconds;
    }
}

TEST_F(CheckPoint, AnInterruptibleWaitEndsAtTheFirstCheckThatStops) {
    // The fourth sleep sets cancel, and the check after that sleep ends the 10-second wait at 4
    // sleeps instead of 50.
    thread.cancelAfterSleeps = 4;
    EXPECT_EQ(InterruptibleWait(thread, 10000), S_E_OPERATION_CANCELLED_BY_USER);
    EXPECT_EQ(thread.sleeps, 4);
    // While suppressed, the whole time passes.
    thread.sleeps = 0;
    thread.suppressed = true;
    EXPECT_EQ(InterruptibleWait(thread, 1000), 0);
    // Cancel is still set from the first wait, yet 1000 ms runs its full five steps of 200.
    EXPECT_EQ(thread.sleeps, 5);
}

// --- The router's own WAN configuration ------------------------------------------------------------

class WanWait : public CheckPoint {
protected:
    // Scripted router: each WAN reading holds a result, a status and a WAN type, and calls are
    // recorded by name.
    setuptest::FakeRouter router;
    // Collects the metrics the wait records, keyed by MetricKey.
    setuptest::FakeMetrics metrics;
};

// A connected first reading leads straight to discovery with no sleep. The discovered device's
// firmware, network id and serial are recorded, and here the network id equals the serial.
TEST_F(WanWait, AConnectedWanEndsTheWaitAndRecordsTheRoutersFacts) {
    router.wanReadings = {{0, kWanStatusConnected, 0}};
    EXPECT_EQ(EnsureHotspotFinishedConfiguringWAN(thread), 0);
    EXPECT_EQ(router.Calls(), (CheckPointStrings{"GetWanStatus", "DiscoverDevice"}));
    EXPECT_EQ(thread.sleeps, 0);
    EXPECT_EQ(metrics.Values(), (std::map<int32_t, std::string>{{MetricKey::FirmwareVersion, "1.0.2.3"},
                                                                {MetricKey::NetworkId, "SN-1"},
                                                                {MetricKey::SerialNumber, "SN-1"}}));
}

// A PPPoE WAN that is still connecting counts as finished after one reading.
TEST_F(WanWait, APppoeConnectionStillConnectingIsEnough) {
    router.wanReadings = {{0, kWanStatusConnecting, kWanTypePppoe}};
    EXPECT_EQ(EnsureHotspotFinishedConfiguringWAN(thread), 0);
    EXPECT_EQ(router.Count("GetWanStatus"), 1);
}

// Two connecting readings each cost a 3-second wait of 15 sleeps of 200 ms, 30 in all, before the
// third reading shows connected.
TEST_F(WanWait, AConnectingDhcpWanIsAskedAgainEveryThreeSeconds) {
    router.wanReadings = {{0, kWanStatusConnecting, 0}, {0, kWanStatusConnecting, 0}, {0, kWanStatusConnected, 0}};
    EXPECT_EQ(EnsureHotspotFinishedConfiguringWAN(thread), 0);
    EXPECT_EQ(router.Count("GetWanStatus"), 3);
    EXPECT_EQ(thread.sleeps, 30);
}

// A status that is neither connected nor connecting still ends the wait with 0 after ten seconds,
// and discovery then records the serial.
TEST_F(WanWait, AWanThatNeverConnectsIsGivenTenSeconds) {
    router.wanReadings = {{0, 2, 0}};
    EXPECT_EQ(EnsureHotspotFinishedConfiguringWAN(thread), 0);
    // Readings at 0, 3, 6 and 9 seconds.
    EXPECT_EQ(router.Count("GetWanStatus"), 4);
    EXPECT_EQ(metrics.Values().count(MetricKey::SerialNumber), 1u);
}

// Discovering "SN-2" ends the wait after the first reading with the wrong-serial code and records
// nothing. The first case shows the default discovery reporting "SN-1".
TEST_F(WanWait, ADifferentRouterEndsTheWait) {
    router.discoveredSerials = {"SN-2"};
    router.wanReadings = {{0, 2, 0}};
    EXPECT_EQ(EnsureHotspotFinishedConfiguringWAN(thread), S_E_WRONG_SERIAL_NUMBER);
    EXPECT_EQ(router.Count("GetWanStatus"), 1);
    EXPECT_TRUE(metrics.Values().empty());
}

// An empty serial makes the wait return discovery's own result, here 1, after a single discovery.
TEST_F(WanWait, AnEmptySerialNumberEndsTheWaitWithTheDiscoverysResult) {
    router.discoveredSerials = {""};
    router.discoverResults = {1};
    router.wanReadings = {{0, 2, 0}};
    EXPECT_EQ(EnsureHotspotFinishedConfiguringWAN(thread), 1);
    EXPECT_EQ(router.Count("DiscoverDevice"), 1);
}

// A failing reading is returned as is, before any discovery and with no metrics.
TEST_F(WanWait, AFailedStatusReadingEndsTheWait) {
    router.wanReadings = {{S_E_QUILLCLIENT_TIMEOUT, 0, 0}};
    EXPECT_EQ(EnsureHotspotFinishedConfiguringWAN(thread), S_E_QUILLCLIENT_TIMEOUT);
    EXPECT_EQ(router.Count("DiscoverDevice"), 0);
    EXPECT_TRUE(metrics.Values().empty());
}

// Every discovery fails and each request takes a second, so five discoveries pass within the ten
// seconds with no sleep between them. The last failure is returned.
TEST_F(WanWait, FailedDiscoveriesAreRetriedUntilTheTimeIsUp) {
    router.discoverResults = {S_E_QUILLCLIENT_CONNECTION};
    router.wanReadings = {{0, 2, 0}};
    router.requestMilliseconds = 1000;  // each request takes a second
    EXPECT_EQ(EnsureHotspotFinishedConfiguringWAN(thread), S_E_QUILLCLIENT_CONNECTION);
    EXPECT_EQ(router.Count("DiscoverDevice"), 5);
    EXPECT_EQ(thread.sleeps, 0);
    EXPECT_TRUE(metrics.Values().empty());
}

// The first 3-second wait uses 15 sleeps, so cancel comes at the fifth sleep of the second wait,
// after the second reading.
TEST_F(WanWait, CancelStopsTheWait) {
    router.wanReadings = {{0, 2, 0}};
    thread.cancelAfterSleeps = 20;
    EXPECT_EQ(EnsureHotspotFinishedConfiguringWAN(thread), S_E_OPERATION_CANCELLED_BY_USER);
    EXPECT_EQ(router.Count("GetWanStatus"), 2);
    EXPECT_TRUE(metrics.Values().empty());
}

// Without device facts, and again without an accepted admin password, the longer wait returns 0
// without calling the router. With both, it returns 0 and does not reconnect.
TEST_F(WanWait, TheLongerWaitNeedsTheRoutersFactsAndItsPassword) {
    router.hasDeviceInfo = false;
    EXPECT_EQ(WaitUntilHalcyonFinishedConfiguringWAN(thread), 0);
    router.hasDeviceInfo = true;
    router.adminPasswordAccepted = false;
    EXPECT_EQ(WaitUntilHalcyonFinishedConfiguringWAN(thread), 0);
    EXPECT_TRUE(router.Calls().empty());
    router.adminPasswordAccepted = true;
    EXPECT_EQ(WaitUntilHalcyonFinishedConfiguringWAN(thread), 0);
    EXPECT_EQ(router.Count("ReconnectToHotspotAfterReboot(Corvane-Home,secret-key,false)"), 0);
}

// An unauthorized reading is returned at once, without the ten-second wait.
TEST_F(WanWait, AnUnauthorizedRouterIsNotReconnected) {
    router.wanReadings = {{S_E_ORLARESULT_UNAUTHORIZED, 0, 0}};
    EXPECT_EQ(WaitUntilHalcyonFinishedConfiguringWAN(thread), S_E_ORLARESULT_UNAUTHORIZED);
    EXPECT_EQ(thread.sleeps, 0);
}

// Discovering "SN-9" fails the serial check. The wait then sleeps ten seconds in 50 steps of 200
// ms, reconnects to the router and returns the reconnection's result.
TEST_F(WanWait, AFailureWaitsTenSecondsAndReconnectsToTheRouter) {
    router.discoveredSerials = {"SN-9"};
    router.reconnectResult = S_E_ADAPTER_NO_IP_TIMEOUT;
    const uint64_t before = Now();
    EXPECT_EQ(WaitUntilHalcyonFinishedConfiguringWAN(thread), S_E_ADAPTER_NO_IP_TIMEOUT);
    EXPECT_EQ(thread.sleeps, 50);
    EXPECT_EQ(Now() - before, 10000u);
    EXPECT_EQ(router.Calls().back(), "ReconnectToHotspotAfterReboot(Corvane-Home,secret-key,false)");
    EXPECT_TRUE(setuptest::ContainsInOrder(
        app.LogLines(),
        {"2 EnsureHotspotFinishedConfiguringWAN: allowing for automatic subnet change",
         "0 WaitUntilHalcyonFinishedConfiguringWAN: Failed with S_E_WRONG_SERIAL_NUMBER. Hotspot IP Address may have "
         "changed."}));
}

// Cancel at the seventh sleep of the ten seconds ends the wait before any reconnection.
TEST_F(WanWait, CancelDuringTheTenSecondsSkipsTheReconnection) {
    router.discoveredSerials = {"SN-9"};
    thread.cancelAfterSleeps = 7;
    EXPECT_EQ(WaitUntilHalcyonFinishedConfiguringWAN(thread), S_E_OPERATION_CANCELLED_BY_USER);
    EXPECT_EQ(router.Count("ReconnectToHotspotAfterReboot(Corvane-Home,secret-key,false)"), 0);
}

}  // namespace
