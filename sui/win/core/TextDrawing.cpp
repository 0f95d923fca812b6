/*
 * Measures and draws text with DrawTextExW, turning the prefix mode, alignment, direction and wrap
 * settings into its format flags. DrawTextInRect gets its box and flags from PlaceTextInRect,
 * which calls MeasureTextEx to move the top down for middle and bottom placement. It then draws
 * with the device context's alignment, background mode, colour and font set just for the call by
 * the scopes.
 */
#include "sui/win/core/TextDrawing.h"

#include <algorithm>

#include "sui/win/core/DrawingScopes.h"
#include "sui/win/core/OsVersion.h"

namespace {

// Wrap limits above this width are capped to it.
constexpr int kMaxTextWidth = 32767;

bool ProcessesPrefixes(int prefixMode) { return prefixMode == 1 || prefixMode == 2; }

// DrawTextExW may write into its text only with DT_MODIFYSTRING, which the framework never asks
// for; the flag is dropped so that callers' constant texts stay untouched.
int DrawTextOnce(HDC dc, const WCHAR* text, RECT* rect, UINT flags) {
    return DrawTextExW(dc, const_cast<WCHAR*>(text), -1, rect, flags & ~DT_MODIFYSTRING, nullptr);
}

}  // namespace

Size MeasureText(HDC dc, const WCHAR* text, HFONT font, int prefixMode, bool rightToLeft) {
    return MeasureTextEx(dc, text, font, prefixMode, rightToLeft, 0);
}

Size MeasureTextEx(HDC dc, const WCHAR* text, HFONT font, int prefixMode, bool rightToLeft, int maxWidth) {
    // Example: a maxWidth of 50000 becomes 32767, while 0 or a negative value measures without
    // wrapping.
    int limit = maxWidth > 0 ? std::min(maxWidth, kMaxTextWidth) : 0;
    UINT flags = DT_CALCRECT;
    // With DT_CALCRECT and no DT_WORDBREAK, the zero-width box grows to the widest line.
    if (limit > 0) flags |= DT_WORDBREAK;
    if (!ProcessesPrefixes(prefixMode)) flags |= DT_NOPREFIX;
    if (rightToLeft) flags |= DT_RTLREADING;
    SelectObjectScope selected(dc, font);
    bool empty = !text || !*text;
    // An empty text is measured as one character so that it is one line high.
    RECT box{0, 0, limit, 0};
    DrawTextOnce(dc, empty ? u"*" : text, &box, flags);
    Size size{empty ? 0 : box.right - box.left, box.bottom - box.top};
    TEXTMETRICW metrics{};
    // Example: an italic font with a tmAveCharWidth of 7 adds 3 pixels. An empty text never gets
    // this extra width.
    if (!empty && GetTextMetricsW(dc, &metrics) && metrics.tmItalic) size.width += metrics.tmAveCharWidth / 2;
    return size;
}

TextPlacement PlaceTextInRect(const TextDrawRequest& request) {
    UINT flags = request.extraFlags;
    // Mode 2 hides the underline only where DT_HIDEPREFIX exists; on older systems it draws like
    // mode 1.
    if (request.prefixMode == 2) {
        if (IsWin2000OrLater()) flags |= DT_HIDEPREFIX;
    } else if (request.prefixMode != 1) {
        flags |= DT_NOPREFIX;
    }
    // Right alignment in right-to-left text sets no flag, which draws at the left edge, the far
    // one in that direction. Left alignment in right-to-left text sets DT_RIGHT.
    if (request.horizontal == kAlignCenter) flags |= DT_CENTER;
    else if (request.horizontal == kAlignRight && !request.rightToLeft) flags |= DT_RIGHT;
    else if (request.horizontal == kAlignLeft && request.rightToLeft) flags |= DT_RIGHT;
    if (request.rightToLeft) flags |= DT_RTLREADING;
    if (request.wordWrap) flags |= DT_WORDBREAK;

    RECT box{request.rect.left, request.rect.top, request.rect.right, request.rect.bottom};
    if (request.vertical == kAlignMiddle || request.vertical == kAlignBottom) {
        Size text = MeasureTextEx(request.dc, request.text, request.font, request.prefixMode, request.rightToLeft,
                                  request.wordWrap ? request.rect.Width() : 0);
        // Example: a rect height of 30 and a text height of 14 leave 16 spare pixels, so the top
        // moves down 8 for middle or 16 for bottom. Text taller than the rect leaves 0 spare, so
        // the box never moves up.
        int spare = std::max(0, SubtractPixels(request.rect.Height(), text.height));
        box.top = AddPixels(box.top, request.vertical == kAlignMiddle ? spare / 2 : spare);
    }
    return TextPlacement{box, flags};
}

void DrawTextInRect(const TextDrawRequest& request) {
    // A null text draws nothing, while an empty string still goes to DrawTextExW.
    if (request.textColor.IsTransparent() || !request.text) return;
    TextPlacement placed = PlaceTextInRect(request);
    TextAlignScope align(request.dc, TA_LEFT);
    BkModeScope mode(request.dc, TRANSPARENT);
    TextColorScope colour(request.dc, request.textColor);
    SelectObjectScope font(request.dc, request.font);
    DrawTextOnce(request.dc, request.text, &placed.box, placed.flags);
}
