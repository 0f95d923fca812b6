/*
 * Hosts a native control inside an element as a pair of windows: a wrapper window that paints
 * nothing, made a child of the element's host window, and the control made inside the wrapper.
 * CreateWindows builds the wrapper, then the control, then subclasses the control with
 * SubclassProcedure and registers a drop-target proxy. DestroyWindows undoes all of this, and it
 * runs on re-creation, on destruction and on WM_DESTROY from either window. PositionWindows clips
 * the wrapper to the content rectangles of the ancestors that share the host window, and it shifts
 * the control inside the wrapper so the clipped parts stay hidden. The control's focus, mouse and
 * capture messages are passed to the root window, and virtual hooks let derived kinds take
 * notifications, commands and raw messages.
 */
#include "sui/win/elements/ChildHwnd.h"

#include <algorithm>
#include <new>
#include <utility>

#include "host/win/ole.dragdrop.h"
#include "host/win/user.edit.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/win/core/Element.h"
#include "sui/win/core/SystemHelpers.h"
#include "sui/win/core/WindowBase.h"
#include "sui/win/core/WindowHelpers.h"

// The drop target of a native control: drags over it are the host window's, as if the control
// were not there. Counted; the owner lets go of it when the control goes.
class ChildHwndDropTargetProxy final : public IDropTarget {
public:
    // owner_ stays set until Revoke clears it; from then on every drag call answers with effect 0
    // and touches no window.
    explicit ChildHwndDropTargetProxy(ChildHwnd* owner) : owner_(owner) {}

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(riid, IID_IDropTarget) && !IsEqualIID(riid, IID_IUnknown)) return E_NOINTERFACE;
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    // The count starts at 0; the owner's AddRef gives the first reference, and any references OLE
    // takes come on top of it.
    ULONG AddRef() override { return ++references_; }
    // The destructor is private, so the last Release is the only way the proxy is deleted.
    ULONG Release() override {
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    // The data object is kept because the DragOver calls that follow do not receive it.
    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override {
        SetData(data);
        return DragOver(keyState, point, effect);
    }
    HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) override {
        // The answer stays 0, meaning no drop, when there is no host window or no drag has
        // entered.
        DWORD offered = effect ? *effect : 0;
        DWORD answer = 0;
        if (WindowBase* window = HostWindow(); window && data_)
            answer = window->DragOverAt(data_, offered, MouseButtonsFromKeyState(keyState), ModifiersFromKeyState(keyState),
                                        POINT{point.x, point.y});
        if (effect) *effect = answer;
        return S_OK;
    }
    // DragLeaveAll is sent only while data is held, that is, after a DragEnter that has not yet
    // ended.
    HRESULT DragLeave() override {
        if (WindowBase* window = HostWindow(); window && data_) window->DragLeaveAll();
        SetData(nullptr);
        return S_OK;
    }
    // Drop uses the data object passed to it, not the stored one, and clears the stored one
    // afterwards because OLE sends no DragLeave after a drop.
    HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override {
        DWORD offered = effect ? *effect : 0;
        DWORD answer = 0;
        if (WindowBase* window = HostWindow(); window && data)
            answer = window->DropAt(data, MouseButtonsFromKeyState(keyState), ModifiersFromKeyState(keyState), offered,
                                    POINT{point.x, point.y});
        if (effect) *effect = answer;
        SetData(nullptr);
        return S_OK;
    }
    void Revoke() {
        owner_ = nullptr;
        SetData(nullptr);
    }

private:
    ~ChildHwndDropTargetProxy() { SetData(nullptr); }
    // Goes from the owner to its element and then to the root window; the result is null once the
    // proxy is revoked or the element is detached.
    WindowBase* HostWindow() const {
        Element* element = owner_ ? owner_->GetElement() : nullptr;
        return element ? element->GetRootWindow() : nullptr;
    }
    // The new object is AddRef'd before the old one is released, so setting the same object again
    // never drops its count to zero.
    void SetData(IDataObject* data) {
        if (data) data->AddRef();
        if (data_) data_->Release();
        data_ = data;
    }

    ULONG references_ = 0;
    ChildHwnd* owner_;
    IDataObject* data_ = nullptr;
};

namespace {

// Registered on first use by WrapperClass; a shutdown callback unregisters it.
ATOM g_wrapperClass = 0;
// The clip starts as {0, 0, kNoClip, kNoClip} and only ever shrinks through intersections.
constexpr LONG kNoClip = 1073741823;

RECT WrapperToRect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// An empty overlap becomes a zero-size rectangle, so widths and heights are never negative:
// a{0,0,10,10} and b{20,0,30,10} give {20,0,10,10}, which collapses to {20,0,20,0}.
RECT WrapperIntersection(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) r = RECT{r.left, r.top, r.left, r.top};
    return r;
}

bool WrapperSameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

RECT WrapperRectInParent(HWND window) { return WrapperToRect(GetWindowRectInParent(window)); }

}  // namespace

// Bit 1 of the modifier mask maps to MK_CONTROL and bit 2 to MK_SHIFT; button bits 1, 2 and 4 map
// to left, right and middle. The delta goes into the high word as a WORD, so -120 is stored as
// 0xFF88 and reads back as signed. Each screen coordinate is cut to 16 bits.
void SendMouseWheel(HWND target, int delta, POINT screenPoint) {
    WPARAM keys = 0;
    const int modifiers = GetModifierKeys().mask, buttons = GetMouseButtons().mask;
    if (modifiers & 1) keys |= MK_CONTROL;
    if (modifiers & 2) keys |= MK_SHIFT;
    if (buttons & 1) keys |= MK_LBUTTON;
    if (buttons & 2) keys |= MK_RBUTTON;
    if (buttons & 4) keys |= MK_MBUTTON;
    const auto wParam = static_cast<WPARAM>(MAKELONG(static_cast<WORD>(keys), static_cast<WORD>(delta)));
    const auto lParam = static_cast<LPARAM>(MAKELONG(static_cast<WORD>(screenPoint.x), static_cast<WORD>(screenPoint.y)));
    SendMessageW(target, WM_MOUSEWHEEL, wParam, lParam);
}

// The control id is allocated once for each object and becomes the wrapper's child id; a null
// class name is stored as empty.
ChildHwnd::ChildHwnd(const WCHAR* className) : controlId_(AllocateControlId()) { className_.Assign(className ? className : u""); }

// The windows go first, so the control no longer uses the font when the font is released.
ChildHwnd::~ChildHwnd() {
    DestroyWindows();
    font_.Release();
}

// CS_PARENTDC lets the wrapper draw with its parent's device context; the registration is done
// once for the whole process.
ATOM ChildHwnd::WrapperClass() {
    if (!g_wrapperClass) {
        g_wrapperClass = RegisterUiWindowClass(u"__Sui_WndClass_ChildHwndWrapperWndClass", &WrapperProcedure, CS_PARENTDC);
        if (g_wrapperClass) SuiAddShutdownCallback(&UnregisterClassAtShutdown, &g_wrapperClass);
    }
    return g_wrapperClass;
}

// ---- Defaults of the virtual operations ----------------------------------------------------------

LRESULT ChildHwnd::OnNativeCommand(UINT, bool& handled) {
    // Not handled, so the wrapper's WM_COMMAND falls through to DefWindowProc.
    handled = false;
    return 0;
}

LRESULT ChildHwnd::OnNativeNotify(NMHDR*, bool& handled) {
    handled = false;
    return 0;
}

// Not handled, so SubclassProcedure passes the message on to the control's own procedure.
LRESULT ChildHwnd::HookNativeMessage(UINT, WPARAM, LPARAM, bool& handled) {
    handled = false;
    return 0;
}

LRESULT ChildHwnd::WrapperWindowProc(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    handled = false;
    switch (message) {
        // The pair is torn down but the message stays unhandled, so DefWindowProc still runs for
        // the wrapper.
        case WM_DESTROY:
            DestroyWindows();
            return 0;
        case WM_PAINT: {
            // The wrapper shows nothing of its own.
            PAINTSTRUCT paint{};
            if (BeginPaint(wrapper_, &paint)) EndPaint(wrapper_, &paint);
            handled = true;
            return 0;
        }
        case WM_ERASEBKGND:
            handled = true;
            return 1;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            // Only notifications from the control bound to this object reach the hook; any other
            // sender gets 0 and then DefWindowProc.
            if (!header || !header->hwndFrom || GetObjectFromHwnd(header->hwndFrom) != this) return 0;
            return OnNativeNotify(header, handled);
        }
        case WM_COMMAND:
            // A zero lParam means the command comes from a menu or an accelerator, not from a
            // control; the notification code is the high word of wParam.
            if (lParam == 0) return 0;
            return OnNativeCommand(HIWORD(static_cast<DWORD_PTR>(wParam)), handled);
        default:
            return 0;
    }
}

// Does nothing before the control exists; CreateWindows calls it last, once the subclass and the
// drop target are in place.
void ChildHwnd::ApplyInitialState() {
    if (!native_) return;
    UpdateEnabled();
    UpdateVisibility();
    UpdateFont();
}

// Made with WS_VISIBLE at size zero with child id 1; the wrapper's visibility decides whether it
// shows, and PositionWindows gives it its size.
HWND ChildHwnd::CreateNativeWindow(HWND parent) {
    return CreateWindowExW(0, className_.c_str(), u"", GetNativeStyle() | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(1)), nullptr, nullptr);
}

void ChildHwnd::DestroyNativeWindow(HWND native) {
    if (native && IsWindow(native)) DestroyWindow(native);
}

// Returns false when the bounds already match, so an unchanged layout skips both SetWindowPos and
// the repaint.
bool ChildHwnd::SetNativeBounds(HWND native, const RECT& rect) {
    if (!native) return false;
    if (WrapperSameRect(WrapperRectInParent(native), rect)) return false;
    SetWindowPos(native, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOZORDER);
    return true;
}

// ---- The pair of windows -------------------------------------------------------------------------

bool ChildHwnd::CreateWindows() {
    // Starts from no windows. On return false, lastCreateError_ is 0 when there was no usable host
    // window and nonzero when a window could not be made.
    DestroyWindows();
    lastCreateError_ = 0;
    Element* element = GetElement();
    HWND host = element ? element->GetHostHwnd() : nullptr;
    if (!host || !IsWindow(host) || !WindowAllowsChildWindows(host)) return false;
    ATOM atom = WrapperClass();
    if (atom) {
        // this is passed as the creation parameter, and WrapperProcedure binds it to the wrapper
        // during WM_CREATE.
        wrapper_ = CreateWindowExW(0, MAKEINTATOM(atom), u"", WS_CHILD, 0, 0, 0, 0, host,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(controlId_)), nullptr, this);
    }
    if (wrapper_) native_ = CreateNativeWindow(wrapper_);
    if (!native_) {
        lastCreateError_ = GetLastError();
        // GetLastError can be 0 after a failed creation; this keeps a failure from ever being
        // reported as 0.
        if (lastCreateError_ == 0) lastCreateError_ = ERROR_INVALID_WINDOW_HANDLE;
        DestroyWindows();
        return false;
    }
    // The object is bound before the procedure is swapped, so SubclassProcedure finds it from the
    // very first message.
    SetObjectForHwnd(native_, this);
    originalProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(native_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProcedure)));
    SetOwningElement(native_, element);
    RegisterDropTarget();
    ApplyInitialState();
    return native_ != nullptr;
}

void ChildHwnd::DestroyWindows() {
    // The drop target is revoked first, while native_ still names the control.
    RevokeDropTarget();
    // Clearing the fields before destroying anything makes nested calls, such as WM_DESTROY from
    // the windows being destroyed, find nothing left to do.
    HWND native = std::exchange(native_, nullptr);
    HWND wrapper = std::exchange(wrapper_, nullptr);
    WNDPROC original = std::exchange(originalProc_, nullptr);
    tracking_ = false;
    if (native && IsWindow(native)) {
        SetOwningElement(native, nullptr);
        SetObjectForHwnd(native, nullptr);
        // The original procedure is put back before DestroyWindow, so the control's destruction
        // messages no longer pass through SubclassProcedure.
        if (original) SetWindowLongPtrW(native, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    }
    DestroyNativeWindow(native);
    if (wrapper && IsWindow(wrapper)) {
        SetObjectForHwnd(wrapper, nullptr);
        DestroyWindow(wrapper);
    }
}

bool ChildHwnd::PositionWindows(const RECT& rect, const SIZE* nativeSize) {
    Element* element = GetElement();
    HWND host = element ? element->GetHostHwnd() : nullptr;
    if (!wrapper_ || !host) return false;
    RECT clip{0, 0, kNoClip, kNoClip};
    POINT offset{0, 0};
    // rect is in the parent's coordinates; each ancestor up to the window base, or up to one
    // hosted by another window, adds its offset and cuts the clip to its content rectangle.
    for (Element* ancestor = element->GetParent(); ancestor && ancestor->GetHostHwnd() == host && !ancestor->IsWindowBase();
         ancestor = ancestor->GetParent()) {
        POINT pt{0, 0};
        ancestor->MapPointFromChild(pt);
        offset.x += pt.x;
        offset.y += pt.y;
        clip = RECT{clip.left + pt.x, clip.top + pt.y, clip.right + pt.x, clip.bottom + pt.y};
        clip = WrapperIntersection(clip, WrapperToRect(ancestor->GetContentRect()));
    }
    RECT target{rect.left + offset.x, rect.top + offset.y, rect.right + offset.x, rect.bottom + offset.y};
    RECT visible = WrapperIntersection(target, clip);
    bool changed = false;
    if (!WrapperSameRect(WrapperRectInParent(wrapper_), visible)) {
        SetWindowPos(wrapper_, nullptr, visible.left, visible.top, visible.right - visible.left, visible.bottom - visible.top,
                     SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOZORDER);
        changed = true;
    }
    // Example: target.left 40 and visible.left 60, so 20 px are clipped; left = min(40 - 60, 0) =
    // -20, which puts the control 20 px left of the wrapper and hides the clipped strip. With no
    // clipping the value is 0.
    LONG left = std::min<LONG>(target.left - visible.left, 0), top = std::min<LONG>(target.top - visible.top, 0);
    // nativeSize lets a control keep a size of its own instead of taking the target's size.
    LONG width = nativeSize ? nativeSize->cx : target.right - target.left;
    LONG height = nativeSize ? nativeSize->cy : target.bottom - target.top;
    if (native_ && SetNativeBounds(native_, RECT{left, top, left + width, top + height})) changed = true;
    if (changed) InvalidateNative();
    return changed;
}

void ChildHwnd::UpdateVisibility() {
    Element* element = GetElement();
    if (!wrapper_ || !element) return;
    // Only the wrapper is shown or hidden; the control keeps its WS_VISIBLE style.
    bool shown = element->IsEffectivelyVisible() && !element->IsEffectivelyCollapsed();
    constexpr UINT kKeep = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;
    // Enabled before it shows, hidden before it is disabled: never a visible window that takes
    // input it should not.
    if (shown) {
        UpdateEnabled();
        SetWindowPos(wrapper_, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | kKeep);
    } else {
        SetWindowPos(wrapper_, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | kKeep);
        UpdateEnabled();
    }
}

void ChildHwnd::UpdateEnabled() {
    Element* element = GetElement();
    if (!wrapper_ || !element) return;
    // The control stays enabled; its disabled parent keeps input from it.
    EnableWindow(wrapper_, element->IsEffectivelyVisible() && !element->IsEffectivelyDisabled() ? TRUE : FALSE);
}

void ChildHwnd::UpdateFont() {
    // The old font is released even when there is no control, so a later call always starts from
    // no font.
    font_.Release();
    Element* element = GetElement();
    if (!native_ || !element) return;
    FontDescription description;
    element->ResolveFont(description, FontDescription::kFontBits);
    font_.SetFromDescription(description);
    // WM_SETFONT is sent with a zero lParam, which asks for no redraw; InvalidateNative makes the
    // repaint instead.
    SendMessageW(native_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.GetHandle()), 0);
    InvalidateNative();
}

void ChildHwnd::InvalidateNative() {
    if (native_) InvalidateRect(native_, nullptr, TRUE);
}

LRESULT ChildHwnd::CallOriginalProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Answers 0 once the pair is gone or the control was never subclassed.
    if (!native_ || !originalProc_) return 0;
    return CallWindowProcW(originalProc_, native_, message, wParam, lParam);
}

bool ChildHwnd::IsMouseOver() const {
    if (!native_) return false;
    // While the control holds the capture, the window under the cursor decides; otherwise
    // tracking_, which WM_MOUSEMOVE sets and WM_MOUSELEAVE clears, gives the answer.
    if (GetCapture() == native_) {
        POINT cursor{};
        GetCursorPos(&cursor);
        return WindowFromPoint(cursor) == native_;
    }
    return tracking_;
}

// ---- Drop target ---------------------------------------------------------------------------------

void ChildHwnd::RegisterDropTarget() {
    if (dropTarget_ || !native_) return;
    auto* proxy = new (std::nothrow) ChildHwndDropTargetProxy(this);
    if (!proxy) return;
    // dropTarget_ holds this single reference. On a failed registration, Revoke and Release take
    // the count from 1 to 0 and delete the proxy.
    proxy->AddRef();
    if (RegisterDragDrop(native_, proxy) != S_OK) {
        proxy->Revoke();
        proxy->Release();
        return;
    }
    dropTarget_ = proxy;
}

void ChildHwnd::RevokeDropTarget() {
    ChildHwndDropTargetProxy* proxy = std::exchange(dropTarget_, nullptr);
    if (!proxy) return;
    // Revoke cuts the proxy off from this object even while OLE still holds references to it.
    if (native_ && IsWindow(native_)) RevokeDragDrop(native_);
    proxy->Revoke();
    proxy->Release();
}

// ---- Procedures ----------------------------------------------------------------------------------

LRESULT ChildHwnd::WrapperProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that come before WM_CREATE find no bound object and go to DefWindowProc.
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* self = create ? static_cast<ChildHwnd*>(create->lpCreateParams) : nullptr;
        if (self) self->wrapper_ = window;
        SetObjectForHwnd(window, self);
        return 0;
    }
    // Before WM_CREATE, and after the pair let go of it, no object is bound.
    auto* self = static_cast<ChildHwnd*>(GetObjectFromHwnd(window));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    bool handled = false;
    LRESULT result = self->WrapperWindowProc(message, wParam, lParam, handled);
    return handled ? result : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT ChildHwnd::SubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<ChildHwnd*>(GetObjectFromHwnd(window));
    // The second test turns away a window that is still bound to this object but is no longer its
    // control.
    if (!self || self->native_ != window) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_DESTROY) {
        // Destroyed from outside: the control still hears of its own destruction through the
        // procedure it was made with, after the pair has let go of it.
        WNDPROC original = self->originalProc_;
        self->ForwardToHost(message, wParam, lParam);
        return original ? CallWindowProcW(original, window, message, wParam, lParam)
                        : DefWindowProcW(window, message, wParam, lParam);
    }
    self->ForwardToHost(message, wParam, lParam);
    // Handlers reached through the host can tear down the pair, so the binding is checked again
    // before the control's procedure is used.
    if (self->native_ != window) return DefWindowProcW(window, message, wParam, lParam);
    bool handled = false;
    LRESULT result = self->HookNativeMessage(message, wParam, lParam, handled);
    if (handled) return result;
    return self->CallOriginalProc(message, wParam, lParam);
}

void ChildHwnd::ForwardToHost(UINT message, WPARAM wParam, LPARAM lParam) {
    Element* element = GetElement();
    WindowBase* window = element ? element->GetRootWindow() : nullptr;
    HWND host = window ? window->GetHwnd() : nullptr;
    if (message == WM_DESTROY) {
        // The registration is revoked while the window handle is still alive during its
        // WM_DESTROY.
        if (native_) RevokeDragDrop(native_);
        DestroyWindows();
        return;
    }
    if (!host) return;
    switch (message) {
        // Focus on the control makes its element the window's focused child; losing focus clears
        // the focused element.
        case WM_SETFOCUS: window->OnChildFocus(element); return;
        case WM_KILLFOCUS: ::SetFocusedElement(nullptr); return;
        case WM_MOUSEMOVE:
            // Leave tracking is asked for once on each entry, so the host gets WM_MOUSELEAVE when
            // the pointer leaves the control.
            if (!tracking_) {
                TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, native_, 0};
                tracking_ = TrackMouseEvent(&track) != FALSE;
            }
            SendMessageW(host, message, wParam, lParam);
            return;
        case WM_MOUSELEAVE:
            tracking_ = false;
            SendMessageW(host, message, wParam, lParam);
            return;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
        case WM_CAPTURECHANGED:
            // The host reads the position from the message being handled, not from lParam.
            SendMessageW(host, message, wParam, lParam);
            return;
        default: return;
    }
}
