#pragma once
// The clipboard of the Windows stand-in: one per simulated machine, shared by all its windows and
// threads, holding global memory blocks (host/win/memory.h) by format.
//
// Kept from the platform: one thread at a time opens the clipboard (another thread's
// OpenClipboard fails with ERROR_ACCESS_DENIED until it is closed; the opening thread may open it
// again); EmptyClipboard, SetClipboardData and GetClipboardData need it open
// (ERROR_CLIPBOARD_NOT_OPEN); SetClipboardData takes the block over (the clipboard frees it when
// it is emptied or replaced); CF_TEXT and CF_UNICODETEXT stand in for each other: when only one
// was put, the other is offered and made on request, converted with the ANSI code page (CP_ACP);
// GetPriorityClipboardFormat answers the first offered format of the list, 0 for an empty
// clipboard and -1 when none of the list is offered.
// Not kept: delayed rendering (a null block), clipboard viewers and listeners, other synthesized
// formats (CF_OEMTEXT, CF_LOCALE).
// Failure switches: "OpenClipboard", "SetClipboardData", "GetClipboardData".
#include "host/win/memory.h"
#include "host/win/types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_UNICODETEXT = 13;
constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE memory);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
int CountClipboardFormats();
int GetPriorityClipboardFormat(UINT* formats, int count);
