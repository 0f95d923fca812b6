// SHChangeNotify of the Windows stand-in and the machine's record of the notifications.
#include "host/win/shchangenotify.h"

#include "host/win/recordlog.h"
#include "host/win/wide.h"

namespace hostwin {

namespace {

// Only the type byte chooses the decoding, so SHCNF_PATHW | SHCNF_FLUSH (0x1005) still reads a
// wide path; a null item or another type is recorded as empty.
std::string ItemText(UINT flags, LPCVOID item) {
    if (!item) return {};
    switch (flags & SHCNF_TYPE) {
    case SHCNF_PATHW: return ToUtf8(static_cast<LPCWSTR>(item));
    case SHCNF_PATHA: return std::string(static_cast<const char*>(item));
    default: return {};
    }
}

}  // namespace

std::vector<ShellChangeRecord> ShellChanges() { return RecordLog<ShellChangeRecord>::Current().All(); }

}  // namespace hostwin

// Every call is recorded in call order, with its flags kept unchanged.
void SHChangeNotify(LONG eventId, UINT flags, LPCVOID item1, LPCVOID item2) {
    hostwin::RecordLog<hostwin::ShellChangeRecord>::Current().Add(
        {eventId, flags, hostwin::ItemText(flags, item1), hostwin::ItemText(flags, item2)});
}
