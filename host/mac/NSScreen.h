#pragma once
// NSScreen: the monitors of the machine's display, in the Mac's screen coordinates.
// Kept from the platform: screen coordinates are y-up in points (1 point = 1 pixel here), with the
// origin at the bottom-left corner of the primary monitor; screens answers every monitor, the
// primary (menu-bar) one first; frame is a monitor's whole rectangle, visibleFrame what windows
// may use (the display's work area); depth's bits per pixel follow the display; the answers follow
// the display's changes.
// Not kept: a menu bar and Dock of the stand-in's own (the work area stands for both), the screen
// of the key window as mainScreen (it is the primary one), backing scale factors, colour spaces.
#include "host/mac/types.h"

#include "host/mac/CFArray.h"
#include "host/mac/NSGeometry.h"

class NSScreen : public NSObject {
public:
    // Autoreleased, made anew from the display on each call.
    static NSArray* screens();
    static NSScreen* mainScreen();
    NSRect frame() const { return frame_; }
    NSRect visibleFrame() const { return visibleFrame_; }
    int BitsPerPixel() const { return bitsPerPixel_; }

private:
    NSScreen(NSRect frame, NSRect visibleFrame, int bitsPerPixel)
        : frame_(frame), visibleFrame_(visibleFrame), bitsPerPixel_(bitsPerPixel) {}
    friend struct ScreenMaker;

    NSRect frame_, visibleFrame_;
    int bitsPerPixel_;
};
