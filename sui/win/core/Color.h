#pragma once
// What GDI is given for a colour value (ColorValue.h): the Windows half resolves the system colours
// from GetSysColor and the theme colours from the visual style, both cached until the system's
// settings change.
#include <cstdint>

#include "host/win/syscolor.h"
#include "host/win/types.h"
#include "sui/core/ColorNames.h"

// An RGB value or a named colour's value with the palette flag 0x02000000, a system colour from
// GetSysColor (cached until ResetColorCaches), a theme colour from the visual style or its
// fallback system colour, black (with the flag) for none.
COLORREF ToColorRef(Color color);
// Each channel (weight × a + (255 − weight) × b) / 255; a transparent input counts as black.
Color BlendColors(Color a, Color b, int weight);
// Forgets the cached system and theme colours, so that the next ToColorRef reads them again.
void ResetColorCaches();
