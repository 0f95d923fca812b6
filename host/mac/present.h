#pragma once
// Showing the simulated Mac's windows on a real X11 display (optional: programs and tests that
// want it link host_mac_present_x11; everything else stays headless). The X11 side is the
// presenter both faces share (host/present/X11Presenter.h); this is the Mac's routing into it.
//
// The presenter runs when DISPLAY is set and the current machine's display says
// "presenter": "x11", once the main thread has its application (NSApplication). Each visible
// window is mirrored at its place on the display (the screen's y-up frame turned top-down), title
// bar included; its pixels, the order of the windows, the key window (the X focus) and the
// current cursor are taken on the main thread each time its run loop looks for input, and again
// after a window drew, moved, came, went or became key. X input comes back into the machine's
// input stream, which the window server routes into events on the main thread (WindowServer.h):
// an X click reaches the view under it as mouseDown:, Super keys are Command.
// Without a server, or when the connection is lost, one line goes to the log and the program goes
// on headless.
#include <memory>

namespace hostmac {

// Starts the presenter for the current machine, from its main thread; it runs while the answer
// lives. Null (headless) when it is not asked for or the server cannot be reached.
std::shared_ptr<void> StartPresenter();
// Whether a presenter lost its server: a program that waits for a person at the display stops waiting.
bool PresenterConnectionLost();

}  // namespace hostmac
