#pragma once
// The Mac's y-up screen coordinates against the display's top-down ones (the presenter's and the
// PNGs'): the primary monitor's height turns one into the other. For the stand-in's own files and
// tools; product code never includes it.
#include "host/mac/types.h"

#include "host/mac/NSValue.h"
#include "host/sim/Display.h"
#include "host/sim/InputStream.h"

namespace hostmac {

NSRect ScreenRectFromDisplay(const sim::DisplaySettings& display, const sim::DisplayRect& rect);
// Edges are rounded to whole pixels.
sim::DisplayRect DisplayRectFromScreen(const sim::DisplaySettings& display, const NSRect& rect);
// The pointer on a pixel of the display is at that pixel's centre in screen coordinates (so that
// hit tests need no edge rule); back, a point falls on the pixel whose area holds it.
NSPoint ScreenPointFromDisplay(const sim::DisplaySettings& display, int32_t x, int32_t y);
sim::CursorPoint DisplayPointFromScreen(const sim::DisplaySettings& display, NSPoint point);

}  // namespace hostmac
