// The null router object and metrics store that answer while the program has installed none: they
// must not pretend to succeed, or a program that forgot to install the real ones would skip undo,
// reset and metrics in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/SetupMetrics.h"
#include "setup/engine/SetupRouter.h"
#include "tests/support/Platform.h"
#include "tests/setup/engine/support/TestApplication.h"

namespace {

using setuptest::TestApplication;

// Runs each test with the null router and null metrics store installed, on a clock that moves only
// when told to.
class NullServices : public ::testing::Test {
protected:
    NullServices() {
        machine->clock().UseManual();
        SetupRouter::Install(nullptr);
        SetupMetrics::Install(nullptr);
    }

    // Counts whole log lines that are equal to the given text, so the "once per operation" rule
    // can be checked as a count of 1.
    size_t Count(const std::string& line) {
        const std::vector<std::string> lines = app.LogLines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }

    platform::ScopedMachine machine;
    TestApplication app;
};

TEST_F(NullServices, TheRouterAnswersNotImplementedAndSaysSoOncePerOperation) {
    SetupRouter& router = SetupRouter::Instance();
    EXPECT_EQ(router.UndoChanges(), kNotImplemented);
    // The second call of the same operation adds no second log line.
    EXPECT_EQ(router.UndoChanges(), kNotImplemented);
    EXPECT_EQ(router.UndoChangesAndReconnect(), kNotImplemented);
    EXPECT_EQ(router.DiscoverDevice(), kNotImplemented);
    EXPECT_EQ(router.ReconnectToHotspotAfterReboot("Home", "secret", true), kNotImplemented);
    bool detecting = true;
    int32_t status = 9, type = 9;
    // Even while failing, the out-parameters are written: detecting becomes false and type becomes
    // -1, whatever they held before the call.
    EXPECT_EQ(router.GetWanStatus(detecting, status, type), kNotImplemented);
    EXPECT_FALSE(detecting);
    EXPECT_EQ(type, -1);
    // The queries answer empty: no device info and an empty model number.
    EXPECT_FALSE(router.HasDeviceInfo());
    EXPECT_TRUE(router.GetModelNumber().IsEmpty());
    // DeleteDevice returns nothing, yet it still logs that it is missing.
    router.DeleteDevice();

    EXPECT_EQ(Count("0 No router object is installed: UndoChanges is not implemented."), 1u);
    EXPECT_EQ(Count("0 No router object is installed: UndoChangesAndReconnect is not implemented."), 1u);
    EXPECT_EQ(Count("0 No router object is installed: GetWanStatus is not implemented."), 1u);
    EXPECT_EQ(Count("0 No router object is installed: DeleteDevice is not implemented."), 1u);

    // Installing (and removing) an object starts the reports afresh.
    SetupRouter::Install(nullptr);
    // After the reinstall the same operation is reported again, so the count rises from 1 to 2.
    router.UndoChanges();
    EXPECT_EQ(Count("0 No router object is installed: UndoChanges is not implemented."), 2u);
}

TEST_F(NullServices, TheMetricsStoreKeepsAndSendsNothingAndSaysSoOncePerOperation) {
    SetupMetrics& metrics = SetupMetrics::Instance();
    metrics.SetNumber(MetricKey::SetupTime, 12);
    // Two writes to the same key still give only one SetNumber line.
    metrics.SetNumber(MetricKey::SetupTime, 13);
    metrics.SetString(MetricKey::ModelNumber, "CVR1900");
    // With no store, the internet reads as not having worked and no event is reported as sent.
    EXPECT_FALSE(metrics.GetBool(MetricKey::InternetWorked));
    EXPECT_FALSE(metrics.SendEvent(MetricEvent::Complete));
    EXPECT_EQ(Count("0 No metrics store is installed: SetNumber is not implemented."), 1u);
    EXPECT_EQ(Count("0 No metrics store is installed: SetString is not implemented."), 1u);
    EXPECT_EQ(Count("0 No metrics store is installed: SendEvent is not implemented."), 1u);
}

}  // namespace
