#pragma once
// The setup thread of the Windows program: the engine's run (DoSetup) on a framework worker thread,
// and the notification protocol that carries it to the wizard window. The thread posts the
// registered message "CorvaneConnectSetup_SetupNotification" (code in wParam, the data record's
// address in lParam) and waits for the answer event while dispatching its own messages; the
// window's page sets the event when the user has answered.
//
// Cancel, back and suppress requests are counters changed only by interlocked operations; a
// decrement never takes one below 0, so an unmatched ClearBack or SuppressCancel(false) cannot
// leave a counter that reads "requested" for ever.
#include <atomic>
#include <cstdint>

#include "host/win/types.h"
#include "setup/engine/SetupThread.h"
#include "sui/win/core/BackgroundThread.h"

// The registered message number of the setup notification (registered once, cached).
UINT GetSetupNotificationMessage();

// The codes a start of the run can leave, each described on the error page in every language: the
// system's code of a thread that could not be made (no memory for it), and E_OUTOFMEMORY when the
// thread object or its answer event could not be made.
constexpr HRESULT kSetupThreadStartFailures[] = {HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY), E_OUTOFMEMORY};

class WinSetupThread : public BackgroundThread, public SetupThread {
public:
    // Bound to the wizard window that receives the notifications.
    explicit WinSetupThread(HWND window);

    // --- ThreadInterface ---
    bool IsCancelled() override;
    bool IsBackRequested() override;
    bool IsCancelSuppressed() override;
    int32_t Sleep(int32_t milliseconds) override;

    // --- SetupThread ---
    void Release() override;
    void CompleteNotification() override;
    void Cancel() override;
    void RequestBack() override;
    void ClearBack() override;
    void SuppressCancel(bool suppress) override;
    int32_t NotifyForegroundThread(int32_t code, void* data) override;

    // Whether this thread is waiting for the answer to exactly this posted notification: the
    // window acts on a notification message only then (anything else could carry any address).
    bool IsAwaiting(int32_t code, void* data) const;
    // Starts the run without waiting; a thread that could not be made is its error as an
    // HRESULT, and then the object is not running.
    HRESULT StartRun();
    // Whether DoSetup is still running (started and not yet ended).
    bool IsRunning() const { return running_.load(); }

protected:
    ~WinSetupThread() override;
    void OnStarting() override { running_ = true; }
    HRESULT OnThreadStart() override;
    HRESULT Run() override;
    void OnThreadEnd() override;

private:
    HWND window_;
    HANDLE answer_ = nullptr;  // auto-reset: one answer releases one wait, even one given early
    std::atomic<int32_t> cancel_{0};
    std::atomic<int32_t> back_{0};
    std::atomic<int32_t> suppress_{0};
    std::atomic<bool> released_{false};
    std::atomic<bool> running_{false};  // from the start until DoSetup has returned (or never ran)
    std::atomic<int32_t> awaitedCode_{0};
    std::atomic<void*> awaitedData_{nullptr};
};
