#include "sui/win/core/BackgroundThread.h"

#include "host/win/handles.h"
#include "host/win/messages.h"
#include "host/win/sync.h"
#include "host/win/threads.h"
#include "host/win/user.focus.h"
#include "sui/win/core/WindowBase.h"

namespace {

// The thread's last error as an HRESULT; a failure that left no error is still a failure.
HRESULT LastErrorResult() {
    HRESULT result = HRESULT_FROM_WIN32(GetLastError());
    return FAILED(result) ? result : E_FAIL;
}

// Closes a handle when it goes.
struct OwnedHandle {
    HANDLE handle = nullptr;
    ~OwnedHandle() {
        if (handle) CloseHandle(handle);
    }
};

// A manual-reset waitable timer due `milliseconds` from now, or null with the error set.
HANDLE MakeTimer(DWORD milliseconds) {
    HANDLE timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    if (!timer) return nullptr;
    LARGE_INTEGER due{};
    due.QuadPart = -static_cast<LONGLONG>(milliseconds) * 10000;  // relative, in 100-ns units
    if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) return timer;
    DWORD error = GetLastError();
    CloseHandle(timer);
    SetLastError(error);
    return nullptr;
}

// Dispatches what the queue holds; true when a WM_QUIT came, which is posted again with its exit
// code so that the program's own loop still ends as asked.
bool PumpQueue() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return true;
        }
        if (!SuiIsDialogMessage(GetActiveWindow(), &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return false;
}

// How a pumped wait ended.
struct PumpedWaitEnd {
    enum Kind { kSignalled, kAbandoned, kQuit, kFailed } kind;
    DWORD index = 0;       // the handle signalled
    HRESULT error = S_OK;  // of a failed wait
};

// Waits for any of the handles while dispatching the thread's messages.
PumpedWaitEnd PumpedWait(DWORD count, const HANDLE* handles) {
    for (;;) {
        DWORD result = MsgWaitForMultipleObjects(count, handles, FALSE, INFINITE, QS_ALLINPUT);
        if (result == WAIT_FAILED) return {PumpedWaitEnd::kFailed, 0, LastErrorResult()};
        if (result < WAIT_OBJECT_0 + count) return {PumpedWaitEnd::kSignalled, result - WAIT_OBJECT_0};
        if (result == WAIT_OBJECT_0 + count) {
            if (PumpQueue()) return {PumpedWaitEnd::kQuit};
            continue;
        }
        return {PumpedWaitEnd::kAbandoned};
    }
}

}  // namespace

ULONG BackgroundThread::AddRef() { return static_cast<ULONG>(references_.fetch_add(1) + 1); }

ULONG BackgroundThread::Release() {
    LONG left = references_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT BackgroundThread::Start(DWORD waitMilliseconds) {
    State state = state_.load();
    if (state == kRunning) return kPending;
    if (state != kIdle) return E_UNEXPECTED;
    state_ = kRunning;
    AddRef();  // the call's
    OnStarting();
    AddRef();  // the thread's
    HANDLE thread = CreateThread(nullptr, 0, &ThreadProc, this, 0, nullptr);
    if (!thread) {
        HRESULT failure = LastErrorResult();
        result_ = failure;
        state_ = kFinished;
        Release();  // the thread's
        Release();  // the call's
        return failure;
    }
    HRESULT answer = S_OK;
    if (waitMilliseconds != 0) {
        HRESULT waited = WaitPumping(thread, waitMilliseconds);
        if (waited == S_OK) {
            if (state_.load() == kRunning) state_ = kFinished;
            answer = result_.load();
        } else {
            answer = waited == kPending ? kPending : E_ABORT;
        }
    }
    CloseHandle(thread);
    Release();  // the call's
    return answer;
}

void BackgroundThread::Cancel() {
    State expected = state_.load();
    if (expected == kCancelled) return;
    state_ = kCancelled;
    if (HANDLE event = cancelEvent_.load()) SetEvent(event);
    Release();  // the owner's
}

HRESULT BackgroundThread::WaitPumping(HANDLE thread, DWORD waitMilliseconds) {
    OwnedHandle cancel{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    if (!cancel.handle) return LastErrorResult();
    OwnedHandle timer;
    if (waitMilliseconds != INFINITE && !(timer.handle = MakeTimer(waitMilliseconds))) return LastErrorResult();
    cancelEvent_ = cancel.handle;
    const HANDLE handles[3] = {cancel.handle, thread, timer.handle};
    PumpedWaitEnd end = PumpedWait(timer.handle ? 3 : 2, handles);
    cancelEvent_ = nullptr;
    if (end.kind == PumpedWaitEnd::kFailed) return end.error;
    if (end.kind != PumpedWaitEnd::kSignalled || end.index == 0) return S_FALSE;  // cancelled, quit, abandoned
    return end.index == 1 ? S_OK : kPending;
}

DWORD BackgroundThread::ThreadProc(void* parameter) {
    auto* self = static_cast<BackgroundThread*>(parameter);
    HRESULT result = self->OnThreadStart();
    if (SUCCEEDED(result)) {
        result = self->Run();
        self->OnThreadEnd();
    }
    self->result_ = result;
    self->Release();  // the thread's
    return 0;
}

HRESULT PumpMessagesFor(DWORD milliseconds) {
    if (milliseconds == INFINITE) return E_INVALIDARG;
    OwnedHandle timer{MakeTimer(milliseconds)};
    if (!timer.handle) return LastErrorResult();
    PumpedWaitEnd end = PumpedWait(1, &timer.handle);
    if (end.kind == PumpedWaitEnd::kFailed) return end.error;
    return end.kind == PumpedWaitEnd::kSignalled ? S_OK : S_FALSE;
}
