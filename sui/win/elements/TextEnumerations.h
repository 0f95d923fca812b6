#pragma once
// The enumerations of text and layout properties as values and markup names (case-sensitive).
// Parsing a name that is not in the table answers false; formatting a value that is not in it
// answers "".
#include <cstdint>

#include "host/win/types.h"

int32_t ParseFontWeight(const WCHAR* text, bool& ok);      // "Thin" 100 ... "Heavy" 900, no numbers
const WCHAR* FormatFontWeight(int32_t weight);
int32_t ParseTextClipping(const WCHAR* text, bool& ok);    // "None" and the three ellipsis flags
const WCHAR* FormatTextClipping(int32_t clipping);
int32_t ParseHorizontalAlignment(const WCHAR* text, bool& ok);  // "Left", "Center", "Right"
const WCHAR* FormatHorizontalAlignment(int32_t alignment);
int32_t ParseVerticalAlignment(const WCHAR* text, bool& ok);    // "Top", "Center", "Bottom"
const WCHAR* FormatVerticalAlignment(int32_t alignment);
int32_t ParseScrollBars(const WCHAR* text, bool& ok);      // "None", "Horizontal", "Vertical", "Both"
const WCHAR* FormatScrollBars(int32_t scrollBars);
