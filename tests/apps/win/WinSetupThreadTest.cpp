// The setup thread's Windows binding: its counters, its sleeps, and the notification it posts to
// the wizard window and waits on until the window answers.
#include "apps/win/WinSetupThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/sim/Machine.h"
#include "host/win/messages.h"
#include "host/win/windows.h"

namespace {

HWND ThreadTestWindow() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.lpszClassName = u"ThreadTestWindow";
    RegisterClassExW(&windowClass);
    return CreateWindowExW(0, u"ThreadTestWindow", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// The next setup notification that reaches the window's thread (real time, bounded).
bool ThreadTestNextNotification(MSG& out) {
    for (int i = 0; i < 2000; ++i) {
        while (PeekMessageW(&out, nullptr, 0, 0, PM_REMOVE))
            if (out.message == GetSetupNotificationMessage()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(WinSetupThreadTest, CountersNeverGoBelowZero) {
    sim::ScopedMachine machine;
    auto* thread = new WinSetupThread(nullptr);
    thread->ClearBack();  // unmatched: must not leave the counter below zero
    EXPECT_FALSE(thread->IsBackRequested());
    thread->RequestBack();
    EXPECT_TRUE(thread->IsBackRequested()) << "one request after an unmatched clear is a request";
    thread->RequestBack();
    thread->ClearBack();
    EXPECT_TRUE(thread->IsBackRequested()) << "two requests, one withdrawn";
    thread->ClearBack();
    EXPECT_FALSE(thread->IsBackRequested());

    thread->SuppressCancel(false);
    thread->SuppressCancel(true);
    EXPECT_TRUE(thread->IsCancelSuppressed());
    thread->SuppressCancel(false);
    EXPECT_FALSE(thread->IsCancelSuppressed());

    EXPECT_FALSE(thread->IsCancelled());
    thread->Cancel();
    EXPECT_TRUE(thread->IsCancelled());
    EXPECT_EQ(thread->Sleep(-1), static_cast<int32_t>(0x80070057u));
    // The owner's reference goes once, however often it lets go.
    EXPECT_EQ(thread->AddRef(), 2u);
    thread->Release();
    thread->Release();
    EXPECT_EQ(thread->AddRef(), 2u);
    thread->BackgroundThread::Release();
    thread->BackgroundThread::Release();
}

TEST(WinSetupThreadTest, TheNotificationCarriesLow16BitsAndAnAnswerReleasesTheWait) {
    sim::ScopedMachine machine;
    HWND window = ThreadTestWindow();
    auto* thread = new WinSetupThread(window);
    int record = 7;
    std::atomic<int32_t> answered{-1};
    std::thread setup([&] { answered = thread->NotifyForegroundThread(0x10011, &record); });
    MSG message{};
    ASSERT_TRUE(ThreadTestNextNotification(message));
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.wParam, 0x11u);
    EXPECT_EQ(reinterpret_cast<int*>(message.lParam), &record);
    EXPECT_TRUE(thread->IsAwaiting(0x11, &record));
    int other = 0;
    EXPECT_FALSE(thread->IsAwaiting(0x11, &other)) << "another address is not this thread's notification";
    EXPECT_FALSE(thread->IsAwaiting(0x12, &record));
    EXPECT_EQ(answered.load(), -1) << "still waiting";
    thread->CompleteNotification();
    setup.join();
    EXPECT_EQ(answered.load(), 0);
    EXPECT_FALSE(thread->IsAwaiting(0x11, &record)) << "nothing awaited once answered";

    // An answer given before the thread waits is not lost.
    thread->CompleteNotification();
    EXPECT_EQ(thread->NotifyForegroundThread(2, &record), 0);

    DestroyWindow(window);
    EXPECT_EQ(static_cast<uint32_t>(thread->NotifyForegroundThread(2, &record)), 0x80070578u)
        << "a window that is gone: ERROR_INVALID_WINDOW_HANDLE";
    thread->Release();
}

}  // namespace
