#pragma once
// The soft drop shadow of a tooltip: two layered pop-ups of black pixels with per-pixel alpha,
// one 5 pixels wide along the tip's right edge (from 5 pixels below its top to 5 below its
// bottom), one 5 pixels high along its bottom edge (from 5 pixels right of its left edge). Their
// pixels are re-made only when their size changes or an update is forced; a change of the
// constant alpha is pushed on its own. Used only while the system's drop shadows are on.
#include "sui/win/core/Geometry.h"
#include "sui/win/core/WindowHelpers.h"

// Writes the shadow's alpha (premultiplied black pixels, 32 bits each) into a top-down bitmap of
// `width` × `height`: the right shadow when `bottom` is false. Every write stays inside the
// bitmap, however small the tip.
void FillToolTipShadowPixels(uint8_t* pixels, int width, int height, bool bottom);

class ToolTipShadow {
public:
    ToolTipShadow() = default;
    ToolTipShadow(const ToolTipShadow&) = delete;
    ToolTipShadow& operator=(const ToolTipShadow&) = delete;
    ~ToolTipShadow() { Destroy(); }

    // Places both shadows beside the tip's window rectangle at the constant alpha (a shadow left
    // with no area is hidden); alpha 0, or shadows switched off in the system, destroys them.
    void Update(HWND owner, const Rect& tip, uint8_t alpha, bool force);
    // Moves them with the tip, keeping their alpha.
    void Follow(HWND owner, const Rect& tip) { Update(owner, tip, alpha_, false); }
    void Destroy();

    HWND GetRightWindow() const { return right_.Get(); }
    HWND GetBottomWindow() const { return bottom_.Get(); }
    uint8_t GetAlpha() const { return alpha_; }

    // The system draws drop shadows (XP or later, layered windows, SPI_GETDROPSHADOW on).
    static bool Enabled();

private:
    bool Ensure(HWND owner);
    void Place(WindowHandle& window, Size& made, const Rect& rect, bool bottom, bool repaint);

    WindowHandle right_;
    WindowHandle bottom_;
    Size rightSize_;
    Size bottomSize_;
    uint8_t alpha_ = 255;
};

// UpdateLayeredWindow bound at run time from user32.dll (false when it is missing or fails).
bool UpdateLayeredWindowAtRunTime(HWND window, POINT* position, SIZE* size, HDC source, POINT* sourcePosition,
                                  BLENDFUNCTION* blend, DWORD flags);
bool LayeredWindowFunctionPresent();
