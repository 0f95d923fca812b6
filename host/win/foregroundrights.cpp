// AllowSetForegroundWindow of the Windows stand-in and its record.
#include "host/win/foregroundrights.h"

#include "host/sim/Processes.h"
#include "host/win/inject.h"
#include "host/win/recordlog.h"

namespace hostwin {

namespace {
// There is one record for each AllowSetForegroundWindow call that passed its checks; ASFW_ANY is
// stored as is.
struct ForegroundAllowance {
    DWORD processId;
};
}  // namespace

// The process ids are copied from the current machine's log in the order it yields them.
std::vector<DWORD> ForegroundAllowances() {
    std::vector<DWORD> ids;
    for (const ForegroundAllowance& record : RecordLog<ForegroundAllowance>::Current().All())
        ids.push_back(record.processId);
    return ids;
}

}  // namespace hostwin

BOOL AllowSetForegroundWindow(DWORD processId) {
    if (hostwin::Injected("AllowSetForegroundWindow")) return FALSE;
    // ASFW_ANY skips the check. Any other id must be a running process of the current machine,
    // otherwise the call fails and nothing is recorded.
    if (processId != ASFW_ANY) {
        auto process = sim::Machine::Current().State<sim::Processes>().Find(processId);
        if (!process || !process->running) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    hostwin::RecordLog<hostwin::ForegroundAllowance>::Current().Add({processId});
    return TRUE;
}
