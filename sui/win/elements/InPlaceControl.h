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

class InPlaceControlElement;

// The element's pair of windows: the wrapper clips, the control's own window is the native one.
// The element makes the control in the wrapper and takes it apart (also a control that made no
// window, since the pair always asks for that). The control places its own window: the pair tells
// it its rectangle and never moves the window.
class InPlaceControlHwnd final : public ChildHwnd {
public:
    explicit InPlaceControlHwnd(InPlaceControlElement* owner) : ChildHwnd(u""), owner_(owner) {}
    ~InPlaceControlHwnd() override { DestroyWindows(); }
    // From then on nothing reaches the element (its parts are going).
    void Detach() { owner_ = nullptr; }

    Element* GetElement() override;
    HWND CreateNativeWindow(HWND parent) override;
    void DestroyNativeWindow(HWND) override;
    void ApplyInitialState() override;
    bool SetNativeBounds(HWND, const RECT& rect) override;

private:
    InPlaceControlElement* owner_;
};

// The base of the elements that embed a COM control in place: the pair of windows made with the
// host window and kept over the border rectangle (empty at its corner while collapsed), shown and
// enabled with the element; Tab, Enter and characters stay with the control, which sees the keys
// first; the element's focus activates the control's own user interface and its loss deactivates
// it. The element draws nothing itself.
class InPlaceControlElement : public Element {
public:
    ~InPlaceControlElement() override;

    void Arrange(const Rect& rect) override;
    void RepositionNativeWindows() override { PositionNativeWindows(); }
    void OnHostWindowChanged() override;
    HWND GetHwnd() override { return hwnd_.GetNativeHwnd(); }
    bool WantsTabKey(ModifierKeys) override { return true; }
    bool WantsEnterKey(ModifierKeys) override { return true; }
    bool WantsCharacters() override { return true; }
    bool PreTranslateMessage(const MSG* message) override;
    void UpdateEffectiveVisibility(bool visible) override;
    void UpdateEffectiveCollapsed(bool collapsed) override;
    void UpdateEffectiveDisabled(bool disabled) override;
    void OnGotFocus() override;
    void OnLostFocus() override;

    const ChildHwnd& GetChildHwnd() const { return hwnd_; }

protected:
    InPlaceControlElement() : hwnd_(this) {}
    // The derived element's destructor calls this first, while everything the teardown touches
    // still exists.
    void DestroyControlWindows() { hwnd_.DestroyWindows(); }
    void PositionNativeWindows();

    // ---- What the hosts supply ----
    // Makes the control in place in the wrapper window: its window, or null (the pair then calls
    // DestroyControl at once).
    virtual HWND CreateControl(HWND wrapper) = 0;
    virtual void DestroyControl() = 0;
    // The control and its windows exist (they follow the element already).
    virtual void OnControlCreated() = 0;
    // The control (null without one) and the element's client site.
    virtual IUnknown* GetControl() const = 0;
    virtual IOleClientSite* GetClientSite() = 0;

private:
    friend class InPlaceControlHwnd;
    InPlaceControlHwnd hwnd_;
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
