/*
 * Gives the element tree a host handle through a real hidden popup window, while the overridden
 * window services only record their calls in public counters and lists. The constructor creates
 * the handle and sets it both as the window's handle and as the host window. The destructor clears
 * the host window first and only then destroys the handle.
 */
#include "sui/win/core/TestWindow.h"

#include "host/win/windows.h"

namespace {

constexpr const WCHAR* kClassName = u"SuiTestWindow";

LRESULT TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateHiddenWindow() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = TestWindowProc;
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);  // a second registration fails harmlessly
    // The window has zero size, no parent, and WS_POPUP without WS_VISIBLE, so it never shows on
    // screen.
    return CreateWindowExW(0, kClassName, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

TestWindow::TestWindow(POINT screenOrigin) : screenOrigin_(screenOrigin) {
    HWND hwnd = CreateHiddenWindow();
    SetHwnd(hwnd);
    SetHostWindow(hwnd);
}

TestWindow::~TestWindow() {
    HWND hwnd = GetHwnd();
    SetHostWindow(nullptr);
    if (hwnd) DestroyWindow(hwnd);
}

void TestWindow::InvalidateClientRect(const Rect* rect) { invalidated.push_back(rect ? *rect : Rect{}); }

void TestWindow::SetFocusedElement(Element* element) {
    // An element that cannot interact is ignored and focus stays where it was; null still passes
    // through and clears focus.
    if (element && !element->CanInteract()) return;
    ::SetFocusedElement(element);
}

void TestWindow::RequestDragDetection(Element* element, MouseButtons button) {
    dragDetections.emplace_back(element, button.mask);
}

DWORD TestWindow::DoDragDrop(IUnknown*, MouseButtons, DWORD) { return 0; }

void TestWindow::ClientToScreen(POINT& point) {
    point.x += screenOrigin_.x;
    // Example: with the origin at (100, 50), the client point (10, 20) maps to screen (110, 70).
    point.y += screenOrigin_.y;
}

void TestWindow::LayOut(Size client) {
    if (Element* content = GetContent()) {
        content->Measure(client);
        content->Arrange(Rect{0, 0, client.width, client.height});
    }
}

// Resets every recorded counter and list; the screen origin and the content are kept.
void TestWindow::ClearRecords() {
    layoutRequests = 0;
    invalidated.clear();
    captureCalls = releaseCaptureCalls = fakeMouseMoves = settingsChanges = 0;
    dragDetections.clear();
}
