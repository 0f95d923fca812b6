#pragma once
// Markup lengths in pixels: "@n" lengths are device pixels, other positive lengths logical units
// that DPI scaling (off by default) scales to the screen's (or an overriding) DPI.
#include <cstdint>

#include "sui/core/PropertyValues.h"

// 0 and kNoLimit unchanged, -n gives n, a positive value itself or, with DPI scaling on, scaled
// (at most 0x7FFFFFFE, one below no limit).
int32_t LengthToPixels(Length value);
// DPI scaling of lengths (off by default) and the DPI it uses (0: the screen's; negative is 0).
void SetDpiScaling(bool on);
void SetDpiOverride(int dpi);
// The DPI lengths and fonts are made for: with scaling on, the override or else the screen's; 96
// with scaling off.
int GetFrameworkDpi();
