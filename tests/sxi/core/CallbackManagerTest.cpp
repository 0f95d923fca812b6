// The callback manager's shared registry: registration rules, threads and counts, and the order of
// power states.
#include "sxi/core/CallbackManager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "host/sim/Power.h"
#include "sxi/core/PowerSource.h"
#include "sxi/core/System.h"
#include "tests/support/Platform.h"
#include "tests/sxi/core/CallbackRecorders.h"

namespace {

using Sxi::CallbackManager;
namespace Kind = Sxi::CallbackKind;
using namespace callbacktest;

// Adds nothing to CallbackFixture, so each case below gets a cleared heard list, its own simulated
// machine and recorders, and a TearDown that uninitialises the shared manager before the next case
// starts.
class SxiCallbackManager : public CallbackFixture {};

TEST_F(SxiCallbackManager, NothingIsRegisteredBeforeInitialisation) {
    // Before Initialize, every registration and UnregisterAll fails and the counts read zero,
    // while Uninitialize reports success because there is nothing to undo.
    EXPECT_FALSE(CallbackManager::IsInitialized());
    EXPECT_FALSE(CallbackManager::RegisterSleep(sleeper.AsSleep()));
    EXPECT_FALSE(CallbackManager::Register(sleeper.AsWake(), Kind::kWake));
    EXPECT_EQ(CallbackManager::TotalCallbackCount(), 0u);
    EXPECT_FALSE(CallbackManager::UnregisterAll());
    EXPECT_TRUE(CallbackManager::Uninitialize()) << "not initialised: nothing to undo";
}

TEST_F(SxiCallbackManager, RegistrationRules) {
    // Every later check in this case depends on the manager being up, so a failure here stops the
    // case instead of reporting a cascade of failed registrations.
    ASSERT_TRUE(CallbackManager::Initialize(true));
    SleepAndWake& callback = sleeper;
    EXPECT_TRUE(CallbackManager::RegisterSleep(callback.AsSleep()));
    // Registering the same pointer again still returns true, but the count below proves it is
    // stored only once.
    EXPECT_TRUE(CallbackManager::RegisterSleep(callback.AsSleep())) << "again: kept once";
    EXPECT_EQ(CallbackManager::CallbackCount(Kind::kSleep), 1u);
    // The pointer is the sleep interface of the recorder, which is not a power-state callback, so
    // RegisterPowerState refuses it.
    EXPECT_FALSE(CallbackManager::RegisterPowerState(callback.AsSleep())) << "not a power-state callback";
    EXPECT_FALSE(CallbackManager::Register(nullptr, Kind::kSleep));
    // A kind value of 5 is refused at registration, and asking for the count of kind 7 yields zero
    // rather than failing.
    EXPECT_FALSE(CallbackManager::Register(callback.AsSleep(), 5));
    EXPECT_EQ(CallbackManager::CallbackCount(7), 0u);

    // Both flags start true so that a false afterwards can only come from the calls made on the
    // other thread.
    bool fromOther = true, unregisterFromOther = true;
    // Registering and unregistering from a thread other than the one that initialised the manager
    // are both refused, while counts stay readable; the sleep count is still 1 because the
    // unregister failed.
    std::thread other([&] {
        fromOther = CallbackManager::RegisterWake(callback.AsWake());
        unregisterFromOther = CallbackManager::UnregisterSleep(callback.AsSleep());
        EXPECT_EQ(CallbackManager::CallbackCount(Kind::kSleep), 1u) << "counts may be read from any thread";
    });
    other.join();
    EXPECT_FALSE(fromOther);
    EXPECT_FALSE(unregisterFromOther);

    // Back on the initialising thread the wake and power registrations succeed: one sleep, one
    // wake and one power callback give the total of 3.
    ASSERT_TRUE(CallbackManager::RegisterWake(callback.AsWake()));
    ASSERT_TRUE(CallbackManager::RegisterPowerState(&power));
    EXPECT_EQ(CallbackManager::CountPowerCallbacks(), 3u);
    EXPECT_EQ(CallbackManager::TotalCallbackCount(), 3u);
    // Removing the callbacks tells each one through OnUnregistered, so the sleeper, registered
    // through two interfaces, is heard twice before the power recorder.
    ASSERT_TRUE(CallbackManager::UnregisterPowerCallbacks());
    EXPECT_EQ(CallbackManager::TotalCallbackCount(), 0u);
    EXPECT_EQ(heard, (std::vector<std::string>{"unregistered sleep/wake", "unregistered sleep/wake",
                                               "unregistered power"}));
}

TEST(SxiPowerSource, OrderPutsTheWeakerSupplyFirst) {
    platform::ScopedMachine machine;
    // Sets the simulated battery status and reads a fresh PowerSource, so each entry of the list
    // is a snapshot of a different supply.
    auto source = [&](const sim::PowerStatus& status) {
        machine->State<sim::Power>().SetStatus(status);
        return Sxi::PowerSource::Current();
    };
    // From the weakest to the strongest supply.
    std::vector<Sxi::PowerSource> ordered = {
        source(sim::PowerStatus::Laptop(10, false)),        // on battery, time unknown
        source(sim::PowerStatus::Laptop(10, false, 600)),
        source(sim::PowerStatus::Laptop(10, false, 1200)),
        source(sim::PowerStatus::Laptop(50, false, 60)),    // more charge beats more time
        source(sim::PowerStatus::Laptop(20, true)),         // on mains
        source(sim::PowerStatus::Laptop(60, true)),
        source(sim::PowerStatus::Desktop()),                // no battery at all
    };
    // Checks every pair with i before j in both directions, plus equality of each entry with
    // itself; Compare returns 1 when its first argument is the stronger supply.
    for (size_t i = 0; i < ordered.size(); ++i) {
        EXPECT_TRUE(ordered[i] == ordered[i]);
        for (size_t j = i + 1; j < ordered.size(); ++j) {
            EXPECT_TRUE(ordered[i] < ordered[j]) << i << " < " << j;
            EXPECT_TRUE(ordered[j] > ordered[i]) << j << " > " << i;
            EXPECT_EQ(Sxi::PowerSource::Compare(ordered[j], ordered[i]), 1);
        }
    }
    // A copy keeps the reading of its source and compares as equal to it.
    Sxi::PowerSource copy = ordered[1];
    EXPECT_EQ(Sxi::PowerSource::Compare(copy, ordered[1]), 0);
}

}  // namespace
