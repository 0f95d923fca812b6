#pragma once
// Inside of the accessibility stand-in: the standard accessible object of a window.
#include "host/win/oleacc.h"

namespace hostwin {

// A new standard object (one reference) for OBJID_CLIENT or OBJID_WINDOW of an existing window;
// null when out of memory. Usable from any thread: each call runs on the window's thread.
IUnknown* NewStandardAccessible(HWND window, LONG objectId);

}  // namespace hostwin
