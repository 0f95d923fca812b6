#pragma once
// The shell's application-bar messages of the Windows stand-in: where the taskbar is.
//
// Kept from the platform: ABM_GETTASKBARPOS fills the record's edge (ABE_...) and rectangle with the
// taskbar's, which is the band of the primary monitor outside its work area on the display's
// taskbar edge (host/sim/Display.h); it answers FALSE when the display has no taskbar (a size of 0
// or an empty band). ABM_GETSTATE answers 0 (neither auto-hide nor always on top).
// Not kept: registering application bars of one's own and their notifications; any other message
// answers FALSE.
// Failure switch: "SHAppBarMessage" (the call answers FALSE).
#include "host/win/geometry.h"
#include "host/win/types.h"

constexpr DWORD ABM_GETSTATE = 0x00000004;
constexpr DWORD ABM_GETTASKBARPOS = 0x00000005;
constexpr UINT ABE_LEFT = 0;
constexpr UINT ABE_TOP = 1;
constexpr UINT ABE_RIGHT = 2;
constexpr UINT ABE_BOTTOM = 3;

struct APPBARDATA {
    DWORD cbSize;  // sizeof(APPBARDATA)
    HWND hWnd;
    UINT uCallbackMessage;
    UINT uEdge;
    RECT rc;
    LPARAM lParam;
};

UINT_PTR SHAppBarMessage(DWORD message, APPBARDATA* data);
