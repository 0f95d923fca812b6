/*
 * Tests window classes, window lifetime, message delivery across threads, enumeration and
 * broadcasts, and how simulated power and drive events reach windows. Fixture windows all use one
 * class whose procedure, RecordingProc, appends each message and its thread id to a shared list
 * under a mutex; tests read and empty that list with TakeSeen. SetUp switches the clock to manual,
 * empties the list, resets what WM_CREATE returns and registers the class. WinPower and WinDrives
 * run without the fixture, each on a machine of its own.
 */
#include "host/win/windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "host/sim/Drives.h"
#include "host/sim/Machine.h"
#include "host/sim/Power.h"
#include "host/sim/SystemEvents.h"
#include "host/win/broadcast.h"
#include "host/win/drives.h"
#include "host/win/library.h"
#include "host/win/messages.h"
#include "host/win/power.h"
#include "host/win/processes.h"
#include "host/win/sync.h"
#include "tests/support/Messages.h"

namespace {

using testing_support::PumpMessages;

// What the test window procedure saw, in order.
struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD thread;
};

// Guards seen, because procedures also run on other threads.
std::mutex seenMutex;
std::vector<Seen> seen;
// What RecordingProc returns for WM_CREATE; -1 makes creation fail.
LRESULT createResult = 0;

std::vector<Seen> TakeSeen() {
    std::lock_guard lock(seenMutex);
    // Swaps the list out in one locked step, so a message arriving meanwhile is either returned
    // now or kept for the next call.
    return std::exchange(seen, {});
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard lock(seenMutex);
        seen.push_back({window, message, wParam, lParam, GetCurrentThreadId()});
    }
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // Stores the creation parameter so a test can check it reached WM_CREATE.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return createResult;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Message ids alone, for comparing order.
std::vector<UINT> Messages(const std::vector<Seen>& list) {
    std::vector<UINT> messages;
    for (const Seen& s : list) messages.push_back(s.message);
    return messages;
}

class WinWindows : public ::testing::Test {
protected:
    void SetUp() override {
        machine->clock().UseManual();
        // seen is global, so anything left from an earlier test is dropped.
        TakeSeen();
        createResult = 0;
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &RecordingProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = u"Test Window";
        atom = RegisterClassExW(&windowClass);
        ASSERT_NE(atom, 0);
    }

    // A zero-sized window at the origin; parent may be HWND_MESSAGE for a message-only window.
    HWND Create(HWND parent = nullptr, DWORD style = 0, LPVOID param = nullptr, const char16_t* title = u"") {
        return CreateWindowExW(WS_EX_LEFT, u"Test Window", title, style, 0, 0, 0, 0, parent, nullptr,
                               GetModuleHandleW(nullptr), param);
    }


    sim::ScopedMachine machine;
    ATOM atom = 0;
};

TEST_F(WinWindows, ClassesAreRegisteredOncePerInstanceAndKeptWhileWindowsExist) {
    WNDCLASSEXW again{};
    again.cbSize = sizeof again;
    again.lpfnWndProc = &RecordingProc;
    again.lpszClassName = u"TEST WINDOW";  // names compare without regard to case; null instance is the program
    EXPECT_EQ(RegisterClassExW(&again), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    // A wrong cbSize is reported instead of the duplicate name, so the size is checked first.
    again.cbSize = 48;
    EXPECT_EQ(RegisterClassExW(&again), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    WNDCLASSEXW info{};
    // MAKEINTATOM looks the class up by the atom registration returned.
    ASSERT_TRUE(GetClassInfoExW(nullptr, MAKEINTATOM(atom), &info));
    EXPECT_EQ(info.lpfnWndProc, &RecordingProc);

    HWND window = Create();
    ASSERT_NE(window, nullptr);
    // A class with windows cannot be unregistered; once the window is gone the case-insensitive
    // name unregisters it, and creation then fails.
    EXPECT_FALSE(UnregisterClassW(u"test window", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_TRUE(UnregisterClassW(u"test window", nullptr));
    EXPECT_FALSE(UnregisterClassW(u"Test Window", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
    EXPECT_EQ(Create(), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WinWindows, CreationAndDestructionSendTheirMessagesBeforeReturning) {
    int token = 7;
    HWND window = Create(nullptr, 0, &token);
    ASSERT_NE(window, nullptr);
    auto created = TakeSeen();
    EXPECT_EQ(Messages(created), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}))
        << "a window not moved during WM_CREATE hears of its size and place";
    EXPECT_EQ(created[1].thread, GetCurrentThreadId());
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&token))
        << "the creation parameter reached WM_CREATE";
    DWORD process = 0;
    EXPECT_EQ(GetWindowThreadProcessId(window, &process), GetCurrentThreadId());
    EXPECT_EQ(process, GetCurrentProcessId());

    HWND child = Create(window, WS_CHILD);
    ASSERT_NE(child, nullptr);
    TakeSeen();
    ASSERT_TRUE(DestroyWindow(window));
    auto destroyed = TakeSeen();
    // WM_DESTROY goes down the tree, parent before child; WM_NCDESTROY comes back up, child before
    // parent.
    ASSERT_EQ(destroyed.size(), 4u);
    EXPECT_EQ(destroyed[0].window, window);
    EXPECT_EQ(destroyed[0].message, WM_DESTROY);
    EXPECT_EQ(destroyed[1].window, child);
    EXPECT_EQ(destroyed[1].message, WM_DESTROY);
    EXPECT_EQ(destroyed[2].window, child);
    EXPECT_EQ(destroyed[2].message, WM_NCDESTROY);
    EXPECT_EQ(destroyed[3].window, window);
    EXPECT_EQ(destroyed[3].message, WM_NCDESTROY);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WinWindows, CreationFailsWhenTheProcedureRefusesOrTheArgumentsAreWrong) {
    // A -1 from WM_CREATE makes CreateWindowExW tear down the half-made window and return null.
    createResult = -1;
    EXPECT_EQ(Create(), nullptr);
    EXPECT_EQ(Messages(TakeSeen()), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    createResult = 0;

    // A child style without a parent, and a parent that no window has, fail with different errors.
    EXPECT_EQ(Create(nullptr, WS_CHILD), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
    EXPECT_EQ(Create(reinterpret_cast<HWND>(0x5550), WS_CHILD), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // The injected failure comes before any message is sent, as the empty record shows.
    machine->failures().Fail("CreateWindowExW", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(Create(), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_TRUE(TakeSeen().empty());
}

TEST_F(WinWindows, PostedMessagesReachTheProcedureThroughTheOwningThreadsLoop) {
    HWND window = nullptr;
    // The thread ends right after creating, taking its window with it.
    std::thread owner([&] { window = Create(); });
    owner.join();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindow(window)) << "the windows of a thread that ended are gone";

    window = Create();
    TakeSeen();
    // Posting from another thread only queues the message for the owner's thread.
    std::thread poster([window] { PostMessageW(window, WM_USER + 5, 1, 2); });
    poster.join();
    EXPECT_TRUE(TakeSeen().empty()) << "a posted message waits for the owner's loop";
    PumpMessages();
    auto delivered = TakeSeen();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].message, WM_USER + 5);
    EXPECT_EQ(delivered[0].thread, GetCurrentThreadId());

    // Only the owning thread may destroy the window.
    std::thread stranger([window] {
        EXPECT_FALSE(DestroyWindow(window));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    });
    stranger.join();
    // Sent from the owning thread, the procedure runs within the call.
    EXPECT_EQ(SendMessageW(window, WM_USER + 6, 0, 0), 0);
    EXPECT_EQ(Messages(TakeSeen()), std::vector<UINT>{WM_USER + 6}) << "sent at once, without the loop";
    DestroyWindow(window);
    EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WinWindows, OnlyTopLevelWindowsAreEnumeratedFoundAndBroadcastTo) {
    HWND first = Create(nullptr, 0, nullptr, u"First");
    HWND second = Create(nullptr, 0, nullptr, u"Second");
    HWND child = Create(first, WS_CHILD);
    HWND messageOnly = Create(HWND_MESSAGE);
    ASSERT_TRUE(first && second && child && messageOnly);

    std::vector<HWND> listed;
    // Child and message-only windows are left out of the enumeration.
    EnumWindows([](HWND window, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&listed));
    EXPECT_EQ(listed, (std::vector<HWND>{second, first})) << "most recent first";
    // Class names and titles compare without regard to case; the match comes in the same order,
    // here second.
    EXPECT_EQ(FindWindowW(u"test window", nullptr), second);
    EXPECT_EQ(FindWindowW(nullptr, u"FIRST"), first);
    EXPECT_EQ(FindWindowW(u"Other Class", nullptr), nullptr);

    // A settings broadcast: at once to this thread's windows, recorded for the test.
    TakeSeen();
    EXPECT_TRUE(SendNotifyMessageW(HWND_BROADCAST, WM_WININICHANGE, 0, 0));
    auto received = TakeSeen();
    // Both top-level windows of this thread get it during the call, in enumeration order; the
    // message-only one does not.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].window, second);
    EXPECT_EQ(received[1].window, first);
    ASSERT_EQ(hostwin::Broadcasts().size(), 1u);
    EXPECT_EQ(hostwin::Broadcasts()[0].message, WM_WININICHANGE);
    EXPECT_EQ(hostwin::Broadcasts()[0].function, "SendNotifyMessageW");
    // With the injected failure the broadcast returns FALSE and adds no record.
    machine->failures().Fail("SendNotifyMessageW", ERROR_ACCESS_DENIED, 1);
    EXPECT_FALSE(SendNotifyMessageW(HWND_BROADCAST, WM_WININICHANGE, 0, 0));
    EXPECT_EQ(hostwin::Broadcasts().size(), 1u);
}

TEST_F(WinWindows, ANotificationToAnotherThreadsWindowDoesNotWait) {
    std::mutex gate;
    // Held locked so the owner blocks after creating its window, keeping it alive without pumping.
    gate.lock();
    HWND window = nullptr;
    std::atomic<bool> made{false};
    std::thread owner([&] {
        window = Create();
        made = true;
        std::lock_guard wait(gate);  // keeps the thread (and its window) alive without pumping
        PumpMessages();
    });
    while (!made) std::this_thread::yield();
    TakeSeen();
    EXPECT_TRUE(SendNotifyMessageW(window, WM_USER + 9, 0, 0));
    EXPECT_TRUE(TakeSeen().empty());
    // Unlocking lets the owner pump; after join every message it handled is in the record.
    gate.unlock();
    owner.join();
    auto received = TakeSeen();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, WM_USER + 9);
    EXPECT_NE(received[0].thread, GetCurrentThreadId());
}

TEST_F(WinWindows, SystemEventsArePostedToTopLevelWindowsInOrder) {
    HWND window = Create();
    HWND messageOnly = Create(HWND_MESSAGE);
    ASSERT_TRUE(window && messageOnly);
    TakeSeen();

    auto& power = machine->State<sim::Power>();
    power.Suspend();
    power.Resume();
    power.Change(sim::PowerStatus::Laptop(80, false, 3600));
    // Four machine events; Resume yields two messages, automatic resume then resume from suspend.
    sim::InsertDrive(*machine, 'E', "stick");
    EXPECT_TRUE(TakeSeen().empty()) << "delivered through the message loop";
    PumpMessages();
    auto received = TakeSeen();
    std::vector<std::pair<UINT, WPARAM>> events;
    for (const Seen& s : received) {
        EXPECT_EQ(s.window, window) << "never to a message-only window";
        events.emplace_back(s.message, s.wParam);
    }
    EXPECT_EQ(events, (std::vector<std::pair<UINT, WPARAM>>{{WM_POWERBROADCAST, PBT_APMSUSPEND},
                                                            {WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC},
                                                            {WM_POWERBROADCAST, PBT_APMRESUMESUSPEND},
                                                            {WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE},
                                                            {WM_DEVICECHANGE, DBT_DEVNODES_CHANGED}}))
        << "no power-setting change without a registration";
}

TEST_F(WinWindows, PowerSettingChangesGoOnlyToRegisteredWindows) {
    HWND registered = Create();
    HWND other = Create();
    // The power-setting functions are reached through GetProcAddress, with ProcAs giving each
    // pointer its function type.
    HMODULE user32 = LoadLibraryW(u"user32.dll");
    auto registerSetting = ProcAs<HPOWERNOTIFY(HANDLE, LPCGUID, DWORD)>(
        GetProcAddress(user32, "RegisterPowerSettingNotification"));
    auto unregisterSetting = ProcAs<BOOL(HPOWERNOTIFY)>(GetProcAddress(user32, "UnregisterPowerSettingNotification"));
    ASSERT_TRUE(registerSetting && unregisterSetting);
    HPOWERNOTIFY handle = registerSetting(registered, &GUID_BATTERY_PERCENTAGE_REMAINING, DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(handle, nullptr);
    // The registration count of one below shows the refused call added nothing.
    EXPECT_EQ(registerSetting(reinterpret_cast<HWND>(0x4440), &GUID_BATTERY_PERCENTAGE_REMAINING, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(hostwin::PowerSettingRegistrations(), 1u);
    TakeSeen();

    auto& power = machine->State<sim::Power>();
    // Each change also posts other power messages; the loop keeps only PBT_POWERSETTINGCHANGE.
    power.Change(sim::PowerStatus::Laptop(80, true));
    power.Change(sim::PowerStatus::Laptop(79, true));
    PumpMessages();
    std::vector<DWORD> percentages;
    for (const Seen& s : TakeSeen()) {
        if (s.wParam != PBT_POWERSETTINGCHANGE) continue;
        EXPECT_EQ(s.window, registered);
        auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(s.lParam);
        EXPECT_EQ(std::memcmp(&setting->PowerSetting, &GUID_BATTERY_PERCENTAGE_REMAINING, sizeof(GUID)), 0);
        // The payload is one DWORD, copied out with memcpy since the byte array need not be
        // DWORD-aligned.
        ASSERT_EQ(setting->DataLength, sizeof(DWORD));
        DWORD percent;
        std::memcpy(&percent, setting->Data, sizeof percent);
        percentages.push_back(percent);
    }
    EXPECT_EQ(percentages, (std::vector<DWORD>{80, 79}));

    EXPECT_TRUE(unregisterSetting(handle));
    // A second unregister of the same handle fails.
    EXPECT_FALSE(unregisterSetting(handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(hostwin::PowerSettingRegistrations(), 0u);
    (void)other;
    // Balances the LoadLibraryW above.
    FreeLibrary(user32);
}

TEST(WinPower, PowerStatusComesFromTheMachine) {
    sim::ScopedMachine machine;
    SYSTEM_POWER_STATUS status{};
    ASSERT_TRUE(GetSystemPowerStatus(&status));
    // Without a battery the machine reports AC power, flag 128 for no system battery, and 255 and
    // 0xFFFFFFFF for unknown percentage and lifetime.
    EXPECT_EQ(status.ACLineStatus, 1);
    EXPECT_EQ(status.BatteryFlag, 128) << "a desktop without battery";
    EXPECT_EQ(status.BatteryLifePercent, 255);
    EXPECT_EQ(status.BatteryLifeTime, 0xFFFFFFFFu);

    machine->State<sim::Power>().SetStatus(sim::PowerStatus::Laptop(20, false, 1800));
    ASSERT_TRUE(GetSystemPowerStatus(&status));
    // Laptop(20, false, 1800) gives off AC, flag 2 for a low battery, 20 per cent and 1800 seconds
    // left.
    EXPECT_EQ(status.ACLineStatus, 0);
    EXPECT_EQ(status.BatteryFlag, 2);
    EXPECT_EQ(status.BatteryLifePercent, 20);
    EXPECT_EQ(status.BatteryLifeTime, 1800u);

    machine->failures().Fail("GetSystemPowerStatus", ERROR_GEN_FAILURE, 1);
    EXPECT_FALSE(GetSystemPowerStatus(&status));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
}

TEST(WinDrives, LogicalDrivesAndTheirKindsFollowTheMachine) {
    sim::ScopedMachine machine;
    // Bit 0 is A, so C alone is 1 << 2.
    EXPECT_EQ(GetLogicalDrives(), 1u << ('C' - 'A'));
    EXPECT_EQ(GetDriveTypeW(u"C:\\"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeW(u"c:"), DRIVE_FIXED);
    // A bare letter and colon counts as a root, a null path means the current directory's drive,
    // and a path below a root is not a root.
    EXPECT_EQ(GetDriveTypeW(nullptr), DRIVE_FIXED) << "the current directory's drive";
    EXPECT_EQ(GetDriveTypeW(u"E:\\"), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(GetDriveTypeW(u"C:\\Windows"), DRIVE_NO_ROOT_DIR);

    sim::InsertDrive(*machine, 'e', "stick");
    sim::InsertDrive(*machine, 'G', "disc", sim::DriveKind::CdRom);
    // C, E and G are bits 2, 4 and 6, so the mask is 4 + 16 + 64 = 84; the lowercase letter
    // inserted E.
    EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 4) | (1u << 6));
    EXPECT_EQ(GetDriveTypeW(u"E:\\"), DRIVE_REMOVABLE);
    // A forward slash works as the root separator too.
    EXPECT_EQ(GetDriveTypeW(u"g:/"), DRIVE_CDROM);
    sim::RemoveDrive(*machine, 'E');
    EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 6));

    machine->failures().Fail("GetLogicalDrives", ERROR_NOT_READY, 1);
    // The injected failure returns 0 with its error as the last error.
    EXPECT_EQ(GetLogicalDrives(), 0u);
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
}

}  // namespace
