#pragma once
// The common fixture of the engine tests: a simulated machine whose clock stands still and moves
// only by the setup thread's sleeps, the test application, the fake router and metrics, the
// scripted steps and the recording host (made last, so it and its setup thread go first).
#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "tests/setup/engine/support/HeadlessHost.h"
#include "tests/setup/engine/support/ScriptedSteps.h"
#include "tests/setup/engine/support/TestApplication.h"
#include "tests/support/Platform.h"

namespace setuptest {

class EngineTest : public ::testing::Test {
protected:
    EngineTest() { machine->clock().UseManual(/*advanceOnSleep=*/true); }

    platform::ScopedMachine machine;
    TestApplication app;
    FakeRouter router;
    FakeMetrics metrics;
    ScriptedSteps steps;
    RecordingSetup host;
};

}  // namespace setuptest
