#pragma once
// Measuring and drawing text in the fonts that elements hold. The prefix mode says what '&' does:
// 1 marks the mnemonic and shows its underline, 2 marks it and hides the underline (Windows 2000
// and later), any other value shows the ampersand as written; modes 1 and 2 measure alike.
#include "host/win/gdi.text.h"
#include "sui/core/EnumTables.h"
#include "sui/win/core/Color.h"
#include "sui/win/core/Geometry.h"

// The text's size in the font (null: the device context's own): without a width limit it keeps
// its own line breaks; with one (MeasureTextEx, capped at 32767; 0 or less is none) it wraps at
// word breaks within it. An empty text is 0 wide and one line high; an italic font measures half
// an average character width wider, room for the slant.
Size MeasureText(HDC dc, const WCHAR* text, HFONT font, int prefixMode, bool rightToLeft);
Size MeasureTextEx(HDC dc, const WCHAR* text, HFONT font, int prefixMode, bool rightToLeft, int maxWidth);

// Placements are the alignments' values: 0 near, 1 centre, 2 far. Horizontally they follow the
// reading direction (Left, the near edge, is the right one for right-to-left text).

struct TextDrawRequest {
    HDC dc = nullptr;
    const WCHAR* text = nullptr;
    HFONT font = nullptr;
    int prefixMode = 0;
    Color textColor;
    int horizontal = kAlignLeft;
    int vertical = kAlignTop;
    UINT extraFlags = 0;  // further DrawTextExW flags (the TextClipping ellipses)
    bool rightToLeft = false;
    bool wordWrap = false;
    Rect rect;
};

// Where and how DrawTextInRect hands the text to DrawTextExW: the box (moved down by the free
// height for a placement below the top, half of it centred, never up) and the format flags.
struct TextPlacement {
    RECT box{};
    UINT flags = 0;
};
TextPlacement PlaceTextInRect(const TextDrawRequest& request);

// Draws the text transparently in its colour (nothing for a transparent colour), as placed.
void DrawTextInRect(const TextDrawRequest& request);
