/*
 * Creates a hidden popup window that sends its messages to the WindowBase element given at
 * construction, and unhooks that element on destruction. The element is tied to the HWND during
 * WM_NCCREATE, because that is where CreateWindowExW's create parameter first arrives. Later
 * messages go to HandleMessage and fall back to DefWindowProcW when they are not handled.
 * ClearRecords runs whatever is queued before zeroing the counters. TakePosted removes one kind of
 * message so a test can inspect it.
 */
#include "tests/sui/win/core/HiddenWindow.h"

#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/windows.h"

namespace suitest {

namespace {

constexpr const WCHAR* kClassName = u"SuiHiddenTestWindow";

// WM_NCCREATE and WM_CREATE always go to DefWindowProcW. Other messages reach the element only
// while its own handle equals this hwnd.
LRESULT CALLBACK HiddenWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The element pointer passed as CreateWindowExW's last argument arrives here in
    // lpCreateParams.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* element = static_cast<Element*>(create->lpCreateParams);
        SetObjectForHwnd(hwnd, element);
        SetOwningElement(hwnd, element);
    }
    auto* element = static_cast<Element*>(GetObjectFromHwnd(hwnd));
    WindowBase* window = element ? element->As<WindowBase>() : nullptr;
    if (window && message != WM_NCCREATE && message != WM_CREATE && window->GetHwnd() == hwnd) {
        bool handled = false;
        LRESULT result = window->HandleMessage(message, wParam, lParam, handled);
        if (handled) return result;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

HiddenWindow::HiddenWindow(POINT screenOrigin, Size clientSize) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &HiddenWindowProc;
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);  // a second registration fails harmlessly
    // WS_POPUP with no parent. The element pointer rides along as the create parameter read in
    // WM_NCCREATE.
    HWND hwnd = CreateWindowExW(0, kClassName, u"", WS_POPUP | WS_CLIPCHILDREN, screenOrigin.x, screenOrigin.y,
                                clientSize.width, clientSize.height, nullptr, nullptr, nullptr,
                                static_cast<Element*>(this));
    Handle().Attach(hwnd);
    SetHostWindow(hwnd);
    // Messages posted while the window was set up run now, so the counters start at zero for the
    // test.
    ClearRecords();
}

// Clears the HWND-to-element link, so any later message to this hwnd finds no object and goes to
// DefWindowProcW.
HiddenWindow::~HiddenWindow() {
    if (HWND hwnd = GetHwnd()) {
        SetObjectForHwnd(hwnd, nullptr);
        SetOwningElement(hwnd, nullptr);
    }
    SetHostWindow(nullptr);
}

void HiddenWindow::LayOut(Size client) {
    // SWP_NOMOVE keeps the screen origin and changes only the size; the content is then arranged
    // directly.
    SetWindowPos(GetHwnd(), nullptr, 0, 0, client.width, client.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ArrangeContent();
}

std::vector<std::pair<WPARAM, LPARAM>> HiddenWindow::TakePosted(UINT message) {
    std::vector<std::pair<WPARAM, LPARAM>> taken;
    MSG msg{};
    while (PeekMessageW(&msg, GetHwnd(), message, message, PM_REMOVE)) taken.emplace_back(msg.wParam, msg.lParam);
    return taken;
}

void HiddenWindow::ClearRecords() {
    // What the elements asked of the window so far runs now (a pending layout too), and is not
    // what the test looks at afterwards.
    MSG msg{};
    // Dispatches every message on the thread's queue, whatever window it belongs to, until the
    // queue is empty.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    layoutRequests = 0;
    layoutPasses = 0;
    invalidated.clear();
    settingsChanges = 0;
}

}  // namespace suitest
