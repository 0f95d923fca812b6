/*
 * MessageBeep appends its sound type to a mutex-guarded list held in the current machine's state
 * and returns TRUE; TakeBeeps swaps that list out under the same lock, returning the beeps in
 * order and leaving the list empty.
 */
#include "host/win/user.beep.h"

#include <mutex>

#include "host/sim/Machine.h"

namespace {

struct BeepLog {
    std::mutex mutex;
    std::vector<UINT> beeps;
};

BeepLog& Beeps() { return sim::Machine::Current().State<BeepLog>(); }

}  // namespace

BOOL MessageBeep(UINT type) {
    BeepLog& log = Beeps();
    std::lock_guard lock(log.mutex);
    log.beeps.push_back(type);
    return TRUE;
}

namespace hostwin {

std::vector<UINT> TakeBeeps() {
    BeepLog& log = Beeps();
    std::lock_guard lock(log.mutex);
    std::vector<UINT> taken;
    taken.swap(log.beeps);
    return taken;
}

}  // namespace hostwin
