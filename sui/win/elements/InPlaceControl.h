#pragma once
// What the elements that embed a COM control in place (the browser and Flash hosts) share: the
// pair of windows that makes, places and takes apart the control through its owner, the container
// site's answers that do not differ between them, and the calls on the control that both make.
#include "host/win/oleembed.h"
#include "sui/win/core/Element.h"
#include "sui/win/elements/ChildHwnd.h"

template <class Interface>
Interface* InPlaceQuery(IUnknown* object, REFIID riid) {
    void* result = nullptr;
    if (!object || FAILED(object->QueryInterface(riid, &result))) return nullptr;
    return static_cast<Interface*>(result);
}

// Connects the sink to the control's connection point for the event interface (the cookie stays
// 0 when it is refused); disconnects it again, the cookie 0 afterwards in any case.
void InPlaceAdvise(IUnknown* control, REFIID events, IDispatch* sink, DWORD* cookie);
void InPlaceUnadvise(IUnknown* control, REFIID events, DWORD* cookie);
// SetObjectRects(rect, rect) on a control that is an in-place object; its result, else E_NOINTERFACE.
HRESULT InPlaceSetRects(IUnknown* control, const RECT& rect);

// The element's pair of windows: the wrapper clips, the control's own window is the native one.
// The owner makes the control in the wrapper (CreateControl, answering the control's window or
// null), takes it apart (DestroyControl, also for a control that made no window, since the pair
// always asks for that), hears that it exists (OnControlCreated) and names it (Control). The
// control places its own window: the pair tells it its rectangle and never moves the window.
template <class Owner>
class InPlaceControlHwnd final : public ChildHwnd {
public:
    explicit InPlaceControlHwnd(Owner* owner) : ChildHwnd(u""), owner_(owner) {}
    ~InPlaceControlHwnd() override { DestroyWindows(); }

    Element* GetElement() override { return owner_; }
    HWND CreateNativeWindow(HWND parent) override { return owner_->CreateControl(parent); }
    void DestroyNativeWindow(HWND) override { owner_->DestroyControl(); }
    void ApplyInitialState() override {
        ChildHwnd::ApplyInitialState();
        owner_->OnControlCreated();
    }
    bool SetNativeBounds(HWND, const RECT& rect) override {
        InPlaceSetRects(owner_->Control(), rect);
        return false;
    }

private:
    Owner* owner_;
};

// The container site's common answers: a client site with nothing to save or show, an in-place
// site that lets the control activate in the pair's wrapper window and that cannot be resized or
// scrolled by it; the control's UI activation (a click into it) focuses the element.
class InPlaceSiteBase : public IOleClientSite, public IOleInPlaceSite {
public:
    InPlaceSiteBase(Element& element, const ChildHwnd& pair) : element_(element), pair_(pair) {}

    // IOleClientSite
    HRESULT SaveObject() override { return S_OK; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT GetContainer(IOleContainer**) override { return E_NOTIMPL; }
    HRESULT ShowObject() override { return S_OK; }
    HRESULT OnShowWindow(BOOL) override { return S_OK; }
    HRESULT RequestNewObjectLayout() override { return S_OK; }
    // IOleWindow, IOleInPlaceSite
    HRESULT GetWindow(HWND* window) override;
    HRESULT ContextSensitiveHelp(BOOL) override { return S_OK; }
    HRESULT CanInPlaceActivate() override { return S_OK; }
    HRESULT OnInPlaceActivate() override { return S_OK; }
    HRESULT OnUIActivate() override;
    HRESULT Scroll(SIZE) override { return S_OK; }
    HRESULT OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT OnInPlaceDeactivate() override { return S_OK; }
    HRESULT DiscardUndoState() override { return S_OK; }
    HRESULT DeactivateAndUndo() override { return S_OK; }
    HRESULT OnPosRectChange(const RECT*) override { return S_OK; }

protected:
    ~InPlaceSiteBase() = default;
    Element& element_;

private:
    const ChildHwnd& pair_;
};
