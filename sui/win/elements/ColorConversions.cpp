/*
 * Converts between red, green and blue on 0-255 and hue, luminance and saturation on 0-240 with
 * integer rounding. RgbToHls takes luminance from the brightest and darkest channels, and HlsToRgb
 * builds the levels m1 and m2 and reads each channel off HueToRgb at hue offsets of +80, 0 and
 * -80.
 */
#include "sui/win/elements/ColorConversions.h"

#include <algorithm>

namespace {

// Wraps the hue once into 0-240, then ramps from m1 to m2 over 0-40, holds m2 to 120, ramps back
// by 160 and holds m1. Adding 20 rounds each division by 40 to nearest.
int HueToRgb(int m1, int m2, int hue) {
    if (hue < 0) hue += 240;
    if (hue > 240) hue -= 240;
    if (hue < 40) return m1 + ((m2 - m1) * hue + 20) / 40;
    if (hue < 120) return m2;
    if (hue < 160) return m1 + ((m2 - m1) * (160 - hue) + 20) / 40;
    return m1;
}

}  // namespace

void RgbToHls(uint8_t red, uint8_t green, uint8_t blue, uint8_t* hue, uint8_t* luminance, uint8_t* saturation) {
    const int r = red, g = green, b = blue;
    const int max = std::max({r, g, b}), min = std::min({r, g, b});
    const int l = ((max + min) * 240 + 255) / 510;
    int h = 0, s = 0;
    if (max != min) {
        const int d = max - min;
        s = l <= 120 ? (d * 240 + (max + min) / 2) / (max + min)
                     : (d * 240 + (510 - max - min) / 2) / (510 - max - min);
        const int rd = ((max - r) * 40 + d / 2) / d, gd = ((max - g) * 40 + d / 2) / d, bd = ((max - b) * 40 + d / 2) / d;
        if (r == max) h = bd - gd;
        else if (g == max) h = 80 + rd - bd;
        else h = 160 + gd - rd;
        // When red is largest the hue lies in -40..40, so a negative one wraps once into 200..239.
        if (h < 0) h += 240;
    }
    if (hue) *hue = static_cast<uint8_t>(h);
    if (luminance) *luminance = static_cast<uint8_t>(l);
    if (saturation) *saturation = static_cast<uint8_t>(s);
}

COLORREF HlsToRgb(int hue, int luminance, int saturation) {
    const int h = std::clamp(hue, 0, 240), l = std::clamp(luminance, 0, 240), s = std::clamp(saturation, 0, 240);
    if (s == 0) {
        auto grey = static_cast<BYTE>(l * 255 / 240);
        return RGB(grey, grey, grey);
    }
    const int m2 = l <= 120 ? (l * (240 + s) + 120) / 240 : l + s - (l * s + 120) / 240;
    const int m1 = 2 * l - m2;
    auto channel = [&](int x) { return static_cast<BYTE>((HueToRgb(m1, m2, x) * 255 + 120) / 240); };
    // Pure red traced: hue 0, luminance 120 and saturation 240 give m2 240 and m1 0. The channels
    // read HueToRgb at 80, 0 and 160, which gives 240, 0 and 0, scaled to RGB(255, 0, 0).
    return RGB(channel(h + 80), channel(h), channel(h - 80));
}

uint8_t RgbLuminance(uint8_t red, uint8_t green, uint8_t blue) {
    const int max = std::max({red, green, blue}), min = std::min({red, green, blue});
    return static_cast<uint8_t>(((max + min) * 240 + 255) / 510);
}

COLORREF ColorizeRgb(uint8_t red, uint8_t green, uint8_t blue, int hue, int saturation) {
    return HlsToRgb(hue, RgbLuminance(red, green, blue), saturation);
}
