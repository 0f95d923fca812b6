// Three-dimensional edges and the classic frame controls of the Windows stand-in, drawn in the
// system's button colours.
#include <algorithm>

#include "host/win/gdi.draw.h"
#include "host/win/geometry.h"

namespace {

// Turns a system colour index into a brush handle by the platform's index-plus-one convention,
// which FillRect takes in place of a real brush.
HBRUSH Colour(int index) { return reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(index + 1)); }

// Fills only a non-empty rectangle, so inverted or zero-sized ones draw nothing.
void GdiFramesFill(HDC dc, int left, int top, int right, int bottom, int colour) {
    RECT r{left, top, right, bottom};
    if (right > left && bottom > top) FillRect(dc, &r, Colour(colour));
}

// One ring of an edge: the left and top lines first, the right and bottom lines over their ends.
void Ring(HDC dc, const RECT& r, UINT flags, int lightColour, int darkColour) {
    // The right and bottom lines are drawn after the left and top ones, so the top-right and
    // bottom-left corner pixels take the dark colour.
    if (flags & BF_LEFT) GdiFramesFill(dc, r.left, r.top, r.left + 1, r.bottom, lightColour);
    if (flags & BF_TOP) GdiFramesFill(dc, r.left, r.top, r.right, r.top + 1, lightColour);
    if (flags & BF_RIGHT) GdiFramesFill(dc, r.right - 1, r.top, r.right, r.bottom, darkColour);
    if (flags & BF_BOTTOM) GdiFramesFill(dc, r.left, r.bottom - 1, r.right, r.bottom, darkColour);
}

// Moves each flagged side in by one pixel so the next ring, or the BF_MIDDLE fill, lies inside the
// last one.
void Shrink(RECT& r, UINT flags) {
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
}

// A small picture drawn from a character map: each letter a colour, '.' left alone.
void Picture(HDC dc, int left, int top, const char* const* rows, int count, int (*colourOf)(char, void*), void* context) {
    // Each row is a terminated string, so rows may differ in length. colourOf answers -1 for
    // pixels left alone, and each other pixel is one 1 x 1 fill.
    for (int y = 0; y < count; ++y)
        for (int x = 0; rows[y][x]; ++x) {
            int colour = colourOf(rows[y][x], context);
            if (colour >= 0) GdiFramesFill(dc, left + x, top + y, left + x + 1, top + y + 1, colour);
        }
}

// Carries the DrawFrameControl state through Picture's untyped context to the colour callbacks.
struct MarkState {
    UINT state;
};

int CheckColour(char c, void* context) {
    UINT state = static_cast<MarkState*>(context)->state;
    // Only 'x' is drawn, in grey when inactive; every other character is left alone.
    return c == 'x' ? ((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT) : -1;
}

int RadioColour(char c, void* context) {
    UINT state = static_cast<MarkState*>(context)->state;
    // A flat mark has a one-colour ring instead of the sunken 3-D one.
    const bool flat = (state & DFCS_FLAT) != 0;
    // 'a' and 'b' are the outer and inner rings of the upper left, and 'c' and 'd' those of the
    // lower right. 'w' is the interior and 'o' the dot, which takes the interior colour when
    // unchecked.
    switch (c) {
    case 'a': return COLOR_BTNSHADOW;
    case 'b': return flat ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW;
    case 'c': return flat ? COLOR_BTNSHADOW : COLOR_3DLIGHT;
    case 'd': return flat ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
    case 'w': return (state & (DFCS_PUSHED | DFCS_INACTIVE)) ? COLOR_BTNFACE : COLOR_WINDOW;
    case 'o':
        if (!(state & DFCS_CHECKED)) return (state & (DFCS_PUSHED | DFCS_INACTIVE)) ? COLOR_BTNFACE : COLOR_WINDOW;
        return (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
    default: return -1;
    }
}

const char* const kCheckMark[] = {"......x", ".....xx", "x...xxx", "xx.xxx.", "xxxxx..", ".xxx...", "..x...."};
const char* const kRadio[] = {"....aaaa....", "..aabbbbaa..", ".abbwwwwccd.", ".abwwwwwwcd.", "abwwwoowwwcd",
                              "abwwoooowwcd", "abwwoooowwcd", "abwwwoowwwcd", ".abwwwwwwcd.", ".acccwwcccd.",
                              "..ddccccdd..", "....dddd...."};

void ArrowGlyph(HDC dc, const RECT& r, UINT direction, int colour) {
    // The arrow has `size` rows, a quarter of the shorter side and at least one, and row i is 2i +
    // 1 pixels wide. For a 16 x 16 rect size is 4, so an up arrow's rows of 1, 3, 5 and 7 pixels
    // run from cy - 2 down to cy + 1.
    int size = std::max(1, std::min(r.right - r.left, r.bottom - r.top) / 4);
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < size; ++i) {
        int half = i;  // rows widen away from the tip
        switch (direction) {
        case DFCS_SCROLLUP: GdiFramesFill(dc, cx - half, cy - size / 2 + i, cx + half + 1, cy - size / 2 + i + 1, colour); break;
        case DFCS_SCROLLLEFT: GdiFramesFill(dc, cx - size / 2 + i, cy - half, cx - size / 2 + i + 1, cy + half + 1, colour); break;
        case DFCS_SCROLLRIGHT: GdiFramesFill(dc, cx + size / 2 - i, cy - half, cx + size / 2 - i + 1, cy + half + 1, colour); break;
        // Any other direction, including DFCS_SCROLLDOWN, draws a downward arrow.
        default: GdiFramesFill(dc, cx - half, cy + size / 2 - i, cx + half + 1, cy + size / 2 - i + 1, colour); break;
        }
    }
}

}  // namespace

// Draws up to two one-pixel rings, outer then inner, on the flagged sides, with each ring moving
// the rectangle in, then the optional middle fill. It works on a clamped copy and writes that copy
// back only with BF_ADJUST.
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT r = hostwin::ClampToGdiSpace(*rect);
    const bool soft = flags & BF_SOFT;
    // Answers the top-left and bottom-right colours of one ring. BF_MONO and BF_FLAT give one
    // colour per ring; otherwise BF_SOFT swaps the outer and inner top-left colours. EDGE_RAISED
    // without BF_SOFT gives an outer ring of 3DLIGHT over 3DDKSHADOW and an inner one of
    // BTNHIGHLIGHT over BTNSHADOW.
    auto colours = [&](bool outer) -> std::pair<int, int> {
        if (flags & BF_MONO) return {outer ? COLOR_WINDOWFRAME : COLOR_WINDOW, outer ? COLOR_WINDOWFRAME : COLOR_WINDOW};
        if (flags & BF_FLAT) return {outer ? COLOR_BTNSHADOW : COLOR_BTNFACE, outer ? COLOR_BTNSHADOW : COLOR_BTNFACE};
        UINT raised = outer ? BDR_RAISEDOUTER : BDR_RAISEDINNER;
        if (edge & raised) {
            int light = outer != soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT;
            return {light, outer ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW};
        }
        int dark = outer != soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW;
        return {dark, outer ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT};
    };
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
        auto [light, dark] = colours(true);
        Ring(dc, r, flags, light, dark);
        Shrink(r, flags);
    }
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
        auto [light, dark] = colours(false);
        Ring(dc, r, flags, light, dark);
        Shrink(r, flags);
    }
    if (flags & BF_MIDDLE) GdiFramesFill(dc, r.left, r.top, r.right, r.bottom, (flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
    if (flags & BF_ADJUST) *rect = r;
    return TRUE;
}

BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT kind, UINT state) {
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Draws on a clamped copy. The caller's rectangle changes only through DFCS_ADJUSTRECT at the
    // end, which applies even when a radio mark was too small to draw.
    RECT r = hostwin::ClampToGdiSpace(*rect);
    MarkState mark{state};
    switch (kind) {
    case DFC_BUTTON:
        if (state & DFCS_BUTTONPUSH) {
            // A raised button uses the soft edge, and a pushed or checked one uses the plain
            // sunken edge.
            UINT flags = BF_RECT | BF_MIDDLE | ((state & DFCS_FLAT) ? BF_FLAT : 0);
            DrawEdge(dc, &r, (state & (DFCS_PUSHED | DFCS_CHECKED)) ? EDGE_SUNKEN : EDGE_RAISED,
                     (state & (DFCS_PUSHED | DFCS_CHECKED)) ? flags : flags | BF_SOFT);
        } else if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE)) {
            int size = std::min(r.right - r.left, r.bottom - r.top);
            // The radio picture is 12 x 12 and centred; a rectangle with a side under 12 draws
            // nothing but still succeeds.
            int left = r.left + (r.right - r.left - 12) / 2, top = r.top + (r.bottom - r.top - 12) / 2;
            if (size >= 12) Picture(dc, left, top, kRadio, 12, &RadioColour, &mark);
        } else {
            int size = std::min(r.right - r.left, r.bottom - r.top);
            // The box is the largest centred square. DrawEdge with BF_ADJUST shrinks it past its
            // two rings, so the fill and the mark land inside the sunken edge.
            RECT box{r.left + (r.right - r.left - size) / 2, r.top + (r.bottom - r.top - size) / 2, 0, 0};
            box.right = box.left + size;
            box.bottom = box.top + size;
            DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0));
            GdiFramesFill(dc, box.left, box.top, box.right, box.bottom,
                 (state & (DFCS_PUSHED | DFCS_INACTIVE)) ? COLOR_BTNFACE : COLOR_WINDOW);
            if (state & DFCS_CHECKED)
                Picture(dc, box.left + (box.right - box.left - 7) / 2, box.top + (box.bottom - box.top - 7) / 2, kCheckMark, 7,
                        &CheckColour, &mark);
        }
        break;
    case DFC_SCROLL:
        if (state & (DFCS_SCROLLSIZEGRIP | DFCS_SCROLLSIZEGRIPRIGHT)) {
            if (!(state & DFCS_TRANSPARENT)) GdiFramesFill(dc, r.left, r.top, r.right, r.bottom, COLOR_BTNFACE);
            int size = std::min(r.right - r.left, r.bottom - r.top);
            // Diagonal grooves from the bottom-right corner: a light line, then two dark ones.
            for (int y = r.bottom - size; y < r.bottom; ++y)
                for (int x = r.right - size; x < r.right; ++x) {
                    // k is the pixel's diagonal distance from the bottom-right corner. Diagonals
                    // with k % 4 of 1 are light, 2 and 3 are dark and 0 is empty, and those from
                    // size - 1 outward are skipped. With a size of 16 the grooves sit on k = 1 to
                    // 3, 5 to 7, 9 to 11 and 13 to 14.
                    int k = (r.right - 1 - x) + (r.bottom - 1 - y);
                    if (k >= size - 1 || k % 4 == 0) continue;
                    GdiFramesFill(dc, x, y, x + 1, y + 1, k % 4 == 1 ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
                }
        } else {
            // The arrow kind is in the low five bits; refused kinds fail before anything is drawn.
            UINT direction = state & 0x1F;
            if (direction > DFCS_SCROLLCOMBOBOX || direction == 4) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            RECT button = r;
            // The button face is drawn first so the glyph lands on top. Only the pushed and flat
            // bits pass to it, so the nested call never adjusts a rectangle.
            DrawFrameControl(dc, &button, DFC_BUTTON, DFCS_BUTTONPUSH | (state & (DFCS_PUSHED | DFCS_FLAT)));
            // A pushed button's glyph moves one pixel down and right; an inactive one is etched
            // (a highlight under a grey glyph). Hot draws as normal in the classic look.
            RECT glyph = r;
            if (state & DFCS_PUSHED) OffsetRect(&glyph, 1, 1);
            // A combo box button shows a down arrow.
            const UINT arrow = direction == DFCS_SCROLLCOMBOBOX ? DFCS_SCROLLDOWN : direction;
            if (state & DFCS_INACTIVE) {
                // The highlight copy is drawn one pixel down and right first, then the grey arrow
                // over it, so the highlight shows only along the arrow's lower-right edge.
                RECT etch = glyph;
                OffsetRect(&etch, 1, 1);
                ArrowGlyph(dc, etch, arrow, COLOR_BTNHIGHLIGHT);
                ArrowGlyph(dc, glyph, arrow, COLOR_GRAYTEXT);
            } else {
                ArrowGlyph(dc, glyph, arrow, COLOR_BTNTEXT);
            }
        }
        break;
    case DFC_CAPTION: {
        RECT button = r;
        DrawFrameControl(dc, &button, DFC_BUTTON, DFCS_BUTTONPUSH | (state & DFCS_PUSHED));
        int colour = (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT;
        // The glyph is a centred square of half the shorter side less one, at least 2: an 18 x 18
        // rect gives 8.
        int size = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 2 - 1);
        int left = (r.left + r.right - size) / 2, top = (r.top + r.bottom - size) / 2;
        switch (state & 0xFF) {
        case 0:  // the close box's cross
            for (int i = 0; i < size; ++i) {
                // Each row of the cross is two pixels wide, with one row per step along both
                // diagonals.
                GdiFramesFill(dc, left + i, top + i, left + i + 2, top + i + 1, colour);
                GdiFramesFill(dc, left + size - 1 - i, top + i, left + size + 1 - i, top + i + 1, colour);
            }
            break;
        // The minimise bar is the glyph square's bottom two rows.
        case 1: GdiFramesFill(dc, left, top + size - 2, left + size, top + size, colour); break;  // minimise
        case 2:                                                                            // maximise
        case 3:                                                                            // restore
            // A two-pixel bar over a one-pixel ring in the same colour makes the window box.
            GdiFramesFill(dc, left, top, left + size, top + 2, colour);
            Ring(dc, RECT{left, top, left + size, top + size}, BF_RECT, colour, colour);
            break;
        // An unknown caption kind fails after the button face has been drawn.
        default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
        }
        break;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Shrinks the caller's own rectangle, not the clamped copy, by two pixels on each side.
    if (state & DFCS_ADJUSTRECT) InflateRect(rect, -2, -2);
    return TRUE;
}
