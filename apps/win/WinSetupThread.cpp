/*
 * Runs the engine's setup on a worker thread, with COM set up as a single-threaded apartment, and
 * carries the setup's notifications to the wizard window. Cancel, back and suppress requests are
 * counters that any thread may change. A notification records what it awaits, so the window can
 * check it, then posts a message and blocks on the auto-reset answer event while still dispatching
 * its own messages. running_ turns true as the thread starts and false when DoSetup returns, when
 * COM cannot be set up, or when the start fails.
 */
#include "apps/win/WinSetupThread.h"

#include "host/win/com.h"
#include "host/win/handles.h"
#include "host/win/messages.h"
#include "host/win/sync.h"
#include "setup/engine/SetupLog.h"
#include "setup/win/WinErrors.h"

namespace {

// A decrement that stops at 0.
void WinSetupThreadDecrement(std::atomic<int32_t>& counter) {
    // compare_exchange_weak reloads value when it fails, so the loop retries against the latest
    // count and stops once it reads 0: from 2 it leaves 1, and from 0 it leaves 0.
    int32_t value = counter.load();
    while (value > 0 && !counter.compare_exchange_weak(value, value - 1)) {
    }
}

bool WinSetupThreadIsSet(const std::atomic<int32_t>& counter) { return counter.load() != 0; }

}  // namespace

UINT GetSetupNotificationMessage() {
    static const UINT message = RegisterWindowMessageW(u"CorvaneConnectSetup_SetupNotification");
    return message;
}

WinSetupThread::WinSetupThread(HWND window) : window_(window) {
    answer_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

WinSetupThread::~WinSetupThread() {
    if (answer_) CloseHandle(answer_);
}

bool WinSetupThread::IsCancelled() { return WinSetupThreadIsSet(cancel_); }
bool WinSetupThread::IsBackRequested() { return WinSetupThreadIsSet(back_); }
bool WinSetupThread::IsCancelSuppressed() { return WinSetupThreadIsSet(suppress_); }

int32_t WinSetupThread::Sleep(int32_t milliseconds) {
    // -1 is refused because, as a DWORD, it would be INFINITE. S_OK becomes 0 and S_FALSE becomes
    // 1; any other result passes through as the error.
    if (milliseconds == -1) return E_INVALIDARG;
    const HRESULT waited = PumpMessagesFor(static_cast<DWORD>(milliseconds));
    if (waited == S_OK) return 0;
    return waited == S_FALSE ? 1 : waited;
}

void WinSetupThread::Release() {
    // exchange lets only the first Release cancel the background thread; every later call returns
    // at once.
    if (released_.exchange(true)) return;
    BackgroundThread::Cancel();
}

void WinSetupThread::CompleteNotification() {
    if (answer_) SetEvent(answer_);
}

void WinSetupThread::Cancel() { cancel_.fetch_add(1); }
void WinSetupThread::RequestBack() { back_.fetch_add(1); }
void WinSetupThread::ClearBack() { WinSetupThreadDecrement(back_); }

void WinSetupThread::SuppressCancel(bool suppress) {
    if (suppress)
        suppress_.fetch_add(1);
    else
        WinSetupThreadDecrement(suppress_);
}

bool WinSetupThread::IsAwaiting(int32_t code, void* data) const {
    // Only the low 16 bits of code are compared, the same bits that were stored: code 0x10005
    // matches an awaited 5. The pair 0 and null is the cleared state, so it never matches.
    return awaitedData_.load() == data && awaitedCode_.load() == (code & 0xFFFF) && (code != 0 || data != nullptr);
}

int32_t WinSetupThread::NotifyForegroundThread(int32_t code, void* data) {
    // These are recorded before the post, so the window finds them when the message arrives; the
    // guard below clears them on every return, failure included.
    awaitedCode_.store(code & 0xFFFF);
    awaitedData_.store(data);
    struct ClearAwaited {
        WinSetupThread& thread;
        ~ClearAwaited() {
            thread.awaitedData_.store(nullptr);
            thread.awaitedCode_.store(0);
        }
    } clear{*this};

    if (!PostMessageW(window_, GetSetupNotificationMessage(), static_cast<WPARAM>(code & 0xFFFF),
                      reinterpret_cast<LPARAM>(data))) {
        const DWORD error = GetLastError();
        SetupLog(LogError, "PostMessage() failed - %1", GetWin32ErrorText(error, 1033));
        return HresultFromWin32(static_cast<int32_t>(error));
    }
    for (;;) {
        // The result one past the event means input is waiting in the queue: it is dispatched and
        // the wait resumes. A WM_QUIT taken from the queue is posted again so the thread's own
        // loop still sees it, and the wait then ends with E_ABORT.
        const DWORD waited = MsgWaitForMultipleObjects(1, &answer_, FALSE, INFINITE, QS_ALLINPUT);
        if (waited == WAIT_OBJECT_0) return 0;
        if (waited == WAIT_ABANDONED_0) {
            SetupLog(LogError, "MsgWaitForMultipleObjects() handle was abandoned!");
            return E_ABORT;
        }
        if (waited == WAIT_OBJECT_0 + 1) {
            MSG message{};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_QUIT) {
                    PostQuitMessage(0);
                    return E_ABORT;
                }
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            continue;
        }
        const DWORD error = GetLastError();
        SetupLog(LogError, "MsgWaitForMultipleObjects() failed - %1", GetWin32ErrorText(error, 1033));
        return HresultFromWin32(static_cast<int32_t>(error));
    }
}

HRESULT WinSetupThread::StartRun() {
    // Without an answer event no thread is started, and the start reports E_OUTOFMEMORY.
    const HRESULT started = answer_ ? Start(0) : E_OUTOFMEMORY;
    if (FAILED(started)) running_ = false;
    return started;
}

HRESULT WinSetupThread::OnThreadStart() {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (FAILED(com)) running_ = false;
    return com;
}

HRESULT WinSetupThread::Run() {
    const HRESULT result = DoSetup(this);
    running_ = false;
    return result;
}

void WinSetupThread::OnThreadEnd() { CoUninitialize(); }
