#pragma once
// Colour arithmetic of the drawing code: hue, luminance and saturation on a 0-240 scale against
// red, green and blue on 0-255, in integer arithmetic (the bitmap tints are made with them).
#include <cstdint>

#include "host/win/gdi.h"

// Any of the outputs may be null.
void RgbToHls(uint8_t red, uint8_t green, uint8_t blue, uint8_t* hue, uint8_t* luminance, uint8_t* saturation);
// Each input is first limited to 240.
COLORREF HlsToRgb(int hue, int luminance, int saturation);
// ((max + min) × 240 + 255) / 510 of the three channels.
uint8_t RgbLuminance(uint8_t red, uint8_t green, uint8_t blue);
// The colour with its own luminance and the given hue and saturation.
COLORREF ColorizeRgb(uint8_t red, uint8_t green, uint8_t blue, int hue, int saturation);
