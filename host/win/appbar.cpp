/*
 * Answers the shell's taskbar-position query from the simulated display. It takes the first
 * monitor's bounds and trims them to the strip that lies beyond the work area on the configured
 * taskbar edge. It then reports that strip and the edge in the caller's record.
 */
#include "host/win/appbar.h"

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/inject.h"

using hostwin::Injected;

UINT_PTR SHAppBarMessage(DWORD message, APPBARDATA* data) {
    if (Injected("SHAppBarMessage")) return FALSE;
    if (message == ABM_GETSTATE) return 0;
    // A null record, or one whose cbSize is not its own size, fails before the display is read.
    if (message != ABM_GETTASKBARPOS || !data || data->cbSize != sizeof(APPBARDATA)) return FALSE;
    sim::DisplaySettings settings = sim::Machine::Current().State<sim::Display>().Settings();
    if (settings.monitors.empty() || settings.taskbarSize <= 0) return FALSE;
    const sim::DisplayRect& bounds = settings.monitors.front().bounds;
    const sim::DisplayRect& work = settings.monitors.front().work;
    RECT band{bounds.left, bounds.top, bounds.right, bounds.bottom};
    // Example: bounds 0,0,1920,1080 with a work-area bottom of 1040 and a bottom edge give the
    // band 0,1040,1920,1080.
    switch (settings.taskbarEdge) {
        case sim::TaskbarEdge::Bottom:
            band.top = work.bottom;
            data->uEdge = ABE_BOTTOM;
            break;
        case sim::TaskbarEdge::Top:
            band.bottom = work.top;
            data->uEdge = ABE_TOP;
            break;
        case sim::TaskbarEdge::Left:
            band.right = work.left;
            data->uEdge = ABE_LEFT;
            break;
        case sim::TaskbarEdge::Right:
            band.left = work.right;
            data->uEdge = ABE_RIGHT;
            break;
    }
    // A band with no width or height counts as no taskbar, for example when the work area fills
    // the whole monitor; rc is left untouched, though uEdge has already been written.
    if (band.right <= band.left || band.bottom <= band.top) return FALSE;
    data->rc = band;
    return TRUE;
}
