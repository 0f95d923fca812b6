#pragma once
// Inside of the Windows stand-in's visual style (not for product code): the table of themed parts
// that uxtheme.cpp answers from. One row per class, part and state: the part's size, one colour
// property and how the part is drawn. Element areas add the rows of their classes to the table
// in uxtheme.parts.cpp.
#include <span>

#include "host/win/gdi.h"

namespace hostwin::theme {

constexpr int kAnyState = -1;

struct PartRow {
    const char16_t* themeClass;  // upper case; OpenThemeData compares without regard to case
    int part;
    int state;                   // kAnyState: every state of the part
    SIZE size;                   // {0, 0}: GetThemePartSize fails for the part
    int colourProperty;          // 0: no colour in this row
    COLORREF colour;
    void (*draw)(HDC dc, const RECT& rect);  // null: DrawThemeBackground fails for the part
};

std::span<const PartRow> PartRows();

}  // namespace hostwin::theme
