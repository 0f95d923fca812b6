#pragma once
// The machine's window server as the Mac stand-in keeps it: the visible windows in their order,
// the key and main windows, the pixels of windows and of the whole screen, and the routing of the
// machine's input stream into events.
// Input: once the main thread has its application, each event of the machine's input stream
// (host/sim/InputStream.h) is routed on the main thread when its run loop looks (in any mode, so
// a nested tracking or modal loop goes on getting them), one event per look, with the windows as
// they are then: the pointer's events go to the front-most window under it (drags and the release
// to the window that took the press; a press on a window that is not key makes it key and brings
// it to the front, a press on a title bar's close button performs the close), keys go to the key
// window (the machine's keyboard state gives the modifier flags; a key pressed again before its
// release is a repeat; Command is VK_LWIN or VK_RWIN, Option VK_MENU; the keypad's Enter,
// sim::kKeypadEnterKey, is key code 76 typing U+0003 with the numeric-pad flag), text units become key
// events with that character. An event's pause moves the machine's clock first.
// For the stand-in's own files, tools and tests; product code never includes it.
#include "host/mac/types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/mac/NSGeometry.h"

class NSWindow;
namespace raster {
class Surface;
}

namespace hostmac {

// The visible windows, front first.
std::vector<NSWindow*> OrderedWindows();
// The front-most visible window whose frame holds a screen point.
NSWindow* WindowAtScreenPoint(NSPoint point);
NSWindow* KeyWindow();
NSWindow* MainWindow();

// The window's pixels as a PNG file (RGB); false with nothing written for a window without pixels
// or a file that cannot be written.
bool WriteWindowPng(NSWindow* window, const std::string& path);
// The primary monitor: the desktop's colour with every visible window drawn back to front.
bool WriteScreenPng(const std::string& path);
std::shared_ptr<raster::Surface> ScreenSurface();

// Called on the main thread each time its run loop looks for input, after the event it routes
// (the presenter takes the windows' state there), and on the next look after WindowsChanged.
void SetPresentHook(std::function<void()> hook);
// A window drew, moved, came, went or became key: with a present hook, the main thread's run loop
// looks again (from the main thread only).
void WindowsChanged();
// While a window grabs the input (a menu being tracked), every pointer event goes to its sendEvent
// in its base coordinates wherever the pointer is (moves with a button down as drags), and every
// key to it; nil ends the grab. The window is retained while it grabs.
void GrabInput(NSWindow* window);
NSWindow* InputGrab();
// Routes what the input stream holds now, as the run loop would, until it is empty or `limit`
// events were routed; for tools and tests that drive the main thread themselves.
int RouteQueuedInput(int limit = 1000);

// For NSApplication and NSWindow.
void AttachInputRouting();
void WindowShown(NSWindow* window);
void WindowHidden(NSWindow* window);
void WindowGone(NSWindow* window);
void SetKeyWindow(NSWindow* window);
void SetMainWindow(NSWindow* window);

}  // namespace hostmac
