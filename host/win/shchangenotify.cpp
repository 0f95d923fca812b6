// SHChangeNotify of the Windows stand-in and the machine's record of the notifications.
#include "host/win/shchangenotify.h"

#include <mutex>

#include "host/sim/Machine.h"
#include "host/win/wide.h"

namespace hostwin {

namespace {

struct ShellChangeLog {
    std::mutex mutex;
    std::vector<ShellChangeRecord> records;
};

ShellChangeLog& Log() { return sim::Machine::Current().State<ShellChangeLog>(); }

std::string ItemText(UINT flags, LPCVOID item) {
    if (!item) return {};
    switch (flags & SHCNF_TYPE) {
    case SHCNF_PATHW: return ToUtf8(static_cast<LPCWSTR>(item));
    case SHCNF_PATHA: return std::string(static_cast<const char*>(item));
    default: return {};
    }
}

}  // namespace

std::vector<ShellChangeRecord> ShellChanges() {
    ShellChangeLog& log = Log();
    std::lock_guard lock(log.mutex);
    return log.records;
}

}  // namespace hostwin

void SHChangeNotify(LONG eventId, UINT flags, LPCVOID item1, LPCVOID item2) {
    hostwin::ShellChangeLog& log = hostwin::Log();
    std::lock_guard lock(log.mutex);
    log.records.push_back({eventId, flags, hostwin::ItemText(flags, item1), hostwin::ItemText(flags, item2)});
}
