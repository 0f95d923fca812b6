#pragma once
// Counts the X windows shown on a display's root, kept apart from the framework's headers: Xlib's
// Window type clashes with the framework's Window class.
#include <string>

// -1 when the display cannot be opened.
int ViewableXWindows(const std::string& display);
