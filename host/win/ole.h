#pragma once
// OLE initialisation of the Windows stand-in: OleInitialize makes the calling thread a
// single-threaded COM apartment (CoInitializeEx with COINIT_APARTMENTTHREADED) and counts OLE's
// own use on top of it; drag and drop (host/win/ole.dragdrop.h) needs it on the thread that
// registers a drop target or runs a drag.
//
// Kept from the platform: S_OK for the thread's first OleInitialize, S_FALSE for a further one;
// RPC_E_CHANGED_MODE (not counted) on a thread already in the multi-threaded apartment; each
// success needs its OleUninitialize, which also undoes its CoInitializeEx.
// Failure switch: "OleInitialize" (an HRESULT, as the platform answers E_OUTOFMEMORY).
#include "host/win/com.h"

HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();

namespace hostwin {
// The calling thread's OLE initialisation count (0: OLE not initialised), for the OLE services.
int OleInitCount();
}  // namespace hostwin
