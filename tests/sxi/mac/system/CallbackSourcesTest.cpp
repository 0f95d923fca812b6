// The callback manager's Mac sources: which registrations exist for which callbacks, and the
// system's sleep, wake, power and disk notifications as the callbacks hear them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mac/CFRunLoop.h"
#include "host/mac/IOPMLib.h"
#include "host/sim/Power.h"
#include "sxi/core/CallbackManager.h"
#include "sxi/core/Trace.h"
#include "tests/sxi/core/CallbackRecorders.h"
#include "tests/sxi/mac/system/MacMachine.h"
#include "tests/sxi/mac/system/MacTraces.h"

namespace {

using Sxi::CallbackManager;
using callbacktest::heard;
namespace Kind = Sxi::CallbackKind;

// Clears the shared heard list before and after each test and shuts the manager down, so no
// registration or recorded call carries into the next test.
class SxiMacCallbackSources : public mactest::MacMachine {
protected:
    SxiMacCallbackSources() { heard.clear(); }
    ~SxiMacCallbackSources() override {
        CallbackManager::Uninitialize();
        heard.clear();
    }
    sim::Power& power() { return machine->State<sim::Power>(); }
    // Runs this thread's run loop with no wait, one source at a time, until no source was handled.
    // This delivers every pending notification before the checks.
    static void Pump() {
        while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) == kCFRunLoopRunHandledSource) {
        }
    }
    // No source of the manager (or of anyone) in this thread's run loop.
    static bool NoSource() { return CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) == kCFRunLoopRunFinished; }

    // Recorders that append what they hear to the shared heard list.
    callbacktest::SleepAndWake sleeper;
    callbacktest::PowerState powerState;
    callbacktest::Drives drives;
};

// On demand, the single system power registration appears with the first sleep or wake callback.
// It goes only when both are gone, and the run loop then has no source left.
TEST_F(SxiMacCallbackSources, APowerRegistrationExistsWhileASleepOrWakeCallbackDoes) {
    ASSERT_TRUE(CallbackManager::Initialize(true));
    EXPECT_TRUE(NoSource()) << "on demand, without callbacks";
    EXPECT_EQ(hostmac::SystemPowerRegistrations(), 0);

    ASSERT_TRUE(CallbackManager::RegisterSleep(sleeper.AsSleep()));
    EXPECT_EQ(hostmac::SystemPowerRegistrations(), 1);
    ASSERT_TRUE(CallbackManager::RegisterWake(sleeper.AsWake()));
    EXPECT_EQ(hostmac::SystemPowerRegistrations(), 1) << "a wake callback adds none";
    ASSERT_TRUE(CallbackManager::UnregisterSleep(sleeper.AsSleep()));
    EXPECT_EQ(hostmac::SystemPowerRegistrations(), 1) << "the wake callback still needs it";
    ASSERT_TRUE(CallbackManager::UnregisterWake(sleeper.AsWake()));
    EXPECT_EQ(hostmac::SystemPowerRegistrations(), 0);
    EXPECT_TRUE(NoSource());

    // Not on demand: everything from the start, and nothing after shut-down.
    ASSERT_TRUE(CallbackManager::Uninitialize());
    ASSERT_TRUE(CallbackManager::Initialize(false));
    EXPECT_EQ(hostmac::SystemPowerRegistrations(), 1);
    EXPECT_FALSE(NoSource());
    ASSERT_TRUE(CallbackManager::Uninitialize());
    EXPECT_EQ(hostmac::SystemPowerRegistrations(), 0);
    EXPECT_TRUE(NoSource());
}

// A sleep callback that notes whether the machine slept already when it was called.
class SleepWatcher : public Sxi::ISystemSleepCallback {
public:
    // Records whether the machine was already asleep when called, so the test can show the
    // callbacks run before the sleep is acknowledged.
    explicit SleepWatcher(sim::Power& power) : power_(power) {}
    void OnUnregistered() override {}
    void OnSystemSleep() override { heard.push_back(power_.Asleep() ? "sleep (asleep already)" : "sleep"); }

private:
    sim::Power& power_;
};

TEST_F(SxiMacCallbackSources, AMachineSleepCallsTheCallbacksThenAcknowledges) {
    ASSERT_TRUE(CallbackManager::Initialize(true));
    SleepWatcher watcher(power());
    ASSERT_TRUE(CallbackManager::RegisterSleep(&watcher));
    ASSERT_TRUE(CallbackManager::RegisterWake(sleeper.AsWake()));
    // A non-idle sleep request stays pending until the program answers; Pump delivers the
    // notification, the watcher hears "sleep", and the acknowledgement then lets the machine
    // sleep.
    ASSERT_TRUE(power().RequestSleep(false));
    EXPECT_FALSE(power().Asleep()) << "waits for the program";
    Pump();
    EXPECT_TRUE(power().Asleep()) << "acknowledged, without waiting 30 s";
    power().WakeUp();
    Pump();
    EXPECT_EQ(heard, (std::vector<std::string>{"sleep", "wake"}));
    ASSERT_TRUE(CallbackManager::UnregisterSleep(&watcher));
}

// An idle request is answered at once. With only a wake callback nothing is heard, and once a
// sleep callback is added it is called a single time, for the sleep and not for the question
// before it.
TEST_F(SxiMacCallbackSources, AnIdleSleepIsAnsweredAtOnceAndItsQuestionFiresNothing) {
    ASSERT_TRUE(CallbackManager::Initialize(true));
    ASSERT_TRUE(CallbackManager::RegisterWake(sleeper.AsWake()));
    ASSERT_TRUE(power().RequestSleep(true));
    Pump();
    EXPECT_TRUE(power().Asleep()) << "no 30 s for the unanswered question";
    EXPECT_TRUE(heard.empty());
    power().WakeUp();
    Pump();
    EXPECT_EQ(heard, std::vector<std::string>{"wake"});

    heard.clear();
    ASSERT_TRUE(CallbackManager::RegisterSleep(sleeper.AsSleep()));
    ASSERT_TRUE(power().RequestSleep(true));
    Pump();
    EXPECT_TRUE(power().Asleep());
    EXPECT_EQ(heard, std::vector<std::string>{"sleep"}) << "once: for the sleep, not for the question";
    power().WakeUp();
    Pump();
}

// A power-state callback needs no system power registration. After unregistering, only the
// recorder's "unregistered power" is added and the second change is not heard, because no source
// is left.
TEST_F(SxiMacCallbackSources, PowerStateChangesCarryTheNewSnapshot) {
    ASSERT_TRUE(CallbackManager::Initialize(true));
    ASSERT_TRUE(CallbackManager::RegisterPowerState(&powerState));
    EXPECT_EQ(hostmac::SystemPowerRegistrations(), 0) << "the power state needs no sleep registration";
    power().Change(sim::PowerStatus::Laptop(50, false, 600));
    Pump();
    EXPECT_EQ(heard, std::vector<std::string>{"power 50 battery"});
    ASSERT_TRUE(CallbackManager::UnregisterPowerState(&powerState));
    EXPECT_TRUE(NoSource());
    power().Change(sim::PowerStatus::Laptop(40, false, 600));
    Pump();
    EXPECT_EQ(heard, (std::vector<std::string>{"power 50 battery", "unregistered power"}));
}

// A volume mounted before registration is not announced. A rename is reported as a removal of the
// old mount path followed by an insertion of the new one, and the level-2 traces follow the same
// order.
TEST_F(SxiMacCallbackSources, DrivesAreAnnouncedByTheirMountPaths) {
    disk().Mount("Stick", "stick", "disk2s1");
    ASSERT_TRUE(CallbackManager::Initialize(true));
    ASSERT_TRUE(CallbackManager::Register(drives.AsInserted(), Kind::kDriveInserted));
    ASSERT_TRUE(CallbackManager::Register(drives.AsRemoved(), Kind::kDriveRemoved));
    Pump();
    EXPECT_TRUE(heard.empty()) << "mounted before the registration";

    mactest::TraceLines trace;
    ASSERT_TRUE(disk().RenameVolume("Stick", "Backup"));
    disk().Mount("Card", "card", "disk3s1");
    ASSERT_TRUE(disk().Unmount("Card"));
    Pump();
    EXPECT_EQ(heard, (std::vector<std::string>{"removed /Volumes/Stick", "inserted /Volumes/Backup",
                                               "inserted /Volumes/Card", "removed /Volumes/Card"}));
    const std::string appeared = "2 Sxi::CallbackManager::_MacDiskAppearedCallback - ";
    EXPECT_EQ(trace.lines, (std::vector<std::string>{appeared + "DriveRemoved - /Volumes/Stick",
                                                     appeared + "DriveInserted - /Volumes/Backup",
                                                     appeared + "DriveInserted - /Volumes/Card",
                                                     appeared + "DriveManager::DriveRemoved - /Volumes/Card"}));

    heard.clear();
    // Once the removal callback is unregistered, unmounting Backup is not heard, while the
    // insertion of Late still is.
    ASSERT_TRUE(CallbackManager::Unregister(drives.AsRemoved(), Kind::kDriveRemoved));
    ASSERT_TRUE(disk().Unmount("Backup"));
    disk().Mount("Late", "late", "disk4s1");
    Pump();
    EXPECT_EQ(heard, (std::vector<std::string>{"unregistered drives", "inserted /Volumes/Late"}));
    ASSERT_TRUE(CallbackManager::Unregister(drives.AsInserted(), Kind::kDriveInserted));
    EXPECT_TRUE(NoSource());
}

// Each named system call is made to fail. The registration then returns false, keeps no callback
// and leaves no source, and the next RegisterSleep succeeds with nothing left over from the
// failure.
TEST_F(SxiMacCallbackSources, ASourceThatCannotBeBuiltKeepsNoCallback) {
    ASSERT_TRUE(CallbackManager::Initialize(true));
    machine->failures().Fail("IORegisterForSystemPower", 1, 1);
    EXPECT_FALSE(CallbackManager::RegisterSleep(sleeper.AsSleep()));
    EXPECT_EQ(CallbackManager::CallbackCount(Kind::kSleep), 0u);
    machine->failures().Fail("DASessionCreate", 1, 1);
    EXPECT_FALSE(CallbackManager::Register(drives.AsInserted(), Kind::kDriveInserted));
    machine->failures().Fail("IOPSNotificationCreateRunLoopSource", 1, 1);
    EXPECT_FALSE(CallbackManager::RegisterPowerState(&powerState));
    EXPECT_TRUE(NoSource());
    EXPECT_TRUE(CallbackManager::RegisterSleep(sleeper.AsSleep())) << "the next try builds";
}

}  // namespace
