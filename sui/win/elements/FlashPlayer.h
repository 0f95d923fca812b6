#pragma once
// A Flash movie inside a screen: the system's Flash player control embedded in place over the
// element's rectangle. The element passes its markup properties to the control (every stored
// value once the control exists, the movie last), hides the control's context menu and listens to
// its events without acting on them. Without the control the element is an empty area.
#include "host/win/flash.h"
#include "sui/win/core/Element.h"
#include "sui/win/elements/InPlaceControl.h"

class FlashPlayer;

// The container's COM side: a fixed, mostly inert set of answers on one object with one count,
// which never deletes.
class FlashPlayerSite final : public InPlaceSiteBase,
                              public IOleControlSite,
                              public IOleInPlaceFrame,
                              public IOleContainer,
                              public IServiceProvider,
                              public IOleCommandTarget,
                              public IDispatch {
public:
    FlashPlayerSite(FlashPlayer& owner, const ChildHwnd& pair);
    ULONG GetRefCount() const { return refs_; }

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        if (refs_ > 0) --refs_;
        return refs_;
    }
    // IOleWindow: the frame's answers are the in-place site's.
    HRESULT GetWindow(HWND* window) override { return InPlaceSiteBase::GetWindow(window); }
    HRESULT ContextSensitiveHelp(BOOL help) override { return InPlaceSiteBase::ContextSensitiveHelp(help); }
    // IOleInPlaceSite
    HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position, RECT* clip,
                             OLEINPLACEFRAMEINFO* frameInfo) override;
    // IOleControlSite
    HRESULT OnControlInfoChanged() override { return S_OK; }
    HRESULT LockInPlaceActive(BOOL) override { return E_NOTIMPL; }
    HRESULT GetExtendedControl(IDispatch**) override { return E_NOTIMPL; }
    HRESULT TransformCoords(POINT*, POINTF*, DWORD) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
    HRESULT OnFocus(BOOL) override { return S_OK; }
    HRESULT ShowPropertyFrame() override { return E_NOTIMPL; }
    // IOleInPlaceUIWindow, IOleInPlaceFrame
    HRESULT GetBorder(RECT*) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT RequestBorderSpace(const RECT*) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT SetBorderSpace(const RECT*) override { return E_UNEXPECTED; }
    HRESULT SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    HRESULT InsertMenus(HMENU, OLEMENUGROUPWIDTHS*) override { return E_NOTIMPL; }
    HRESULT SetMenu(HMENU, void*, HWND) override { return E_NOTIMPL; }
    HRESULT RemoveMenus(HMENU) override { return E_NOTIMPL; }
    HRESULT SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_OK; }
    HRESULT TranslateAccelerator(MSG*, WORD) override { return S_FALSE; }
    // IParseDisplayName, IOleContainer
    HRESULT ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker**) override { return E_NOTIMPL; }
    HRESULT EnumObjects(DWORD, IEnumUnknown**) override { return E_NOTIMPL; }
    HRESULT LockContainer(BOOL) override { return E_NOTIMPL; }
    // IServiceProvider
    HRESULT QueryService(REFGUID, REFIID, void** object) override {
        if (object) *object = nullptr;
        return E_NOTIMPL;
    }
    // IOleCommandTarget
    HRESULT QueryStatus(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT* text) override;
    HRESULT Exec(const GUID* group, DWORD, DWORD, VARIANT*, VARIANT*) override {
        return group ? OLECMDERR_E_UNKNOWNGROUP : OLECMDERR_E_NOTSUPPORTED;
    }
    // IDispatch: the control's events, accepted and ignored.
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override {
        for (UINT i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        return params ? S_OK : E_INVALIDARG;
    }

private:
    FlashPlayer& owner_;
    ULONG refs_ = 0;
};

class FlashPlayer : public InPlaceControlElement {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    FlashPlayer();
    ~FlashPlayer() override;

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;

    int SetMovie(const WCHAR* value);
    const WCHAR* GetMovie() const { return movie_.c_str(); }
    int SetBase(const WCHAR* value);
    const WCHAR* GetBase() const { return base_.c_str(); }
    int SetFlashVars(const WCHAR* value);
    const WCHAR* GetFlashVars() const { return flashVars_.c_str(); }
    int SetBackgroundColor(Color value);
    Color GetBackgroundColor() const { return backgroundColor_; }
    int SetLoop(bool value);
    bool GetLoop() const { return loop_; }
    int SetAllowFullScreen(bool value);
    bool GetAllowFullScreen() const { return allowFullScreen_; }
    int SetAllowNetworking(int32_t value);
    int32_t GetAllowNetworking() const { return allowNetworking_; }
    int SetQuality(int32_t value);
    int32_t GetQuality() const { return quality_; }
    int SetScale(int32_t value);
    int32_t GetScale() const { return scale_; }

    FlashPlayerSite& GetSite() { return site_; }
    // What put_BackgroundColor is given: 0xRRGGBB of the colour's reference.
    static LONG ControlColor(Color colour);

private:
    HWND CreateControl(HWND wrapper) override;
    void DestroyControl() override;
    // Every stored value to the new control.
    void OnControlCreated() override;
    IUnknown* GetControl() const override { return control_; }
    IOleClientSite* GetClientSite() override { return &site_; }
    // The stored values to the control (each only when the control exists).
    void PassMovie();
    void PassBase();
    void PassFlashVars();
    void PassBackgroundColor();
    void PassLoop();
    void PassAllowFullScreen();
    void PassAllowNetworking();
    void PassQuality();
    void PassScale();
    int StoreText(SuiString& field, const WCHAR* value, void (FlashPlayer::*pass)());

    FlashPlayerSite site_;
    SuiString movie_;
    SuiString base_;
    SuiString flashVars_;
    Color backgroundColor_;
    bool loop_ = false;
    bool allowFullScreen_ = true;
    int32_t allowNetworking_ = 0;
    int32_t quality_ = 2;
    int32_t scale_ = 0;
    IShockwaveFlash* control_ = nullptr;
    DWORD cookie_ = 0;
};
