/*
 * Embeds the system web-browser control in an element and serves as its container site.
 * CreateControl makes the control in process, hands it the site, activates it in place in the
 * wrapper window, and subscribes the site's IDispatch to the control's event interface;
 * DestroyControl undoes this in reverse. The site object answers every container interface the
 * control asks for. Its Invoke passes events to HandleEvent, which checks each event's argument
 * count and types and then calls the virtual hooks. The property setters store their values and
 * either navigate again or tell the control that the user agent has changed.
 */
#include "sui/win/elements/WebBrowser.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <new>

#include "host/win/registry.h"
#include "host/win/user.focus.h"
#include "host/win/user.position.h"
#include "sui/core/SuiText.h"

SUI_DEFINE_ELEMENT_TYPE(WebBrowser, Element, u"WebBrowser")

namespace {

const PropertyTable<WebBrowser>& WebBrowserProperties() {
    using T = WebBrowser;
    // Built once, on first use; Set, Get and Enumerate consult these rows before falling back to
    // Element.
    static const PropertyRow<WebBrowser> rows[] = {
        Property<BooleanValue, T, &T::SetHasScrollBars, &T::GetHasScrollBars>(u"HasScrollBars"),
        Property<BooleanValue, T, &T::SetCanSelectContent, &T::GetCanSelectContent>(u"CanSelectContent"),
        Property<TextValue, T, &T::SetUrl, &T::GetUrl>(u"Url"),
        Property<TextValue, T, &T::SetUserAgent, &T::GetUserAgent>(u"UserAgent"),
    };
    static const PropertyTable<WebBrowser> table(rows);
    return table;
}

// Two interface pointers of one COM object.
bool IsSameComObject(IUnknown* a, IUnknown* b) {
    // COM identity: asking any interface of one object for IID_IUnknown yields the same pointer,
    // so equal results mean one object. Both references are released before returning.
    IUnknown* first = InPlaceQuery<IUnknown>(a, IID_IUnknown);
    IUnknown* second = InPlaceQuery<IUnknown>(b, IID_IUnknown);
    bool same = first && first == second;
    if (first) first->Release();
    if (second) second->Release();
    return same;
}

// An argument in the event's declared order (DISPPARAMS keeps them reversed).
const VARIANT& Argument(const DISPPARAMS& params, UINT index) { return params.rgvarg[params.cArgs - 1 - index]; }

bool IsByRefVariantHolding(const VARIANT& value, VARTYPE inner) {
    // The URL arguments arrive as a VARIANT by reference that holds the actual value, so both
    // layers are checked before anything dereferences them.
    return value.vt == (VT_BYREF | VT_VARIANT) && VariantRef(value) && VariantRef(value)->vt == inner;
}
bool IsByRefBool(const VARIANT& value) { return value.vt == (VT_BYREF | VT_BOOL) && BoolRef(value); }

const WCHAR* UrlOf(const VARIANT& value) {
    // Callers have already checked through IsByRefVariantHolding that this holds a BSTR; a null
    // BSTR reads as an empty URL.
    BSTR text = VariantRef(value)->bstrVal;
    return text ? text : u"";
}

}  // namespace

// ---- The site ----------------------------------------------------------------------------------

HRESULT WebBrowserSite::QueryInterface(REFIID riid, void** object) {
    // The out pointer is cleared first, so an unknown interface leaves it null along with
    // E_NOINTERFACE.
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
        *object = static_cast<IOleClientSite*>(this);
    else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceSite))
        *object = static_cast<IOleInPlaceSite*>(this);
    else if (IsEqualIID(riid, IID_IDocHostUIHandler)) *object = static_cast<IDocHostUIHandler*>(this);
    else if (IsEqualIID(riid, IID_IDocHostShowUI)) *object = static_cast<IDocHostShowUI*>(this);
    else if (IsEqualIID(riid, IID_IServiceProvider)) *object = static_cast<IServiceProvider*>(this);
    else if (IsEqualIID(riid, IID_IElementBehaviorFactory)) *object = static_cast<IElementBehaviorFactory*>(this);
    else if (IsEqualIID(riid, IID_IOleCommandTarget)) *object = static_cast<IOleCommandTarget*>(this);
    else if (IsEqualIID(riid, IID_IDispatch)) *object = static_cast<IDispatch*>(this);
    else return E_NOINTERFACE;
    // Every interface shares one reference count, so any successful query adds to it.
    AddRef();
    return S_OK;
}

WebBrowserSite::WebBrowserSite(WebBrowser& owner, const ChildHwnd& pair) : InPlaceSiteBase(owner, pair), owner_(owner) {}

HRESULT WebBrowserSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                         RECT* clip, OLEINPLACEFRAMEINFO*) {
    // No frame or document window is offered; the control is placed and clipped to the element's
    // border rect alone.
    if (frame) *frame = nullptr;
    if (document) *document = nullptr;
    Rect border = owner_.GetBorderRect();
    RECT rect{border.left, border.top, border.right, border.bottom};
    if (clip) *clip = rect;
    if (position) *position = rect;
    return S_OK;
}

HRESULT WebBrowserSite::GetHostInfo(DOCHOSTUIINFO* info) {
    if (!info) return E_INVALIDARG;
    // The control reads these flags when it loads a document, which is why the scroll-bar and
    // selection setters navigate again.
    info->dwFlags = DOCHOSTUIFLAG_DISABLE_HELP_MENU | DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_ACTIVATE_CLIENTHIT_ONLY |
                    DOCHOSTUIFLAG_DISABLE_UNTRUSTEDPROTOCOL;
    if (!owner_.hasScrollBars_) info->dwFlags |= DOCHOSTUIFLAG_SCROLL_NO;
    // The dialog flag makes the document's text unselectable.
    if (!owner_.canSelectContent_) info->dwFlags |= DOCHOSTUIFLAG_DIALOG;
    info->dwDoubleClick = 0;
    return S_OK;
}

HRESULT WebBrowserSite::GetOptionKeyPath(LPOLESTR* key, DWORD) {
    if (!key) return E_INVALIDARG;
    *key = nullptr;
    HKEY opened = nullptr;
    // The key is created if missing, so that the control finds it when it reads its options there;
    // only the path is handed back, so the handle is closed at once.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, WebBrowser::kOptionKey, 0, const_cast<LPWSTR>(u""), REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &opened, nullptr) != ERROR_SUCCESS)
        return E_FAIL;
    RegCloseKey(opened);
    // The count includes the terminating null, so the copy below carries it. The caller owns the
    // CoTaskMemAlloc buffer and frees it.
    size_t units = std::char_traits<char16_t>::length(WebBrowser::kOptionKey) + 1;
    auto* text = static_cast<LPOLESTR>(CoTaskMemAlloc(units * sizeof(OLECHAR)));
    if (!text) return E_OUTOFMEMORY;
    std::memcpy(text, WebBrowser::kOptionKey, units * sizeof(OLECHAR));
    *key = text;
    return S_OK;
}

HRESULT WebBrowserSite::GetExternal(IDispatch** external) {
    if (!external) return E_INVALIDARG;
    *external = owner_.external_;
    // The out pointer has already been set to null in this case, so the caller never sees garbage
    // alongside E_NOTIMPL.
    if (!owner_.external_) return E_NOTIMPL;
    owner_.external_->AddRef();
    return S_OK;
}

HRESULT WebBrowserSite::ShowHelp(HWND, LPOLESTR, UINT, DWORD, POINT, IDispatch*) {
    owner_.OnShowHelp();
    return S_OK;
}

HRESULT WebBrowserSite::QueryService(REFGUID service, REFIID riid, void** object) {
    // Only the behaviour-factory service is offered, and it is served by this same object.
    if (IsEqualGUID(service, IID_IElementBehaviorFactory)) return QueryInterface(riid, object);
    if (object) *object = nullptr;
    return E_NOTIMPL;
}

HRESULT WebBrowserSite::QueryStatus(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT* text) {
    // Each command is reported as neither supported nor enabled.
    for (ULONG i = 0; commands && i < count; ++i) commands[i].cmdf = 0;
    if (text) {
        text->cmdtextf = 0;
        text->cwActual = 0;
        text->rgwz[0] = 0;
    }
    // A null group or the document-host group is known but has no supported commands; any other
    // group is unknown.
    if (!group || IsEqualGUID(*group, CGID_DocHostCommandHandler)) return OLECMDERR_E_NOTSUPPORTED;
    return OLECMDERR_E_UNKNOWNGROUP;
}

HRESULT WebBrowserSite::Exec(const GUID* group, DWORD id, DWORD, VARIANT*, VARIANT* out) {
    if (!group) return OLECMDERR_E_NOTSUPPORTED;
    if (!IsEqualGUID(*group, CGID_DocHostCommandHandler)) return OLECMDERR_E_UNKNOWNGROUP;
    if (id == OLECMDID_SHOWSCRIPTERROR && out) {
        // Go on running the page's scripts, and show no dialog.
        VariantClear(out);
        out->vt = VT_BOOL;
        out->boolVal = VARIANT_TRUE;
        return S_OK;
    }
    return OLECMDERR_E_NOTSUPPORTED;
}

HRESULT WebBrowserSite::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return S_OK;
}

HRESULT WebBrowserSite::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT WebBrowserSite::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
    for (UINT i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

HRESULT WebBrowserSite::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                               UINT*) {
    // Both events and the ambient user-agent property arrive here; the element decides on each.
    return owner_.HandleEvent(id, flags, params, result);
}

// ---- The element -------------------------------------------------------------------------------

Element* WebBrowser::Create() { return new (std::nothrow) WebBrowser; }

// The site keeps a reference to this element, so the element must outlive every use of the site.
WebBrowser::WebBrowser() : site_(*this, GetChildHwnd()) {}

WebBrowser::~WebBrowser() {
    // Drops the reference to the external object, if any.
    SetExternal(nullptr);
    DestroyControlWindows();
}

int WebBrowser::SetProperty(const WCHAR* name, const WCHAR* value) {
    // The lambda handles names not in the table, so Element's own properties still work.
    return WebBrowserProperties().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

int WebBrowser::EnumeratePropertyNames(NameList& names) {
    // Names are appended: this element's four first, then Element's.
    WebBrowserProperties().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool WebBrowser::GetProperty(const WCHAR* name, SuiString& value) {
    return WebBrowserProperties().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

int WebBrowser::SetHasScrollBars(bool value) {
    if (hasScrollBars_ == value) return kSuiOk;
    hasScrollBars_ = value;
    // Unchanged values return early, so only a real change triggers the extra navigation.
    NavigateToUrl();  // the control reads the host flags only when it loads a document
    return kSuiOk;
}

int WebBrowser::SetCanSelectContent(bool value) {
    if (canSelectContent_ == value) return kSuiOk;
    canSelectContent_ = value;
    NavigateToUrl();
    return kSuiOk;
}

int WebBrowser::SetUrl(const WCHAR* url) {
    // Unlike the other setters, an unchanged URL still navigates again, which reloads the page. A
    // null URL is stored as empty, which navigates to about:blank.
    if (!url_.Assign(url ? url : u"")) return kSuiOutOfMemory;
    NavigateToUrl();
    return kSuiOk;
}

int WebBrowser::SetUserAgent(const WCHAR* agent) {
    const WCHAR* value = agent ? agent : u"";
    if (userAgent_.Equals(value)) return kSuiOk;
    if (!userAgent_.Assign(value)) return kSuiOutOfMemory;
    // The control asks for the value again by calling Invoke with DISPID_AMBIENT_USERAGENT, which
    // HandleEvent answers from userAgent_.
    NotifyUserAgentChanged();
    return kSuiOk;
}

HWND WebBrowser::CreateControl(HWND wrapper) {
    void* made = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IWebBrowser2, &made)) || !made)
        return nullptr;
    control_ = static_cast<IWebBrowser2*>(made);
    HWND window = nullptr;
    if (auto* object = InPlaceQuery<IOleObject>(control_, IID_IOleObject)) {
        if (SUCCEEDED(object->SetClientSite(&site_))) {
            // A first placement only: the arrangement places the control in the wrapper.
            Rect border = GetBorderRect();
            RECT rect{border.left, border.top, border.right, border.bottom};
            if (SUCCEEDED(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site_, 0, wrapper, &rect))) {
                // Drops are refused only when the rectangles were applied; the control then does
                // not accept dragged files as navigations.
                if (SUCCEEDED(InPlaceSetRects(control_, rect))) control_->put_RegisterAsDropTarget(VARIANT_FALSE);
                VARIANT flags{};
                flags.vt = VT_I4;
                BSTR blank = SysAllocString(u"about:blank");
                // An initial blank page gives the control a document, and with it a window to
                // return.
                control_->Navigate(blank, &flags, nullptr, nullptr, nullptr);
                SysFreeString(blank);
                if (auto* oleWindow = InPlaceQuery<IOleWindow>(control_, IID_IOleWindow)) {
                    oleWindow->GetWindow(&window);
                    oleWindow->Release();
                }
            }
        }
        object->Release();
    }
    // The subscription is attempted whatever happened above, so DestroyControl unsubscribes by
    // cookie whenever control_ was set.
    InPlaceAdvise(control_, DIID_DWebBrowserEvents2, static_cast<IDispatch*>(&site_), &cookie_);
    // Without a window the pair takes the control apart at once (DestroyControl), so that it does
    // not stay advised with this element as its site and call back after the element is gone.
    return window;
}

void WebBrowser::DestroyControl() {
    if (!control_) return;
    // Events stop first, so none reaches the element while the control is being torn down.
    InPlaceUnadvise(control_, DIID_DWebBrowserEvents2, &cookie_);
    // The control's window goes with the control.
    IOleObject* object = InPlaceQuery<IOleObject>(control_, IID_IOleObject);
    IWebBrowser2* control = control_;
    // Cleared before Release, so anything the release triggers sees no control.
    control_ = nullptr;
    control->Release();
    if (object) {
        // The client site is cleared through a separate reference taken above, because control_
        // has already been released.
        object->SetClientSite(nullptr);
        object->Release();
    }
}

void WebBrowser::OnControlCreated() {
    // A new control starts with no events seen and zero counts; the first BeforeNavigate turns
    // events on again.
    eventsActive_ = false;
    pendingNavigations_ = downloadBegins_ = downloadCompletions_ = 0;
    NotifyUserAgentChanged();
    // The stored URL replaces the blank page that CreateControl loaded.
    NavigateToUrl();
    // Back and forward are off for a new control; the hook fires only if either was on before.
    SetNavigationState(false, false);
}

bool WebBrowser::OnMouseWheel(int delta, POINT screenPoint, Element*) {
    HWND current = GetHwnd();
    if (!current) return true;
    // The page scrolls in the innermost window under the pointer (its document window), not in
    // the control's frame around it.
    POINT point = screenPoint;
    ScreenToClient(current, &point);
    // Each step maps the point into the child's client coordinates; the loop ends when no child
    // lies under the point, or the window itself is returned.
    for (HWND child = ChildWindowFromPoint(current, point); child && child != current;
         child = ChildWindowFromPoint(current, point)) {
        MapWindowPoints(current, child, &point, 1);
        current = child;
    }
    SendMouseWheel(current, delta, screenPoint);
    return false;
}

bool WebBrowser::OnBeforeNavigate(const WCHAR*, bool) { return true; }

// An empty URL loads a blank page rather than leaving the old one in place.
void WebBrowser::NavigateToUrl() { Navigate(url_.IsEmpty() ? u"about:blank" : url_.c_str()); }

void WebBrowser::Navigate(const WCHAR* url) {
    if (!control_) return;
    BSTR text = SysAllocString(url);
    if (!text) return;
    VARIANT flags{};
    // A VT_I4 of 0 passes no navigation flags.
    flags.vt = VT_I4;
    IWebBrowser2* control = control_;
    control->AddRef();  // the events may take the control away meanwhile
    control->Navigate(text, &flags, nullptr, nullptr, nullptr);
    control->Release();
    SysFreeString(text);
}

void WebBrowser::NotifyUserAgentChanged() {
    if (auto* control = InPlaceQuery<IOleControl>(control_, IID_IOleControl)) {
        control->OnAmbientPropertyChange(DISPID_AMBIENT_USERAGENT);
        control->Release();
    }
}

void WebBrowser::SetNavigationState(bool back, bool forward) {
    bool changed = back != canGoBack_ || forward != canGoForward_;
    canGoBack_ = back;
    canGoForward_ = forward;
    if (changed) OnNavigationStateChanged();
}

void WebBrowser::GoBack() {
    if (control_) control_->GoBack();
}

void WebBrowser::GoForward() {
    if (control_) control_->GoForward();
}

void WebBrowser::Reload() {
    if (!control_) return;
    SuiString location;
    if (!GetLocationUrl(location)) {
        control_->Refresh();
        return;
    }
    BSTR text = SysAllocString(location.c_str());
    VARIANT flags{};
    flags.vt = VT_I4;
    // Fetches again from the server without adding a history entry; with no location URL, a plain
    // Refresh is used.
    flags.lVal = navNoHistory | navNoReadFromCache;
    control_->Navigate(text, &flags, nullptr, nullptr, nullptr);
    SysFreeString(text);
}

bool WebBrowser::GetLocationUrl(SuiString& url) {
    if (!control_) return false;
    BSTR location = nullptr;
    if (FAILED(control_->get_LocationURL(&location)) || !location) return false;
    bool ok = url.Assign(location);
    SysFreeString(location);
    return ok;
}

IWebBrowser2* WebBrowser::GetBrowserControl() {
    // The caller receives its own reference and must release it; without a control the result is
    // null.
    if (control_) control_->AddRef();
    return control_;
}

void WebBrowser::SetExternal(IDispatch* external) {
    // The new pointer gains its reference before the old one loses its own, so passing the object
    // already held never drops it to zero in between.
    if (external) external->AddRef();
    if (external_) external_->Release();
    external_ = external;
}

bool WebBrowser::IsNavigationCancelledPage(const WCHAR* url) {
    if (!url) return false;
    std::u16string text(url);
    std::u16string lower = text;
    // Only the scheme is compared case-insensitively, by folding ASCII capitals; the remaining
    // text must match exactly.
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return lower.rfind(u"res://", 0) == 0 && text.find(u"shdoclc.dll/navcancl.htm#") != std::u16string::npos;
}

// A frame whose dispatch is the control itself is the top-level page; any other frame is a
// subframe.
bool WebBrowser::IsTopLevel(const VARIANT& frame) { return frame.pdispVal && IsSameComObject(frame.pdispVal, control_); }

HRESULT WebBrowser::HandleEvent(DISPID id, WORD, DISPPARAMS* params, VARIANT* result) {
    if (!params) return E_INVALIDARG;
    const DISPPARAMS& p = *params;
    // Arguments promised but not supplied are ignored rather than read.
    if (p.cArgs && !p.rgvarg) return S_OK;
    switch (id) {
        case DISPID_BEFORENAVIGATE2: {
            // Set even when the arguments fail the checks below, so later events are handled from
            // here on.
            eventsActive_ = true;
            // Argument 0 is the frame, 1 the URL and 6 the cancel flag, in declared order.
            if (p.cArgs != 7 || Argument(p, 0).vt != VT_DISPATCH || !IsByRefVariantHolding(Argument(p, 1), VT_BSTR) ||
                !IsByRefBool(Argument(p, 6)))
                return S_OK;
            // Each new navigation restarts the download counts. Example: two frames begin to load,
            // so pendingNavigations_ is 2; two completions bring it to 0, and a third completion
            // is ignored.
            downloadBegins_ = downloadCompletions_ = 0;
            ++pendingNavigations_;
            bool allow = OnBeforeNavigate(UrlOf(Argument(p, 1)), IsTopLevel(Argument(p, 0)));
            *BoolRef(Argument(p, 6)) = allow ? VARIANT_FALSE : VARIANT_TRUE;
            return S_OK;
        }
        case DISPID_NAVIGATECOMPLETE2:
        case DISPID_DOCUMENTCOMPLETE: {
            if (!eventsActive_ || p.cArgs != 2 || Argument(p, 0).vt != VT_DISPATCH ||
                !IsByRefVariantHolding(Argument(p, 1), VT_BSTR))
                return S_OK;
            // Document completion is reported without touching the pending count.
            if (id == DISPID_DOCUMENTCOMPLETE) {
                OnDocumentComplete(UrlOf(Argument(p, 1)), IsTopLevel(Argument(p, 0)));
                return S_OK;
            }
            // A completion with no pending navigation, such as one begun before events were seen,
            // is dropped.
            if (pendingNavigations_ <= 0) return S_OK;
            --pendingNavigations_;
            OnNavigateComplete(UrlOf(Argument(p, 1)), IsTopLevel(Argument(p, 0)));
            return S_OK;
        }
        case DISPID_NAVIGATEERROR: {
            // Argument 3 carries the status code and argument 4 the cancel flag; an error with no
            // pending navigation is ignored.
            if (!eventsActive_ || p.cArgs != 5 || Argument(p, 0).vt != VT_DISPATCH ||
                !IsByRefVariantHolding(Argument(p, 1), VT_BSTR) || !IsByRefVariantHolding(Argument(p, 3), VT_I4) ||
                !IsByRefBool(Argument(p, 4)) || pendingNavigations_ <= 0)
                return S_OK;
            --pendingNavigations_;
            bool allow = OnNavigateError(UrlOf(Argument(p, 1)), VariantRef(Argument(p, 3))->lVal, IsTopLevel(Argument(p, 0)));
            *BoolRef(Argument(p, 4)) = allow ? VARIANT_FALSE : VARIANT_TRUE;
            return S_OK;
        }
        case DISPID_NEWWINDOW3: {
            // Argument 4 is the URL, 2 the flags, 1 the cancel flag. This event is handled even
            // before eventsActive_ is set.
            if (p.cArgs != 5 || Argument(p, 4).vt != VT_BSTR || Argument(p, 2).vt != VT_I4 || !IsByRefBool(Argument(p, 1)))
                return S_OK;
            BSTR url = Argument(p, 4).bstrVal;
            bool allow = OnNewWindow(url ? url : u"", static_cast<DWORD>(Argument(p, 2).lVal));
            *BoolRef(Argument(p, 1)) = allow ? VARIANT_FALSE : VARIANT_TRUE;
            return S_OK;
        }
        case DISPID_DOWNLOADBEGIN:
            if (!eventsActive_ || p.cArgs != 0) return S_OK;
            // The hook receives both running counts, so a derived element can tell when the
            // completions have caught up with the begins.
            ++downloadBegins_;
            OnDownloadBegin(downloadBegins_, downloadCompletions_);
            return S_OK;
        case DISPID_DOWNLOADCOMPLETE:
            if (!eventsActive_ || p.cArgs != 0) return S_OK;
            ++downloadCompletions_;
            OnDownloadComplete(downloadBegins_, downloadCompletions_);
            return S_OK;
        case DISPID_COMMANDSTATECHANGE: {
            if (!eventsActive_ || p.cArgs != 2 || Argument(p, 0).vt != VT_I4 || Argument(p, 1).vt != VT_BOOL) return S_OK;
            LONG command = Argument(p, 0).lVal;
            bool enable = Argument(p, 1).boolVal != 0;
            bool back = canGoBack_, forward = canGoForward_;
            // Any other command value leaves both flags as they are, and SetNavigationState then
            // raises nothing.
            if (command == CSC_NAVIGATEBACK) back = enable;
            else if (command == CSC_NAVIGATEFORWARD) forward = enable;
            SetNavigationState(back, forward);
            return S_OK;
        }
        case DISPID_AMBIENT_USERAGENT: {
            // An empty user agent leaves result untouched, so the control keeps its own default.
            if (p.cArgs != 0 || userAgent_.IsEmpty() || !result) return S_OK;
            VariantClear(result);
            BSTR copy = SysAllocString(userAgent_.c_str());
            if (copy) {
                result->vt = VT_BSTR;
                // The BSTR belongs to the caller, which frees it; if allocation fails, result
                // stays cleared and empty.
                result->bstrVal = copy;
            }
            return S_OK;
        }
        default:
            return S_OK;
    }
}
