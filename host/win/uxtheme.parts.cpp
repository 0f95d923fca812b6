// The visual style's parts: the classes, parts and states the stand-in draws themed, with their
// sizes and colours. Values are those of the platform's default blue style.
#include <iterator>

#include "host/win/gdi.draw.h"
#include "host/win/syscolor.h"
#include "host/win/uxtheme.h"
#include "host/win/uxtheme.internal.h"

namespace hostwin::theme {

namespace {

HBRUSH SystemColourBrush(int index) { return reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(index + 1)); }

// Three rows of dots rising to the bottom-right corner, each dot a shadow with a highlight.
void DrawGripper(HDC dc, const RECT& rect) {
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column <= row; ++column) {
            int x = rect.right - 4 - 4 * column, y = rect.bottom - 4 - 4 * (2 - row);
            RECT dot{x, y, x + 2, y + 2};
            RECT under{x + 1, y + 1, x + 3, y + 3};
            FillRect(dc, &under, SystemColourBrush(COLOR_BTNHIGHLIGHT));
            FillRect(dc, &dot, SystemColourBrush(COLOR_BTNSHADOW));
        }
}

const PartRow kRows[] = {
    // The status bar's resize gripper.
    {u"STATUS", SP_GRIPPER, kAnyState, {13, 13}, 0, 0, &DrawGripper},
    // Borders of edit fields and drop-downs: normal (1) and disabled (4).
    {u"EDIT", 0, 1, {0, 0}, TMT_BORDERCOLOR, RGB(0x7F, 0x9D, 0xB9), nullptr},
    {u"EDIT", 0, 4, {0, 0}, TMT_BORDERCOLOR, RGB(0xC9, 0xC7, 0xBA), nullptr},
    {u"COMBOBOX", 0, 1, {0, 0}, TMT_BORDERCOLOR, RGB(0x7F, 0x9D, 0xB9), nullptr},
    {u"COMBOBOX", 0, 4, {0, 0}, TMT_BORDERCOLOR, RGB(0xC9, 0xC7, 0xBA), nullptr},
    // The tick marks of sliders.
    {u"TRACKBAR", TKP_TICS, 1, {0, 0}, TMT_COLOR, RGB(0xA1, 0xA1, 0x92), nullptr},
};

}  // namespace

std::span<const PartRow> PartRows() { return std::span(kRows, std::size(kRows)); }

}  // namespace hostwin::theme
