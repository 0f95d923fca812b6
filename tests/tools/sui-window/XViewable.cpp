#include "tests/tools/sui-window/XViewable.h"

#include <X11/Xlib.h>

int ViewableXWindows(const std::string& display) {
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return -1;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    int viewable = 0;
    if (XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(connection, children[i], &attributes) && attributes.map_state == IsViewable) ++viewable;
        }
        if (children) XFree(children);
    }
    XCloseDisplay(connection);
    return viewable;
}
