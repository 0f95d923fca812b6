#pragma once
// The painting vocabulary of elements over GDI: one-pixel lines, solid and gradient fills, frames,
// the focus rectangle, a rounded frame with anti-aliased corners and the matching window region.
// Every function that takes a colour draws nothing when the colour is transparent, and nothing for
// an empty rectangle.
#include "host/win/gdi.h"
#include "host/win/gdi.regions.h"
#include "sui/core/EnumTables.h"
#include "sui/win/core/Color.h"
#include "sui/win/core/Geometry.h"

inline RECT ToRECT(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

void DrawHorizontalLine(HDC dc, int x, int y, int width, Color color);
void DrawVerticalLine(HDC dc, int x, int y, int height, Color color);
void FillSolidRect(HDC dc, const Rect& rect, Color color);
// The one-pixel frame inside the rectangle.
void DrawFrameRect(HDC dc, const Rect& rect, Color color);
// The dotted focus rectangle, in black and white whatever the device context's colours.
void DrawFocusRectangle(HDC dc, const Rect& rect);

// Gradient directions (GradientKind): horizontal, vertical and the two diagonals (3 from the
// top-left corner to the bottom-right one, 4 from the bottom-left to the top-right). Nothing for
// direction 0.
// On a display of 8 bits per pixel or fewer (and on Windows 98) the rectangle takes the colours'
// even blend instead.
void FillGradient(HDC dc, const Rect& rect, Color start, Color end, int direction);

// A frame with 7-pixel rounded corners around a filled inside; a rectangle narrower or lower than
// 14 pixels gets a square frame. A transparent frame takes the fill colour; corners are smoothed
// unless the display has few colours.
void DrawRoundedFrame(HDC dc, const Rect& rect, Color frame, Color fill, bool antialiased);
// The window region that matches the rounded frame (a plain rectangle below 14 pixels); the
// caller owns it; null when it cannot be made.
HRGN CreateRoundedRegion(const Rect& rect);

// The screen has 8 bits per pixel or fewer.
bool IsLowColorDisplay();
