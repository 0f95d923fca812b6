// Background threads and pumped waits on the machine's manual clock: the starter dispatches its
// messages while it waits, a time-out is the clock stepped by a helper once both threads sleep.
#include "sui/win/core/BackgroundThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "host/win/handles.h"
#include "host/win/messages.h"
#include "host/win/sync.h"
#include "host/win/windows.h"
#include "tests/sui/win/core/SuiTestSupport.h"
#include "tests/support/Background.h"
#include "tests/support/RealTime.h"

namespace {

using testing_support::Background;

// What a worker did, kept outside it (the worker deletes itself).
struct Trace {
    // These are atomics because the worker thread writes them while the test thread reads them.
    std::atomic<int> starting{0}, ran{0}, ended{0};
    std::atomic<bool> deleted{false};
};

class Worker : public BackgroundThread {
public:
    // go is an event that Run waits on, and null lets Run return at once. result is what Run
    // returns. startResult is returned from OnThreadStart, and a failure there stops the thread
    // before Run and OnThreadEnd.
    Worker(Trace& trace, HANDLE go, HRESULT result, HRESULT startResult = S_OK)
        : trace_(trace), go_(go), result_(result), startResult_(startResult) {}

protected:
    // Marks the trace, so a test can see when the last reference went, whether on the worker
    // thread or on the test thread.
    ~Worker() override { trace_.deleted = true; }
    void OnStarting() override { ++trace_.starting; }
    HRESULT OnThreadStart() override { return startResult_; }
    HRESULT Run() override {
        ++trace_.ran;
        if (go_) WaitForSingleObject(go_, INFINITE);
        return result_;
    }
    void OnThreadEnd() override { ++trace_.ended; }

private:
    Trace& trace_;
    HANDLE go_;
    HRESULT result_;
    HRESULT startResult_;
};

// Waits (in real time, up to testsupport::kRealTimeLimit) until the worker is gone.
bool Gone(const Trace& trace) {
    // Polls in real time because deletion can happen on the worker thread after the test thread
    // moves on.
    return testsupport::WaitUntil([&] { return trace.deleted.load(); });
}

// Called for posted messages at WM_USER and above, so a test can act while Start pumps messages.
std::function<void(UINT)> g_onMessage;

LRESULT CALLBACK Receiver(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // Messages below WM_USER, such as those from window creation, never reach g_onMessage.
    if (m >= WM_USER && g_onMessage) g_onMessage(m);
    return DefWindowProcW(w, m, wp, lp);
}

class BackgroundThreadTest : public suitest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // On the manual clock, time moves only when a helper advances it, so every time-out below
        // happens at a known step.
        machine->clock().UseManual();
        // A manual-reset event that starts unset; once set, it releases every Run waiting on it.
        go_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = &Receiver;
        c.lpszClassName = u"BackgroundThreadTest";
        RegisterClassExW(&c);
        receiver_ = CreateWindowExW(0, u"BackgroundThreadTest", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        // go_ is set first so that any worker still waiting can end before its handle is closed.
        SetEvent(go_);
        g_onMessage = nullptr;
        DestroyWindow(receiver_);
        UnregisterClassW(u"BackgroundThreadTest", nullptr);
        CloseHandle(go_);
        FrameworkTest::TearDown();
    }

    HANDLE go_ = nullptr;
    HWND receiver_ = nullptr;
};

TEST_F(BackgroundThreadTest, AWaitedStartAnswersTheThreadsResult) {
    Trace trace;
    // With no go event, Run returns 0x42 at once.
    auto* worker = new Worker(trace, nullptr, static_cast<HRESULT>(0x00000042));
    // A waited Start returns Run's own result, and each hook has run exactly once.
    EXPECT_EQ(worker->Start(INFINITE), 0x42);
    EXPECT_EQ(worker->GetState(), BackgroundThread::kFinished);
    EXPECT_EQ(trace.starting, 1);
    EXPECT_EQ(trace.ran, 1);
    EXPECT_EQ(trace.ended, 1);
    EXPECT_EQ(worker->Start(INFINITE), E_UNEXPECTED) << "finished";
    EXPECT_FALSE(trace.deleted) << "the owner's reference holds it";
    // Cancel drops the owner's reference. The thread has already finished, so the worker is
    // deleted at once.
    worker->Cancel();
    EXPECT_TRUE(trace.deleted);
}

TEST_F(BackgroundThreadTest, TheStarterDispatchesItsMessagesWhileItWaits) {
    Trace trace;
    auto* worker = new Worker(trace, go_, S_OK);
    // The message that lets the worker finish can only arrive through the starter's pumping.
    g_onMessage = [this](UINT) { SetEvent(go_); };
    // Posted before Start, so only the pumping inside Start can dispatch it.
    PostMessageW(receiver_, WM_USER, 0, 0);
    EXPECT_EQ(worker->Start(INFINITE), S_OK);
    worker->Cancel();
    EXPECT_TRUE(Gone(trace));
}

TEST_F(BackgroundThreadTest, AStartWithoutWaitingReturnsAtOnce) {
    Trace trace;
    auto* worker = new Worker(trace, go_, S_OK);
    // Without waiting, the first Start returns S_OK while Run is still blocked on go_; a second
    // Start reports kPending.
    EXPECT_EQ(worker->Start(0), S_OK);
    EXPECT_EQ(worker->Start(0), BackgroundThread::kPending) << "running";
    EXPECT_EQ(worker->GetState(), BackgroundThread::kRunning);
    worker->Cancel();
    worker->Cancel();  // a second call does nothing
    // Even after the owner's Cancel, the worker lives until Run returns.
    EXPECT_FALSE(trace.deleted) << "the thread holds its own reference";
    SetEvent(go_);
    EXPECT_TRUE(Gone(trace));
}

TEST_F(BackgroundThreadTest, ATimedWaitGivesUpAndTheThreadCarriesOn) {
    Trace trace;
    auto* worker = new Worker(trace, go_, S_OK);
    // The helper waits until two threads sleep, the starter and the worker. It advances 999 ms,
    // one short of the 1000 ms limit, and then waits for both to sleep again before adding the
    // last millisecond that ends the wait. Results 1 and 2 show which sleep never came.
    Background clock([this] {
        if (!Background::Asleep(2)) return DWORD{1};
        machine->clock().Advance(999);
        if (!Background::Asleep(2)) return DWORD{2};  // not yet: a millisecond short
        machine->clock().Advance(1);
        return DWORD{0};
    });
    // The wait gave up at 1000 ms, but the thread is still blocked on go_.
    EXPECT_EQ(worker->Start(1000), BackgroundThread::kPending);
    ASSERT_TRUE(clock.Finish());
    EXPECT_EQ(clock.Result(), 0u);
    EXPECT_EQ(worker->GetState(), BackgroundThread::kRunning);
    EXPECT_EQ(trace.ended, 0) << "the thread carries on";
    SetEvent(go_);
    worker->Cancel();
    EXPECT_TRUE(Gone(trace));
    EXPECT_EQ(trace.ended, 1);
}

TEST_F(BackgroundThreadTest, CancelEndsTheWaitAtOnce) {
    Trace trace;
    auto* worker = new Worker(trace, go_, S_OK);
    // Cancel runs inside the pumped message, so the waiting Start ends with E_ABORT and the state
    // becomes kCancelled.
    g_onMessage = [worker](UINT) { worker->Cancel(); };
    PostMessageW(receiver_, WM_USER, 0, 0);
    EXPECT_EQ(worker->Start(INFINITE), E_ABORT);
    EXPECT_EQ(worker->GetState(), BackgroundThread::kCancelled);
    g_onMessage = nullptr;
    SetEvent(go_);
    EXPECT_TRUE(Gone(trace)) << "the owner's reference went with the cancel";
}

TEST_F(BackgroundThreadTest, AQuitDuringTheWaitIsPostedAgainWithItsCode) {
    Trace trace;
    auto* worker = new Worker(trace, go_, S_OK);
    // A WM_QUIT seen during the wait ends Start with E_ABORT. It is posted again with the same
    // code, so the outer loop still receives it.
    PostQuitMessage(7);
    EXPECT_EQ(worker->Start(INFINITE), E_ABORT);
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 7u) << "the program's exit code survives";
    SetEvent(go_);
    worker->Cancel();
    EXPECT_TRUE(Gone(trace));
}

TEST_F(BackgroundThreadTest, FailuresOfTheStartAndOfTheWait) {
    {
        Trace trace;
        auto* worker = new Worker(trace, nullptr, S_OK);
        // CreateThread fails once, and Start returns the Win32 error as an HRESULT, 0x80070008.
        // OnStarting has already run, but Run never does.
        machine->failures().Fail("CreateThread", ERROR_NOT_ENOUGH_MEMORY, 1);
        EXPECT_EQ(worker->Start(INFINITE), static_cast<HRESULT>(0x80070008u));
        EXPECT_EQ(worker->GetResult(), static_cast<HRESULT>(0x80070008u));
        EXPECT_EQ(worker->GetState(), BackgroundThread::kFinished);
        EXPECT_EQ(trace.starting, 1);
        EXPECT_EQ(trace.ran, 0);
        worker->Cancel();
        EXPECT_TRUE(trace.deleted) << "the call gave its reference back";
    }
    // Each injected failure breaks only the wait. Start gives E_ABORT while the thread it started
    // keeps running.
    for (const char* point : {"CreateEventW", "CreateWaitableTimerW", "MsgWaitForMultipleObjects"}) {
        Trace trace;
        auto* worker = new Worker(trace, go_, S_OK);
        // The previous iteration set go_, so it is cleared to keep the new Run waiting.
        ResetEvent(go_);
        machine->failures().Fail(point, ERROR_NOT_ENOUGH_MEMORY, 1);
        EXPECT_EQ(worker->Start(1000), E_ABORT) << point;
        EXPECT_EQ(worker->GetState(), BackgroundThread::kRunning) << point;
        SetEvent(go_);
        worker->Cancel();
        EXPECT_TRUE(Gone(trace)) << point;
    }
    Trace trace;
    // OnThreadStart's refusal is what Start returns, and neither Run nor OnThreadEnd is called.
    auto* refused = new Worker(trace, nullptr, S_OK, E_ACCESSDENIED);
    EXPECT_EQ(refused->Start(INFINITE), E_ACCESSDENIED) << "a thread that cannot start";
    EXPECT_EQ(trace.ran, 0);
    EXPECT_EQ(trace.ended, 0);
    refused->Cancel();
}

TEST_F(BackgroundThreadTest, PumpingForAWhile) {
    // An infinite time is refused, so PumpMessagesFor always needs a finite time.
    EXPECT_EQ(PumpMessagesFor(INFINITE), E_INVALIDARG);
    int dispatched = 0;
    g_onMessage = [&](UINT) { ++dispatched; };
    PostMessageW(receiver_, WM_USER, 0, 0);
    // Once the pumping thread sleeps, the helper advances the clock by the full 200 ms. The one
    // posted message is dispatched before that point.
    Background clock([this] {
        if (!Background::Asleep(1)) return DWORD{1};
        machine->clock().Advance(200);
        return DWORD{0};
    });
    EXPECT_EQ(PumpMessagesFor(200), S_OK);
    ASSERT_TRUE(clock.Finish());
    EXPECT_EQ(dispatched, 1);

    // A quit ends the pumping with S_FALSE and is posted again with its code 3.
    PostQuitMessage(3);
    EXPECT_EQ(PumpMessagesFor(200), S_FALSE);
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);

    // Failures of the timer or the wait come back as the HRESULT of the injected Win32 error,
    // while an abandoned wait counts as S_FALSE.
    machine->failures().Fail("CreateWaitableTimerW", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(PumpMessagesFor(200), static_cast<HRESULT>(0x80070008u));
    machine->failures().Fail("MsgWaitForMultipleObjects", ERROR_INVALID_HANDLE, 1);
    EXPECT_EQ(PumpMessagesFor(200), static_cast<HRESULT>(0x80070006u));
    machine->failures().Fail("MsgWaitForMultipleObjects:result", WAIT_ABANDONED_0, 1);
    EXPECT_EQ(PumpMessagesFor(200), S_FALSE) << "an abandoned wait";
}

}  // namespace
