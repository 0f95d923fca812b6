#pragma once
// SHChangeNotify of the Windows stand-in: a program tells the shell that it changed something in
// the file system (a file created on the desktop, say), so that windows showing it refresh. The
// stand-in refreshes nothing: it records each notification on the machine
// (hostwin::ShellChanges).
//
// Kept from the platform: the call answers nothing and cannot fail; the item type in the low byte
// of the flags says how the items are given; paths (SHCNF_PATHW, SHCNF_PATHA) are kept as text.
// Not kept: item lists and printer names (recorded as empty), the flush and its wait, any listener.
#include <string>
#include <vector>

#include "host/win/types.h"

constexpr LONG SHCNE_CREATE = 0x00000002;
constexpr LONG SHCNE_DELETE = 0x00000004;
constexpr LONG SHCNE_MKDIR = 0x00000008;
constexpr LONG SHCNE_UPDATEDIR = 0x00001000;
constexpr LONG SHCNE_UPDATEITEM = 0x00002000;
constexpr LONG SHCNE_ASSOCCHANGED = 0x08000000;

constexpr UINT SHCNF_IDLIST = 0x0000;
constexpr UINT SHCNF_PATHA = 0x0001;
constexpr UINT SHCNF_PATHW = 0x0005;
constexpr UINT SHCNF_TYPE = 0x00FF;
constexpr UINT SHCNF_FLUSH = 0x1000;
constexpr UINT SHCNF_FLUSHNOWAIT = 0x3000;

void SHChangeNotify(LONG eventId, UINT flags, LPCVOID item1, LPCVOID item2);

namespace hostwin {

// One notification; the items in UTF-8 when they were paths, else empty.
struct ShellChangeRecord {
    LONG eventId = 0;
    UINT flags = 0;
    std::string item1;
    std::string item2;
};
// The notifications of the current machine, in order.
std::vector<ShellChangeRecord> ShellChanges();

}  // namespace hostwin
