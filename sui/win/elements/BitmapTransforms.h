#pragma once
// Transforms of a decoded bitmap's pixels in place, for the image parameters. Each does nothing for
// a bitmap without pixel access, without area, or of other than 24 or 32 bits per pixel. The colour
// transforms leave fully transparent pixels alone and work on the colours of partly transparent
// ones before their premultiplication.
#include <cstdint>

#include "host/win/gdi.h"

// Every pixel takes the colour of its own luminance in the hue and saturation (0 to 240).
void TintBitmap(HBITMAP bitmap, int hue, int saturation);
// Every colour channel c becomes min(255, c + amount), respectively max(0, c - amount).
void LightenBitmap(HBITMAP bitmap, uint8_t amount);
void DarkenBitmap(HBITMAP bitmap, uint8_t amount);
// Mirrors left to right, respectively top to bottom.
void FlipBitmapHorizontally(HBITMAP bitmap);
void FlipBitmapVertically(HBITMAP bitmap);
