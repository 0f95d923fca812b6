#include "sui/win/elements/InPlaceControl.h"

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
    HRESULT result = inPlace->SetObjectRects(&rect, &rect);
    inPlace->Release();
    return result;
}

HRESULT InPlaceSiteBase::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = pair_.GetWrapperHwnd();
    return S_OK;
}

HRESULT InPlaceSiteBase::OnUIActivate() {
    // The user clicked into the control: the element takes the framework's focus.
    if (!element_.IsFocused()) element_.SetFocus();
    return S_OK;
}
