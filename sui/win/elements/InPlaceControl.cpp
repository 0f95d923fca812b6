/*
 * Wires an embedded COM control into the element tree. The free helpers query one interface on the
 * control, make their call and release what they queried. InPlaceControlHwnd forwards its window
 * life cycle to the owning element: it creates and tears down the control, places it once before
 * calling OnControlCreated, and passes bounds on as SetObjectRects. InPlaceControlElement keeps
 * those windows on its border rectangle and in step with its visibility and enabled state, and
 * passes keys and focus changes to the control.
 */
#include "sui/win/elements/InPlaceControl.h"

#include <algorithm>

void InPlaceAdvise(IUnknown* control, REFIID events, IDispatch* sink, DWORD* cookie) {
    auto* container = InPlaceQuery<IConnectionPointContainer>(control, IID_IConnectionPointContainer);
    if (!container) return;
    IConnectionPoint* point = nullptr;
    if (SUCCEEDED(container->FindConnectionPoint(events, &point)) && point) {
        point->Advise(sink, cookie);
        point->Release();
    }
    container->Release();
}

void InPlaceUnadvise(IUnknown* control, REFIID events, DWORD* cookie) {
    // A zero cookie skips the COM calls, and the cookie is cleared either way, so a second call
    // does nothing.
    if (*cookie) {
        if (auto* container = InPlaceQuery<IConnectionPointContainer>(control, IID_IConnectionPointContainer)) {
            IConnectionPoint* point = nullptr;
            if (SUCCEEDED(container->FindConnectionPoint(events, &point)) && point) {
                point->Unadvise(*cookie);
                point->Release();
            }
            container->Release();
        }
    }
    *cookie = 0;
}

HRESULT InPlaceSetRects(IUnknown* control, const RECT& rect) {
    auto* inPlace = InPlaceQuery<IOleInPlaceObject>(control, IID_IOleInPlaceObject);
    if (!inPlace) return E_NOINTERFACE;
    // The same rectangle serves as both the position and the clip.
    HRESULT result = inPlace->SetObjectRects(&rect, &rect);
    inPlace->Release();
    return result;
}

HRESULT InPlaceSiteBase::GetWindow(HWND* window) {
    // A null out-pointer gets E_POINTER, as COM requires.
    if (!window) return E_POINTER;
    *window = pair_.GetWrapperHwnd();
    return S_OK;
}

HRESULT InPlaceSiteBase::OnUIActivate() {
    // The user clicked into the control: the element takes the framework's focus.
    if (!element_.IsFocused()) element_.SetFocus();
    return S_OK;
}

// ---- The pair of windows -------------------------------------------------------------------------

Element* InPlaceControlHwnd::GetElement() { return owner_; }

// After Detach there is no owner, so no window is made.
HWND InPlaceControlHwnd::CreateNativeWindow(HWND parent) { return owner_ ? owner_->CreateControl(parent) : nullptr; }

void InPlaceControlHwnd::DestroyNativeWindow(HWND) {
    if (owner_) owner_->DestroyControl();
}

void InPlaceControlHwnd::ApplyInitialState() {
    // The windows are placed before OnControlCreated, so the host sees the control at its final
    // rectangle.
    ChildHwnd::ApplyInitialState();
    if (!owner_) return;
    owner_->PositionNativeWindows();
    owner_->OnControlCreated();
}

bool InPlaceControlHwnd::SetNativeBounds(HWND, const RECT& rect) {
    if (owner_) InPlaceSetRects(owner_->GetControl(), rect);
    // Only the control is told; false comes back whatever SetObjectRects answers.
    return false;
}

// ---- The element ---------------------------------------------------------------------------------

InPlaceControlElement::~InPlaceControlElement() {
    // The derived element has taken the control apart already; its parts are gone now.
    hwnd_.Detach();
    hwnd_.DestroyWindows();
}

void InPlaceControlElement::OnHostWindowChanged() {
    // Without a live host window this only takes the windows and the control apart.
    hwnd_.CreateWindows();
}

void InPlaceControlElement::Arrange(const Rect& rect) {
    // Bounds are set first, because the windows are placed from the border rectangle.
    SetBounds(rect);
    PositionNativeWindows();
}

void InPlaceControlElement::PositionNativeWindows() {
    if (!hwnd_.GetNativeHwnd()) return;
    Rect border = GetBorderRect();
    // Collapsed, the rectangle shrinks to zero size at the border's top-left corner. The max calls
    // give an inverted border zero size too: left 10 and right 5 give width 0.
    if (IsEffectivelyCollapsed()) border.right = border.left, border.bottom = border.top;
    RECT rect{border.left, border.top, std::max(border.left, border.right), std::max(border.top, border.bottom)};
    hwnd_.PositionWindows(rect, nullptr);
}

void InPlaceControlElement::UpdateEffectiveVisibility(bool visible) {
    Element::UpdateEffectiveVisibility(visible);
    hwnd_.UpdateVisibility();
}

void InPlaceControlElement::UpdateEffectiveCollapsed(bool collapsed) {
    Element::UpdateEffectiveCollapsed(collapsed);
    hwnd_.UpdateVisibility();
    // Collapsing changes the rectangle, so the windows are placed again.
    PositionNativeWindows();
}

void InPlaceControlElement::UpdateEffectiveDisabled(bool disabled) {
    Element::UpdateEffectiveDisabled(disabled);
    hwnd_.UpdateEnabled();
}

bool InPlaceControlElement::PreTranslateMessage(const MSG* message) {
    if (!message) return false;
    auto* active = InPlaceQuery<IOleInPlaceActiveObject>(GetControl(), IID_IOleInPlaceActiveObject);
    if (!active) return false;
    // TranslateAccelerator takes a writable MSG. Only S_OK means the control used the key; S_FALSE
    // and errors leave the message unconsumed.
    MSG copy = *message;
    bool consumed = active->TranslateAccelerator(&copy) == S_OK;
    active->Release();
    return consumed;
}

void InPlaceControlElement::OnGotFocus() {
    if (auto* object = InPlaceQuery<IOleObject>(GetControl(), IID_IOleObject)) {
        object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, GetClientSite(), 0, GetHostHwnd(), nullptr);
        object->Release();
    }
}

void InPlaceControlElement::OnLostFocus() {
    if (auto* inPlace = InPlaceQuery<IOleInPlaceObject>(GetControl(), IID_IOleInPlaceObject)) {
        inPlace->UIDeactivate();
        inPlace->Release();
    }
}
