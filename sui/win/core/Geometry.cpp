/*
 * Maps a screen point into a window's client coordinates.
 */
#include "sui/win/core/Geometry.h"

#include "host/win/user.position.h"

void MapScreenToClient(POINT& point, HWND window) { MapWindowPoints(nullptr, window, &point, 1); }
