#include "host/win/messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/support/Background.h"
#include "host/sim/Machine.h"
#include "host/win/handles.h"
#include "host/win/processes.h"
#include "host/win/sync.h"

namespace {

using testing_support::Background;

class WinMessages : public ::testing::Test {
protected:
    void SetUp() override { machine->clock().UseManual(); }

    // One fake window owned by the test's thread; dispatched messages are recorded.
    void AttachWindow() {
        DWORD owner = GetCurrentThreadId();
        hostwin::SetWindowHooks({[this, owner](HWND h) { return h == window ? owner : 0u; },
                                 [this](const MSG& m) {
                                     dispatched.push_back(m.message);
                                     return LRESULT(0);
                                 },
                                 {}});
    }

    sim::ScopedMachine machine;
    HWND window = reinterpret_cast<HWND>(0x10010);
    std::vector<UINT> dispatched;
};

TEST_F(WinMessages, APostFromAnotherThreadWakesTheWaitingThread) {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // make this thread's queue
    DWORD self = GetCurrentThreadId();
    std::thread poster([self] {
        Background::Settle();
        PostThreadMessageW(self, WM_USER + 1, 7, 8);
    });
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    poster.join();
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER + 1);
    EXPECT_EQ(message.hwnd, nullptr);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(message.lParam, 8);
    CloseHandle(never);
}

TEST_F(WinMessages, InputAlreadySeenDoesNotEndAWait) {
    PostMessageW(nullptr, WM_USER, 0, 0);
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
    Background waiter([] { return MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT); });
    ASSERT_TRUE(Background::Asleep());
    machine->clock().Advance(1000);
    ASSERT_TRUE(waiter.Finish());
    EXPECT_EQ(waiter.Result(), WAIT_TIMEOUT) << "the waiting thread has no new input";
}

TEST_F(WinMessages, AWaitReturnsForInputThatArrivedBeforeIt) {
    PostMessageW(nullptr, WM_USER, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT) << "told once";
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_KEY), WAIT_TIMEOUT);
}

// The handles follow the rules of the other waits; only the count differs (none at all is a wait
// for input alone, and one place is kept for the input).
TEST_F(WinMessages, AWaitChecksItsHandlesAsWaitForMultipleObjectsDoes) {
    HANDLE set = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS, set);
    EXPECT_EQ(MsgWaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS - 1, many.data(), FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    EXPECT_EQ(MsgWaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many.data(), FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MsgWaitForMultipleObjects(2, many.data(), TRUE, 0, QS_ALLINPUT), WAIT_FAILED) << "twice, all awaited";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    HANDLE query = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, GetCurrentProcessId());
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &query, FALSE, 0, QS_ALLINPUT), WAIT_FAILED) << "no SYNCHRONIZE right";
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(query);
    CloseHandle(set);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &set, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(WinMessages, QuitComesAfterPostedMessagesAndPassesAnyFilter) {
    PostQuitMessage(3);
    PostMessageW(nullptr, WM_USER, 0, 0);
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_USER + 10, WM_USER + 20, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT) << "the filter skips WM_USER but not the quit";
    EXPECT_EQ(message.wParam, 3u);
    PostQuitMessage(4);
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, WM_USER);
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
    EXPECT_EQ(message.wParam, 4u);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WinMessages, WindowMessagesGoToTheOwningThreadAndAreDispatched) {
    EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    AttachWindow();
    std::thread([this] { EXPECT_TRUE(PostMessageW(window, WM_USER + 2, 0, 0)); }).join();
    PostMessageW(nullptr, WM_USER + 3, 0, 0);
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, HWND_THREAD_MESSAGES, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_USER + 3u) << "thread messages only";
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    EXPECT_EQ(dispatched, std::vector<UINT>{WM_USER + 2}) << "thread messages have no window to go to";
}

TEST_F(WinMessages, WaitMessageSleepsUntilSomethingIsPosted) {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    DWORD self = GetCurrentThreadId();
    std::thread poster([self] {
        Background::Settle();
        PostThreadMessageW(self, WM_USER, 0, 0);
    });
    EXPECT_TRUE(WaitMessage());
    poster.join();
    EXPECT_FALSE(PostThreadMessageW(0x7FFFFFFF, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST_F(WinMessages, AWaitingThreadSeesATimerOnTheMachineClock) {
    HANDLE timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    LARGE_INTEGER due;
    due.QuadPart = -2000LL * 10000;
    SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
    Background waiter([timer] { return MsgWaitForMultipleObjects(1, &timer, FALSE, INFINITE, QS_ALLINPUT); });
    machine->clock().Advance(2000);
    ASSERT_TRUE(waiter.Finish());
    EXPECT_EQ(waiter.Result(), WAIT_OBJECT_0);
    CloseHandle(timer);
}

// A thread routes the input stream outside the queues' lock. Input that comes while it routes (a
// person's click queued just after its routing found nothing) asks it to look again, and
// GetMessageW must route again rather than sleep until its wait's time limit: on the program's
// 20-times clock that limit was a stall of 3.0 s in one run of three. The routing is the window
// layer's hook here, so that the input comes at exactly that moment.
TEST_F(WinMessages, InputThatComesWhileTheThreadRoutesIsNotSleptThrough) {
    std::atomic<bool> armed{false};
    std::atomic<int> routes{0};
    std::atomic<DWORD> waiterId{0};
    hostwin::WindowHooks hooks;
    hooks.route = [&] {
        if (!armed) return false;
        const int route = ++routes;
        if (route == 1) {
            // Another thread queues input: every queue is told to look again.
            std::thread([] { hostwin::WakeForInput(); }).join();
            return false;
        }
        // Routed again: the input becomes the thread's key message.
        if (route == 2) hostwin::PostInputMessage(GetCurrentThreadId(), MSG{nullptr, WM_KEYDOWN, 'A', 0, 0, POINT{0, 0}});
        return route == 2;
    };
    hostwin::SetWindowHooks(hooks);
    Background waiter([&] {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before the input comes
        waiterId = GetCurrentThreadId();
        armed = true;
        return GetMessageW(&message, nullptr, 0, 0) > 0 ? message.message : WM_NULL;
    });
    // Real time, as the thread would sleep on the manual clock until something else happened:
    // a fixed GetMessageW returns within milliseconds, however loaded the machine.
    const bool done = waiter.Finish();
    if (!done) {
        PostThreadMessageW(waiterId, WM_NULL, 0, 0);  // lets the thread end
        waiter.Finish();
    }
    hostwin::SetWindowHooks({});
    ASSERT_TRUE(done) << "GetMessageW slept through the input that came while it routed (waited minutes of real "
                         "time for the key message; routed "
                      << routes << " times)";
    EXPECT_EQ(waiter.Result(), static_cast<DWORD>(WM_KEYDOWN));
}

TEST_F(WinMessages, RegisteredMessagesShareAnIdByName) {
    UINT first = RegisterWindowMessageW(u"CorvaneConnectSetup_SetupNotification");
    EXPECT_GE(first, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(u"corvaneconnectsetup_setupnotification"), first);
    EXPECT_NE(RegisterWindowMessageW(u"Other"), first);
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
}

}  // namespace
