#pragma once
// One native child window of the element's host window, kept over the element's border rectangle
// (hidden while the element is hidden or collapsed, disabled with it). The elements that show a
// system control (the RTF viewer, the browser and Flash hosts) hold one.
#include "host/win/windows.h"
#include "sui/win/core/Geometry.h"

class Element;

class NativeChildWindow {
public:
    NativeChildWindow() = default;
    NativeChildWindow(const NativeChildWindow&) = delete;
    NativeChildWindow& operator=(const NativeChildWindow&) = delete;
    ~NativeChildWindow() { Destroy(); }

    // A child of the element's host window of the class (WS_CHILD and, when the element is
    // visible, WS_VISIBLE added); null when there is no host window or the window cannot be made.
    HWND Create(Element& element, const WCHAR* className, DWORD style, DWORD exStyle = 0);
    void Destroy();
    HWND Get() const { return window_; }
    // Follows the element's border rectangle (empty at its corner while collapsed), visibility and
    // enabled state.
    void Follow(Element& element);

private:
    HWND window_ = nullptr;
};
