// The mouse in the window host: targets, hover and tooltips, buttons, the wheel, the cursor and
// drag detection. Positions come from the message being handled, as the platform records them.
#include "host/win/cursors.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.metrics.h"
#include "host/win/user.position.h"
#include "sui/win/core/WindowBase.h"

namespace {

LPARAM PointParam(POINT p) {
    // Packs a screen point like MAKELPARAM for WM_NCHITTEST. An x of -5 becomes 0xFFFB in the low
    // word, which the receiver reads back as signed.
    return static_cast<LPARAM>((static_cast<uint32_t>(p.x) & 0xFFFF) | ((static_cast<uint32_t>(p.y) & 0xFFFF) << 16));
}

bool ClientContains(HWND hwnd, POINT clientPoint) {
    Size client = GetClientSize(hwnd);
    return Rect{0, 0, client.width, client.height}.Contains(clientPoint);
}

// The first element from `target` up whose tooltip exists and can show.
Element* FindToolTipElement(Element* target) {
    // A tooltip that is disabled or collapsed is skipped, and the search goes on to the parents.
    for (Element* e = target; e; e = e->GetParent()) {
        Element* tip = e->GetToolTip();
        if (tip && !tip->IsEffectivelyDisabled() && !tip->IsEffectivelyCollapsed()) return e;
    }
    return nullptr;
}

}  // namespace

POINT WindowBase::MessagePoint() {
    DWORD position = GetMessagePos();
    // Both halves are signed 16-bit values, so 0xFFF6 becomes -10 on a monitor to the left of or
    // above the primary one.
    return POINT{static_cast<int16_t>(position & 0xFFFF), static_cast<int16_t>(position >> 16)};
}

Element* WindowBase::GetMouseTarget(POINT clientPoint) {
    HWND hwnd = GetHwnd();
    // While an element holds capture it gets every event, but only if this HWND holds the OS
    // capture. Capture by any other window yields no target.
    if (Element* capture = GetElementReferences().capture) return hwnd && GetCapture() == hwnd ? capture : nullptr;
    if (GetCapture()) return nullptr;
    return HitTestContent(clientPoint);
}

void WindowBase::HandleMouseMove(POINT screenPoint) {
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    // TME_LEAVE tracking ends after one WM_MOUSELEAVE, and HandleMouseLeave clears leaveTracking_
    // so the next move asks again.
    if (!leaveTracking_) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
        if (TrackMouseEvent(&track)) leaveTracking_ = true;
    }
    POINT client = screenPoint;
    ScreenToClient(hwnd, &client);
    Element* target = GetMouseTarget(client);
    ElementReferences& references = GetElementReferences();
    // No tooltips show while the mouse is captured, and a new tip element hides the previous tip.
    Element* tipElement = references.capture ? nullptr : FindToolTipElement(target);
    if (references.toolTip != tipElement) {
        if (references.toolTip) references.toolTip->HideToolTip(true);
        references.toolTip = tipElement;
    }
    // Every move: the tip's hover delay starts again once the pointer leaves the hover rectangle.
    if (tipElement) tipElement->ShowToolTip(client);
    SetMouseOverElement(screenPoint, target);
}

void WindowBase::HandleMouseLeave() {
    leaveTracking_ = false;
    POINT cursor{};
    GetCursorPos(&cursor);
    HWND under = WindowFromPoint(cursor);
    // WM_MOUSELEAVE also comes when the pointer moves into a native child. If the client area
    // under the cursor belongs to an element of this window, the hover is kept.
    if (under && SendMessageW(under, WM_NCHITTEST, 0, PointParam(cursor)) == HTCLIENT) {
        Element* owner = GetOwningElement(under);
        // Onto a native child of this window: the hover stays.
        if (owner && owner->GetRoot() == this) return;
    }
    ElementReferences& references = GetElementReferences();
    if (references.toolTip) {
        references.toolTip->HideToolTip(true);
        references.toolTip = nullptr;
    }
    SetMouseOverElement(POINT{0, 0}, nullptr);
}

void WindowBase::HandleMouseButton(int kind, MouseButtons button, POINT screenPoint) {
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    ElementReferences& references = GetElementReferences();
    // Kind 0 is a press, 1 a release and 2 a double click. Only a press hides the tooltip, and
    // other kinds do nothing.
    if (kind == 0 && references.toolTip) references.toolTip->HideToolTip(false);
    POINT client = screenPoint;
    ScreenToClient(hwnd, &client);
    Element* target = GetMouseTarget(client);
    if (!target) return;
    if (kind == 0) Element::RaiseMouseDown(button, screenPoint, target);
    if (kind == 1) Element::RaiseMouseUp(button, screenPoint, target);
    if (kind == 2) Element::RaiseMouseDoubleClick(button, screenPoint, target);
}

void WindowBase::HandleMouseWheel(int delta, POINT screenPoint) {
    HWND hwnd = GetHwnd();
    // wheelDepth_ drops any wheel event that arrives while RaiseMouseWheel is still running.
    if (!hwnd || wheelDepth_ != 0) return;
    ElementReferences& references = GetElementReferences();
    if (references.toolTip) references.toolTip->HideToolTip(false);
    POINT client = screenPoint;
    ScreenToClient(hwnd, &client);
    Element* target = GetMouseTarget(client);
    if (!target) return;
    ++wheelDepth_;
    Element::RaiseMouseWheel(delta, screenPoint, target);
    --wheelDepth_;
}

bool WindowBase::UpdateCursor(POINT screenPoint) {
    HWND hwnd = GetHwnd();
    if (!hwnd) return false;
    // overrideCursor_ wins. Otherwise the cursor comes from the nearest enabled element, from the
    // target up, that has a nonzero cursor. A null instance makes LoadCursorW load a system cursor
    // by this id.
    int32_t id = overrideCursor_;
    if (id == 0) {
        POINT client = screenPoint;
        ScreenToClient(hwnd, &client);
        for (Element* e = GetMouseTarget(client); e; e = e->GetParent())
            if (!e->IsEffectivelyDisabled() && e->GetCursor() != 0) {
                id = e->GetCursor();
                break;
            }
    }
    if (id == 0) return false;
    ::SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(id)));
    return true;
}

void WindowBase::PostFakeMouseMove() {
    HWND hwnd = GetHwnd();
    // Posted rather than handled now, so the mouse state is refreshed after the current message.
    // It is skipped for disabled or hidden windows.
    if (hwnd && IsWindowEnabled(hwnd) && IsWindowVisible(hwnd)) PostMessageW(hwnd, FakeMouseMoveMessage(), 0, 0);
}

void WindowBase::RefreshMouseState() {
    HWND hwnd = GetHwnd();
    if (!hwnd || !IsWindowEnabled(hwnd) || !IsWindowVisible(hwnd)) return;
    HWND capture = GetCapture();
    // Without capture, the pointer must be directly over this HWND, not a child or another window,
    // and inside the client area.
    if (capture && capture != hwnd) return;
    POINT screen = MessagePoint();
    if (capture != hwnd && WindowFromPoint(screen) != hwnd) return;
    POINT client = screen;
    ScreenToClient(hwnd, &client);
    if (!ClientContains(hwnd, client)) return;
    UpdateCursor(screen);
    HandleMouseMove(screen);
}

void WindowBase::SetCaptureGuarded() {
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    // captureGuard_ is raised only while the OS call runs.
    ++captureGuard_;
    ::SetCapture(hwnd);
    --captureGuard_;
}

void WindowBase::ReleaseCaptureGuarded() {
    ++captureGuard_;
    ::ReleaseCapture();
    --captureGuard_;
}

void WindowBase::RequestDragDetection(Element* element, MouseButtons button) {
    HWND hwnd = GetHwnd();
    // Posted so that detection starts after the current button handling returns. The element
    // travels as its serial number.
    if (hwnd && element) PostMessageW(hwnd, DetectDragMessage(), static_cast<WPARAM>(button.mask), element->GetSerialNumber());
}

void WindowBase::DetectDrag(MouseButtons button, Element* element) {
    if (!element) return;
    if (!element->SetCapture() || (GetMouseButtons().mask & button.mask) == 0) return;
    if (!element->GetHwnd() && !element->GetHostHwnd()) return;
    POINT start = MessagePoint();
    int dx = GetSystemMetrics(SM_CXDRAG), dy = GetSystemMetrics(SM_CYDRAG);
    // The dead zone is the start point plus or minus the system drag distance. Starting at (100,
    // 50) with 4 and 4, a message at (105, 50) starts a drag.
    Rect deadZone{start.x - dx, start.y - dy, start.x + dx, start.y + dy};
    // Mask 1 waits for the left button's release, 2 for the right's, and anything else for the
    // middle's.
    UINT release = button.mask == 1 ? WM_LBUTTONUP : button.mask == 2 ? WM_RBUTTONUP : WM_MBUTTONUP;
    bool started = false, quit = false;
    int exitCode = 0;
    while (element->HasCapture()) {
        MSG message{};
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (message.message == WM_QUIT) {
            quit = true;
            exitCode = static_cast<int>(message.wParam);
            break;
        }
        // Escape cancels the drag and is not dispatched.
        if ((message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) && message.wParam == VK_ESCAPE) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
        // Losing capture or releasing the button ends the wait without a drag. message.pt is in
        // screen coordinates, like start.
        if (message.message == WM_CAPTURECHANGED || message.message == release) break;
        if (!deadZone.Contains(message.pt)) {
            started = true;
            break;
        }
    }
    element->ReleaseCapture();
    // WM_QUIT was removed from the queue, so it is posted again after capture is released, for the
    // outer loop to see.
    if (quit) PostQuitMessage(exitCode);
    if (!started) return;
    DWORD effect = 0;
    DragData data;
    // A data object is preferred; otherwise text is dragged if a format was given. effect stays 0
    // when neither is available or no effects are allowed.
    if (DWORD allowed = element->GetDragData(data, button)) {
        IUnknown* object = nullptr;
        data.GetDataObject(&object);
        if (object) {
            effect = element->DoDragDrop(object, button, allowed);
            object->Release();
        } else if (data.GetFormat() != 0) {
            effect = element->DoDragDropText(data.GetText().c_str(), button, allowed, data.GetFormat());
        }
    }
    element->OnDragFinished(button, effect);
}
