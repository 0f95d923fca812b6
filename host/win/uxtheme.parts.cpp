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
void UxthemePartsRing(HDC dc, const RECT& r, COLORREF colour) {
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
    UxthemePartsRing(dc, rect, disabled ? RGB(0xC9, 0xC7, 0xBA) : RGB(0x00, 0x3C, 0x74));
    RECT face = Inset(rect, 1);
    FillColour(dc, face, kState == PBS_PRESSED ? RGB(0xE2, 0xE1, 0xDA) : disabled ? RGB(0xF5, 0xF4, 0xEA) : RGB(0xF4, 0xF4, 0xF0));
    if (kState == PBS_HOT) UxthemePartsRing(dc, face, RGB(0xF8, 0xB3, 0x30));
    if (kState == PBS_DEFAULTED) UxthemePartsRing(dc, face, RGB(0x8C, 0xAA, 0xE6));
}

// The 13 × 13 marks: a blue-bordered box (check) or diamond-cornered box (radio) whose face shows
// hot and pressed, with a green tick or dot when checked.
template <int kPart, int kState>
void DrawMark(HDC dc, const RECT& rect) {
    const int index = (kState - 1) % 4;  // normal, hot, pressed, disabled
    const bool checked = kState > 4;
    RECT box{rect.left, rect.top, rect.left + 13, rect.top + 13};
    UxthemePartsRing(dc, box, index == 3 ? RGB(0xCA, 0xC8, 0xBB) : RGB(0x1C, 0x51, 0x80));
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


// ---- Scroll bars, drop-down buttons and slider parts -------------------------------------------
// Faces by state index 0 normal, 1 hot, 2 pressed, 3 disabled.
const COLORREF kPartFaces[] = {RGB(0xC1, 0xD3, 0xFB), RGB(0xDA, 0xE6, 0xFD), RGB(0xA8, 0xBE, 0xF5), RGB(0xEE, 0xED, 0xE5)};
const COLORREF kPartBorders[] = {RGB(0x7B, 0x9E, 0xE6), RGB(0x5C, 0x86, 0xE0), RGB(0x3D, 0x6B, 0xD6), RGB(0xC9, 0xC7, 0xBA)};

// A small solid triangle pointing up (0), down (1), left (2) or right (3), centred.
void Triangle(HDC dc, const RECT& r, int direction, COLORREF colour) {
    const int size = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < size; ++i) {
        switch (direction) {
        case 0: FillColour(dc, RECT{cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1}, colour); break;
        case 1: FillColour(dc, RECT{cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1}, colour); break;
        case 2: FillColour(dc, RECT{cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1}, colour); break;
        default: FillColour(dc, RECT{cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1}, colour); break;
        }
    }
}

// A bordered face in the look of its state index.
void StateFace(HDC dc, const RECT& rect, int index) {
    UxthemePartsRing(dc, rect, kPartBorders[index]);
    FillColour(dc, Inset(rect, 1), kPartFaces[index]);
}

// Scroll-bar arrows: states 1-4 up, 5-8 down, 9-12 left, 13-16 right.
template <int kState>
void DrawScrollArrow(HDC dc, const RECT& rect) {
    const int index = (kState - 1) % 4;
    StateFace(dc, rect, index);
    Triangle(dc, rect, (kState - 1) / 4, index == 3 ? RGB(0xC9, 0xC7, 0xBA) : RGB(0x4D, 0x61, 0x85));
}

template <int kState>
void DrawStateFace(HDC dc, const RECT& rect) {
    StateFace(dc, rect, (kState - 1) % 4);
}

// Tracks: a light groove, darker while pressed, grey when disabled.
template <int kState>
void DrawScrollTrack(HDC dc, const RECT& rect) {
    const COLORREF fills[] = {RGB(0xEE, 0xED, 0xE5), RGB(0xE5, 0xE4, 0xDC), RGB(0xB8, 0xB7, 0xAE), RGB(0xF7, 0xF7, 0xF3)};
    FillColour(dc, rect, fills[(kState - 1) % 4]);
}

// Three grip lines across the middle of the thumb.
template <bool kHorizontal>
void DrawScrollGripper(HDC dc, const RECT& rect) {
    for (int i = 0; i < 3; ++i) {
        RECT line = kHorizontal ? RECT{rect.left + 1 + 3 * i, rect.top, rect.left + 2 + 3 * i, rect.bottom}
                                : RECT{rect.left, rect.top + 1 + 3 * i, rect.right, rect.top + 2 + 3 * i};
        FillColour(dc, line, RGB(0xEE, 0xF4, 0xFE));
    }
}

// The drop-down's box: a white face in the border of the edit fields.
template <int kState>
void DrawComboBox(HDC dc, const RECT& rect) {
    UxthemePartsRing(dc, rect, kState == 4 ? RGB(0xC9, 0xC7, 0xBA) : RGB(0x7F, 0x9D, 0xB9));
    FillColour(dc, Inset(rect, 1), kState == 4 ? RGB(0xF5, 0xF4, 0xEA) : RGB(0xFF, 0xFF, 0xFF));
}

template <int kState>
void DrawComboButton(HDC dc, const RECT& rect) {
    const int index = (kState - 1) % 4;
    StateFace(dc, Inset(rect, 1), index);
    Triangle(dc, Inset(rect, 1), 1, index == 3 ? RGB(0xC9, 0xC7, 0xBA) : RGB(0x4D, 0x61, 0x85));
}

// The slider's groove and its thumb (states 1 normal, 2 hot, 3 pressed, 4 focused, 5 disabled).
void DrawSliderTrack(HDC dc, const RECT& rect) {
    UxthemePartsRing(dc, rect, RGB(0x9D, 0x9C, 0x99));
    FillColour(dc, Inset(rect, 1), RGB(0xF4, 0xF4, 0xF0));
}

template <int kState>
void DrawSliderThumb(HDC dc, const RECT& rect) {
    const int index = kState == 5 ? 3 : kState == 4 ? 1 : kState - 1;
    StateFace(dc, rect, index);
}

// The progress bar's track: a blue-grey ring around a white face.
void DrawProgressBar(HDC dc, const RECT& rect) {
    UxthemePartsRing(dc, rect, RGB(0x68, 0x68, 0x68));
    FillColour(dc, Inset(rect, 1), RGB(0xFF, 0xFF, 0xFF));
}

// The progress bar's filling: green chunks 6 pixels wide every 8 pixels from the left.
void DrawProgressChunks(HDC dc, const RECT& rect) {
    for (int x = rect.left; x < rect.right; x += 8)
        FillColour(dc, RECT{x, rect.top, std::min<int>(x + 6, rect.right), rect.bottom}, RGB(0x2F, 0xD0, 0x39));
}

const PartRow kUxthemePartsRows[] = {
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
    // Scroll bars: arrows, thumbs, tracks and grippers.
    {u"SCROLLBAR", 1, 1, {17, 17}, 0, 0, &DrawScrollArrow<1>},
    {u"SCROLLBAR", 1, 2, {17, 17}, 0, 0, &DrawScrollArrow<2>},
    {u"SCROLLBAR", 1, 3, {17, 17}, 0, 0, &DrawScrollArrow<3>},
    {u"SCROLLBAR", 1, 4, {17, 17}, 0, 0, &DrawScrollArrow<4>},
    {u"SCROLLBAR", 1, 5, {17, 17}, 0, 0, &DrawScrollArrow<5>},
    {u"SCROLLBAR", 1, 6, {17, 17}, 0, 0, &DrawScrollArrow<6>},
    {u"SCROLLBAR", 1, 7, {17, 17}, 0, 0, &DrawScrollArrow<7>},
    {u"SCROLLBAR", 1, 8, {17, 17}, 0, 0, &DrawScrollArrow<8>},
    {u"SCROLLBAR", 1, 9, {17, 17}, 0, 0, &DrawScrollArrow<9>},
    {u"SCROLLBAR", 1, 10, {17, 17}, 0, 0, &DrawScrollArrow<10>},
    {u"SCROLLBAR", 1, 11, {17, 17}, 0, 0, &DrawScrollArrow<11>},
    {u"SCROLLBAR", 1, 12, {17, 17}, 0, 0, &DrawScrollArrow<12>},
    {u"SCROLLBAR", 1, 13, {17, 17}, 0, 0, &DrawScrollArrow<13>},
    {u"SCROLLBAR", 1, 14, {17, 17}, 0, 0, &DrawScrollArrow<14>},
    {u"SCROLLBAR", 1, 15, {17, 17}, 0, 0, &DrawScrollArrow<15>},
    {u"SCROLLBAR", 1, 16, {17, 17}, 0, 0, &DrawScrollArrow<16>},
    {u"SCROLLBAR", 2, 1, {17, 17}, 0, 0, &DrawStateFace<1>},
    {u"SCROLLBAR", 2, 2, {17, 17}, 0, 0, &DrawStateFace<2>},
    {u"SCROLLBAR", 2, 3, {17, 17}, 0, 0, &DrawStateFace<3>},
    {u"SCROLLBAR", 2, 4, {17, 17}, 0, 0, &DrawStateFace<4>},
    {u"SCROLLBAR", 3, 1, {17, 17}, 0, 0, &DrawStateFace<1>},
    {u"SCROLLBAR", 3, 2, {17, 17}, 0, 0, &DrawStateFace<2>},
    {u"SCROLLBAR", 3, 3, {17, 17}, 0, 0, &DrawStateFace<3>},
    {u"SCROLLBAR", 3, 4, {17, 17}, 0, 0, &DrawStateFace<4>},
    {u"SCROLLBAR", 4, 1, {0, 0}, 0, 0, &DrawScrollTrack<1>},
    {u"SCROLLBAR", 4, 2, {0, 0}, 0, 0, &DrawScrollTrack<2>},
    {u"SCROLLBAR", 4, 3, {0, 0}, 0, 0, &DrawScrollTrack<3>},
    {u"SCROLLBAR", 4, 4, {0, 0}, 0, 0, &DrawScrollTrack<4>},
    {u"SCROLLBAR", 5, 1, {0, 0}, 0, 0, &DrawScrollTrack<1>},
    {u"SCROLLBAR", 5, 2, {0, 0}, 0, 0, &DrawScrollTrack<2>},
    {u"SCROLLBAR", 5, 3, {0, 0}, 0, 0, &DrawScrollTrack<3>},
    {u"SCROLLBAR", 5, 4, {0, 0}, 0, 0, &DrawScrollTrack<4>},
    {u"SCROLLBAR", 6, 1, {0, 0}, 0, 0, &DrawScrollTrack<1>},
    {u"SCROLLBAR", 6, 2, {0, 0}, 0, 0, &DrawScrollTrack<2>},
    {u"SCROLLBAR", 6, 3, {0, 0}, 0, 0, &DrawScrollTrack<3>},
    {u"SCROLLBAR", 6, 4, {0, 0}, 0, 0, &DrawScrollTrack<4>},
    {u"SCROLLBAR", 7, 1, {0, 0}, 0, 0, &DrawScrollTrack<1>},
    {u"SCROLLBAR", 7, 2, {0, 0}, 0, 0, &DrawScrollTrack<2>},
    {u"SCROLLBAR", 7, 3, {0, 0}, 0, 0, &DrawScrollTrack<3>},
    {u"SCROLLBAR", 7, 4, {0, 0}, 0, 0, &DrawScrollTrack<4>},
    {u"SCROLLBAR", 8, kAnyState, {8, 8}, 0, 0, &DrawScrollGripper<true>},
    {u"SCROLLBAR", 9, kAnyState, {8, 8}, 0, 0, &DrawScrollGripper<false>},
    // The drop-down: its box (4) and its button at the right (6), the left (7) or before Vista (1).
    {u"COMBOBOX", 4, 1, {0, 0}, 0, 0, &DrawComboBox<1>},
    {u"COMBOBOX", 4, 2, {0, 0}, 0, 0, &DrawComboBox<2>},
    {u"COMBOBOX", 4, 3, {0, 0}, 0, 0, &DrawComboBox<3>},
    {u"COMBOBOX", 4, 4, {0, 0}, 0, 0, &DrawComboBox<4>},
    {u"COMBOBOX", 1, 1, {17, 20}, 0, 0, &DrawComboButton<1>},
    {u"COMBOBOX", 1, 2, {17, 20}, 0, 0, &DrawComboButton<2>},
    {u"COMBOBOX", 1, 3, {17, 20}, 0, 0, &DrawComboButton<3>},
    {u"COMBOBOX", 1, 4, {17, 20}, 0, 0, &DrawComboButton<4>},
    {u"COMBOBOX", 6, 1, {17, 20}, 0, 0, &DrawComboButton<1>},
    {u"COMBOBOX", 6, 2, {17, 20}, 0, 0, &DrawComboButton<2>},
    {u"COMBOBOX", 6, 3, {17, 20}, 0, 0, &DrawComboButton<3>},
    {u"COMBOBOX", 6, 4, {17, 20}, 0, 0, &DrawComboButton<4>},
    {u"COMBOBOX", 7, 1, {17, 20}, 0, 0, &DrawComboButton<1>},
    {u"COMBOBOX", 7, 2, {17, 20}, 0, 0, &DrawComboButton<2>},
    {u"COMBOBOX", 7, 3, {17, 20}, 0, 0, &DrawComboButton<3>},
    {u"COMBOBOX", 7, 4, {17, 20}, 0, 0, &DrawComboButton<4>},
    // Sliders: horizontal (1) and vertical (2) tracks, horizontal (3) and vertical (6) thumbs.
    {u"TRACKBAR", 1, kAnyState, {4, 4}, 0, 0, &DrawSliderTrack},
    {u"TRACKBAR", 2, kAnyState, {4, 4}, 0, 0, &DrawSliderTrack},
    {u"TRACKBAR", 3, 1, {11, 21}, 0, 0, &DrawSliderThumb<1>},
    {u"TRACKBAR", 3, 2, {11, 21}, 0, 0, &DrawSliderThumb<2>},
    {u"TRACKBAR", 3, 3, {11, 21}, 0, 0, &DrawSliderThumb<3>},
    {u"TRACKBAR", 3, 4, {11, 21}, 0, 0, &DrawSliderThumb<4>},
    {u"TRACKBAR", 3, 5, {11, 21}, 0, 0, &DrawSliderThumb<5>},
    {u"TRACKBAR", 6, 1, {21, 11}, 0, 0, &DrawSliderThumb<1>},
    {u"TRACKBAR", 6, 2, {21, 11}, 0, 0, &DrawSliderThumb<2>},
    {u"TRACKBAR", 6, 3, {21, 11}, 0, 0, &DrawSliderThumb<3>},
    {u"TRACKBAR", 6, 4, {21, 11}, 0, 0, &DrawSliderThumb<4>},
    {u"TRACKBAR", 6, 5, {21, 11}, 0, 0, &DrawSliderThumb<5>},
};

}  // namespace

std::span<const PartRow> PartRows() { return std::span(kUxthemePartsRows, std::size(kUxthemePartsRows)); }

}  // namespace hostwin::theme
