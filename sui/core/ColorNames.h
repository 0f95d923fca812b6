#pragma once
// Colour values of properties: one 32-bit value. 0x80000000 is "not set" (transparent); 0 and
// above is an RGB colour 0x00BBGGRR; -1 to -25 are the system colours with the indexes 0 to 24;
// -26 to -30 the five theme colours; -31 and below the named colours that Color resources define
// (entry -31 - value of the process-wide named-colour list). Each platform resolves the system and
// theme colours to its own.
//
// Text forms: "#RRGGBB" (six hexadecimal digits, either case) and the 45 fixed names, compared
// case-sensitively, searched in this order: "Transparent", the 25 system colour names
// ("SysScrollBar" ... "SysInfoBk"), the 5 theme colour names and 14 plain colours ("White" ...
// "Purple"); then the names of the named colours.
#include <cstdint>

class SuiString;

struct Color {
    static constexpr int32_t kNone = static_cast<int32_t>(0x80000000u);

    int32_t value = kNone;

    static constexpr Color Rgb(uint8_t red, uint8_t green, uint8_t blue) {
        return Color{static_cast<int32_t>(red | (green << 8) | (blue << 16))};
    }
    static constexpr Color System(int index) { return Color{-(index + 1)}; }

    bool IsTransparent() const;
    bool IsRgb() const { return value >= 0; }
    bool IsSystemColor() const { return value >= -25 && value <= -1; }
    bool IsThemeColor() const { return value >= -30 && value <= -26; }
    bool IsNamedColor() const;
    // Below -30 and -value - 31 indexes an existing entry of the named-colour list.
    bool IsNamedColorReference() const { return IsNamedColor(); }
    // The colour's name: a named colour's own name, else the first fixed name of that value, else "".
    const char16_t* GetName() const;

    static bool IsTransparent(Color c) { return c.IsTransparent(); }
    static bool IsNamedColorReference(Color c) { return c.IsNamedColorReference(); }
};

// Equal values, or both transparent.
bool ColorsEqual(Color a, Color b);

// "#RRGGBB", a fixed name or a named colour's name; false for anything else (also the empty text).
bool ParseColorValue(const char16_t* text, Color& color);
// The parser of Color properties: like ParseColorValue; `ok` is left untouched for an empty text.
Color ParseColor(const char16_t* text, bool& ok);
// The name, or "#RRGGBB" of an RGB colour in upper-case hexadecimal (black for a reference to no
// named colour).
bool FormatColor(Color color, SuiString& text);

// Creates the named colour or changes its value; a value that really changed tells the platform
// (SuiNamedColorsChanged). An empty name does nothing (none is answered).
Color DefineNamedColor(const char16_t* name, uint8_t red, uint8_t green, uint8_t blue);
// Makes the named colour (created when missing) the default colour, which has no value of its own.
Color SetNamedColorToDefault(const char16_t* name);
// What a named colour stands for now: its RGB colour, or none (the default colour, or a reference
// to no entry).
Color ResolveNamedColor(Color color);
// 45 plus the number of named colours; the colour at a position of the parse order (none outside).
int GetColorCount();
Color GetColorAt(int position);
