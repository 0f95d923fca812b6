#pragma once
// Drawing bitmaps: a source rectangle into a destination rectangle with a stretch mode per axis
// (StretchMode of BitmapRef.h) and a constant opacity, blending per-pixel alpha where the bitmap
// has it. Center places one copy in the middle (cut where it is larger); Stretch enlarges (a source
// at least as large as the destination is copied from its top-left corner, never shrunk); Tile
// repeats it from the start; NineGrid cuts the source at its middle: its halves form the corners
// and edges and its middle column, row and pixel are stretched (Center for sources narrower than 3).
#include <cstdint>

#include "host/win/gdi.draw.h"
#include "sui/win/core/Geometry.h"

void DrawBitmapPart(HBITMAP bitmap, bool hasAlpha, HDC dc, const Rect& destination, const Rect& source,
                    int horizontalMode, int verticalMode, uint8_t opacity);

// The pieces: from the bitmap selected into `sourceDc`, a source rectangle into a destination
// rectangle. Slices of no size draw nothing. DrawPiece copies a source larger than the destination
// from its top-left corner; a single-pixel source that is fully transparent is not drawn, an opaque
// one is copied unless the piece is translucent.
void DrawPiece(HDC dc, int x, int y, int w, int h, HDC sourceDc, int sx, int sy, int sw, int sh, BLENDFUNCTION blend);
void DrawThreeSliceHorizontal(HDC dc, int x, int y, int w, int h, HDC sourceDc, int sx, int sy, int sw, int sh,
                              BLENDFUNCTION blend);
void DrawThreeSliceVertical(HDC dc, int x, int y, int w, int h, HDC sourceDc, int sx, int sy, int sw, int sh,
                            BLENDFUNCTION blend);
void DrawNineSlice(HDC dc, int x, int y, int w, int h, HDC sourceDc, int sx, int sy, int sw, int sh,
                   BLENDFUNCTION blend);

// AlphaBlend, except on Windows 98, whose AlphaBlend is not to be trusted: there AlphaBlendOnPixels.
bool AlphaBlendSafe(HDC dc, int x, int y, int w, int h, HDC sourceDc, int sx, int sy, int sw, int sh,
                    BLENDFUNCTION blend);
// The same blend computed on the pixels of the sections selected into both device contexts (a
// destination without pixel access through a section of its own; a source that is no 24- or
// 32-bit section is copied instead), inside the destination's clip.
bool AlphaBlendOnPixels(HDC dc, int x, int y, int w, int h, HDC sourceDc, int sx, int sy, int sw, int sh,
                        BLENDFUNCTION blend);

// The alpha byte of one pixel of a 32-bit section; 255 for other bitmaps, points outside and null.
uint8_t GetBitmapAlphaAt(HBITMAP bitmap, int x, int y);
