#pragma once
// Showing the simulated machine's windows on a real X11 display (optional: programs and tests that
// want it link host_win_present_x11; everything else stays headless).
//
// The presenter runs when DISPLAY is set and the current machine's display says
// "presenter": "x11". Each visible top-level window is mirrored into an override-redirect X window
// at the same screen coordinates; its pixels are pushed after the program has painted (each time
// a thread that owns windows looks at its queue after window procedures ran, so bursts of painting
// are pushed once); shows, hides, moves, sizes, the z-order and the cursor shape follow, and the X
// focus goes to the active window. X input comes back into the machine's input stream (host/sim/
// InputStream.h) in root coordinates: motion, buttons 1-3, the wheel (buttons 4 and 5 as +-120),
// and keys (keysyms with a virtual key as key presses, other text as Unicode units).
// Without a server, or when the connection is lost, one line goes to the log and the program goes
// on headless.
#include <memory>

namespace hostwin {

// Starts the presenter for the current machine; it runs while the answer lives. Null (headless)
// when it is not asked for or the server cannot be reached.
std::shared_ptr<void> StartPresenter();

}  // namespace hostwin
