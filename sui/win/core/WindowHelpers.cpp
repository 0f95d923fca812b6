/*
 * Wraps the Win32 window plumbing for the window host: class registration under names built from
 * the executable's base address, a WindowHandle that owns one HWND and keeps a count of the
 * windows all handles hold, binding elements to HWNDs, style, visibility and size queries, and
 * layered-window calls. An element is bound twice, in the user-data slot and in a named window
 * property. BindCreatedWindow does both from the creation LPARAM, so it expects the Element* to be
 * the create parameter WindowHandle::Create passes on. Registering and unregistering rebuild the
 * class name from the name given, so both calls must use the same name.
 */
#include "sui/win/core/WindowHelpers.h"

#include <cstdint>
#include <utility>

#include "host/win/cursors.h"
#include "host/win/library.h"
#include "host/win/sync.h"
#include "host/win/user.focus.h"
#include "host/win/user.menus.h"
#include "host/win/user.metrics.h"
#include "host/win/user.position.h"
#include "host/win/user.screen.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/core/SuiString.h"
#include "sui/win/core/OsVersion.h"
#include "sui/win/core/SuiRuntime.h"

namespace {

constexpr const WCHAR* kOwningElementProperty = u"LayoutMagicOwningElement";

// Only WindowHandle changes this count: it goes up when a handle takes an HWND and down when a
// handle destroys or detaches one.
int g_windowHelpersLiveWindows = 0;

bool FormatClassName(const WCHAR* name, SuiString& className) {
    auto base = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr)));
    // Formats the name with the executable module's base address in at least 8 hex digits: 'Frame'
    // at 0x400000 gives 'Frame_0x00400000'.
    return className.Format(u"%1_0x%2!08I64x!", name, base);
}

Rect FromRECT(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

// The two layered-window functions, looked up once while the framework runs.
struct LayeredFunctions {
    // Each pointer stays null if its lookup fails, and the Call functions then return false.
    decltype(&UpdateLayeredWindow) update = nullptr;
    decltype(&SetLayeredWindowAttributes) setAttributes = nullptr;
    HMODULE user32 = nullptr;

    LayeredFunctions() {
        if (GetOsVersion().dwMajorVersion >= 6) return;
        user32 = LoadLibraryW(u"user32.dll");
        if (!user32) return;
        update = ProcAs<BOOL(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD)>(
            GetProcAddress(user32, "UpdateLayeredWindow"));
        setAttributes = ProcAs<BOOL(HWND, COLORREF, BYTE, DWORD)>(GetProcAddress(user32, "SetLayeredWindowAttributes"));
    }
    // Releases the library reference that LoadLibraryW took; copying is deleted so the reference
    // is released only once.
    ~LayeredFunctions() {
        if (user32) FreeLibrary(user32);
    }
    LayeredFunctions(const LayeredFunctions&) = delete;
    LayeredFunctions& operator=(const LayeredFunctions&) = delete;
};

LayeredFunctions* g_layered = nullptr;

// Callers check the result for null as well as each pointer.
const LayeredFunctions* Layered() { return ObtainFrameworkSingleton(g_layered); }

}  // namespace

// ---- Window classes ---------------------------------------------------------------------------

ATOM RegisterUiWindowClass(const WCHAR* name, WNDPROC procedure, UINT classStyle) {
    SuiString className;
    // Returns 0 for a null or empty name, a null procedure or a failed name format.
    if (!name || !*name || !procedure || !FormatClassName(name, className)) return 0;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system-color brush is passed as the color index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = className.c_str();
    return RegisterClassExW(&windowClass);
}

void UnregisterUiWindowClass(const WCHAR* name) {
    SuiString className;
    if (name && *name && FormatClassName(name, className)) UnregisterClassW(className.c_str(), GetModuleHandleW(nullptr));
}

void UnregisterClassAtom(ATOM atom) {
    if (atom) UnregisterClassW(MAKEINTATOM(atom), GetModuleHandleW(nullptr));
}

// ---- WindowHandle -----------------------------------------------------------------------------

bool WindowHandle::Create(ATOM classAtom, const WCHAR* title, HWND parent, HMENU menu, DWORD style, DWORD exStyle,
                          void* createParameter) {
    // Any held window is destroyed first. The new window starts at 0,0 with zero size and is
    // counted only if it was created.
    Destroy();
    hwnd_ = CreateWindowExW(exStyle, MAKEINTATOM(classAtom), title, style, 0, 0, 0, 0, parent, menu,
                            GetModuleHandleW(nullptr), createParameter);
    if (hwnd_) ++g_windowHelpersLiveWindows;
    return hwnd_ != nullptr;
}

void WindowHandle::Destroy() {
    if (!hwnd_) return;
    // IsWindow covers a window that was already destroyed elsewhere. The count still drops,
    // because the handle was counted when it was taken.
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    --g_windowHelpersLiveWindows;
}

void WindowHandle::Attach(HWND window) {
    // Attaching the held handle again does nothing, which keeps both the count and the window
    // intact. Otherwise the old window is destroyed and the handle takes ownership of the new one.
    if (window == hwnd_) return;
    Destroy();
    hwnd_ = window;
    if (hwnd_) ++g_windowHelpersLiveWindows;
}

HWND WindowHandle::Detach() {
    if (hwnd_) --g_windowHelpersLiveWindows;
    // Hands the HWND back without destroying it, and the caller owns it from then on.
    return std::exchange(hwnd_, nullptr);
}

int WindowHandle::GetLiveCount() { return g_windowHelpersLiveWindows; }

DWORD WindowHandle::GetStyle() const { return hwnd_ ? static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)) : 0; }
bool WindowHandle::IsVisible() const { return IsWindowShown(hwnd_); }
bool WindowHandle::IsDisabled() const { return IsWindowDisabled(hwnd_); }
Size WindowHandle::GetFrameSize() const { return ::GetFrameSize(hwnd_); }
Size WindowHandle::GetClientSize() const { return ::GetClientSize(hwnd_); }
Size WindowHandle::GetWindowSize() const { return ::GetWindowSize(hwnd_); }
Rect WindowHandle::GetWindowRect() const { return GetWindowRectOnScreen(hwnd_); }
Rect WindowHandle::GetRectInParent() const { return GetWindowRectInParent(hwnd_); }

bool WindowHandle::UpdateLayered(HDC screen, POINT* position, SIZE* size, HDC source, POINT* sourcePosition, COLORREF key,
                                 BLENDFUNCTION* blend, DWORD flags) const {
    return CallUpdateLayeredWindow(hwnd_, screen, position, size, source, sourcePosition, key, blend, flags);
}

// ---- Binding windows and objects ----------------------------------------------------------------

void* GetObjectFromHwnd(HWND window) {
    // The GWLP_USERDATA slot is the only storage, so anything else that writes that slot replaces
    // the object.
    return window ? reinterpret_cast<void*>(GetWindowLongPtrW(window, GWLP_USERDATA)) : nullptr;
}

void SetObjectForHwnd(HWND window, void* object) {
    if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
}

namespace {

bool OfThisThread(HWND window) { return window && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId(); }

}  // namespace

Element* GetOwningElement(HWND window) {
    // Windows of other threads give null and cannot be bound, so element pointers are read and
    // written only on the window's own thread.
    return OfThisThread(window) ? static_cast<Element*>(GetPropW(window, kOwningElementProperty)) : nullptr;
}

void SetOwningElement(HWND window, Element* element) {
    if (!OfThisThread(window)) return;
    if (element) SetPropW(window, kOwningElementProperty, element);
    else RemovePropW(window, kOwningElementProperty);
}

Element* BindCreatedWindow(HWND window, LPARAM createParameter) {
    // For WM_NCCREATE and WM_CREATE the LPARAM is the CREATESTRUCTW, whose lpCreateParams is the
    // create parameter given to CreateWindowExW. A null parameter binds nothing.
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(createParameter);
    auto* element = create ? static_cast<Element*>(create->lpCreateParams) : nullptr;
    if (element) {
        SetObjectForHwnd(window, element);
        SetOwningElement(window, element);
    }
    return element;
}

HANDLE GetWindowProperty(HWND window, const WCHAR* name) {
    // Null windows and null or empty names are rejected before the property call.
    return window && name && *name ? GetPropW(window, name) : nullptr;
}

bool SetWindowProperty(HWND window, const WCHAR* name, HANDLE value) {
    return window && name && *name && SetPropW(window, name, value);
}

HANDLE RemoveWindowProperty(HWND window, const WCHAR* name) {
    return window && name && *name ? RemovePropW(window, name) : nullptr;
}

// ---- Styles, showing and enabling ----------------------------------------------------------------

namespace {

void SetLongBits(HWND window, int index, DWORD mask, bool on) {
    if (!window || mask == 0) return;
    // A read-modify-write of one long: bits 0x3 with mask 0x2 turned off give 0x1. A zero mask
    // changes nothing.
    auto bits = static_cast<DWORD>(GetWindowLongW(window, index));
    bits = on ? bits | mask : bits & ~mask;
    SetWindowLongW(window, index, static_cast<LONG>(bits));
}

}  // namespace

void SetStyleBits(HWND window, DWORD mask, bool on) { SetLongBits(window, GWL_STYLE, mask, on); }
void SetExStyleBits(HWND window, DWORD mask, bool on) { SetLongBits(window, GWL_EXSTYLE, mask, on); }

bool IsWindowShown(HWND window) { return window && IsWindowVisible(window); }

void ShowWindowNoActivate(HWND window, bool show) {
    if (!window) return;
    // Shows or hides the window without moving, sizing, activating or reordering it, and
    // SWP_NOSENDCHANGING skips WM_WINDOWPOSCHANGING.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING |
                     (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// A null handle counts as disabled.
bool IsWindowDisabled(HWND window) { return !window || !IsWindowEnabled(window); }

void SetWindowDisabled(HWND window, bool disabled) {
    if (window) EnableWindow(window, !disabled);
}

bool IsChildWindow(HWND window) { return window && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0; }

// Only WS_CHILD windows report a parent, since GetParent on a top-level window can return its
// owner.
HWND GetParentWindow(HWND window) { return IsChildWindow(window) ? GetParent(window) : nullptr; }

// ---- Measuring ----------------------------------------------------------------------------------

Size GetFrameSize(HWND window) {
    if (!window) return Size{};
    RECT frame{0, 0, 0, 0};
    auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    auto exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
    bool menu = !(style & WS_CHILD) && GetMenu(window) != nullptr;
    // AdjustWindowRectEx on an empty rectangle yields the frame thickness on each side: left -8
    // and right 8 give a width of 16. The menu bar counts only for non-child windows that have a
    // menu.
    AdjustWindowRectEx(&frame, style, menu, exStyle);
    return Size{frame.right - frame.left, frame.bottom - frame.top};
}

Size GetClientSize(HWND window) {
    RECT r{};
    if (!window || !GetClientRect(window, &r)) return Size{};
    return Size{r.right - r.left, r.bottom - r.top};
}

Size GetWindowSize(HWND window) {
    Rect r = GetWindowRectOnScreen(window);
    return Size{r.Width(), r.Height()};
}

Rect GetWindowRectOnScreen(HWND window) {
    RECT r{};
    if (!window || !::GetWindowRect(window, &r)) return Rect{};
    return FromRECT(r);
}

Rect GetWindowRectInParent(HWND window) {
    RECT r{};
    if (!window || !::GetWindowRect(window, &r)) return Rect{};
    // Maps both corners from screen coordinates to the parent's client coordinates; a top-level
    // window keeps screen coordinates.
    if (HWND parent = GetParentWindow(window)) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return FromRECT(r);
}

Rect GetRestoredWindowRect(HWND window) {
    if (!window || IsChildWindow(window)) return Rect{};
    // Only a minimized or maximized window needs its placement, since a normal window's current
    // rectangle is already the restored one. Child windows give an empty rectangle.
    if (!IsIconic(window) && !IsZoomed(window)) return GetWindowRectOnScreen(window);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(window, &placement)) return Rect{};
    Rect r = FromRECT(placement.rcNormalPosition);
    // The placement is in workspace coordinates, which start at the work area's corner.
    if (!(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        // A 40-pixel taskbar on the left gives rcWork.left 40 and rcMonitor.left 0, so the
        // rectangle shifts right by 40.
        if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info))
            r.Offset(info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top);
    }
    return r;
}

// ---- Layered windows --------------------------------------------------------------------------

bool LayeredWindowsAvailable() {
    const LayeredFunctions* layered = Layered();
    // True only when UpdateLayeredWindow was found.
    return layered && layered->update;
}

bool CallUpdateLayeredWindow(HWND window, HDC screen, POINT* position, SIZE* size, HDC source, POINT* sourcePosition,
                             COLORREF key, BLENDFUNCTION* blend, DWORD flags) {
    const LayeredFunctions* layered = Layered();
    // Both Call functions return false when their function was not found, as well as when the call
    // fails.
    return layered && layered->update &&
           layered->update(window, screen, position, size, source, sourcePosition, key, blend, flags);
}

bool CallSetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags) {
    const LayeredFunctions* layered = Layered();
    return layered && layered->setAttributes && layered->setAttributes(window, key, alpha, flags);
}
