/*
 * Reads the screen's vertical DPI from a screen device context, with 96 as the fallback.
 */
#include "sui/win/core/ScreenMetrics.h"

#include "host/win/gdi.h"
#include "host/win/user.paint.h"

int GetScreenDpi() {
    HDC screen = GetDC(nullptr);
    if (!screen) return 96;
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}
