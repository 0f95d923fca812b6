#pragma once
// An HTML page inside a screen: the system's web-browser control (CLSID_WebBrowser, in process)
// embedded and activated in place over the element's rectangle, with the element as its container
// site. Through the site the element decides how the page behaves (no context menu, no help, no
// 3-D border, scroll bars and text selection by property, script errors suppressed, new windows
// only on the user's click, an optional user agent, a private option-settings key) and receives
// the control's events, counting navigations and downloads.
#include "host/win/browser.h"
#include "sui/win/core/Element.h"
#include "sui/win/elements/InPlaceControl.h"

class WebBrowser;

// The container's COM side: every site interface on one object with one reference count, which
// never deletes (the element's lifetime is the element tree's).
class WebBrowserSite final : public InPlaceSiteBase,
                             public IDocHostUIHandler,
                             public IDocHostShowUI,
                             public IServiceProvider,
                             public IElementBehaviorFactory,
                             public IOleCommandTarget,
                             public IDispatch {
public:
    WebBrowserSite(WebBrowser& owner, const ChildHwnd& pair);
    ULONG GetRefCount() const { return refs_; }

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        if (refs_ > 0) --refs_;
        return refs_;
    }

    // IOleInPlaceSite
    HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position, RECT* clip,
                             OLEINPLACEFRAMEINFO* frameInfo) override;
    // IDocHostUIHandler
    HRESULT ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_OK; }
    HRESULT GetHostInfo(DOCHOSTUIINFO* info) override;
    HRESULT ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*, IOleInPlaceUIWindow*) override {
        return S_FALSE;
    }
    HRESULT HideUI() override { return E_NOTIMPL; }
    HRESULT UpdateUI() override { return E_NOTIMPL; }
    HRESULT EnableModeless(BOOL) override { return E_NOTIMPL; }
    HRESULT OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT ResizeBorder(const RECT*, IOleInPlaceUIWindow*, BOOL) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG*, const GUID*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetOptionKeyPath(LPOLESTR* key, DWORD reserved) override;
    HRESULT GetDropTarget(IUnknown*, IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetExternal(IDispatch** external) override;
    HRESULT TranslateUrl(DWORD, LPWSTR, LPWSTR*) override { return E_NOTIMPL; }
    HRESULT FilterDataObject(IUnknown*, IUnknown**) override { return E_NOTIMPL; }
    // IDocHostShowUI
    HRESULT ShowMessage(HWND, LPOLESTR, LPOLESTR, DWORD, LPOLESTR, DWORD, LRESULT*) override { return E_NOTIMPL; }
    HRESULT ShowHelp(HWND, LPOLESTR, UINT, DWORD, POINT, IDispatch*) override;
    // IServiceProvider
    HRESULT QueryService(REFGUID service, REFIID riid, void** object) override;
    // IElementBehaviorFactory
    HRESULT FindBehavior(BSTR, BSTR, IUnknown*, IUnknown**) override { return E_NOTIMPL; }
    // IOleCommandTarget
    HRESULT QueryStatus(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT* text) override;
    HRESULT Exec(const GUID* group, DWORD id, DWORD options, VARIANT* in, VARIANT* out) override;
    // IDispatch: the control's events and the user-agent ambient property.
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override;

private:
    WebBrowser& owner_;
    ULONG refs_ = 0;
};

class WebBrowser : public InPlaceControlElement {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    WebBrowser();
    ~WebBrowser() override;

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    bool OnMouseWheel(int delta, POINT screenPoint, Element* source) override;

    // The hooks, for derived elements; their defaults are the element's behaviour.
    virtual bool OnBeforeNavigate(const WCHAR* url, bool isTopLevel);
    virtual void OnNavigateComplete(const WCHAR*, bool) {}
    virtual bool OnNavigateError(const WCHAR*, int32_t, bool) { return true; }
    virtual void OnDownloadBegin(int32_t, int32_t) {}
    virtual void OnDownloadComplete(int32_t, int32_t) {}
    virtual void OnDocumentComplete(const WCHAR*, bool) {}
    virtual bool OnNewWindow(const WCHAR*, DWORD flags) { return (flags & NWMF_USERINITED) != 0; }
    virtual void OnShowHelp() {}
    virtual void OnNavigationStateChanged() {}

    int SetHasScrollBars(bool value);
    bool GetHasScrollBars() const { return hasScrollBars_; }
    int SetCanSelectContent(bool value);
    bool GetCanSelectContent() const { return canSelectContent_; }
    int SetUrl(const WCHAR* url);
    const WCHAR* GetUrl() const { return url_.c_str(); }
    int SetUserAgent(const WCHAR* agent);
    const WCHAR* GetUserAgent() const { return userAgent_.c_str(); }

    void GoBack();
    void GoForward();
    void Reload();
    bool GetLocationUrl(SuiString& url);
    IWebBrowser2* GetBrowserControl();
    void SetExternal(IDispatch* external);
    static bool IsNavigationCancelledPage(const WCHAR* url);

    // The state the events keep, for tests.
    bool AreEventsActive() const { return eventsActive_; }
    int32_t GetPendingNavigations() const { return pendingNavigations_; }
    int32_t GetDownloadBegins() const { return downloadBegins_; }
    int32_t GetDownloadCompletions() const { return downloadCompletions_; }
    bool GetCanGoBack() const { return canGoBack_; }
    bool GetCanGoForward() const { return canGoForward_; }
    WebBrowserSite& GetSite() { return site_; }

    // The option-settings key the control is given under HKEY_CURRENT_USER.
    static constexpr const WCHAR* kOptionKey = u"Software\\Sable Networks";

private:
    friend class WebBrowserSite;
    HWND CreateControl(HWND wrapper) override;
    void DestroyControl() override;
    void OnControlCreated() override;
    IUnknown* GetControl() const override { return control_; }
    IOleClientSite* GetClientSite() override { return &site_; }
    void NavigateToUrl();
    void Navigate(const WCHAR* url);
    void NotifyUserAgentChanged();
    void SetNavigationState(bool back, bool forward);
    // The site's Invoke for the control's events.
    HRESULT HandleEvent(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);
    bool IsTopLevel(const VARIANT& frame);

    WebBrowserSite site_;
    bool hasScrollBars_ = true;
    bool canSelectContent_ = true;
    SuiString url_;
    SuiString userAgent_;
    IDispatch* external_ = nullptr;
    IWebBrowser2* control_ = nullptr;
    DWORD cookie_ = 0;
    bool eventsActive_ = false;
    int32_t pendingNavigations_ = 0;
    int32_t downloadBegins_ = 0;
    int32_t downloadCompletions_ = 0;
    bool canGoBack_ = false;
    bool canGoForward_ = false;
};
