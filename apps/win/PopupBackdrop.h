#pragma once
// The page under a pop-up, as the person last saw it, dimmed: the wizard hides its page while a
// pop-up is up (the page's fields are windows of their own and would draw over the pop-up), so
// the pop-up layer shows this picture of the window, taken before the page went, in its place.
#include "sui/win/core/Element.h"
#include "sui/win/elements/DibSection.h"

class PopupBackdrop : public Element {
public:
    PopupBackdrop();

    // Takes the window's client area as it is drawn now (what is still to be painted is painted
    // first), every pixel moved toward `tint` by `tintWeight` of 255. False when it cannot.
    bool Capture(HWND window, COLORREF tint, int tintWeight);

    void Measure(Size available) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;

private:
    DibSection picture_{32};
};
