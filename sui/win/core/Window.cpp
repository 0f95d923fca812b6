// Top-level windows: properties, the frame they apply, their messages and the resize gripper.
#include "sui/win/core/Window.h"

#include "host/win/gdi.draw.h"
#include "host/win/user.animate.h"
#include "host/win/user.focus.h"
#include "host/win/user.menus.h"
#include "host/win/user.metrics.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/user.screen.h"
#include "host/win/user.timers.h"
#include "sui/win/core/Menus.h"
#include "sui/win/core/ResourceReference.h"
#include "sui/win/core/SuiStringSources.h"
#include "sui/win/core/SystemHelpers.h"
#include "sui/win/core/WindowHelpers.h"

SUI_DEFINE_ELEMENT_TYPE(Window, WindowBase, u"Window")

namespace {

// WM_SETICON's slots.
constexpr WPARAM kSmallIconSlot = 0;
constexpr WPARAM kBigIconSlot = 1;

// Opacity text must be an integer from 0 to 255, the range of the layered window's alpha byte that
// ApplyOpacity casts it to; text such as "300" or "-1" fails to parse.
struct OpacityValue {
    using Value = int32_t;
    static bool Parse(const WCHAR* text, Value& value) {
        bool ok = false;
        int32_t parsed = ParseIntegerText(text, &ok);
        if (!ok || parsed < 0 || parsed > 255) return false;
        value = parsed;
        return true;
    }
    static bool Format(Value value, SuiString& text) { return IntegerValue::Format(value, text); }
};

// The table is built once, on the first call; each row ties a property name to a setter and getter
// of Window.
const PropertyTable<Window>& WindowProperties() {
    using W = Window;
    static const PropertyRow<Window> rows[] = {
        Property<BooleanValue, W, &W::SetCanResize, &W::GetCanResize>(u"CanResize"),
        Property<BooleanValue, W, &W::SetCanMinimize, &W::GetCanMinimize>(u"CanMinimize"),
        Property<BooleanValue, W, &W::SetCanMaximize, &W::GetCanMaximize>(u"CanMaximize"),
        Property<BooleanValue, W, &W::SetCanClose, &W::GetCanClose>(u"CanClose"),
        Property<BooleanValue, W, &W::SetHasSystemMenu, &W::GetHasSystemMenu>(u"HasSystemMenu"),
        Property<BooleanValue, W, &W::SetHasResizeGripper, &W::GetHasResizeGripper>(u"HasResizeGripper"),
        Property<BooleanValue, W, &W::SetAlwaysOnTop, &W::GetAlwaysOnTop>(u"AlwaysOnTop"),
        Property<TextValue, W, &W::SetTitleBarIconId, &W::GetTitleBarIconId>(u"TitleBarIconId"),
        Property<TextValue, W, &W::SetAltTabIconId, &W::GetAltTabIconId>(u"AltTabIconId"),
        Property<TextValue, W, &W::SetTitle, &W::GetTitle>(u"Title"),
        Property<TextValue, W, &W::SetMenuId, &W::GetMenuId>(u"MenuId"),
        Property<TextValue, W, &W::SetResizeGripperImageId, &W::GetResizeGripperImageId>(u"ResizeGripperImageId"),
        Property<TextValue, W, &W::SetInitialPositionRegKey, &W::GetInitialPositionRegKey>(u"InitialPositionRegKey"),
        Property<EnumValue<kTitleBarStyleNames>, W, &W::SetTitleBarStyle, &W::GetTitleBarStyle>(u"TitleBarStyle"),
        Property<LengthValue, W, &W::SetPreferredWidth, &W::GetPreferredWidth>(u"PreferredWidth"),
        Property<LengthValue, W, &W::SetPreferredHeight, &W::GetPreferredHeight>(u"PreferredHeight"),
        Property<OpacityValue, W, &W::SetOpacity, &W::GetOpacity>(u"Opacity"),
    };
    static const PropertyTable<Window> table(rows);
    return table;
}

}  // namespace

Window::Window() = default;

// Clearing the handle's links to this object first means that messages the window still gets while
// this object is being destroyed are no longer dispatched to its overrides.
Window::~Window() {
    // The window must not reach this object's overrides while it goes.
    if (HWND hwnd = GetHwnd()) {
        SetObjectForHwnd(hwnd, nullptr);
        SetOwningElement(hwnd, nullptr);
    }
}

// The allocation does not throw, so a null result means the Window could not be made.
Element* Window::Create() { return new (std::nothrow) Window; }

int Window::SetProperty(const WCHAR* name, const WCHAR* value) {
    // The lambda hands the name and value to WindowBase; it is the fallback for names that are not
    // rows of this table.
    return WindowProperties().Set(*this, name, value, [&] { return WindowBase::SetProperty(name, value); });
}

int Window::EnumeratePropertyNames(NameList& names) {
    // Window's own names go into the list first, then WindowBase appends its names after them.
    WindowProperties().Enumerate(names);
    return WindowBase::EnumeratePropertyNames(names);
}

bool Window::GetProperty(const WCHAR* name, SuiString& value) {
    return WindowProperties().Get(*this, name, value, [&] { return WindowBase::GetProperty(name, value); });
}

// ---- Property setters -------------------------------------------------------------------------

int Window::SetFrameFlag(bool& field, bool on) {
    // An unchanged value does no work. ApplyFrame returns early while there is no handle, so a
    // value set before creation is applied later by OnHostWindowChanged.
    if (field == on) return kSuiOk;
    field = on;
    ApplyFrame();
    return kSuiOk;
}

int Window::SetCanResize(bool on) {
    if (canResize_ == on) return kSuiOk;
    canResize_ = on;
    // Before creation only the field changes. A layout is scheduled only once the window has been
    // placed, since OnHostWindowChanged clears positioned_.
    if (GetHwnd()) {
        ApplyResizeFrame();
        if (positioned_) ScheduleLayout();
    }
    return kSuiOk;
}

int Window::SetHasResizeGripper(bool on) {
    if (hasResizeGripper_ == on) return kSuiOk;
    hasResizeGripper_ = on;
    // The whole window is repainted because Paint reads the flag when it decides whether to draw
    // the gripper.
    Invalidate(nullptr);
    return kSuiOk;
}

int Window::SetAlwaysOnTop(bool on) {
    if (alwaysOnTop_ == on) return kSuiOk;
    alwaysOnTop_ = on;
    ApplyAlwaysOnTop();
    return kSuiOk;
}

int Window::SetTitleBarIconId(const WCHAR* id) {
    // A null id compares as the empty string, so clearing an id that is already empty does
    // nothing.
    if (titleBarIconId_.Equals(id ? id : u"")) return kSuiOk;
    titleBarIconId_ = id;
    ApplyFrame();
    return kSuiOk;
}

int Window::SetAltTabIconId(const WCHAR* id) {
    if (altTabIconId_.Equals(id ? id : u"")) return kSuiOk;
    altTabIconId_ = id;
    ApplyAltTabIcon();
    return kSuiOk;
}

// There is no equality check here, so each call reapplies the whole frame, including reloading the
// title-bar icon.
int Window::SetTitle(const WCHAR* title) {
    title_ = title;
    ApplyFrame();
    return kSuiOk;
}

int Window::SetTitleFromResource(UINT id) {
    SuiString text;
    if (!LoadString(text, id)) return kSuiResourceMissing;
    return SetTitle(text.c_str());
}

// The menu is reloaded and the bar replaced on every call, even when the id is the same.
int Window::SetMenuId(const WCHAR* id) {
    menuId_ = id;
    ApplyMenu();
    return kSuiOk;
}

int Window::SetResizeGripperImageId(const WCHAR* id) {
    if (gripperImageId_.Equals(id ? id : u"")) return kSuiOk;
    gripperImageId_ = id;
    gripperImage_.Set(id);
    Invalidate(nullptr);
    return kSuiOk;
}

int Window::SetTitleBarStyle(int32_t style) {
    // Once a handle exists the style can no longer change, and the call fails with
    // kSuiSetOnlyOnce.
    if (GetHwnd()) return kSuiSetOnlyOnce;
    titleBarStyle_ = style;
    return kSuiOk;
}

int Window::SetOpacity(int32_t opacity) {
    if (opacity_ == opacity) return kSuiOk;
    opacity_ = opacity;
    ApplyOpacity();
    return kSuiOk;
}

int Window::SetWindowClassName(const WCHAR* name) {
    if (GetHwnd()) return kSuiSetOnlyOnce;
    windowClassName_ = SuiString(name ? name : u"");
    return kSuiOk;
}

// ---- Applying the frame -----------------------------------------------------------------------

void Window::OnHostWindowChanged() {
    // A new handle starts without any of the stored properties, so every Apply step runs again,
    // and the window counts as not yet placed. WindowBase is told last, after the frame is set up.
    positioned_ = false;
    ApplyFrame();
    ApplyAltTabIcon();
    ApplyResizeFrame();
    ApplyAlwaysOnTop();
    ApplyMenu();
    ApplyOpacity();
    WindowBase::OnHostWindowChanged();
}

void Window::ApplyFrame() {
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    SetWindowTextW(hwnd, title_.c_str());
    SetStyleBits(hwnd, WS_MINIMIZEBOX, canMinimize_);
    // The maximise box is shown only when the window is also resizable, which matches the
    // SC_MAXIMIZE rule in HandleMessage.
    SetStyleBits(hwnd, WS_MAXIMIZEBOX, canMaximize_ && canResize_);
    SetStyleBits(hwnd, WS_SYSMENU, hasSystemMenu_);
    smallIcon_.Destroy();
    if (!titleBarIconId_.IsEmpty()) smallIcon_.LoadSmall(titleBarIconId_.c_str());
    // The message is sent even when no icon was loaded, which clears the small-icon slot when the
    // id is empty.
    SendMessageW(hwnd, WM_SETICON, kSmallIconSlot, reinterpret_cast<LPARAM>(smallIcon_.Get()));
    if (canClose_) {
        // With TRUE the system menu goes back to the default copy. This brings back the Close item
        // that an earlier pass may have deleted.
        GetSystemMenu(hwnd, TRUE);
    } else if (HMENU menu = GetSystemMenu(hwnd, FALSE)) {
        // Close is deleted from the window's own copy of the menu; separators left next to each
        // other or at the ends are then removed.
        DeleteMenu(menu, static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND);
        RemoveRedundantSeparators(menu);
    }
    DrawMenuBar(hwnd);
    // RDW_FRAME repaints the non-client area, so the caption buttons and icon reflect the new
    // style bits.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_NOCHILDREN | RDW_INVALIDATE);
}

void Window::ApplyAltTabIcon() {
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    bigIcon_.Destroy();
    if (!altTabIconId_.IsEmpty()) bigIcon_.LoadLarge(altTabIconId_.c_str());
    SendMessageW(hwnd, WM_SETICON, kBigIconSlot, reinterpret_cast<LPARAM>(bigIcon_.Get()));
}

void Window::ApplyResizeFrame() {
    if (HWND hwnd = GetHwnd()) SetStyleBits(hwnd, WS_THICKFRAME, canResize_);
}

void Window::ApplyAlwaysOnTop() {
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    // The current extended style is read so that SetWindowPos is skipped when topmost already
    // matches. The SWP flags change only the z-order band, not position, size or activation.
    bool topmost = (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    if (topmost == alwaysOnTop_) return;
    SetWindowPos(hwnd, alwaysOnTop_ ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void Window::ApplyMenu() {
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    // When the id is empty or does not resolve to a module and resource name, the handle stays
    // empty, and SetMenu removes the menu bar.
    MenuHandle menu;
    if (!menuId_.IsEmpty()) {
        ResourceReference reference(menuId_.c_str());
        if (reference.IsValid() && reference.HasResourceName() && reference.GetModule())
            menu.LoadFromModule(reference.GetModule(), reference.GetResourceName().c_str());
    }
    HMENU previous = GetMenu(hwnd);
    if (SetMenu(hwnd, menu.Get())) {
        HMENU now = menu.Detach();  // the window owns it from here on
        OnMenuChanged(now);
        // SetMenu does not destroy the menu it replaces, so the old bar is destroyed here unless
        // it is the same handle.
        if (previous && previous != now) DestroyMenu(previous);
    }
    // Adding or removing a menu bar changes the client height, so the content needs a new layout.
    ScheduleLayout();
    DrawMenuBar(hwnd);
}

void Window::ApplyOpacity() {
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    // Full opacity drops the layered style instead of setting alpha 255.
    if (opacity_ == 255) {
        SetExStyleBits(hwnd, WS_EX_LAYERED, false);
        return;
    }
    // Without layered-window support the value stays stored but has no visible effect.
    if (!LayeredWindowsAvailable()) return;
    SetExStyleBits(hwnd, WS_EX_LAYERED, true);
    CallSetLayeredWindowAttributes(hwnd, 0, static_cast<BYTE>(opacity_), LWA_ALPHA);
}

// ---- Messages ---------------------------------------------------------------------------------

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    HWND hwnd = GetHwnd();
    // Cases that break fall through to WindowBase, which receives the same handled flag.
    handled = true;
    switch (message) {
        case WM_CLOSE:
            // The message is answered here, so the default handling never destroys the window.
            // Close is called with asked false, so QueryClose is skipped, as it is for every close
            // that does not come from the user.
            Close(2, false);
            return 0;
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            // Only the minimum tracking size is set; the maximum keeps the system's value.
            info->ptMinTrackSize = POINT{minTrackSize_.width, minTrackSize_.height};
            return 0;
        }
        case WM_NCHITTEST:
            if (hwnd && GripperActive()) {
                // lParam holds screen coordinates. The int16_t casts sign-extend them, so points
                // left of or above the primary monitor stay negative.
                POINT point{static_cast<int16_t>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                            static_cast<int16_t>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
                ScreenToClient(hwnd, &point);
                Rect gripper = GetGripperRect();
                // Reporting the bottom-right border lets the system run the sizing drag from the
                // gripper.
                if (!gripper.IsEmpty() && gripper.Contains(point)) return HTBOTTOMRIGHT;
            }
            break;
        case WM_SYSCOMMAND:
            // The low four bits of wParam are used by the system, so they are masked off before
            // comparing.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    Close(2, true);
                    return 0;
                case SC_MINIMIZE:
                    // Breaking passes the command on to WindowBase to carry out; returning 0
                    // swallows it.
                    if (canMinimize_ && QueryMinimize()) break;
                    return 0;
                case SC_MAXIMIZE: {
                    if (!canResize_ || !canMaximize_) return 0;
                    if (positioned_ && hwnd) {
                        RECT area{};
                        GetWorkAreaForWindow(hwnd, &area);
                        // A work area narrower or shorter than the minimum tracking size refuses
                        // the maximise; for example, an 800-pixel-wide area with a 1024-pixel
                        // minimum width.
                        if (area.right - area.left < minTrackSize_.width || area.bottom - area.top < minTrackSize_.height)
                            return 0;
                    }
                    if (QueryMaximize()) break;
                    return 0;
                }
                default:
                    break;
            }
            break;
        case WM_TIMER:
            OnTimer(static_cast<UINT_PTR>(wParam));
            return 0;
        case WM_INITMENU:
            OnInitMenu(reinterpret_cast<HMENU>(wParam));
            return 0;
        case WM_INITMENUPOPUP:
            OnInitMenuPopup(reinterpret_cast<HMENU>(wParam), LOWORD(static_cast<DWORD_PTR>(lParam)),
                            HIWORD(static_cast<DWORD_PTR>(lParam)) != 0);
            return 0;
        default:
            // The registered message number is only known at run time, so it cannot be a case
            // label. Activate(true) posts it.
            if (message == ActivateAsyncWindowMessage()) {
                if (hwnd) SetActiveWindow(hwnd);
                return 0;
            }
            break;
    }
    return WindowBase::HandleMessage(message, wParam, lParam, handled);
}

// ---- Small operations -------------------------------------------------------------------------

void Window::Activate(bool asynchronous) {
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    // Posting defers the activation until the current message has been handled.
    if (asynchronous)
        PostMessageW(hwnd, ActivateAsyncWindowMessage(), 0, 0);
    else
        SetActiveWindow(hwnd);
}

void Window::BringToForeground() {
    if (HWND hwnd = GetHwnd()) SetForegroundWindow(hwnd);
}
bool Window::IsMinimized() { return GetHwnd() && IsIconic(GetHwnd()); }
bool Window::IsMaximized() { return GetHwnd() && IsZoomed(GetHwnd()); }
void Window::Restore() {
    if (HWND hwnd = GetHwnd()) ShowWindow(hwnd, SW_RESTORE);
}
void Window::RestoreIfMinimized() {
    if (IsMinimized()) Restore();
}
void Window::Minimize() {
    // Sending SC_MINIMIZE goes through HandleMessage, so QueryMinimize is still asked.
    if (canMinimize_ && !IsMinimized()) SendMessageW(GetHwnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
}
void Window::Maximize() {
    // Maximising goes through the same SC_MAXIMIZE path, with its work-area check and
    // QueryMaximize.
    if (canResize_ && canMaximize_ && GetHwnd() && !IsMaximized()) SendMessageW(GetHwnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
}
void Window::RestoreIfMaximized() {
    if (IsMaximized()) Restore();
}
void Window::AnimateToTray() { AnimateTray(true); }
void Window::AnimateFromTray() { AnimateTray(false); }

void Window::AnimateTray(bool toTray) {
    HWND hwnd = GetHwnd();
    // Flying to the tray needs a visible window and flying back needs a hidden one; otherwise the
    // call returns without animating.
    if (!hwnd || IsMinimized() || (IsWindowVisible(hwnd) != FALSE) != toTray) return;
    ANIMATIONINFO animation{};
    animation.cbSize = sizeof animation;
    // The animation is skipped when the system's minimise animation is turned off.
    if (!SystemParametersInfoW(SPI_GETANIMATION, sizeof animation, &animation, 0) || !animation.iMinAnimate) return;
    const Rect restored = GetRestoredWindowRect(hwnd);
    const RECT window{restored.left, restored.top, restored.right, restored.bottom};
    RECT tray{};
    GetNotificationAreaRect(&tray);
    // Swapping the source and target rectangles reverses the direction of the flight.
    DrawAnimatedRects(hwnd, IDANI_CAPTION, toTray ? &window : &tray, toTray ? &tray : &window);
}

bool Window::IsScreenSaverOrFullScreenForeground() { return ::IsScreenSaverOrFullScreenForeground(); }

void Window::SetTimer(UINT_PTR id, UINT milliseconds) {
    // Without a handle the timer is neither set nor remembered for later.
    if (HWND hwnd = GetHwnd()) ::SetTimer(hwnd, id, milliseconds, nullptr);
}
void Window::KillTimer(UINT_PTR id) {
    if (HWND hwnd = GetHwnd()) ::KillTimer(hwnd, id);
}

// ---- Gripper ----------------------------------------------------------------------------------

bool Window::GripperActive() { return canResize_ && hasResizeGripper_ && !IsMaximized(); }

Rect Window::GetGripperRect() {
    HWND hwnd = GetHwnd();
    if (!hwnd) return Rect{};
    // The gripper image's own size is not known until images are decoded: the scroll-bar size.
    Size size{GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)};
    Size client = GetClientSize(hwnd);
    // A client area smaller than one scroll-bar size, such as 10×10 against 17×17, gives an empty
    // rectangle, which both hit-testing and painting skip.
    if (client.width < size.width || client.height < size.height) return Rect{};
    return Rect{client.width - size.width, client.height - size.height, client.width, client.height};
}

void Window::Paint(HDC dc, const Rect* clip, int flags) {
    // The base content is painted first, so the gripper ends up drawn on top of it.
    WindowBase::Paint(dc, clip, flags);
    if (!GripperActive()) return;
    Rect gripper = GetGripperRect();
    // A gripper outside the clip rectangle is not drawn.
    if (gripper.IsEmpty() || !gripper.Intersects(clip)) return;
    RECT area{gripper.left, gripper.top, gripper.right, gripper.bottom};
    DrawFrameControl(dc, &area, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
}
