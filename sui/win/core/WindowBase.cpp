// The window host: construction and the live-window list, properties, the registered messages,
// message dispatch, layout and commands. Painting, mouse and keyboard live in files of their own.
#include "sui/win/core/WindowBase.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/win/core/DragDropProxy.h"
#include "sui/win/core/Drawing.h"
#include "sui/win/core/OsVersion.h"
#include "sui/win/core/SuiRuntime.h"

// Each window makes its own choices; these members give them defaults for the body here to rely
// on.
SUI_DEFINE_ELEMENT_TYPE(WindowBase, SingleChildPanel, u"WindowBase")

namespace {

// The list of live windows, in the order they were made. It stays null until
// ObtainFrameworkSingleton creates it. The constructor appends to it and the destructor erases
// from it. ForEachLiveWindow and GetLiveWindowCount treat a null list as empty.
std::vector<WindowBase*>* g_liveWindows = nullptr;

// A zero in `cached` means not yet registered. RegisterWindowMessageW returns zero on failure, so
// a failed registration leaves the cache at zero and is tried again on the next call.
UINT RegisteredMessage(UINT& cached, const WCHAR* name) {
    if (cached == 0) cached = RegisterWindowMessageW(name);
    return cached;
}

const PropertyTable<WindowBase>& WindowBaseProperties() {
    using W = WindowBase;
    // Function-local statics, so the rows and the table are built once, on the first property
    // call. Each row binds a property name to a getter and setter of WindowBase through a value
    // codec: a name list for the enums, plain text for the id.
    static const PropertyRow<WindowBase> rows[] = {
        Property<EnumValue<kCursorNames>, W, &W::SetOverrideCursor, &W::GetOverrideCursor>(u"OverrideCursor"),
        Property<TextValue, W, &W::SetAcceleratorTableId, &W::GetAcceleratorTableId>(u"AcceleratorTableId"),
        Property<EnumValue<kKnownButtonNames>, W, &W::SetEscapeKeyAction, &W::GetEscapeKeyAction>(u"EscapeKeyAction"),
    };
    static const PropertyTable<WindowBase> table(rows);
    return table;
}

}  // namespace

// Each message getter keeps its own cached id, so each name is registered on first use.
// RegisterWindowMessageW gives the same id for the same name in every process of the session, so
// the ids can be compared against incoming messages.
UINT WindowBase::LayoutMessage() {
    static UINT id = 0;
    return RegisteredMessage(id, u"__Sui_WindowMessage_LayoutMessage");
}
UINT WindowBase::AfterInitializedMessage() {
    static UINT id = 0;
    return RegisteredMessage(id, u"__Sui_WindowMessage_AfterInitializedMessage");
}
UINT WindowBase::WindowShownMessage() {
    static UINT id = 0;
    return RegisteredMessage(id, u"__Sui_WindowMessage_WindowShownMessage");
}
UINT WindowBase::DetectDragMessage() {
    static UINT id = 0;
    return RegisteredMessage(id, u"__Sui_WindowMessage_DetectDragMessage");
}
UINT WindowBase::FakeMouseMoveMessage() {
    static UINT id = 0;
    return RegisteredMessage(id, u"__Sui_WindowMessage_FakeMouseMoveMessage");
}
UINT WindowBase::ActivateAsyncWindowMessage() {
    static UINT id = 0;
    return RegisteredMessage(id, u"__Sui_WindowMessage_ActivateAsyncWindowMessage");
}

// ---- Construction and the live-window list ----------------------------------------------------

WindowBase::WindowBase() {
    // When no list can be obtained, the window is not tracked: ForEachLiveWindow never visits it
    // and GetLiveWindowCount does not count it.
    if (auto* live = ObtainFrameworkSingleton(g_liveWindows)) {
        try {
            live->push_back(this);
        } catch (const std::bad_alloc&) {
            // Left off the list: it misses the framework's settings refreshes.
        }
    }
}

// The order matters. The drop target is revoked first, while GetHwnd still yields the handle that
// RevokeDragDrop needs. The window then leaves the list, so a ForEachLiveWindow already running
// skips it. The back buffer is freed and the HWND is unbound, and only then is the native window
// destroyed.
WindowBase::~WindowBase() {
    RevokeDropTarget();
    if (g_liveWindows) std::erase(*g_liveWindows, this);
    backBuffer_.Free();
    HWND hwnd = handle_.Get();
    // The binding is cleared only while the handle still points at this object, so a handle
    // already bound to another object keeps its binding.
    if (hwnd && GetObjectFromHwnd(hwnd) == static_cast<Element*>(this)) {
        // The window outlives nothing of ours: no message reaches the object from here on.
        SetObjectForHwnd(hwnd, nullptr);
        SetOwningElement(hwnd, nullptr);
    }
    handle_.Destroy();
}

// The list is copied before iterating, so `visit` may create or destroy windows without disturbing
// the loop. If the copy throws bad_alloc, nothing is visited. Example: with [A, B, C], if visiting
// A destroys B, then B is gone from the live list, the find fails and B is skipped; C is still
// visited.
void WindowBase::ForEachLiveWindow(void (*visit)(WindowBase& window)) {
    if (!g_liveWindows) return;
    std::vector<WindowBase*> windows;
    try {
        windows = *g_liveWindows;
    } catch (const std::bad_alloc&) {
        return;
    }
    for (WindowBase* window : windows)
        if (g_liveWindows && std::find(g_liveWindows->begin(), g_liveWindows->end(), window) != g_liveWindows->end())
            visit(*window);
}

int WindowBase::GetLiveWindowCount() { return g_liveWindows ? static_cast<int>(g_liveWindows->size()) : 0; }

// Fonts are resolved first so that the layout pass measures text with the new fonts; the full
// repaint then shows the result.
void WindowBase::OnSystemSettingsChanged() {
    OnFontChanged();
    UpdateLayout();
    Invalidate(nullptr);
}

int WindowBase::NotAChildResult() {
    // Registered once for each runtime (the registered texts go with it).
    static int code = 0;
    return RegisteredSuiResultMessage(code, u"'WindowBase' elements cannot be children of other elements.");
}

// Any non-null parent is refused with the registered result code. A null parent still goes to
// Element::SetParent, so detaching is allowed.
int WindowBase::SetParent(Element* parent) { return parent ? NotAChildResult() : Element::SetParent(parent); }

// ---- Properties -------------------------------------------------------------------------------

int WindowBase::SetProperty(const WCHAR* name, const WCHAR* value) {
    // The table handles its three names itself; any other name falls through the lambda to
    // SingleChildPanel's setter. GetProperty below works the same way.
    return WindowBaseProperties().Set(*this, name, value, [&] { return SingleChildPanel::SetProperty(name, value); });
}

int WindowBase::EnumeratePropertyNames(NameList& names) {
    // WindowBase's names are added before the base class's names.
    WindowBaseProperties().Enumerate(names);
    return SingleChildPanel::EnumeratePropertyNames(names);
}

bool WindowBase::GetProperty(const WCHAR* name, SuiString& value) {
    return WindowBaseProperties().Get(*this, name, value, [&] { return SingleChildPanel::GetProperty(name, value); });
}

int WindowBase::SetAcceleratorTableId(const WCHAR* id) {
    // A null id compares as the empty text. An unchanged id returns early, so the accelerator
    // table is not reloaded.
    if (acceleratorTableId_.Equals(id ? id : u"")) return kSuiOk;
    acceleratorTableId_ = id;
    LoadAcceleratorTable();
    return kSuiOk;
}

void WindowBase::SetTextColorById(const WCHAR* id, Color color) {
    if (Element* element = FindElementWithId(id)) element->SetTextColor(color);
}

// The text is emptied first, so every early return leaves it empty. The slots are tried in order,
// and the first one whose type the element casts to supplies the text; a slot lacking typeId or
// getText is skipped. Example: for a RichTextRange, the Text cast fails and the second slot
// answers.
void WindowBase::GetTextById(const WCHAR* id, SuiString& text) {
    text.Empty();
    Element* element = FindElementWithId(id);
    if (!element) return;
    for (TextTargetSlot slot : {TextTargetSlot::Text, TextTargetSlot::RichTextRange}) {
        const TextTarget& target = GetTextTarget(slot);
        if (target.typeId && target.getText && element->CastTo(target.typeId())) {
            text.Assign(target.getText(element));
            return;
        }
    }
}

// The result stays empty unless an image target is installed and the element casts to its type.
void WindowBase::GetImageIdById(const WCHAR* id, SuiString& imageId) {
    imageId.Empty();
    const ImageTarget& target = GetImageTarget();
    Element* element = FindElementWithId(id);
    if (element && target.typeId && target.getImageId && element->CastTo(target.typeId()))
        imageId.Assign(target.getImageId(element));
}

namespace {
// The element of the id when it is of the progress class.
Element* FindProgressElement(WindowBase& window, const WCHAR* id) {
    // This checks only the type. Each caller checks the getter or setter it needs before calling
    // it.
    const ProgressTarget& target = GetProgressTarget();
    Element* element = window.FindElementWithId(id);
    return element && target.typeId && element->CastTo(target.typeId()) ? element : nullptr;
}
}  // namespace

// The progress is always set when a setter exists. The range is set only when `range` is zero or
// more, so passing -1 changes the progress alone.
void WindowBase::SetProgressById(const WCHAR* id, int32_t progress, int32_t range) {
    Element* element = FindProgressElement(*this, id);
    if (!element) return;
    const ProgressTarget& target = GetProgressTarget();
    if (target.setProgress) target.setProgress(element, progress);
    if (range >= 0 && target.setRange) target.setRange(element, range);
}

// 0 comes back for a missing element, an element of another class, or a missing getter, and also
// for a real progress of 0.
int32_t WindowBase::GetProgressById(const WCHAR* id) {
    Element* element = FindProgressElement(*this, id);
    const ProgressTarget& target = GetProgressTarget();
    return element && target.getProgress ? target.getProgress(element) : 0;
}

// ---- Window state -----------------------------------------------------------------------------

bool WindowBase::IsHidden() {
    // A window without a native handle counts as hidden.
    HWND hwnd = GetHwnd();
    return !hwnd || !IsWindowVisible(hwnd);
}

// Nothing happens without a handle or when the window is already in the requested state. SW_SHOWNA
// shows the window without activating it.
void WindowBase::SetWindowHidden(bool hidden) {
    HWND hwnd = GetHwnd();
    if (!hwnd || IsHidden() == hidden) return;
    ShowWindow(hwnd, hidden ? SW_HIDE : SW_SHOWNA);
}

// WM_COMMAND carries the id in the low word of wParam, so the id is masked to 16 bits (0x10005
// becomes 5). The zero notification code and the zero lParam make HandleCommand raise it as a
// plain command. The send runs the command synchronously; PostCommand below queues it instead.
void WindowBase::SendCommand(UINT id) {
    if (HWND hwnd = GetHwnd()) SendMessageW(hwnd, WM_COMMAND, id & 0xFFFF, 0);
}

void WindowBase::PostCommand(UINT id) {
    if (HWND hwnd = GetHwnd()) PostMessageW(hwnd, WM_COMMAND, id & 0xFFFF, 0);
}

void WindowBase::ClientToScreen(POINT& point) {
    if (HWND hwnd = GetHwnd()) ::ClientToScreen(hwnd, &point);
}

void WindowBase::MapPointFromChild(POINT& point) {
    if (HWND hwnd = GetHwnd()) MapWindowPoints(hwnd, GetParentWindow(hwnd), &point, 1);
}

// The content follows the new host handle. The guards, the wheel depth, leave tracking and the
// pending layout belonged to the old handle, so they are reset. windowShownPending_ is set only
// when a handle exists, so OnWindowShown fires once, after the new handle's first ArrangeContent.
// On attach, OnWindowCreated runs at once, while OnAfterInitialized waits for the posted message.
void WindowBase::OnHostWindowChanged() {
    HWND hwnd = GetHostHwnd();
    if (Element* content = GetContent()) content->SetHostWindow(hwnd);
    captureGuard_ = focusGuard_ = wheelDepth_ = 0;
    leaveTracking_ = false;
    layoutPending_ = false;
    windowShownPending_ = hwnd != nullptr;
    if (!hwnd) {
        RevokeDropTarget();
        return;
    }
    ShowKeyboardCues();
    RegisterDropTarget();
    OnWindowCreated();
    PostMessageW(hwnd, AfterInitializedMessage(), 0, reinterpret_cast<LPARAM>(this));
}

void WindowBase::ShowKeyboardCues() {
    HWND hwnd = GetHwnd();
    // WM_CHANGEUISTATE with UIS_INITIALIZE lets the system set the window's focus and accelerator
    // cue state. The result comes back as WM_UPDATEUISTATE, which repaints the window.
    if (hwnd && IsWin2000OrLater()) SendMessageW(hwnd, WM_CHANGEUISTATE, UIS_INITIALIZE, 0);
}

// ---- Layout -----------------------------------------------------------------------------------

void WindowBase::ScheduleLayout() {
    HWND hwnd = GetHwnd();
    // The flag stays set until ArrangeContent clears it, so any number of calls before the pass
    // posts a single LayoutMessage.
    if (!hwnd || layoutPending_) return;
    layoutPending_ = true;
    PostMessageW(hwnd, LayoutMessage(), 0, 0);
}

// The frame is subtracted before constraining and added back after. Example: available 800x600
// with a frame of 16x39 gives inner 784x561; content wanting 300x200 gives a desired size of
// 316x239. A collapsed window measures its content with a zero size. Without a handle, the frame
// counts as zero.
void WindowBase::Measure(Size available) {
    HWND hwnd = GetHwnd();
    Size frame = hwnd ? GetFrameSize(hwnd) : Size{};
    Size inner{available.width - frame.width, available.height - frame.height};
    inner = IsEffectivelyCollapsed() ? Size{} : ConstrainAvailableSize(inner);
    Size content;
    if (Element* child = GetContent()) {
        child->Measure(inner);
        content = child->GetDesiredSize();
    }
    Size desired = ConstrainDesiredSize(content);
    desired.Add(frame);
    SetDesiredSize(desired);
}

void WindowBase::Arrange(const Rect& rect) {
    Rect bounds = rect;
    bounds.Normalize();
    SetBounds(bounds);
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    // The depth makes the WM_SIZE sent by SetWindowPos skip ArrangeContent (see InArrange). Only
    // the outermost Arrange arranges the content, and it does so after the region is set.
    ++arrangeDepth_;
    SetWindowPos(hwnd, nullptr, bounds.left, bounds.top, bounds.Width(), bounds.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
    // Rounded corners apply only to windows without a border or dialog frame. The region is in
    // window coordinates, starting at 0,0. After a successful SetWindowRgn the system owns the
    // region, so it is deleted here only on failure.
    if (GetRoundedCorners() && (GetWindowLongW(hwnd, GWL_STYLE) & (WS_BORDER | WS_DLGFRAME)) == 0) {
        if (HRGN region = CreateRoundedRegion(Rect{0, 0, bounds.Width(), bounds.Height()}))
            if (!SetWindowRgn(hwnd, region, TRUE)) DeleteObject(region);
    }
    if (--arrangeDepth_ == 0) ArrangeContent();
}

void WindowBase::ArrangeContent() {
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    // The content is measured with the client size rather than its own desired size, and it fills
    // the whole client area.
    Size client = GetClientSize(hwnd);
    if (Element* content = GetContent()) {
        content->Measure(client);
        content->Arrange(Rect{0, 0, client.width, client.height});
    }
    // Clearing the flag here lets the next ScheduleLayout post again. It is also what sends a
    // later WM_PAINT to PaintWindow.
    layoutPending_ = false;
    RequestCursorUpdate();
    Invalidate(nullptr);
    // Posted, so that the hook never runs inside a layout pass.
    if (windowShownPending_) {
        windowShownPending_ = false;
        PostMessageW(hwnd, WindowShownMessage(), 0, 0);
    }
}

Element* WindowBase::HitTest(POINT point) {
    // The point is in the parent's coordinates, which is how the bounds are kept, and it is mapped
    // to client coordinates only after the bounds test.
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed() || !GetBounds().Contains(point)) return nullptr;
    HWND hwnd = GetHwnd();
    if (!hwnd) return nullptr;
    MapWindowPoints(GetParentWindow(hwnd), hwnd, &point, 1);
    Element* hit = HitTestContent(point);
    return hit ? hit : this;
}

Element* WindowBase::HitTestContent(POINT clientPoint) {
    HWND hwnd = GetHwnd();
    // A point on the frame, outside the client area, hits nothing. A window marked invisible to
    // the mouse hits nothing even over its content.
    if (!hwnd || GetIsInvisibleToMouse()) return nullptr;
    Size client = GetClientSize(hwnd);
    if (!Rect{0, 0, client.width, client.height}.Contains(clientPoint)) return nullptr;
    Element* content = GetContent();
    Element* hit = content ? content->HitTest(clientPoint) : nullptr;
    return hit ? hit : this;
}

void WindowBase::Invalidate(const Rect* rect) {
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    if (!rect) {
        // The background is never erased; WM_ERASEBKGND is also answered without erasing.
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    RECT area{rect->left, rect->top, rect->right, rect->bottom};
    InvalidateRect(hwnd, &area, FALSE);
}

// ---- Message dispatch -------------------------------------------------------------------------

LRESULT WindowBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    // By default DefWindowProcW still runs after the object reacts. Only the cases that set
    // `handled` replace it.
    handled = false;
    HWND hwnd = GetHwnd();
    switch (message) {
        case WM_DESTROY:
            // The drop registration is revoked here with the handle read before the detach. The
            // handle is detached before SetHostWindow(nullptr), so OnHostWindowChanged takes its
            // detach path.
            if (hwnd) RevokeDragDrop(hwnd);
            handle_.Detach();
            SetHostWindow(nullptr);
            return 0;
        case WM_MOVE:
            // This keeps the bounds in step with moves made outside Arrange.
            if (hwnd) SetBounds(GetWindowRectInParent(hwnd));
            return 0;
        case WM_SIZE:
            // A resize not caused by Arrange, for example by the user, arranges the content here
            // directly.
            if (!InArrange()) ArrangeContent();
            handled = true;
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                Element* focused = GetFocusedElement();
                // On deactivation, the focused element's serial number is saved only if that
                // element belongs to this window; otherwise 0 is saved. RestoreFocus uses the
                // saved value on WM_SETFOCUS.
                savedFocusId_ = focused && focused->GetRootWindow() == this ? static_cast<uint32_t>(focused->GetSerialNumber()) : 0;
            }
            return 0;
        case WM_SETFOCUS:
            RestoreFocus();
            return 0;
        // This calls the global setter, which only clears the framework focus; the member
        // SetFocusedElement would also move the native focus.
        case WM_KILLFOCUS:
            ::SetFocusedElement(nullptr);
            return 0;
        case WM_PAINT:
            // With a layout pending, this paint runs the layout instead. UpdateLayout ends in
            // ArrangeContent, which clears the flag and invalidates the whole window, so the next
            // WM_PAINT goes to PaintWindow.
            if (layoutPending_)
                UpdateLayout();
            else
                PaintWindow();
            handled = true;
            return 0;
        case WM_ERASEBKGND:
            handled = true;
            return 1;
        case WM_SETCURSOR:
            // Only the client area gets the framework cursor; for frame hits, default processing
            // sets the system cursors.
            if (LOWORD(lParam) == HTCLIENT) {
                handled = UpdateCursor(MessagePoint());
                return handled ? TRUE : FALSE;
            }
            return 0;
        case WM_GETOBJECT:
            // The client object is the window's own proxy; other objects are the system's.
            if (static_cast<LONG>(lParam) == OBJID_CLIENT) {
                handled = true;
                AccessibilityProxy* proxy = nullptr;
                GetAccessibleObject(&proxy);
                if (!proxy) return 0;
                LRESULT result = LresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(proxy));
                proxy->Release();
                return result;
            }
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            // Keys go only to the focused element and are dropped when none is focused. `handled`
            // stays false, so default processing still sees them.
            if (Element* focused = GetFocusedElement()) {
                UINT key = static_cast<UINT>(wParam);
                ModifierKeys modifiers = GetModifierKeys();
                if (message == WM_KEYDOWN) Element::RaiseKeyDown(key, modifiers, focused);
                if (message == WM_KEYUP) Element::RaiseKeyUp(key, modifiers, focused);
                if (message == WM_SYSKEYDOWN) Element::RaiseSysKeyDown(key, modifiers, focused);
                if (message == WM_SYSKEYUP) Element::RaiseSysKeyUp(key, modifiers, focused);
            }
            return 0;
        case WM_CHAR:
        case WM_SYSCHAR:
            if (Element* focused = GetFocusedElement()) {
                auto c = static_cast<WCHAR>(wParam);
                if (message == WM_CHAR)
                    Element::RaiseChar(c, focused);
                else
                    Element::RaiseSysChar(c, focused);
            }
            return 0;
        case WM_COMMAND:
            return HandleCommand(wParam, lParam, handled);
        case WM_UPDATEUISTATE:
            Invalidate(nullptr);
            return 0;
        case WM_MOUSEMOVE:
            HandleMouseMove(MessagePoint());
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK: {
            // kind is 0 for a press, 1 for a release and 2 for a double-click. The button bits are
            // 1 for left, 2 for right and 4 for middle. Example: WM_RBUTTONDBLCLK gives kind 2 and
            // button 2.
            int kind = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ? 0
                       : message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP   ? 1
                                                                                                          : 2;
            int button = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK   ? 1
                         : message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_RBUTTONDBLCLK ? 2
                                                                                                                : 4;
            HandleMouseButton(kind, MouseButtons{button}, MessagePoint());
            return 0;
        }
        case WM_CAPTURECHANGED:
            // While captureGuard_ is nonzero, the element holding capture keeps it. Only a capture
            // change with the guard at zero makes that element release it.
            if (captureGuard_ == 0)
                if (Element* capture = GetElementReferences().capture) capture->ReleaseCapture();
            return 0;
        case WM_MOUSELEAVE:
            HandleMouseLeave();
            return 0;
        case WM_QUERYNEWPALETTE:
            handled = true;
            // Return 1 only when a palette was realized. For WM_PALETTECHANGED, wParam is the
            // window that changed the palette, so a change this window caused is not realized
            // again.
            if (!SuiGetPalette()) return 0;
            RealizePalette();
            return 1;
        case WM_PALETTECHANGED:
            handled = true;
            if (SuiGetPalette() && reinterpret_cast<HWND>(wParam) != hwnd) RealizePalette();
            return 0;
        default:
            break;
    }
    // Registered ids are known only at run time, so they cannot be switch cases and are tested
    // after the switch. The layout runs only if still pending, because a WM_PAINT may have run it
    // already.
    if (message == LayoutMessage()) {
        handled = true;
        if (layoutPending_) UpdateLayout();
    } else if (message == AfterInitializedMessage()) {
        handled = true;
        if (hwnd) OnAfterInitialized();
    } else if (message == WindowShownMessage()) {
        handled = true;
        if (hwnd) OnWindowShown();
    } else if (message == DetectDragMessage()) {
        handled = true;
        // lParam carries the element's serial number rather than a pointer, so an element
        // destroyed meanwhile is not found and the request is dropped.
        Element* element = FindElementBySerialNumber(static_cast<int32_t>(lParam));
        if (element) DetectDrag(MouseButtons{static_cast<int>(wParam)}, element);
    } else if (message == FakeMouseMoveMessage()) {
        handled = true;
        RefreshMouseState();
    }
    return 0;
}

void WindowBase::RealizePalette() {
    HDC screen = GetDC(nullptr);
    if (!screen) return;
    // FALSE realizes the palette as a foreground palette. The previous palette is selected back
    // before the screen DC is released.
    HPALETTE previous = SelectPalette(screen, SuiGetPalette(), FALSE);
    ::RealizePalette(screen);
    SelectPalette(screen, previous, FALSE);
    ReleaseDC(nullptr, screen);
    Invalidate(nullptr);
}

// ---- Commands ---------------------------------------------------------------------------------

LRESULT WindowBase::HandleCommand(WPARAM wParam, LPARAM lParam, bool& handled) {
    UINT id = LOWORD(wParam);
    UINT notification = HIWORD(wParam);
    // A zero lParam means a menu item, an accelerator or SendCommand/PostCommand. Code 0 raises a
    // command and code 1 raises an accelerator. Other codes are marked handled, but nothing is
    // raised.
    if (lParam == 0) {
        handled = true;
        if (notification == 0) Element::RaiseCommand(id, this);
        if (notification == 1) Element::RaiseAccelerator(id, this);
        return 0;
    }
    // A notification of a native control: the object bound to its window answers it. Until the
    // hosted controls exist no object there takes notifications.
    handled = false;
    return 0;
}

// ---- Drag and drop ----------------------------------------------------------------------------

void WindowBase::RegisterDropTarget() {
    HWND hwnd = GetHwnd();
    // Registration happens once while dropTarget_ is set. The AddRef is the window's own reference
    // to the proxy, and it is dropped again, after unbinding, if RegisterDragDrop fails.
    if (dropTarget_ || !hwnd) return;
    DragDropProxy* proxy = DragDropProxy::Create();
    if (!proxy) return;
    proxy->SetWindow(this);
    proxy->AddRef();
    if (RegisterDragDrop(hwnd, proxy->TargetFace()) != S_OK) {
        proxy->SetWindow(nullptr);
        proxy->Release();
        return;
    }
    dropTarget_ = proxy;
}

void WindowBase::RevokeDropTarget() {
    // The field is cleared before the revoke, so a call made while this one runs finds it null and
    // returns.
    DragDropProxy* proxy = std::exchange(dropTarget_, nullptr);
    if (!proxy) return;
    if (HWND hwnd = GetHwnd()) RevokeDragDrop(hwnd);
    proxy->SetWindow(nullptr);
    proxy->Release();
}

DWORD WindowBase::DoDragDrop(IUnknown* data, MouseButtons button, DWORD allowedEffects) {
    return dropTarget_ ? dropTarget_->RunDragDrop(data, button, allowedEffects) : 0;
}

DWORD WindowBase::DragOverAt(IUnknown* data, DWORD allowedEffects, MouseButtons buttons, ModifierKeys modifiers,
                             POINT screenPoint) {
    HWND hwnd = GetHwnd();
    if (!hwnd) return 0;
    POINT client = screenPoint;
    ScreenToClient(hwnd, &client);
    // A point outside the client area, or a window invisible to the mouse, gives no target and an
    // effect of 0. A zero allowedEffects is replaced by a fixed mask before the target is set.
    Element* target = HitTestContent(client);
    if (!target) return 0;
    if (allowedEffects == 0) allowedEffects = 0x80000007;
    return SetDropTargetElement(data, allowedEffects, modifiers, buttons, screenPoint, target);
}

// Null data and a null element clear the current drop target.
void WindowBase::DragLeaveAll() { SetDropTargetElement(nullptr, 0, ModifierKeys{}, MouseButtons{}, POINT{0, 0}, nullptr); }

DWORD WindowBase::DropAt(IUnknown* data, MouseButtons buttons, ModifierKeys modifiers, DWORD effect, POINT screenPoint) {
    HWND hwnd = GetHwnd();
    if (!hwnd) return 0;
    POINT client = screenPoint;
    ScreenToClient(hwnd, &client);
    // The drop goes to GetMouseTarget's element, while DragOverAt chooses its target with
    // HitTestContent. The answer stays 0 unless a drop handler sets it.
    Element* target = GetMouseTarget(client);
    if (!target) return 0;
    DWORD answer = 0;
    Element::RaiseDrop(data, effect, modifiers, buttons, screenPoint, target, &answer);
    return answer;
}

bool WindowAllowsChildWindows(HWND window) {
    // This is false when no object is bound to the handle or the bound object is not a WindowBase.
    auto* object = static_cast<Element*>(GetObjectFromHwnd(window));
    WindowBase* host = object ? object->As<WindowBase>() : nullptr;
    return host && host->AllowsChildWindows();
}

// ---- Button services --------------------------------------------------------------------------

namespace {
// All pointers start null, so IsButtonElement stays false until SetButtonServices runs.
ButtonServices g_buttonServices;
}  // namespace

// The whole struct is copied, so a pointer left null in `services` clears an earlier one.
void SetButtonServices(const ButtonServices& services) { g_buttonServices = services; }
const ButtonServices& GetButtonServices() { return g_buttonServices; }
bool IsButtonElement(Element* element) { return element && g_buttonServices.isButton && g_buttonServices.isButton(element); }
