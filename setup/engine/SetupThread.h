#pragma once
// The setup thread's portable side. The run happens on its own thread (DoSetup); it talks to the UI
// thread only by notifications: NotifyForegroundThread hands (code, data record) to the UI thread,
// which calls Setup::HandleNotification, and blocks until the page controller answers with
// Setup::CompleteNotification. Cancel and back are counters the UI thread raises atomically and the
// setup thread reads at its check points. The platform binding (WinSetupThread on Windows, its own
// thread class on the Mac) implements the abstract operations.
#include <cstdint>
#include <memory>

#include "sxi/core/String.h"

enum class SetupStep : int32_t;
class HeldUpdate;

// What the router object and the steps' waits need of the running setup: the three flags and a
// sleep that keeps the thread's own messages flowing.
class ThreadInterface {
public:
    virtual ~ThreadInterface() = default;
    // True once SetupThread::Cancel was called.
    virtual bool IsCancelled() = 0;
    // True while the back counter is not 0.
    virtual bool IsBackRequested() = 0;
    // True while the suppress counter is not 0.
    virtual bool IsCancelSuppressed() = 0;
    // Waits that long on the setup thread while dispatching its own messages: 0 when the time
    // passed, 1 when a quit message ended the wait early, E_INVALIDARG for -1.
    virtual int32_t Sleep(int32_t milliseconds) = 0;
};

// Notification codes (0 means none is pending). Codes 4 to 15 belong to the steps, each with its
// own data record.
namespace SetupNotification {
constexpr int32_t CurrentStep = 1;    // data: Sxi::String controller key
constexpr int32_t ShowPage = 2;       // data: ShowPageRequest
constexpr int32_t StressRun = 3;      // data: int32_t run number
constexpr int32_t RunEnded = 16;      // data: SetupResult
constexpr int32_t ShowProgress = 17;  // data: ProgressRequest
constexpr int32_t StopProgress = 18;  // data: none
}  // namespace SetupNotification

// Data of notification 2: the page to show and whether the thread waits for the user's answer.
// With the error page the run also sends its result, which the page's details then show.
struct ShowPageRequest {
    int32_t page = 0;
    bool wait = false;
    int32_t errorCode = 0;
};

// Data of notification 16. With S_E_UPDATE_DOWNLOADED, the update's folder and its files, checked
// and held open (HeldUpdate): the UI starts the update from there and then releases them.
struct SetupResult {
    int32_t result = 0;
    Sxi::String updatePath;
    std::shared_ptr<HeldUpdate> heldUpdate;
};

// Data of notification 17.
struct ProgressRequest {
    uint16_t startPercent = 0;
    uint16_t endPercent = 0;
    uint16_t seconds = 0;
    Sxi::String title;
};

class SetupThread : public ThreadInterface {
public:
    SetupThread();
    ~SetupThread() override;

    // --- The platform binding ---------------------------------------------------------------------

    // Called by the UI when the run has ended: marks the thread object abandoned, wakes a starter
    // that still waits for it and drops the UI's reference; only the first call acts.
    virtual void Release() = 0;
    // Wakes the setup thread waiting in NotifyForegroundThread (an answer given before the wait
    // began is not lost).
    virtual void CompleteNotification() = 0;
    virtual void Cancel() = 0;
    virtual void RequestBack() = 0;
    virtual void ClearBack() = 0;
    // true increments, false decrements the suppress counter, so suppression nests.
    virtual void SuppressCancel(bool suppress) = 0;
    // Delivers (code, data) to the UI thread and blocks until CompleteNotification; 0 when woken,
    // otherwise a failure code of the platform's mechanism.
    virtual int32_t NotifyForegroundThread(int32_t code, void* data) = 0;

    // --- The run -----------------------------------------------------------------------------------

    // The seven steps in their fixed order.
    int32_t RunSteps();
    int32_t RunPrepareSetup();
    int32_t RunWiringInstructions();
    int32_t RunConnectToHotspot();
    int32_t RunValidateHotspotSettings();
    int32_t RunConfigureWan();
    int32_t RunConfigureLan();
    int32_t RunFinalizeSetup();

    // Notification 17 with a ProgressRequest (the steps call it before long operations) and
    // notification 18; both answer NotifyForegroundThread's result.
    int32_t ShowProgress(int32_t startPercent, int32_t endPercent, int32_t seconds, const Sxi::String& title);
    int32_t StopProgress();

    // Clears the per-run values and the run's debug values.
    void ResetRunValues();

    // --- Per-run values ----------------------------------------------------------------------------

    // Folder of a downloaded update (set by the prepare step's runner once its files were checked
    // and are held), empty otherwise.
    Sxi::String GetUpdatePath() const { return updatePath_; }
    void SetUpdatePath(const Sxi::String& path) { updatePath_ = path; }
    // The files of that update, checked and held open until the update has started.
    std::shared_ptr<HeldUpdate> GetHeldUpdate() const { return heldUpdate_; }
    // The router was found already configured (not in its factory state): the LAN and Wi-Fi step
    // is skipped.
    bool IsRouterConfigured() const { return routerConfigured_; }
    void SetRouterConfigured(bool value) { routerConfigured_ = value; }
    // The router's Wi-Fi is secured (set by the router-password step, and when the LAN and Wi-Fi
    // step succeeds); read by the finalize step.
    bool IsWirelessSecured() const { return wirelessSecured_; }
    void SetWirelessSecured(bool value) { wirelessSecured_ = value; }
    // The WAN step confirmed a working internet connection; read by the finalize step.
    bool IsInternetConfirmed() const { return internetConfirmed_; }
    void SetInternetConfirmed(bool value) { internetConfirmed_ = value; }

private:
    // Notification 1 with the step's controller key, then the check point; 0 to go on.
    int32_t AnnounceStep(SetupStep step);
    // A step whose worker's result is the step's result.
    int32_t RunPlainStep(SetupStep step);

    Sxi::String updatePath_;
    std::shared_ptr<HeldUpdate> heldUpdate_;
    bool routerConfigured_ = false;
    bool wirelessSecured_ = false;
    bool internetConfirmed_ = false;
};

// The thread body: the run with its passes (a Back restarts from the prepare step), ending with
// notification 16. The platform binding calls it once on the new thread.
int32_t DoSetup(SetupThread* thread);

// The check point of the setup thread: unless cancel is suppressed, a pending cancel gives
// S_E_OPERATION_CANCELLED_BY_USER ("User cancelled. Exiting setup thread...") and else a pending
// back S_E_USER_CLICKED_BACK ("User clicked Back. Restarting setup..."); 0 otherwise.
int32_t CheckCancelOrBack(ThreadInterface& thread);

// An interruptible wait of N ms: ceil(N / 200) sleeps of 200 ms, each followed by the check point;
// the first non-zero check ends the wait with its code. 0 when the whole time passed.
int32_t InterruptibleWait(ThreadInterface& thread, int64_t milliseconds);

// With start: remembers the current time; without: records the seconds since then in the metrics
// ("st") and the log.
void RecordSetupTime(bool start);

// After the router's WAN side was configured the router may change its own LAN subnet: finds the
// router again until its WAN is connected (or connecting over PPPoE), for at most 10 seconds.
int32_t EnsureHotspotFinishedConfiguringWAN(ThreadInterface& thread);
// The same, only when the router's facts are known and it accepted the administrator password;
// a failure (other than unauthorized) waits 10 seconds and reconnects to the router.
int32_t WaitUntilHalcyonFinishedConfiguringWAN(ThreadInterface& thread);
