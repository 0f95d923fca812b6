#pragma once
// The shell's file operation (SHFileOperationW): copy, move, rename and delete of files and whole
// folders, over the file stand-in's own calls, so attributes, share modes and failure switches
// apply. Sources and targets are lists of NUL-terminated paths ended by an empty one; a source
// name may hold '*' and '?'. The stand-in never shows a window: it acts as if every confirmation
// had been given. A delete walks into a junction inside the folder it deletes and deletes what
// the junction leads to before it removes the junction, as the oldest supported system does.
#include "host/win/types.h"

constexpr UINT FO_MOVE = 1;
constexpr UINT FO_COPY = 2;
constexpr UINT FO_DELETE = 3;
constexpr UINT FO_RENAME = 4;

using FILEOP_FLAGS = WORD;
constexpr FILEOP_FLAGS FOF_MULTIDESTFILES = 0x0001;
constexpr FILEOP_FLAGS FOF_SILENT = 0x0004;
constexpr FILEOP_FLAGS FOF_RENAMEONCOLLISION = 0x0008;
constexpr FILEOP_FLAGS FOF_NOCONFIRMATION = 0x0010;
constexpr FILEOP_FLAGS FOF_ALLOWUNDO = 0x0040;
constexpr FILEOP_FLAGS FOF_FILESONLY = 0x0080;
constexpr FILEOP_FLAGS FOF_NOCONFIRMMKDIR = 0x0200;
constexpr FILEOP_FLAGS FOF_NOERRORUI = 0x0400;

// The shell's own result codes beside the system error codes.
constexpr int DE_SAMEFILE = 0x71;
constexpr int DE_DESTSUBTREE = 0x76;
constexpr int DE_INVALIDFILES = 0x7C;

struct SHFILEOPSTRUCTW {
    HWND hwnd;
    UINT wFunc;
    LPCWSTR pFrom;
    LPCWSTR pTo;
    FILEOP_FLAGS fFlags;
    BOOL fAnyOperationsAborted;
    LPVOID hNameMappings;
    LPCWSTR lpszProgressTitle;
};
using LPSHFILEOPSTRUCTW = SHFILEOPSTRUCTW*;

// 0 on success, else a system error code or a DE_ code.
int SHFileOperationW(LPSHFILEOPSTRUCTW fileOp);
