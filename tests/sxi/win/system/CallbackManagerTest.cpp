/*
 * Checks when the callback manager builds and tears down its hidden listener, using three signs:
 * whether the listener window exists, how many power-setting registrations are live, and whether
 * user32.dll is loaded. Each test initializes the manager and registers fixture callbacks. It then
 * changes the simulated power or drive state and pumps messages, because events stay queued until
 * the loop runs. The strings in heard show which callbacks were told what, and in what order.
 * Injected failures of named system calls check that refused registrations keep nothing and that
 * teardown errors are traced. A final table-driven test reads the system power status into a
 * PowerSource.
 */
#include "sxi/core/CallbackManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "host/sim/Drives.h"
#include "host/sim/Machine.h"
#include "host/sim/Power.h"
#include "host/win/library.h"
#include "host/win/messages.h"
#include "host/win/power.h"
#include "host/win/windows.h"
#include "sxi/core/PowerSource.h"
#include "sxi/core/System.h"
#include "tests/support/Messages.h"
#include "tests/sxi/core/CallbackRecorders.h"
#include "tests/sxi/win/system/TextSupport.h"
#include "tests/sxi/win/system/TraceCapture.h"

namespace {

using testing_support::PumpMessages;

using Sxi::CallbackManager;
using Sxi::ICallback;
namespace Kind = Sxi::CallbackKind;
using testsupport::Utf8;
using namespace callbacktest;

class SxiCallbackManager : public CallbackFixture {
protected:
    // Looks the listener up by window class name. A null result means no listener window exists at
    // that moment.
    static HWND Listener() { return FindWindowW(u"SXI Event Listener Window", nullptr); }
    // GetModuleHandleW only finds modules that are already mapped, so this checks for user32.dll
    // without loading it.
    static bool User32Loaded() { return GetModuleHandleW(u"user32.dll") != nullptr; }
};

// With on-demand initialization, nothing is built until a callback needs it. Each registration
// adds what its kind needs, and each unregistration removes only what no remaining callback still
// uses.
TEST_F(SxiCallbackManager, OnDemandListenersExistOnlyWhileTheirCallbacksDo) {
    ASSERT_TRUE(CallbackManager::Initialize(true));
    EXPECT_EQ(Listener(), nullptr) << "no callback, no window";
    EXPECT_FALSE(User32Loaded());

    // On this simulated system, a power-state callback needs the window, one power-setting
    // registration and user32.dll.
    ASSERT_TRUE(CallbackManager::RegisterPowerState(&power));
    EXPECT_NE(Listener(), nullptr);
    EXPECT_EQ(hostwin::PowerSettingRegistrations(), 1u);
    EXPECT_TRUE(User32Loaded());

    ASSERT_TRUE(CallbackManager::RegisterSleep(sleeper.AsSleep()));
    // Dropping the power callback releases its power-setting registration and user32.dll, but the
    // window stays for the sleep callback. The power callback itself is told it was unregistered.
    ASSERT_TRUE(CallbackManager::UnregisterPowerState(&power));
    EXPECT_NE(Listener(), nullptr) << "the sleep callback still needs the window";
    EXPECT_EQ(hostwin::PowerSettingRegistrations(), 0u);
    EXPECT_FALSE(User32Loaded());
    EXPECT_EQ(heard, std::vector<std::string>{"unregistered power"});

    ASSERT_TRUE(CallbackManager::UnregisterSleep(sleeper.AsSleep()));
    EXPECT_EQ(Listener(), nullptr);
    // A second unregistration of the same callback fails rather than being ignored.
    EXPECT_FALSE(CallbackManager::UnregisterSleep(sleeper.AsSleep())) << "no longer registered";
}

// Uninitialize refuses to run on any thread other than the one that called Initialize. It leaves
// everything in place there, which is why heard stays empty after the refused call.
TEST_F(SxiCallbackManager, OnlyTheInitialisingThreadMayUninitialise) {
    ASSERT_TRUE(CallbackManager::Initialize(true));
    ASSERT_TRUE(CallbackManager::RegisterPowerState(&power));
    bool result = true;
    std::thread other([&] { result = CallbackManager::Uninitialize(); });
    other.join();
    EXPECT_FALSE(result);
    EXPECT_TRUE(CallbackManager::IsInitialized());
    EXPECT_TRUE(heard.empty());

    // On the initializing thread, teardown tells each remaining callback it is unregistered, then
    // removes the window and the power-setting registration.
    EXPECT_TRUE(CallbackManager::Uninitialize());
    EXPECT_FALSE(CallbackManager::IsInitialized());
    EXPECT_EQ(heard, std::vector<std::string>{"unregistered power"});
    EXPECT_EQ(Listener(), nullptr);
    EXPECT_EQ(hostwin::PowerSettingRegistrations(), 0u);
}

// Five entries arrive from three simulated actions. Suspend and resume give one each. The first
// change gives two entries, one for the status and one for the percentage. The second change keeps
// the same charge, so only the status entry follows.
TEST_F(SxiCallbackManager, PowerEventsReachTheirCallbacksInOrderOnTheInitialisingThread) {
    ASSERT_TRUE(CallbackManager::Initialize(true));
    ASSERT_TRUE(CallbackManager::RegisterSleep(sleeper.AsSleep()));
    ASSERT_TRUE(CallbackManager::RegisterWake(sleeper.AsWake()));
    ASSERT_TRUE(CallbackManager::RegisterPowerState(&power));

    auto& supply = machine->State<sim::Power>();
    supply.Suspend();
    supply.Resume();
    supply.Change(sim::PowerStatus::Laptop(80, false, 3600));  // status change, then the percentage
    EXPECT_TRUE(heard.empty()) << "events wait for the message loop";
    PumpMessages();
    supply.Change(sim::PowerStatus::Laptop(80, true));  // back on mains, same charge
    PumpMessages();
    EXPECT_EQ(heard, (std::vector<std::string>{"sleep", "wake", "power 80 battery", "power 80 battery",
                                               "power 80 mains"}));
}

// Drive G: is mapped without an insertion of its own, yet after one pump both E: and G: are
// reported, sorted by letter. Reports therefore follow the set of drive letters present, so each
// letter is announced once, at trace level 2.
TEST_F(SxiCallbackManager, DriveEventsReportEachLetterOnce) {
    ASSERT_TRUE(CallbackManager::Initialize(true));
    ASSERT_TRUE(CallbackManager::Register(drives.AsInserted(), Kind::kDriveInserted));
    ASSERT_TRUE(CallbackManager::Register(drives.AsRemoved(), Kind::kDriveRemoved));
    testsupport::TraceCapture trace;

    machine->disk().MapDrive('G', "g");
    sim::InsertDrive(*machine, 'E', "e");  // both appear before the program looks
    PumpMessages();
    sim::RemoveDrive(*machine, 'E');
    PumpMessages();
    EXPECT_EQ(heard, (std::vector<std::string>{"inserted E:\\", "inserted G:\\", "removed E:\\"}));
    EXPECT_EQ(trace.lines,
              (std::vector<std::string>{"2 Sxi::CallbackManager::_HandleDriveNodesChanged - DriveInserted - E:\\",
                                        "2 Sxi::CallbackManager::_HandleDriveNodesChanged - DriveInserted - G:\\",
                                        "2 Sxi::CallbackManager::_HandleDriveNodesChanged - DriveRemoved - E:\\"}));

    // A failed drive query reports nothing (rather than every drive gone).
    heard.clear();
    // The failed query gives no letter set to compare against, so the insertion of F: is never
    // recorded. Its later removal then has nothing to report either.
    machine->failures().Fail("GetLogicalDrives", ERROR_NOT_READY, 1);
    sim::InsertDrive(*machine, 'F', "f");
    PumpMessages();
    EXPECT_TRUE(heard.empty());
    sim::RemoveDrive(*machine, 'F');
    PumpMessages();
    EXPECT_TRUE(heard.empty()) << "F: was never seen";
}

// Faking an older OS version needs ResetCachedFacts, so that System reads the version again
// instead of keeping the cached one.
TEST_F(SxiCallbackManager, BeforeVistaThePowerStateNeedsOnlyTheWindow) {
    machine->os.major = 5;
    machine->os.minor = 1;
    machine->os.build = 2600;
    Sxi::System::ResetCachedFacts();
    ASSERT_TRUE(CallbackManager::Initialize(true));
    ASSERT_TRUE(CallbackManager::RegisterPowerState(&power));
    EXPECT_NE(Listener(), nullptr);
    EXPECT_EQ(hostwin::PowerSettingRegistrations(), 0u);
    // On this older version, a power-state callback adds no power-setting registration and does
    // not load user32.dll.
    EXPECT_FALSE(User32Loaded());
    machine->State<sim::Power>().Change(sim::PowerStatus::Laptop(40, false, 600));
    PumpMessages();
    // Without power-setting notifications, a change yields one entry where the newer system yields
    // two.
    EXPECT_EQ(heard, std::vector<std::string>{"power 40 battery"}) << "only the status broadcast";
}

// Any failure while building the listener makes the registration return false and keeps no
// callback. When the power-setting step fails, the window built earlier is destroyed again. Only
// the window and class failures appear in the captured trace.
TEST_F(SxiCallbackManager, AListenerThatCannotBeBuiltKeepsNoCallback) {
    ASSERT_TRUE(CallbackManager::Initialize(true));
    testsupport::TraceCapture trace;
    machine->failures().Fail("CreateWindowExW", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_FALSE(CallbackManager::RegisterPowerState(&power));
    EXPECT_EQ(CallbackManager::TotalCallbackCount(), 0u);
    machine->failures().Fail("RegisterClassExW", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_FALSE(CallbackManager::RegisterPowerState(&power));
    machine->failures().Fail("RegisterPowerSettingNotification", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_FALSE(CallbackManager::RegisterPowerState(&power));
    EXPECT_EQ(Listener(), nullptr) << "the window made for it is gone again";
    EXPECT_EQ(trace.lines,
              (std::vector<std::string>{"0 Sxi::CallbackManager::_BuildListenerProc - CallbackManager Failed to CreateWindowEx",
                                        "0 Sxi::CallbackManager::_BuildListenerProc - CallbackManager Failed to RegisterClassEx"}));
    EXPECT_TRUE(CallbackManager::Uninitialize());
    // Uninitialize tells only registered callbacks that they are unregistered, so the refused
    // power callback hears nothing.
    EXPECT_TRUE(heard.empty()) << "a callback that was refused is never told anything";
}

// When teardown calls fail, the callback is still dropped and the count reaches zero, but the
// unregistration returns false. The leftover listener parts are removed by the later Uninitialize,
// whose retry succeeds.
TEST_F(SxiCallbackManager, TeardownFailuresAreTracedAndReported) {
    ASSERT_TRUE(CallbackManager::Initialize(true));
    ASSERT_TRUE(CallbackManager::RegisterPowerState(&power));
    testsupport::TraceCapture trace;
    machine->failures().Fail("UnregisterPowerSettingNotification", ERROR_INVALID_HANDLE, 1);
    machine->failures().Fail("DestroyWindow", ERROR_ACCESS_DENIED, 1);
    EXPECT_FALSE(CallbackManager::UnregisterPowerState(&power)) << "dropped, but the listeners stayed";
    EXPECT_EQ(CallbackManager::TotalCallbackCount(), 0u);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{
                               "0 Sxi::CallbackManager::_UnregisterPowerSettings - CallbackManager failed to "
                               "UnregisterPowerSettingNotification!",
                               "0 Sxi::CallbackManager::_TearDownListenerProc - CallbackManager failed to DestroyWindow!"}));
    EXPECT_TRUE(CallbackManager::Uninitialize());
    EXPECT_EQ(Listener(), nullptr) << "the next try succeeded";
    EXPECT_EQ(hostwin::PowerSettingRegistrations(), 0u);
}

// With on-demand off, Initialize builds the window and the power-setting registration before any
// callback exists, and Uninitialize removes both.
TEST_F(SxiCallbackManager, WithoutOnDemandEveryListenerIsBuiltAtOnce) {
    ASSERT_TRUE(CallbackManager::Initialize(false));
    EXPECT_NE(Listener(), nullptr);
    EXPECT_EQ(hostwin::PowerSettingRegistrations(), 1u);
    EXPECT_TRUE(CallbackManager::Uninitialize());
    EXPECT_EQ(Listener(), nullptr);
    EXPECT_EQ(hostwin::PowerSettingRegistrations(), 0u);
}

TEST(SxiPowerSource, ReadsTheSystemsStatus) {
    sim::ScopedMachine machine;
    // The minimum value marks an unknown remaining time, and the maximum marks running on mains
    // with no limit.
    constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();
    constexpr int64_t kUnlimited = std::numeric_limits<int64_t>::max();
    struct Case {
        sim::PowerStatus status;
        bool hasBattery, onBattery;
        int percent;
        int64_t remaining;
    } cases[] = {
        {sim::PowerStatus::Desktop(), false, false, 255, kNoTime},
        {sim::PowerStatus::Laptop(90, true), true, false, 90, kUnlimited},
        {sim::PowerStatus::Laptop(30, false, 1800), true, true, 30, 1800000},
        {sim::PowerStatus::Laptop(30, false), true, true, 30, kNoTime},  // time unknown
        {{1, 255, 255, 0xFFFFFFFF, 0xFFFFFFFF}, false, false, 255, kNoTime},  // status unknown
        {{0, 2, 200, 60, 0xFFFFFFFF}, true, true, 255, 60000},                // a charge above 100
    };
    for (const Case& c : cases) {
        machine->State<sim::Power>().SetStatus(c.status);
        Sxi::PowerSource source = Sxi::PowerSource::Current();
        EXPECT_EQ(source.HasBattery(), c.hasBattery);
        EXPECT_EQ(source.IsOnBattery(), c.onBattery);
        EXPECT_EQ(source.BatteryPercent(), c.percent);
        EXPECT_EQ(source.RemainingMilliseconds(), c.remaining);
    }
    // A failed status read yields a default PowerSource: no battery and an unknown remaining time.
    machine->failures().Fail("GetSystemPowerStatus", ERROR_GEN_FAILURE, 1);
    Sxi::PowerSource failed = Sxi::PowerSource::Current();
    EXPECT_FALSE(failed.HasBattery());
    EXPECT_EQ(failed.RemainingMilliseconds(), kNoTime);
    EXPECT_TRUE(failed == Sxi::PowerSource());
}

}  // namespace
