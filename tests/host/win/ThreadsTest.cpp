/*
 * Tests simulated threads: handles that signal with their exit code, suspended creation, the
 * failure switch, windows that go with their thread, and a quit message carried through a pumped
 * wait. Worker and MakeAWindow run as thread procedures and report back through atomic globals
 * shared with the tests.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/sim/Machine.h"
#include "host/win/handles.h"
#include "host/win/messages.h"
#include "host/win/processes.h"
#include "host/win/sync.h"
#include "host/win/threads.h"
#include "host/win/windows.h"
#include "tests/support/WindowRecorder.h"

namespace {

class WinThreads : public ::testing::Test {
protected:
    sim::ScopedMachine machine;
};

std::atomic<DWORD> seenId{0};
std::atomic<bool> release{false};

// Records its own id, spins until release is set, then returns the DWORD its parameter points to
// as its exit code.
DWORD Worker(LPVOID parameter) {
    seenId = GetCurrentThreadId();
    while (!release) std::this_thread::yield();
    return *static_cast<DWORD*>(parameter);
}

TEST_F(WinThreads, AThreadsHandleIsSignalledWithItsExitCode) {
    release = false;
    DWORD code = 42, id = 0;
    HANDLE thread = CreateThread(nullptr, 0, &Worker, &code, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(GetThreadId(thread), id);
    DWORD exit = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &exit));
    // While the worker spins, the exit code reads STILL_ACTIVE and the handle is not signalled.
    EXPECT_EQ(exit, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    release = true;
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(seenId, id) << "the thread runs with the id it was given";
    GetExitCodeThread(thread, &exit);
    EXPECT_EQ(exit, 42u);
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_FALSE(GetExitCodeThread(thread, &exit));
}

TEST_F(WinThreads, ASuspendedThreadWaitsForResumeAndFailuresAreReported) {
    // release is set first, so a thread that ran would end at once. seenId still being 0 after 5
    // ms of real time shows the thread was held.
    release = true;
    DWORD code = 7;
    seenId = 0;
    HANDLE thread = CreateThread(nullptr, 0, &Worker, &code, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(seenId, 0u) << "held";
    // ResumeThread returns the previous suspend count, which is 1 from CREATE_SUSPENDED.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
    machine->failures().Fail("CreateThread", ERROR_NOT_ENOUGH_MEMORY, 1);
    DWORD id = 99;
    EXPECT_EQ(CreateThread(nullptr, 0, &Worker, &code, 0, &id), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(id, 99u) << "untouched";
    // A null start address also makes creation fail.
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

std::atomic<HWND> madeWindow{nullptr};
DWORD MakeAWindow(LPVOID) {
    HWND window = CreateWindowExW(0, u"Recorder", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    madeWindow = window;
    return window ? 0 : 1;  // left for the thread's end to take away
}

TEST_F(WinThreads, TheWindowsOfAThreadGoWithIt) {
    testing_support::WindowRecorder recorder;
    HANDLE thread = CreateThread(nullptr, 0, &MakeAWindow, nullptr, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD exit = 1;
    GetExitCodeThread(thread, &exit);
    EXPECT_EQ(exit, 0u) << "the window was made";
    CloseHandle(thread);
    // Polls for up to a second of real time for the thread's end to destroy its window.
    for (int i = 0; i < 1000 && IsWindow(madeWindow); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(IsWindow(madeWindow));
}

TEST_F(WinThreads, AQuitMessageKeepsItsExitCodeThroughAPumpedWait) {
    machine->clock().UseManual();
    PostQuitMessage(17);
    // A pumped wait takes the quit message, stops, and posts it again with the code it took.
    MSG message;
    // With no handles, WAIT_OBJECT_0 + 0 is the index that means input arrived.
    DWORD woke = MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
    EXPECT_EQ(woke, WAIT_OBJECT_0) << "a quit message is input";
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    ASSERT_EQ(message.message, WM_QUIT);
    PostQuitMessage(static_cast<int>(message.wParam));
    // GetMessageW returns 0 for WM_QUIT, and wParam carries the code reposted above.
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.wParam, 17u) << "the outer loop sees the program's exit code";
}

}  // namespace
