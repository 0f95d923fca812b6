/*
 * Creates, moves and destroys the one native child window that stands for an element. Create
 * replaces any earlier window and places the new one over the element's border rectangle in the
 * host window; Follow is called afterwards to bring position, visibility and enabled state up to
 * date. Destroy clears the handle before destroying the window.
 */
#include "sui/win/elements/NativeChildWindow.h"

#include "host/win/user.focus.h"
#include "host/win/user.position.h"
#include "sui/win/core/Element.h"

HWND NativeChildWindow::Create(Element& element, const WCHAR* className, DWORD style, DWORD exStyle) {
    // Any earlier window goes first, so one object never holds two windows.
    Destroy();
    HWND host = element.GetHostHwnd();
    // No host, or a host handle that no longer names a window, gives null.
    if (!host || !IsWindow(host)) return nullptr;
    Rect rect = element.GetBorderRect();
    bool shown = element.IsEffectivelyVisible() && !element.IsEffectivelyCollapsed();
    window_ = CreateWindowExW(exStyle, className, u"", style | WS_CHILD | (shown ? WS_VISIBLE : 0), rect.left, rect.top,
                              rect.Width(), rect.Height(), host, nullptr, nullptr, nullptr);
    // Visibility is set through WS_VISIBLE at creation; only the disabled state needs a call
    // afterwards.
    if (window_ && element.IsEffectivelyDisabled()) EnableWindow(window_, FALSE);
    return window_;
}

void NativeChildWindow::Destroy() {
    // Taken out first, so that anything the destruction calls back finds no window.
    HWND window = window_;
    window_ = nullptr;
    if (window && IsWindow(window)) DestroyWindow(window);
}

void NativeChildWindow::Follow(Element& element) {
    if (!window_) return;
    Rect rect = element.GetBorderRect();
    bool collapsed = element.IsEffectivelyCollapsed();
    // While collapsed the rectangle shrinks to zero size at its top-left corner, and the window is
    // hidden below as well.
    if (collapsed) rect.right = rect.left, rect.bottom = rect.top;
    MoveWindow(window_, rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
    // SW_SHOWNA shows the window without activating it, so following the element does not move
    // activation.
    ShowWindow(window_, element.IsEffectivelyVisible() && !collapsed ? SW_SHOWNA : SW_HIDE);
    EnableWindow(window_, element.IsEffectivelyDisabled() ? FALSE : TRUE);
}
