/*
 * Runs a tooltip pop-up as a five-state machine (hidden, waiting, fading in, shown, fading out)
 * driven by one UiTimer. The owner's mouse events enter through OnOwnerMouseMove and
 * OnOwnerMouseLeave; each Enter… method stops or restarts the timer, and Tick moves the machine on
 * when it fires. The window is created lazily on the first show, sized to the ToolTip child's
 * desired size and placed beside the cursor inside the work area. Fades paint the element into a
 * memory DC and push it with UpdateLayeredWindow at a constant alpha, and the shadows follow each
 * frame.
 */
#include "sui/win/elements/ToolTipWindow.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "host/win/cursors.h"
#include "host/win/library.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.metrics.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/user.screen.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/win/core/OsVersion.h"
#include "sui/win/core/SystemHelpers.h"

SUI_DEFINE_ELEMENT_TYPE(ToolTipWindow, WindowBase, u"ToolTipWindow")

namespace {

constexpr UINT kToolTipFadeStepMs = 40;
constexpr int kToolTipFullLevel = 5;
constexpr int kToolTipDefaultCursorSize = 16;

ATOM g_toolTipClass = 0;

ToolTipWindow* BoundPopup(HWND hwnd) {
    // The window's object is set at WM_CREATE from the create parameter and cleared by
    // DestroyPopup, so this is null before creation and during teardown.
    auto* element = static_cast<Element*>(GetObjectFromHwnd(hwnd));
    return element ? element->As<ToolTipWindow>() : nullptr;
}

LRESULT CALLBACK ToolTipWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        BindCreatedWindow(hwnd, lParam);
        return 0;
    }
    ToolTipWindow* popup = BoundPopup(hwnd);
    // Until CreateWindowExW returns and the handle is attached, GetHwnd differs from hwnd, so
    // early creation messages take the default path.
    if (!popup || popup->GetHwnd() != hwnd) return DefWindowProcW(hwnd, message, wParam, lParam);
    bool handled = false;
    LRESULT result = popup->HandleMessage(message, wParam, lParam, handled);
    return handled ? result : DefWindowProcW(hwnd, message, wParam, lParam);
}

ATOM ToolTipClass() {
    if (!g_toolTipClass) {
        g_toolTipClass = RegisterUiWindowClass(u"__Sui_WndClass_ToolTipWindowWndClass", &ToolTipWindowProc, CS_PARENTDC);
        if (g_toolTipClass) SuiAddShutdownCallback(&UnregisterClassAtShutdown, &g_toolTipClass);
    }
    return g_toolTipClass;
}

BOOL SystemFlag(UINT action) {
    BOOL on = FALSE;
    return SystemParametersInfoW(action, 0, &on, 0) && on;
}

// The current cursor's rectangle relative to its hot spot (16 × 16 at the hot spot when it cannot
// be asked).
Rect CursorExtent() {
    Rect extent{0, 0, kToolTipDefaultCursorSize, kToolTipDefaultCursorSize};
    HCURSOR cursor = GetCursor();
    ICONINFO info{};
    // GetIconInfo hands back bitmaps the caller must delete; a failed query keeps the 16 × 16 box
    // at the hot spot.
    if (!cursor || !GetIconInfo(cursor, &info)) return extent;
    BITMAP bitmap{};
    if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bitmap, &bitmap)) {
        extent = Rect{0, 0, bitmap.bmWidth, bitmap.bmHeight};
    } else if (info.hbmMask && GetObjectW(info.hbmMask, sizeof bitmap, &bitmap)) {
        // A monochrome cursor's mask is twice the cursor's height. For example, a 32 × 64 mask
        // with hot spot (4, 2) gives {-4, -2, 28, 30}.
        extent = Rect{0, 0, bitmap.bmWidth, bitmap.bmHeight / 2};  // the AND mask over the XOR mask
    }
    extent.Offset(-static_cast<int32_t>(info.xHotspot), -static_cast<int32_t>(info.yHotspot));
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return extent;
}

Rect WorkAreaNear(POINT p) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (HMONITOR monitor = MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST); monitor && GetMonitorInfoW(monitor, &info))
        return Rect{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    // Without monitor information, the primary work area is used.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return Rect{work.left, work.top, work.right, work.bottom};
}

}  // namespace

ToolTipPresenter* ToolTipWindow::Make(Element* owner, HWND host, bool rightToLeft, ToolTip* content) {
    auto* popup = new (std::nothrow) ToolTipWindow(owner, host);
    if (!popup) return nullptr;
    popup->SetLayoutDirection(rightToLeft ? 2 : 1);
    // On failure the destructor's RemoveChild finds no content, so the rejected element is neither
    // kept nor deleted.
    if (popup->AddChild(content) != kSuiOk) {
        delete popup;
        return nullptr;
    }
    return popup;
}

ToolTipWindow::ToolTipWindow(Element* owner, HWND host) : owner_(owner), ownerWindow_(host) {}

ToolTipWindow::~ToolTipWindow() {
    // The timer stops first, so no Tick reaches a half-destroyed object.
    timer_.Stop();
    shadow_.Destroy();
    DestroyPopup();
    // The content is handed back to its owner, not deleted.
    RemoveChild(0);
}

int ToolTipWindow::NotAToolTipResult() {
    static int code = 0;
    if (code == 0) {
        code = RegisterSuiResultMessage(u"'ToolTipWindow' elements can only have 'ToolTip' children.");
        // The cached code is cleared at shutdown, so a later framework run registers the message
        // again.
        if (code < 0) SuiAddShutdownCallback([](void*) { code = 0; }, nullptr);
    }
    return code;
}

// ---- Children ----------------------------------------------------------------------------------

int ToolTipWindow::AddChild(Element* child) {
    // A null child is accepted and changes nothing.
    if (!child) return kSuiOk;
    ToolTip* tip = child->As<ToolTip>();
    if (!tip) return NotAToolTipResult();
    if (tip == content_) return kSuiOk;
    // There is at most one child: the previous tip is taken out first. If SetParent then fails,
    // the window is left with no content.
    RemoveChild(0);
    int result = tip->SetParent(this);
    if (result != kSuiOk) return result;
    content_ = tip;
    tip->SetHostWindow(GetHwnd());
    InvalidateLayout();
    return kSuiOk;
}

// The content stays its owner's: taken out, never deleted here.
Element* ToolTipWindow::RemoveChild(int index) {
    if (index != 0 || !content_) return nullptr;
    ToolTip* tip = content_;
    content_ = nullptr;
    tip->SetHostWindow(nullptr);
    tip->SetParent(nullptr);
    return tip;
}

void ToolTipWindow::OnHostWindowChanged() {
    if (content_) content_->SetHostWindow(GetHostHwnd());
}

// ---- The popup ---------------------------------------------------------------------------------

bool ToolTipWindow::EnsurePopup() {
    if (GetHwnd()) return true;
    const ATOM atom = ToolTipClass();
    if (!atom) return false;
    // On Win9x the pop-up is not made top-most.
    const DWORD exStyle = IsWin9x() ? WS_EX_TOOLWINDOW : WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    // It is created at zero size and owned by ownerWindow_; `this` travels as the create parameter
    // for BindCreatedWindow. UpdateLayout gives it its real size.
    HWND hwnd = CreateWindowExW(exStyle, MAKEINTATOM(atom), u"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
                                ownerWindow_, nullptr, GetModuleHandleW(nullptr), static_cast<Element*>(this));
    if (!hwnd) return false;
    Handle().Attach(hwnd);
    SetHostWindow(hwnd);
    UpdateLayout();
    return true;
}

void ToolTipWindow::DestroyPopup() {
    EndLayered();
    buffer_.Free();
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    // Unbinding first keeps the destruction messages away from the element.
    SetObjectForHwnd(hwnd, nullptr);
    SetOwningElement(hwnd, nullptr);
    SetHostWindow(nullptr);
    Handle().Destroy();
}

void ToolTipWindow::UpdateLayout() {
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The content is measured against the primary work area's size, not the monitor the tip will
    // appear on.
    Measure(Size{work.right - work.left, work.bottom - work.top});
    const Size desired = GetDesiredSize();
    SetWindowPos(hwnd, nullptr, 0, 0, desired.width, desired.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The bounds are the element's own client rectangle, so they start at the origin.
    SetBounds(Rect{0, 0, desired.width, desired.height});
    ArrangeContent();
}

void ToolTipWindow::Position() {
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    // The preference order is below the cursor, then above it, then right of it, then left of it.
    // Example: anchor (100, 1000) with a 16 × 16 cursor whose hot spot is at 0 gives a cursor box
    // of {100, 1000, 116, 1016}. A 200 × 30 tip would then sit at {100, 1016, 300, 1046}; with the
    // work area's bottom at 1040 it moves above, to {100, 970, 300, 1000}.
    Rect cursor = CursorExtent();
    cursor.Offset(anchor_.x, anchor_.y);
    const Size size = GetWindowSize(hwnd);
    Rect tip{cursor.left, cursor.bottom, cursor.left + size.width, cursor.bottom + size.height};
    const Rect work = WorkAreaNear(anchor_);
    if (tip.bottom > work.bottom) {
        tip = Rect{tip.left, cursor.top - size.height, tip.right, cursor.top};
        if (tip.top < work.top) {
            tip = Rect{cursor.right, cursor.top, cursor.right + size.width, cursor.top + size.height};
            if (tip.right > work.right) tip = Rect{cursor.left - size.width, cursor.top, cursor.left, cursor.top + size.height};
        }
    }
    // Clamping runs right then left, and bottom then top, so a tip larger than the work area keeps
    // its left and top edges inside.
    if (tip.right > work.right) tip.Offset(work.right - tip.right, 0);
    if (tip.left < work.left) tip.Offset(work.left - tip.left, 0);
    if (tip.bottom > work.bottom) tip.Offset(0, work.bottom - tip.bottom);
    if (tip.top < work.top) tip.Offset(0, work.top - tip.top);
    SetWindowPos(hwnd, nullptr, tip.left, tip.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
}

// ---- The state machine -------------------------------------------------------------------------

void ToolTipWindow::ShowAt(POINT clientPoint) {
    POINT screen = clientPoint;
    // A show request is handled like a mouse move at that point.
    if (ownerWindow_) ::ClientToScreen(ownerWindow_, &screen);
    OnOwnerMouseMove(screen);
}

void ToolTipWindow::Hide(bool reset) { OnOwnerMouseLeave(reset); }

void ToolTipWindow::SetOwnerWindow(HWND owner) {
    if (owner == ownerWindow_) return;
    // The pop-up and its shadows are owned by the old window (and would die with it): hidden and
    // gone now, made again for the new one on the next show.
    EnterHidden();
    shownSinceHover_ = false;
    shadow_.Destroy();
    DestroyPopup();
    ownerWindow_ = owner;
}

void ToolTipWindow::OnOwnerMouseMove(POINT screenPoint) {
    // A hidden tip that has not been shown since the hover began starts waiting. A waiting tip
    // restarts only when the pointer leaves the hover rectangle. Every other state ignores moves.
    if (state_ != kHidden || shownSinceHover_) {
        if (state_ != kWaiting) return;
        UINT width = 0, height = 0;
        if (!SystemParametersInfoW(SPI_GETMOUSEHOVERWIDTH, 0, &width, 0)) width = 4;
        if (!SystemParametersInfoW(SPI_GETMOUSEHOVERHEIGHT, 0, &height, 0)) height = 4;
        // Example: with a hover width of 4 and anchor x at 100, a move to x 104 keeps the wait
        // running, while x 105 re-anchors and restarts it.
        if (std::abs(screenPoint.x - anchor_.x) <= static_cast<int>(width) &&
            std::abs(screenPoint.y - anchor_.y) <= static_cast<int>(height))
            return;
    }
    anchor_ = screenPoint;
    EnterWaiting();
}

void ToolTipWindow::OnOwnerMouseLeave(bool resetShown) {
    // Clearing the flag lets the next hover show the tip again.
    if (resetShown) shownSinceHover_ = false;
    if (state_ == kHidden || state_ == kWaiting) EnterHidden();
    else BeginHiding();
}

void ToolTipWindow::OnMouseLeave() {
    shownSinceHover_ = false;
    BeginHiding();
}

int32_t ToolTipWindow::ShowDelay() {
    const int32_t own = content_ ? content_->GetMillisecondsBeforeShow() : -1;
    // A negative value from the ToolTip means unset. A value of 0 makes EnterWaiting show the tip
    // at once.
    return own >= 0 ? own : static_cast<int32_t>(GetDoubleClickTime());
}

int32_t ToolTipWindow::HideDelay() {
    const int32_t own = content_ ? content_->GetMillisecondsBeforeHide() : -1;
    // The product is taken in 64 bits and capped. An explicit 0 means EnterShown starts no timer,
    // so the tip stays until the pointer leaves.
    return own >= 0 ? own : static_cast<int32_t>(std::min<int64_t>(int64_t{GetDoubleClickTime()} * 10, INT32_MAX));
}

void ToolTipWindow::EnterHidden() {
    timer_.Stop();
    state_ = kHidden;
    level_ = 0;
    if (HWND hwnd = GetHwnd()) ShowWindow(hwnd, SW_HIDE);
    EndLayered();
    // Alpha 0 makes Update destroy both shadow windows.
    shadow_.Update(ownerWindow_, Rect{}, 0, false);  // alpha 0: the shadows go
}

void ToolTipWindow::EnterWaiting() {
    timer_.Stop();
    state_ = kWaiting;
    const int32_t delay = ShowDelay();
    if (delay <= 0) {
        BeginShowing();
        return;
    }
    timer_.Start(static_cast<UINT>(delay), &OnTimer, this);
}

bool ToolTipWindow::FadeAnimationPossible() {
    return IsWin2000OrLater() && LayeredWindowFunctionPresent() && SystemFlag(SPI_GETTOOLTIPANIMATION);
}

bool ToolTipWindow::PrepareLayered() {
    HWND hwnd = GetHwnd();
    if (!hwnd) return false;
    if (!memory_.Get() && !memory_.Create()) return false;
    SetBkMode(memory_.Get(), TRANSPARENT);
    // The style may fail to take; the caller then shows or hides the tip without fading.
    SetExStyleBits(hwnd, WS_EX_LAYERED, true);
    return (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

void ToolTipWindow::EndLayered() {
    if (HWND hwnd = GetHwnd()) SetExStyleBits(hwnd, WS_EX_LAYERED, false);
    memory_.Delete();
}

void ToolTipWindow::EnterFadingIn() {
    if (!FadeAnimationPossible() || !PrepareLayered()) {
        ShowFully();
        return;
    }
    state_ = kFadingIn;
    timer_.Start(kToolTipFadeStepMs, &OnTimer, this);
    // When a fade-out is reversed, the level climbs from where it stands. From hidden it starts at
    // 1, so the first frame is already visible.
    level_ = std::max(level_, 1);
    ShowWindow(GetHwnd(), SW_SHOWNOACTIVATE);
    // RenderLevel may switch straight to shown or hidden, replacing the timer just started.
    RenderLevel();
}

void ToolTipWindow::EnterShown() {
    timer_.Stop();
    state_ = kShown;
    const int32_t delay = HideDelay();
    if (delay > 0) timer_.Start(static_cast<UINT>(delay), &OnTimer, this);
}

void ToolTipWindow::EnterFadingOut() {
    if (!FadeAnimationPossible() || !PrepareLayered()) {
        EnterHidden();
        return;
    }
    state_ = kFadingOut;
    timer_.Start(kToolTipFadeStepMs, &OnTimer, this);
    // The level is capped at 4, so the first frame of a fade from a fully shown tip is already
    // dimmer.
    level_ = std::min(level_, kToolTipFullLevel - 1);
    RenderLevel();
}

void ToolTipWindow::BeginShowing() {
    if (state_ == kFadingIn || state_ == kShown) return;
    // Reversing a fade-out keeps the current layout and position.
    if (state_ == kFadingOut) {
        EnterFadingIn();
        return;
    }
    if (!EnsurePopup()) return;
    // Layout and position are redone on each fresh show, after the pop-up exists.
    UpdateLayout();
    Position();
    EnterFadingIn();
}

void ToolTipWindow::BeginHiding() {
    if (state_ == kFadingIn || state_ == kShown) EnterFadingOut();
    else if (state_ != kFadingOut) EnterHidden();
}

void ToolTipWindow::ShowFully() {
    if (state_ == kShown) return;
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    // Only a tip that was not on screen is placed. A fade-in keeps the place BeginShowing gave it.
    if (state_ == kHidden || state_ == kWaiting) Position();
    // This flag is what keeps a tip that hid itself from reappearing while the pointer stays on
    // the element.
    shownSinceHover_ = true;
    level_ = kToolTipFullLevel;
    // The window is taken out of layered mode so normal painting draws it; UpdateWindow paints it
    // before the shadows appear.
    EndLayered();
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    shadow_.Update(ownerWindow_, GetWindowRectOnScreen(hwnd), 255, false);
    EnterShown();
}

void ToolTipWindow::RenderLevel() {
    if (level_ <= 0) {
        level_ = 0;
        EnterHidden();
        return;
    }
    if (level_ >= kToolTipFullLevel) {
        level_ = kToolTipFullLevel;
        ShowFully();
        return;
    }
    HWND hwnd = GetHwnd();
    const Size size = GetClientSize(hwnd);
    // Example: level 1 gives alpha 51, 3 gives 153 and 4 gives 204.
    const auto alpha = static_cast<uint8_t>(level_ * 255 / kToolTipFullLevel);
    bool drawn = false;
    if (size.width > 0 && size.height > 0) {
        buffer_.Ensure(memory_.Get(), size.width, size.height);
        if (buffer_.GetBitmap()) {
            SelectObjectScope selected(memory_.Get(), buffer_.GetBitmap());
            // The element tree is painted into the back buffer.
            Paint(memory_.Get(), nullptr, 0);
            POINT origin{0, 0};
            SIZE extent{size.width, size.height};
            // The blend's format flag is 0, so the bitmap's own alpha is ignored and only the
            // constant alpha fades the tip. The position is null, so the window does not move.
            BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, 0};
            drawn = UpdateLayeredWindowAtRunTime(hwnd, nullptr, &extent, memory_.Get(), &origin, &blend, ULW_ALPHA);
        }
    }
    if (!drawn) {
        // No layered picture can be had: the tip shows or goes without fading.
        if (state_ == kFadingOut) EnterHidden();
        else ShowFully();
        return;
    }
    // The shadows are forced to repaint at the tip's alpha.
    shadow_.Update(ownerWindow_, GetWindowRectOnScreen(hwnd), alpha, true);
}

// The context is the `this` given to timer_.Start.
void ToolTipWindow::OnTimer(UiTimer*, void* popup) { static_cast<ToolTipWindow*>(popup)->Tick(); }

void ToolTipWindow::Tick() {
    switch (state_) {
    // The wait is over, so the tip shows.
    case kWaiting: BeginShowing(); break;
    case kFadingIn:
        // Each 40 ms tick moves the fade one level until RenderLevel reaches 0 or 5.
        ++level_;
        RenderLevel();
        break;
    // The display time is over, so the tip starts hiding.
    case kShown: BeginHiding(); break;
    case kFadingOut:
        --level_;
        RenderLevel();
        break;
    // A tick in the hidden state only stops the timer.
    default: timer_.Stop(); break;
    }
}

// ---- Messages ----------------------------------------------------------------------------------

LRESULT ToolTipWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    switch (message) {
    case WM_NCHITTEST:
        handled = true;
        // The pointer passes through the tip to the window under it.
        return HTTRANSPARENT;
    case WM_ACTIVATE:
        // The tip never keeps the activation: it goes back to the window that lost it.
        if (LOWORD(wParam) != WA_INACTIVE && lParam) SetActiveWindow(reinterpret_cast<HWND>(lParam));
        handled = true;
        return 0;
    case WM_MOVE:
    case WM_SIZE: {
        LRESULT result = WindowBase::HandleMessage(message, wParam, lParam, handled);
        // The shadows move with the tip only while it is on screen.
        if (state_ != kHidden && state_ != kWaiting) shadow_.Follow(ownerWindow_, GetWindowRectOnScreen(GetHwnd()));
        return result;
    }
    default: return WindowBase::HandleMessage(message, wParam, lParam, handled);
    }
}
