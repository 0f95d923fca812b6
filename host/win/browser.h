#pragma once
// The web-browser control of the Windows stand-in (CLSID_WebBrowser, in process): an OLE control
// that activates in place in a window of its own, fires DWebBrowserEvents2 through its connection
// point (IDispatch::Invoke, arguments reversed, URLs and Cancel by reference) and asks its client
// site what a real control asks: the host flags (IDocHostUIHandler::GetHostInfo) and the option
// key (GetOptionKeyPath) for each document it loads, the user agent (the ambient property
// DISPID_AMBIENT_USERAGENT through the site's IDispatch) when told it changed.
//
// Pages: "about:blank"; files of the machine ("C:\..." or "file:///C:/..."); pages of the
// simulated internet over loopback HTTP (http://127.x.y.z[:port]/..., nothing else is ever
// contacted: another host fails as unreachable). A page is never rendered as HTML: its title and
// its text with the tags taken out are drawn plainly into the control's window. An HTTP status of
// 400 or above, or a page that cannot be had, fires NavigateError with the status (the HTTP code,
// or INET_E_RESOURCE_NOT_FOUND / INET_E_CONNECTION_TIMEOUT) instead of NavigateComplete2.
// Every load is recorded (hostwin::BrowserNavigations).
//
// Event order of a navigation: BeforeNavigate2 (Cancel stops it there), DownloadBegin,
// NavigateComplete2 or NavigateError, DownloadComplete, DocumentComplete (not after an error),
// CommandStateChange for back and forward.
#include <string>
#include <vector>

#include "host/win/oleembed.h"

extern const CLSID CLSID_WebBrowser;          // {8856F961-340A-11D0-A96B-00C04FD705A2}
extern const IID IID_IWebBrowser2;            // {D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}
extern const IID DIID_DWebBrowserEvents2;     // {34A715A0-6587-11D0-924A-0020AFC7AC4D}
extern const IID IID_IDocHostUIHandler;       // {BD3F23C0-D43E-11CF-893B-00AA00BDCE1A}
extern const IID IID_IDocHostShowUI;          // {C4D244B0-D43E-11CF-893B-00AA00BDCE1A}
extern const IID IID_IElementBehaviorFactory; // {3050F429-98B5-11CF-BB82-00AA00BDCE0B}
extern const GUID CGID_DocHostCommandHandler; // {F38BC242-B950-11D1-8918-00C04FC2C836}

// The methods our callers use, in the platform's order.
struct IWebBrowser2 : IDispatch {
    virtual HRESULT GoBack() = 0;
    virtual HRESULT GoForward() = 0;
    virtual HRESULT GoHome() = 0;
    virtual HRESULT GoSearch() = 0;
    virtual HRESULT Navigate(BSTR url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData, VARIANT* headers) = 0;
    virtual HRESULT Refresh() = 0;
    virtual HRESULT Refresh2(VARIANT* level) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT get_LocationName(BSTR* name) = 0;
    virtual HRESULT get_LocationURL(BSTR* url) = 0;
    virtual HRESULT get_Busy(VARIANT_BOOL* busy) = 0;
    virtual HRESULT get_RegisterAsDropTarget(VARIANT_BOOL* registered) = 0;
    virtual HRESULT put_RegisterAsDropTarget(VARIANT_BOOL registered) = 0;
};

struct DOCHOSTUIINFO {
    ULONG cbSize;
    DWORD dwFlags;
    DWORD dwDoubleClick;
    OLECHAR* pchHostCss;
    OLECHAR* pchHostNS;
};
constexpr DWORD DOCHOSTUIFLAG_DIALOG = 0x1;
constexpr DWORD DOCHOSTUIFLAG_DISABLE_HELP_MENU = 0x2;
constexpr DWORD DOCHOSTUIFLAG_NO3DBORDER = 0x4;
constexpr DWORD DOCHOSTUIFLAG_SCROLL_NO = 0x8;
constexpr DWORD DOCHOSTUIFLAG_ACTIVATE_CLIENTHIT_ONLY = 0x200;
constexpr DWORD DOCHOSTUIFLAG_DISABLE_UNTRUSTEDPROTOCOL = 0x1000000;

struct IDocHostUIHandler : IUnknown {
    virtual HRESULT ShowContextMenu(DWORD id, POINT* point, IUnknown* target, IDispatch* object) = 0;
    virtual HRESULT GetHostInfo(DOCHOSTUIINFO* info) = 0;
    virtual HRESULT ShowUI(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* target, IOleInPlaceFrame* frame,
                           IOleInPlaceUIWindow* document) = 0;
    virtual HRESULT HideUI() = 0;
    virtual HRESULT UpdateUI() = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL activate) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL activate) = 0;
    virtual HRESULT ResizeBorder(const RECT* border, IOleInPlaceUIWindow* window, BOOL frame) = 0;
    virtual HRESULT TranslateAccelerator(MSG* message, const GUID* group, DWORD id) = 0;
    virtual HRESULT GetOptionKeyPath(LPOLESTR* key, DWORD reserved) = 0;
    virtual HRESULT GetDropTarget(IUnknown* target, IUnknown** replacement) = 0;
    virtual HRESULT GetExternal(IDispatch** external) = 0;
    virtual HRESULT TranslateUrl(DWORD translate, LPWSTR url, LPWSTR* translated) = 0;
    virtual HRESULT FilterDataObject(IUnknown* data, IUnknown** filtered) = 0;
};

struct IDocHostShowUI : IUnknown {
    virtual HRESULT ShowMessage(HWND window, LPOLESTR text, LPOLESTR caption, DWORD type, LPOLESTR helpFile,
                                DWORD helpContext, LRESULT* result) = 0;
    virtual HRESULT ShowHelp(HWND window, LPOLESTR helpFile, UINT command, DWORD data, POINT mouse, IDispatch* hit) = 0;
};

struct IElementBehaviorFactory : IUnknown {
    virtual HRESULT FindBehavior(BSTR name, BSTR url, IUnknown* site, IUnknown** behavior) = 0;
};

// DWebBrowserEvents2 members.
constexpr DISPID DISPID_BEFORENAVIGATE2 = 250;
constexpr DISPID DISPID_NAVIGATECOMPLETE2 = 252;
constexpr DISPID DISPID_DOCUMENTCOMPLETE = 259;
constexpr DISPID DISPID_NAVIGATEERROR = 271;
constexpr DISPID DISPID_NEWWINDOW3 = 273;
constexpr DISPID DISPID_DOWNLOADBEGIN = 106;
constexpr DISPID DISPID_DOWNLOADCOMPLETE = 104;
constexpr DISPID DISPID_COMMANDSTATECHANGE = 105;
constexpr DISPID DISPID_AMBIENT_USERAGENT = -5513;
constexpr LONG CSC_UPDATECOMMANDS = -1;
constexpr LONG CSC_NAVIGATEFORWARD = 1;
constexpr LONG CSC_NAVIGATEBACK = 2;
constexpr DWORD NWMF_USERINITED = 0x2;
constexpr LONG navNoHistory = 0x2;
constexpr LONG navNoReadFromCache = 0x4;
constexpr HRESULT INET_E_RESOURCE_NOT_FOUND = static_cast<HRESULT>(0x800C0005u);
constexpr HRESULT INET_E_CONNECTION_TIMEOUT = static_cast<HRESULT>(0x800C000Bu);

namespace hostwin {

// The class factory of CLSID_WebBrowser (host/win/comclasses.cpp).
HRESULT CreateWebBrowserControl(REFIID riid, void** object);

// One document load of a browser control on the machine.
struct BrowserNavigation {
    std::u16string url;
    std::vector<std::pair<std::string, std::string>> headers;  // as sent ("User-Agent"...); none for files
    DWORD hostFlags = 0;        // what GetHostInfo answered just before
    std::u16string optionKey;   // what GetOptionKeyPath answered ("" when it failed)
    int status = 0;             // HTTP status, 200 for a file or about:blank, 0 when nothing answered
};
std::vector<BrowserNavigation> BrowserNavigations();
void ClearBrowserNavigations();

// What a browser control shows in its window: the title and the text of its page.
std::u16string BrowserPageText(IUnknown* control);
// The user clicks a link that opens a new window (userInitiated) or a script opens one: NewWindow3
// goes to the sinks; true when none cancelled it.
bool BrowserOpenNewWindow(IUnknown* control, const std::u16string& url, bool userInitiated);
// Browser controls alive on the machine (tests of their owners' releases).
int LiveBrowserControls();
// The user agent the control sends: the site's ambient one, else its own.
std::u16string BrowserUserAgent(IUnknown* control);
// How long an HTTP page may take before NavigateError (real milliseconds; 5000 by default).
void SetBrowserTimeout(int milliseconds);

}  // namespace hostwin
