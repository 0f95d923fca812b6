#pragma once
// A worker thread whose starter keeps the user interface alive: a start that waits pumps the
// starting thread's messages until the thread ends, the time runs out or the wait is cancelled.
// PumpMessagesFor is the same wait without a thread (the setup thread's sleeps use it, so that it
// dispatches its own messages while it sleeps).
//
// The object counts its references: the owner's (from construction, given up by Cancel), the
// running thread's and the starter's during Start; it deletes itself at the last one.
#include <atomic>
#include <cstdint>

#include "host/win/types.h"

class BackgroundThread {
public:
    enum State : int32_t { kIdle = 0, kRunning = 1, kFinished = 2, kCancelled = 3 };
    // Start's answer for a thread that is still running (also when the wait's time ran out).
    static constexpr HRESULT kPending = static_cast<HRESULT>(0x8000000Au);

    BackgroundThread() = default;
    BackgroundThread(const BackgroundThread&) = delete;
    BackgroundThread& operator=(const BackgroundThread&) = delete;

    ULONG AddRef();
    ULONG Release();

    // Starts the thread. A wait of 0 returns at once (S_OK); INFINITE waits until it ends; any
    // other wait gives up after that many milliseconds with kPending, the thread running on. When
    // the thread ended: its result. E_ABORT when the wait ended through Cancel, a WM_QUIT (posted
    // again with its exit code) or a failure; E_UNEXPECTED once finished or cancelled, kPending
    // while running; a thread that cannot be made: its error as an HRESULT.
    HRESULT Start(DWORD waitMilliseconds);
    // Marks the thread cancelled, ends a starter's wait at once and gives up the owner's reference;
    // a second call does nothing.
    void Cancel();

    State GetState() const { return state_.load(); }
    // The result of the thread's work (or of a start that failed).
    HRESULT GetResult() const { return result_.load(); }

protected:
    virtual ~BackgroundThread() = default;
    // On the starting thread, just before the thread is made.
    virtual void OnStarting() {}
    // First on the new thread; a failure skips Run and OnThreadEnd and becomes the result.
    virtual HRESULT OnThreadStart() { return S_OK; }
    virtual HRESULT Run() = 0;
    // On the new thread after Run.
    virtual void OnThreadEnd() {}

private:
    static DWORD ThreadProc(void* parameter);
    HRESULT WaitPumping(HANDLE thread, DWORD waitMilliseconds);

    std::atomic<State> state_{kIdle};
    std::atomic<LONG> references_{1};
    std::atomic<HANDLE> cancelEvent_{nullptr};
    std::atomic<HRESULT> result_{S_OK};
};

// Waits for the time while dispatching the thread's messages: S_OK when it passed, S_FALSE when a
// WM_QUIT came (posted again with its exit code) or the wait was abandoned, E_INVALIDARG for
// INFINITE, the error of a failed wait as an HRESULT.
HRESULT PumpMessagesFor(DWORD milliseconds);
