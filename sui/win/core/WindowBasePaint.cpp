// Painting of the window host: the update region is painted piecewise when it is a few small
// rectangles, each piece drawn into the back buffer and copied to the window.
#include <cstdint>

#include "host/win/gdi.regions.h"
#include "host/win/user.paint.h"
#include "sui/win/core/Drawing.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/WindowBase.h"

namespace {

// Room for the 32-byte RGNDATAHEADER plus kMostPieces 16-byte RECTs: 32 + 8 × 16 = 160. A region
// with more rectangles makes GetRegionData fail and falls back to a single piece.
constexpr DWORD kRegionBufferSize = 160;
constexpr DWORD kMostPieces = 8;

// Uses 64 bits so that width × height cannot overflow.
int64_t Area(const RECT& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }

}  // namespace

void WindowBase::PaintWindow() {
    HWND hwnd = GetHwnd();
    if (!hwnd || layoutPending_) return;
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    // The update region must be read before BeginPaint, which validates it.
    int kind = update ? GetUpdateRgn(hwnd, update, FALSE) : 0;
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd, &paint);
    if (dc) {
        HPALETTE palette = SuiGetPalette();
        // The palette is selected and realized before painting and restored afterwards.
        HPALETTE previous = palette ? SelectPalette(dc, palette, FALSE) : nullptr;
        if (palette) ::RealizePalette(dc);
        bool piecewise = false;
        if (kind == COMPLEXREGION) {
            alignas(RGNDATA) char buffer[kRegionBufferSize];
            auto* data = reinterpret_cast<RGNDATA*>(buffer);
            if (GetRegionData(update, kRegionBufferSize, data) && data->rdh.iType == RDH_RECTANGLES &&
                data->rdh.nCount > 0 && data->rdh.nCount <= kMostPieces) {
                auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
                int64_t sum = 0;
                for (DWORD i = 0; i < data->rdh.nCount; ++i) sum += Area(rects[i]);
                // Painting goes piecewise only if the rectangles cover at most half their bounding
                // box. Two 10×10 pieces in a 100×100 bound give 400 ≤ 10000.
                if (sum * 2 <= Area(data->rdh.rcBound)) {
                    piecewise = true;
                    for (DWORD i = 0; i < data->rdh.nCount; ++i) PaintRect(dc, rects[i]);
                }
            }
        }
        // Otherwise there is one piece: the paint rectangle that BeginPaint reports.
        if (!piecewise) PaintRect(dc, paint.rcPaint);
        if (palette) SelectPalette(dc, previous, FALSE);
    }
    EndPaint(hwnd, &paint);
    if (update) DeleteObject(update);
}

void WindowBase::PaintRect(HDC paintDc, const RECT& rect) {
    HWND hwnd = GetHwnd();
    Size client = GetClientSize(hwnd);
    Rect piece{rect.left, rect.top, rect.right, rect.bottom};
    // Empty pieces and pieces wholly outside the client area are skipped.
    if (piece.IsEmpty() || !piece.Intersects(Rect{0, 0, client.width, client.height})) return;
    HDC memory = CreateCompatibleDC(paintDc);
    if (!memory) return;
    backBuffer_.Ensure(paintDc, client.width, client.height);
    if (HBITMAP bitmap = backBuffer_.GetBitmap()) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        // Clipping the memory DC confines Paint to this piece of the back buffer, which is sized
        // to the whole client area.
        IntersectClipRect(memory, piece.left, piece.top, piece.right, piece.bottom);
        Paint(memory, &piece, 0);
        BitBlt(paintDc, 0, 0, client.width, client.height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
    }
    DeleteDC(memory);
}

void WindowBase::Paint(HDC dc, const Rect* clip, int flags) {
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    Size size = GetClientSize(hwnd);
    Rect client{0, 0, size.width, size.height};
    if (clip && !client.Intersects(*clip)) return;
    // A collapsed window paints only a fill with system color 5, and a transparent background uses
    // the same color.
    if (IsEffectivelyCollapsed()) {
        FillSolidRect(dc, client, Color::System(5));
        return;
    }
    Color background = GetBackgroundColor();
    if (background.IsTransparent()) background = Color::System(5);
    Panel::PaintPanelBackground(dc, client, background, GetBackgroundGradientColor(), GetBackgroundGradient(),
                                GetBorderColor(), GetRoundedCorners());
    // The content paints over the background with the same clip and flags.
    if (Element* content = GetContent()) content->Paint(dc, clip, flags);
}
