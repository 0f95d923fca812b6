/*
 * Runs the wiring step: it shows the overview page without waiting, hangs up any PPPoE dial-up
 * connection, then keeps handing one request to the UI until the user confirms the cabling.
 */
#include "setup/steps/WiringInstructionsWorker.h"

#include "setup/engine/Setup.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupThread.h"
#include "setup/steps/HangUpPPPoEConnectionsThread.h"
#include "setup/steps/StepNotifications.h"
#include "sxi/core/net/WiredIpAdapter.h"

namespace {

// Whether a wired adapter of the computer has an IPv4 address: then the computer is cabled to a
// network, and the details begin with unplugging that cable.
bool AnyWiredAdapterHasAddress() {
    for (const auto& adapter : Sxi::Networking::WiredIpAdapter::EnumerateWiredAdapters())
        if (!adapter.GetIpAddress().IsNull()) return true;
    return false;
}

}  // namespace

int32_t WiringInstructionsWorker::Execute() {
    SetupThread& thread = *setupThread_;
    ShowPageRequest overview;
    overview.page = SetupPage::WiringInstructions;
    overview.wait = false;
    // A nonzero result from the UI thread is returned as it is, and only then are cancel and back
    // checked.
    if (const int32_t failed = thread.NotifyForegroundThread(SetupNotification::ShowPage, &overview)) return failed;
    if (const int32_t stop = CheckCancelOrBack(thread)) return stop;

    HangUpPPPoEConnectionsThread().Execute();

    WiringRequest request;
    do {
        // The same request is sent each round, so a wired address found in one round is still set
        // in the next.
        if (const int32_t failed = thread.NotifyForegroundThread(StepNotification::Wiring, &request)) return failed;
        if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
        if (request.choice == 0) {
            SetupLog(LogInfo, "User claims to have followed setup instructions. Continuing...");
        } else if (request.choice == 1) {
            // Once an address has been found the adapters are not listed again.
            if (!request.wiredAddressFound) request.wiredAddressFound = AnyWiredAdapterHasAddress();
            // Waits one second before asking again; a nonzero result means the user stopped the
            // step.
            if (const int32_t stop = InterruptibleWait(thread, 1000)) return stop;
        }
    } while (request.choice != 0);
    return 0;
}
