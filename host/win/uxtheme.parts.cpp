// The visual style's parts: the classes, parts and states the stand-in draws themed, with their
// sizes and colours. Values are those of the platform's default blue style.
#include <algorithm>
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

void FillColour(HDC dc, const RECT& rect, COLORREF colour) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// A one-pixel ring just inside the rectangle.
void Ring(HDC dc, const RECT& r, COLORREF colour) {
    FillColour(dc, RECT{r.left, r.top, r.right, r.top + 1}, colour);
    FillColour(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, colour);
    FillColour(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, colour);
    FillColour(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, colour);
}

RECT Inset(RECT r, int by) { return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// The push button: a dark blue border around a light face; hot adds an amber inner ring, the
// default button a blue one, pressed darkens the face, disabled greys border and face.
template <int kState>
void DrawPushButton(HDC dc, const RECT& rect) {
    const bool disabled = kState == PBS_DISABLED;
    Ring(dc, rect, disabled ? RGB(0xC9, 0xC7, 0xBA) : RGB(0x00, 0x3C, 0x74));
    RECT face = Inset(rect, 1);
    FillColour(dc, face, kState == PBS_PRESSED ? RGB(0xE2, 0xE1, 0xDA) : disabled ? RGB(0xF5, 0xF4, 0xEA) : RGB(0xF4, 0xF4, 0xF0));
    if (kState == PBS_HOT) Ring(dc, face, RGB(0xF8, 0xB3, 0x30));
    if (kState == PBS_DEFAULTED) Ring(dc, face, RGB(0x8C, 0xAA, 0xE6));
}

// The 13 × 13 marks: a blue-bordered box (check) or diamond-cornered box (radio) whose face shows
// hot and pressed, with a green tick or dot when checked.
template <int kPart, int kState>
void DrawMark(HDC dc, const RECT& rect) {
    const int index = (kState - 1) % 4;  // normal, hot, pressed, disabled
    const bool checked = kState > 4;
    RECT box{rect.left, rect.top, rect.left + 13, rect.top + 13};
    Ring(dc, box, index == 3 ? RGB(0xCA, 0xC8, 0xBB) : RGB(0x1C, 0x51, 0x80));
    if (kPart == BP_RADIOBUTTON) {
        // Round the corners off by leaving them to the background.
        RECT corners[] = {{box.left, box.top, box.left + 1, box.top + 1}, {box.right - 1, box.top, box.right, box.top + 1},
                          {box.left, box.bottom - 1, box.left + 1, box.bottom}, {box.right - 1, box.bottom - 1, box.right, box.bottom}};
        for (const RECT& corner : corners) FillColour(dc, corner, GetSysColor(COLOR_BTNFACE));
    }
    const COLORREF faces[] = {RGB(0xF4, 0xF4, 0xF0), RGB(0xFC, 0xE0, 0xA8), RGB(0xB0, 0xB0, 0xA7), RGB(0xFF, 0xFF, 0xFF)};
    FillColour(dc, Inset(box, 1), faces[index]);
    if (!checked) return;
    const COLORREF mark = index == 3 ? RGB(0xCA, 0xC8, 0xBB) : RGB(0x21, 0xA1, 0x21);
    if (kPart == BP_RADIOBUTTON) {
        FillColour(dc, Inset(box, 4), mark);
        return;
    }
    // A tick: down from the left, up to the right.
    for (int i = 0; i < 7; ++i) {
        int x = box.left + 3 + i, y = i < 3 ? box.top + 5 + i : box.top + 9 - (i - 2);
        FillColour(dc, RECT{x, y, x + 1, y + 3}, mark);
    }
}

// The progress bar's track: a blue-grey ring around a white face.
void DrawProgressBar(HDC dc, const RECT& rect) {
    Ring(dc, rect, RGB(0x68, 0x68, 0x68));
    FillColour(dc, Inset(rect, 1), RGB(0xFF, 0xFF, 0xFF));
}

// The progress bar's filling: green chunks 6 pixels wide every 8 pixels from the left.
void DrawProgressChunks(HDC dc, const RECT& rect) {
    for (int x = rect.left; x < rect.right; x += 8)
        FillColour(dc, RECT{x, rect.top, std::min<int>(x + 6, rect.right), rect.bottom}, RGB(0x2F, 0xD0, 0x39));
}

const PartRow kRows[] = {
    // The push button, the check box and the radio button in each of their states.
    {u"BUTTON", BP_PUSHBUTTON, PBS_NORMAL, {0, 0}, 0, 0, &DrawPushButton<PBS_NORMAL>},
    {u"BUTTON", BP_PUSHBUTTON, PBS_HOT, {0, 0}, 0, 0, &DrawPushButton<PBS_HOT>},
    {u"BUTTON", BP_PUSHBUTTON, PBS_PRESSED, {0, 0}, 0, 0, &DrawPushButton<PBS_PRESSED>},
    {u"BUTTON", BP_PUSHBUTTON, PBS_DISABLED, {0, 0}, 0, 0, &DrawPushButton<PBS_DISABLED>},
    {u"BUTTON", BP_PUSHBUTTON, PBS_DEFAULTED, {0, 0}, 0, 0, &DrawPushButton<PBS_DEFAULTED>},
    {u"BUTTON", BP_CHECKBOX, 1, {13, 13}, 0, 0, &DrawMark<BP_CHECKBOX, 1>},
    {u"BUTTON", BP_CHECKBOX, 2, {13, 13}, 0, 0, &DrawMark<BP_CHECKBOX, 2>},
    {u"BUTTON", BP_CHECKBOX, 3, {13, 13}, 0, 0, &DrawMark<BP_CHECKBOX, 3>},
    {u"BUTTON", BP_CHECKBOX, 4, {13, 13}, 0, 0, &DrawMark<BP_CHECKBOX, 4>},
    {u"BUTTON", BP_CHECKBOX, 5, {13, 13}, 0, 0, &DrawMark<BP_CHECKBOX, 5>},
    {u"BUTTON", BP_CHECKBOX, 6, {13, 13}, 0, 0, &DrawMark<BP_CHECKBOX, 6>},
    {u"BUTTON", BP_CHECKBOX, 7, {13, 13}, 0, 0, &DrawMark<BP_CHECKBOX, 7>},
    {u"BUTTON", BP_CHECKBOX, 8, {13, 13}, 0, 0, &DrawMark<BP_CHECKBOX, 8>},
    {u"BUTTON", BP_RADIOBUTTON, 1, {13, 13}, 0, 0, &DrawMark<BP_RADIOBUTTON, 1>},
    {u"BUTTON", BP_RADIOBUTTON, 2, {13, 13}, 0, 0, &DrawMark<BP_RADIOBUTTON, 2>},
    {u"BUTTON", BP_RADIOBUTTON, 3, {13, 13}, 0, 0, &DrawMark<BP_RADIOBUTTON, 3>},
    {u"BUTTON", BP_RADIOBUTTON, 4, {13, 13}, 0, 0, &DrawMark<BP_RADIOBUTTON, 4>},
    {u"BUTTON", BP_RADIOBUTTON, 5, {13, 13}, 0, 0, &DrawMark<BP_RADIOBUTTON, 5>},
    {u"BUTTON", BP_RADIOBUTTON, 6, {13, 13}, 0, 0, &DrawMark<BP_RADIOBUTTON, 6>},
    {u"BUTTON", BP_RADIOBUTTON, 7, {13, 13}, 0, 0, &DrawMark<BP_RADIOBUTTON, 7>},
    {u"BUTTON", BP_RADIOBUTTON, 8, {13, 13}, 0, 0, &DrawMark<BP_RADIOBUTTON, 8>},
    // The status bar's resize gripper.
    {u"STATUS", SP_GRIPPER, kAnyState, {13, 13}, 0, 0, &DrawGripper},
    // Borders of edit fields and drop-downs: normal (1) and disabled (4).
    {u"EDIT", 0, 1, {0, 0}, TMT_BORDERCOLOR, RGB(0x7F, 0x9D, 0xB9), nullptr},
    {u"EDIT", 0, 4, {0, 0}, TMT_BORDERCOLOR, RGB(0xC9, 0xC7, 0xBA), nullptr},
    {u"COMBOBOX", 0, 1, {0, 0}, TMT_BORDERCOLOR, RGB(0x7F, 0x9D, 0xB9), nullptr},
    {u"COMBOBOX", 0, 4, {0, 0}, TMT_BORDERCOLOR, RGB(0xC9, 0xC7, 0xBA), nullptr},
    // The progress bar's track and chunks.
    {u"PROGRESS", PP_BAR, 0, {10, 17}, 0, 0, &DrawProgressBar},
    {u"PROGRESS", PP_CHUNK, 0, {8, 13}, 0, 0, &DrawProgressChunks},
    // The tick marks of sliders.
    {u"TRACKBAR", TKP_TICS, 1, {0, 0}, TMT_COLOR, RGB(0xA1, 0xA1, 0x92), nullptr},
};

}  // namespace

std::span<const PartRow> PartRows() { return std::span(kRows, std::size(kRows)); }

}  // namespace hostwin::theme
