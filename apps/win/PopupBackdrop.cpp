/*
 * Captures the wizard window's client area into a 32-bit picture, dims it toward a tint, and
 * paints it back as an element that fills its container. Capture fills picture_ and Paint reads
 * it, so Paint draws nothing until a Capture has worked.
 */
#include "apps/win/PopupBackdrop.h"

#include <algorithm>
#include <cstdint>

#include "host/win/gdi.draw.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "sui/win/core/DrawingScopes.h"

PopupBackdrop::PopupBackdrop() {
    SetFillHorizontal(true);
    SetFillVertical(true);
}

bool PopupBackdrop::Capture(HWND window, COLORREF tint, int tintWeight) {
    RECT client{};
    if (!window || !GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return false;
    // What the window still owes the screen (its fields included) is painted before it is taken.
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC screen = GetDC(window);
    if (!screen) return false;
    bool taken = false;
    if (picture_.Create(screen, client.right, client.bottom)) {
        if (HDC memory = CreateCompatibleDC(screen)) {
            {
                // The inner scope deselects the picture from the memory DC before DeleteDC runs.
                SelectObjectScope selected(memory, picture_.Get());
                taken = BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY) != FALSE;
            }
            DeleteDC(memory);
        }
    }
    ReleaseDC(window, screen);
    // A failed copy destroys the picture, so Paint finds no bitmap and draws nothing.
    if (!taken) {
        picture_.Destroy();
        return false;
    }
    // Each color byte becomes (old × (255 − weight) + tint × weight) / 255. With weight 128 and a
    // black tint, 200 becomes 25400 / 255 = 99. The bytes run blue, green, red, and the fourth
    // byte is left as it was.
    const int keep = 255 - tintWeight;
    const uint32_t r = GetRValue(tint) * tintWeight, g = GetGValue(tint) * tintWeight, b = GetBValue(tint) * tintWeight;
    auto* pixel = static_cast<uint8_t*>(picture_.GetBits());
    for (int64_t i = 0, count = int64_t{client.right} * client.bottom; i < count; ++i, pixel += 4) {
        pixel[0] = static_cast<uint8_t>((pixel[0] * keep + b) / 255);
        pixel[1] = static_cast<uint8_t>((pixel[1] * keep + g) / 255);
        pixel[2] = static_cast<uint8_t>((pixel[2] * keep + r) / 255);
    }
    Invalidate(nullptr);
    return true;
}

void PopupBackdrop::Measure(Size available) {
    if (MeasureCollapsed()) return;
    Element::Measure(available);
}

void PopupBackdrop::Paint(HDC dc, const Rect* clip, int) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed() || !picture_.Get()) return;
    const Rect bounds = GetBorderRect();
    if (clip && !bounds.Intersects(*clip)) return;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    {
        SelectObjectScope selected(memory, picture_.Get());
        // The picture is of the whole client area: each point of the window shows what was there.
        const Size size = picture_.GetSize();
        // Source and destination share coordinates, clamped to the picture. Bounds from 100 to 800
        // over a picture 600 wide copy 500 columns.
        const int width = std::min(bounds.right, size.width) - bounds.left;
        const int height = std::min(bounds.bottom, size.height) - bounds.top;
        if (width > 0 && height > 0)
            BitBlt(dc, bounds.left, bounds.top, width, height, memory, bounds.left, bounds.top, SRCCOPY);
    }
    DeleteDC(memory);
}
