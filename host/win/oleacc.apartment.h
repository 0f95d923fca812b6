#pragma once
// Inside of the accessibility stand-in: running a call on the thread that owns a window, and the
// stand-in object a caller on another thread holds in place of the real one.
#include <functional>

#include "host/win/oleacc.h"

namespace hostwin {

// Runs `call` on `thread`: at once when that is the calling thread; otherwise posted to the
// thread's queue, and the caller waits until it ran. RPC_E_DISCONNECTED when it cannot run
// there (no queue, or `window` went before the thread picked the call up).
HRESULT RunOnWindowThread(DWORD thread, HWND window, const std::function<HRESULT()>& call);

// Makes an object that lives in `window`'s thread usable from the calling thread: on that thread
// the object itself (its reference passes over), elsewhere a new stand-in that hands each call to
// it. Must run on the window's thread. Null (and the reference released) when the object is not
// an IAccessible.
IAccessible* ForCaller(IUnknown* object, HWND window, DWORD callerThread);

}  // namespace hostwin
