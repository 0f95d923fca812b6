#pragma once
// Stretch copies, with a fast path for one-pixel sources (the bitmaps that backgrounds and bars
// stretch over large areas) that writes the pixels directly instead of going through GDI.
#include "host/win/gdi.draw.h"

// StretchBlt, but a 1 x 1 SRCCOPY source is first offered to FillFromSinglePixel; on Windows 9x a
// copy that fails for its size is split into halves. FALSE when a part failed.
BOOL StretchBltSafe(HDC dc, int xDest, int yDest, int wDest, int hDest, HDC srcDc, int xSrc, int ySrc, int wSrc,
                    int hSrc, DWORD rop);

// Fills the destination rectangle, inside the device context's clip and its bitmap, with the
// source's pixel at (xSrc, ySrc). Both device contexts must hold device-independent sections of
// 24 or 32 bits per pixel, the point must lie in the source and the sizes be positive; otherwise it
// declines (false) and the caller copies with GDI. True when done (also when nothing was inside).
bool FillFromSinglePixel(HDC dc, int x, int y, int w, int h, HDC srcDc, int xSrc, int ySrc);
