#pragma once
// What a test sees on a virtual X server through its own connection (programs that link X11).
#include <X11/Xlib.h>

namespace testsupport {

// The viewable top-level X windows on the root, after the server has handled every request.
inline int ViewableXWindows(Display* probe) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0, viewable = 0;
    XSync(probe, False);
    // Held while the list is read: a window the program destroys between the listing and the
    // question about it would be an X error, which ends the test process.
    XGrabServer(probe);
    if (XQueryTree(probe, DefaultRootWindow(probe), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(probe, children[i], &attributes) && attributes.map_state == IsViewable) ++viewable;
        }
        if (children) XFree(children);
    }
    XUngrabServer(probe);
    XSync(probe, False);
    return static_cast<int>(viewable);
}

}  // namespace testsupport
