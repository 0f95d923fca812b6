/*
 * Opens the named X display, takes the support helper's count of viewable windows on it, and
 * closes the connection before returning that count.
 */
#include "tests/tools/sui-window/XViewable.h"

#include "tests/support/XWindows.h"

int ViewableXWindows(const std::string& display) {
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return -1;
    const int viewable = testsupport::ViewableXWindows(connection);
    XCloseDisplay(connection);
    return viewable;
}
