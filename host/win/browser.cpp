// The simulated web-browser control: in-place activation in a window of its own, navigation with
// its events, pages of the machine's disk and of the loopback internet drawn as plain text.
#include "host/win/browser.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "host/sim/Machine.h"
#include "host/win/gdi.draw.h"
#include "host/win/gdi.text.h"
#include "host/win/inject.h"
#include "host/win/oleobject.simple.h"
#include "host/win/syscolor.h"
#include "host/win/user.focus.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/wide.h"

// Identifiers the control compares against or hands out: QueryInterface and ControlOf use
// IID_IWebBrowser2, Advise, FindConnectionPoint and GetConnectionInterface use the events
// identifier, GetUserClassID reports the class, and AskHost queries the UI handler.
const CLSID CLSID_WebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
const IID IID_IWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
const IID DIID_DWebBrowserEvents2 = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};
const IID IID_IDocHostUIHandler = {0xBD3F23C0, 0xD43E, 0x11CF, {0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A}};
const IID IID_IDocHostShowUI = {0xC4D244B0, 0xD43E, 0x11CF, {0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A}};
const IID IID_IElementBehaviorFactory = {0x3050F429, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};
const GUID CGID_DocHostCommandHandler = {0xF38BC242, 0xB950, 0x11D1, {0x89, 0x18, 0x00, 0xC0, 0x4F, 0xC2, 0xC8, 0x36}};

namespace hostwin {

namespace {

// Empty interface identifier passed as the riid argument of every IDispatch::Invoke the control
// makes.
const IID kNoIid{};
const WCHAR kWindowClass[] = u"Shell Embedding";
// Window property that holds the control's IWebBrowser2 pointer, so the window procedure can find
// the control behind a window handle.
const WCHAR kControlProperty[] = u"SimBrowser.Control";
// Default user agent, used until the container supplies a non-empty ambient one.
const char16_t kOwnUserAgent[] = u"Mozilla/4.0 (compatible; SimBrowser 1.0)";

// State shared by every control on one machine: the log of navigations (guarded by mutex), the
// count of live controls, the HTTP timeout read at each load, and a once-flag so the window class
// is registered only once.
struct BrowserState {
    std::mutex mutex;
    std::vector<BrowserNavigation> navigations;
    std::atomic<int> live{0};
    std::atomic<int> timeoutMilliseconds{5000};
    std::once_flag classRegistered;
};

BrowserState& State() { return sim::Machine::Current().State<BrowserState>(); }

// Outcome of one load. A non-S_OK error means no page was obtained; status and error together
// decide success in NavigateTo.
struct Page {
    int status = 0;  // HTTP status; 0 when nothing answered
    HRESULT error = S_OK;
    std::u16string title, text;
};

// ---- Pages ------------------------------------------------------------------------------------

std::string Lower(std::string text) {
    // Lowers ASCII only, byte for byte, so UTF-8 sequences pass through and the result keeps the
    // same length, which lets offsets found in the lowered copy index the original.
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// Decodes only the six listed entities, in a single pass; anything else is copied as-is. Example:
// "a&amp;lt;b" becomes "a&lt;b", because the output of one replacement is never rescanned.
std::string DecodeEntities(const std::string& text) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&')
            for (auto [entity, value] : kEntities)
                if (text.compare(i, std::strlen(entity), entity) == 0) {
                    out += value;
                    i += std::strlen(entity);
                    replaced = true;
                    break;
                }
        if (!replaced) out += text[i++];
    }
    return out;
}

// The title and the text of an HTML page, tags, scripts and styles taken out, white space folded.
void ReadHtml(const std::string& html, Page& page) {
    // The lowered copy is used for case-insensitive tag searches; its offsets are valid in html
    // because Lower keeps every byte in place.
    std::string lower = Lower(html);
    size_t titleStart = lower.find("<title>");
    if (titleStart != std::string::npos) {
        size_t titleEnd = lower.find("</title>", titleStart);
        // The offset 7 is the length of "<title>". The raw slice between the tags is
        // entity-decoded and then converted from UTF-8; without a closing tag the title stays
        // empty.
        if (titleEnd != std::string::npos)
            page.title = FromUtf8(DecodeEntities(html.substr(titleStart + 7, titleEnd - titleStart - 7)));
    }
    std::string text;
    size_t bodyStart = lower.find("<body");
    // Scanning starts at the body tag when there is one; otherwise it starts at the top, and head
    // text outside script, style and title would then be shown.
    size_t i = bodyStart == std::string::npos ? 0 : bodyStart;
    // Starting as if a space had just been written suppresses a leading space before the first
    // word.
    bool space = true;
    while (i < html.size()) {
        if (html[i] == '<') {
            // For script, style and title elements, the scan jumps to the matching closing tag so
            // their content is never shown; the generic skip below then steps over that closing
            // tag. Without a closing tag the rest of the document is dropped.
            for (const char* skipped : {"<script", "<style", "<title"}) {
                if (lower.compare(i, std::strlen(skipped), skipped) == 0) {
                    // Builds the closing tag by dropping the '<', for example "<script" gives
                    // "</script>".
                    std::string close = std::string("</") + (skipped + 1) + ">";
                    size_t end = lower.find(close, i);
                    i = end == std::string::npos ? html.size() : end;
                    break;
                }
            }
            size_t end = html.find('>', i);
            i = end == std::string::npos ? html.size() : end + 1;
            // Every tag acts as a word break, so "a<br>b" reads "a b", while runs of tags and
            // white space fold into one space.
            if (!space) text += ' ', space = true;
            continue;
        }
        char c = html[i++];
        // Example of folding: "a \n\t b" becomes "a b".
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!space) text += ' ', space = true;
        } else {
            text += c;
            space = false;
        }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Entities are decoded only after folding and trimming, so "x&nbsp;&nbsp;" keeps both decoded
    // spaces at the end.
    page.text = FromUtf8(DecodeEntities(text));
}

// libcurl write callback. Appending stops once the body has reached 4 MiB, and the check comes
// before each append, so the last chunk may go past that size. The full count is returned either
// way, so libcurl keeps the transfer going instead of failing it.
size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    if (body->size() < (4u << 20)) body->append(data, size * count);
    return size * count;
}

// Loopback only: "http://127.a.b.c[:port]/...".
bool IsLoopbackHttp(const std::string& url) {
    if (url.rfind("http://127.", 0) != 0) return false;
    size_t end = url.find_first_of(":/?#", 7);
    std::string host = url.substr(7, end == std::string::npos ? std::string::npos : end - 7);
    int dots = 0;
    for (char c : host) {
        if (c == '.') ++dots;
        else if (c < '0' || c > '9') return false;
    }
    return dots == 3;
}

Page LoadHttp(const std::string& url, const std::string& userAgent, BrowserNavigation& record) {
    Page page;
    // Any other URL fails as not found without touching the network.
    if (!IsLoopbackHttp(url)) {
        page.error = INET_E_RESOURCE_NOT_FOUND;
        return page;
    }
    // The header is recorded before curl is set up, so it appears in the log even when the
    // transfer cannot start or fails.
    record.headers.emplace_back("User-Agent", userAgent);
    CURL* curl = curl_easy_init();
    if (!curl) {
        page.error = E_OUTOFMEMORY;
        return page;
    }
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent.c_str());
    // The wildcard bypasses every proxy, so proxy settings in the environment cannot reroute
    // loopback requests. Disabling signals keeps libcurl from using them for timeouts in this
    // multithreaded host.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The timeout is read at each load, so SetBrowserTimeout affects every load that starts
    // afterwards.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(State().timeoutMilliseconds.load()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    CURLcode result = curl_easy_perform(curl);
    long status = 0;
    // The response code is read before cleanup, because the handle is gone afterwards; it stays 0
    // if nothing answered.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // Only a timeout gets its own error; every other transport failure reports not found. An HTTP
    // error status is not a failure here: a 404 body is still parsed, and NavigateTo judges it by
    // its status.
    if (result != CURLE_OK) {
        page.error = result == CURLE_OPERATION_TIMEDOUT ? INET_E_CONNECTION_TIMEOUT : INET_E_RESOURCE_NOT_FOUND;
        return page;
    }
    page.status = static_cast<int>(status);
    ReadHtml(body, page);
    return page;
}

// Tries in order: about:blank, a file URL or drive path read from the machine's disk, then http
// through LoadHttp; anything else is not found.
Page LoadPage(const std::u16string& url, const std::string& userAgent, BrowserNavigation& record) {
    std::string text = ToUtf8(url);
    Page page;
    // about:blank succeeds with status 200 and an empty title and text.
    if (Lower(text) == "about:blank") {
        page.status = 200;
        return page;
    }
    std::string path;
    if (Lower(text).rfind("file:///", 0) == 0) {
        path = text.substr(8);
        std::replace(path.begin(), path.end(), '/', '\\');
    } else if (text.size() > 2 && text[1] == ':' && (text[2] == '\\' || text[2] == '/')) {
        path = text;
    }
    if (!path.empty()) {
        // Any file is parsed as HTML, whatever its extension.
        auto bytes = sim::Machine::Current().disk().ReadFile(path);
        if (!bytes) {
            page.error = INET_E_RESOURCE_NOT_FOUND;
            return page;
        }
        page.status = 200;
        ReadHtml(*bytes, page);
        return page;
    }
    if (Lower(text).rfind("http://", 0) == 0) return LoadHttp(text, userAgent, record);
    page.error = INET_E_RESOURCE_NOT_FOUND;
    return page;
}

// ---- The control ------------------------------------------------------------------------------

class BrowserControl;
LRESULT BrowserWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The connection point for browser events, embedded in its control. It keeps no count of its own:
// AddRef and Release go to the owning container, so the point lives exactly as long as the
// control.
class EventPoint final : public IConnectionPoint {
public:
    explicit EventPoint(IConnectionPointContainer* owner) : owner_(owner) {}
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IConnectionPoint)) return E_NOINTERFACE;
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return owner_->AddRef(); }
    ULONG Release() override { return owner_->Release(); }
    HRESULT GetConnectionInterface(IID* iid) override {
        if (!iid) return E_POINTER;
        *iid = DIID_DWebBrowserEvents2;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override {
        if (!container) return E_POINTER;
        *container = owner_;
        owner_->AddRef();
        return S_OK;
    }
    // The sink is asked first for the events interface and then for plain IDispatch. The reference
    // obtained here is held until Unadvise or ReleaseAll. Cookies start at 1 and only increase, so
    // none is ever reused.
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
        if (!sink || !cookie) return E_POINTER;
        void* dispatch = nullptr;
        if (FAILED(sink->QueryInterface(DIID_DWebBrowserEvents2, &dispatch)) &&
            FAILED(sink->QueryInterface(IID_IDispatch, &dispatch)))
            return CONNECT_E_CANNOTCONNECT;
        sinks_.push_back({++lastCookie_, static_cast<IDispatch*>(dispatch)});
        *cookie = lastCookie_;
        return S_OK;
    }
    // The entry is erased before its Release, so code run by the release already sees the sink
    // gone. An unknown cookie answers CONNECT_E_NOCONNECTION.
    HRESULT Unadvise(DWORD cookie) override {
        for (auto it = sinks_.begin(); it != sinks_.end(); ++it)
            if (it->first == cookie) {
                IDispatch* sink = it->second;
                sinks_.erase(it);
                sink->Release();
                return S_OK;
            }
        return CONNECT_E_NOCONNECTION;
    }
    HRESULT EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    // Fires an event at every sink advised now (a sink may unadvise meanwhile).
    void Fire(DISPID id, std::vector<VARIANT>& reversedArguments) {
        // Iterating a copy lets sinks unadvise during Invoke. Each copied entry is checked against
        // the live list first, so a sink removed by an earlier sink in the same firing is skipped.
        // AddRef around Invoke keeps a sink alive if it unadvises itself.
        auto sinks = sinks_;
        for (auto& [advised, sink] : sinks) {
            DWORD cookie = advised;
            bool still = std::any_of(sinks_.begin(), sinks_.end(), [&](auto& entry) { return entry.first == cookie; });
            if (!still) continue;
            sink->AddRef();
            // Arguments are passed without names, last parameter first, as IDispatch expects;
            // Invoke's result and any exception data are ignored.
            DISPPARAMS params{reversedArguments.empty() ? nullptr : reversedArguments.data(), nullptr,
                              static_cast<UINT>(reversedArguments.size()), 0};
            sink->Invoke(id, kNoIid, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
            sink->Release();
        }
    }
    // The list is moved out and emptied before any Release runs, so a sink reacting to its release
    // finds no entries left.
    void ReleaseAll() {
        auto sinks = std::move(sinks_);
        sinks_.clear();
        for (auto& entry : sinks) entry.second->Release();
    }

private:
    IConnectionPointContainer* owner_;
    std::vector<std::pair<DWORD, IDispatch*>> sinks_;
    DWORD lastCookie_ = 0;
};

// The browser object, with every interface on one reference count. DoVerb creates a child window
// in the container; Navigate, GoBack and GoForward run NavigateTo, which fires events around Load;
// the window procedure paints the page the last load stored.
class BrowserControl final : public IWebBrowser2,
                             public SimpleOleObject,
                             public IOleInPlaceObject,
                             public IOleInPlaceActiveObject,
                             public IOleControl,
                             public IConnectionPointContainer {
public:
    // The live count rises here and falls in the destructor, so LiveBrowserControls shows controls
    // that were never fully released.
    BrowserControl() : events_(this) { ++State().live; }
    ~BrowserControl() override {
        // The window is destroyed before the sinks are released, so the window procedure cannot
        // find a half-destroyed control.
        DestroyOwnWindow();
        events_.ReleaseAll();
        --State().live;
    }

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // IUnknown and IDispatch both resolve to the IWebBrowser2 base, so every IUnknown query
        // returns the same pointer, as COM identity requires; IOleWindow resolves to the
        // IOleInPlaceObject base.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IWebBrowser2))
            *object = static_cast<IWebBrowser2*>(this);
        else if (IsEqualIID(riid, IID_IOleObject)) *object = static_cast<IOleObject*>(this);
        else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceObject))
            *object = static_cast<IOleInPlaceObject*>(this);
        else if (IsEqualIID(riid, IID_IOleInPlaceActiveObject)) *object = static_cast<IOleInPlaceActiveObject*>(this);
        else if (IsEqualIID(riid, IID_IOleControl)) *object = static_cast<IOleControl*>(this);
        else if (IsEqualIID(riid, IID_IConnectionPointContainer)) *object = static_cast<IConnectionPointContainer*>(this);
        else return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // The count starts at 1, the reference held by whoever constructed the control.
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (!left) delete this;
        return left;
    }

    // IDispatch: the control's own automation is its C++ interface here.
    HRESULT GetTypeInfoCount(UINT* count) override { return count ? (*count = 0, S_OK) : E_POINTER; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }

    // IWebBrowser2
    HRESULT GoBack() override {
        // Fails at the first entry (index 0) and when history is empty (index -1).
        if (historyIndex_ <= 0) return E_FAIL;
        // A step of -1 moves the index only if the load succeeds.
        NavigateTo(history_[static_cast<size_t>(historyIndex_ - 1)], -1);
        return S_OK;
    }
    HRESULT GoForward() override {
        // Example: with three entries and index 2, 2 + 1 >= 3, so there is nothing forward and the
        // call fails.
        if (historyIndex_ + 1 >= static_cast<int>(history_.size())) return E_FAIL;
        NavigateTo(history_[static_cast<size_t>(historyIndex_ + 1)], +1);
        return S_OK;
    }
    // A null URL becomes about:blank in Navigate, so the home page is the blank page.
    HRESULT GoHome() override { return Navigate(nullptr, nullptr, nullptr, nullptr, nullptr); }
    HRESULT GoSearch() override { return E_NOTIMPL; }
    HRESULT Navigate(BSTR url, VARIANT* flags, VARIANT*, VARIANT*, VARIANT*) override {
        std::u16string target = url && *url ? std::u16string(url) : u"about:blank";
        // The no-history flag counts only when flags holds a VT_I4; then the move of 2 leaves
        // history and index unchanged.
        bool noHistory = flags && flags->vt == VT_I4 && (flags->lVal & navNoHistory);
        NavigateTo(target, noHistory ? 2 : 0);
        return S_OK;
    }
    // Reloads the current location with a fresh record: the load is logged and page_ is replaced
    // even if it fails, but no events fire and history stays as it was.
    HRESULT Refresh() override {
        if (location_.empty()) return S_OK;
        BrowserNavigation record;
        Load(location_, record);
        return S_OK;
    }
    HRESULT Refresh2(VARIANT*) override { return Refresh(); }
    HRESULT Stop() override { return S_OK; }
    HRESULT get_LocationName(BSTR* name) override {
        if (!name) return E_POINTER;
        *name = SysAllocString(page_.title.c_str());
        return S_OK;
    }
    HRESULT get_LocationURL(BSTR* url) override {
        // location_ changes only on successful navigations, so after a failure it still names the
        // previous page, or is empty if none ever succeeded.
        if (!url) return E_POINTER;
        *url = SysAllocString(location_.c_str());
        return *url ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT get_Busy(VARIANT_BOOL* busy) override { return busy ? (*busy = VARIANT_FALSE, S_OK) : E_POINTER; }
    HRESULT get_RegisterAsDropTarget(VARIANT_BOOL* registered) override {
        return registered ? (*registered = dropTarget_, S_OK) : E_POINTER;
    }
    HRESULT put_RegisterAsDropTarget(VARIANT_BOOL registered) override {
        dropTarget_ = registered;
        return S_OK;
    }

    // IOleObject
    HRESULT Close(DWORD) override {
        // Closing only leaves in-place activation; the client site is kept.
        InPlaceDeactivate();
        return S_OK;
    }
    HRESULT SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT DoVerb(LONG verb, MSG*, IOleClientSite* site, LONG, HWND parent, const RECT* rect) override {
        // Failure switch: the injected code is returned as the HRESULT.
        if (auto code = InjectedCode("IOleObject::DoVerb")) return static_cast<HRESULT>(*code);
        // A new site replaces the old one before activation, so InPlaceSite below queries the site
        // just given.
        if (site && site != site_) SetClientSite(site);
        // All three verbs activate in place; any other verb is not implemented.
        if (verb == OLEIVERB_INPLACEACTIVATE || verb == OLEIVERB_UIACTIVATE || verb == OLEIVERB_SHOW) {
            // The window is made only once. Later verbs reuse it and ignore parent and rect; only
            // the first activation needs a parent.
            if (!window_) {
                if (!parent) return E_INVALIDARG;
                if (!ActivateInPlace(parent, rect)) return E_FAIL;
            }
            // UI activation also tells the site and moves keyboard focus to the control's window.
            if (verb == OLEIVERB_UIACTIVATE) {
                if (IOleInPlaceSite* inPlace = InPlaceSite()) {
                    inPlace->OnUIActivate();
                    inPlace->Release();
                }
                SetFocus(window_);
            }
            return S_OK;
        }
        return E_NOTIMPL;
    }
    HRESULT GetUserClassID(CLSID* clsid) override { return clsid ? (*clsid = CLSID_WebBrowser, S_OK) : E_POINTER; }

    // IOleWindow (of both in-place interfaces)
    HRESULT GetWindow(HWND* window) override {
        if (!window) return E_POINTER;
        *window = window_;
        // Before activation, *window is null and the call answers E_FAIL.
        return window_ ? S_OK : E_FAIL;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return S_OK; }

    // IOleInPlaceObject
    HRESULT InPlaceDeactivate() override {
        // Not being active is a no-op, so a repeated call or a Close after deactivation does not
        // notify the site again.
        if (!window_) return S_OK;
        DestroyOwnWindow();
        if (IOleInPlaceSite* inPlace = InPlaceSite()) {
            inPlace->OnInPlaceDeactivate();
            inPlace->Release();
        }
        return S_OK;
    }
    HRESULT UIDeactivate() override {
        if (IOleInPlaceSite* inPlace = InPlaceSite()) {
            inPlace->OnUIDeactivate(FALSE);
            inPlace->Release();
        }
        return S_OK;
    }
    // The clip rectangle is ignored. Before activation the call succeeds but has nothing to move.
    HRESULT SetObjectRects(const RECT* position, const RECT*) override {
        if (!position) return E_INVALIDARG;
        if (window_)
            MoveWindow(window_, position->left, position->top, position->right - position->left,
                       position->bottom - position->top, TRUE);
        return S_OK;
    }
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }

    // IOleInPlaceActiveObject: Tab and the page's own keys stay with the page.
    HRESULT TranslateAccelerator(MSG* message) override {
        // 0x09 is the Tab key: S_OK tells the container the key was handled, so it does not move
        // focus, and S_FALSE hands every other message back to it.
        return message && message->message == 0x0100 /* WM_KEYDOWN */ && message->wParam == 0x09 ? S_OK : S_FALSE;
    }
    HRESULT OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT ResizeBorder(const RECT*, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_OK; }

    // IOleControl
    HRESULT GetControlInfo(CONTROLINFO*) override { return E_NOTIMPL; }
    HRESULT OnMnemonic(MSG*) override { return E_NOTIMPL; }
    HRESULT OnAmbientPropertyChange(DISPID id) override {
        // DISPID_UNKNOWN stands for several ambient properties changing at once, so the user agent
        // is reread then too.
        if (id == DISPID_AMBIENT_USERAGENT || id == DISPID_UNKNOWN) ReadUserAgent();
        return S_OK;
    }
    HRESULT FreezeEvents(BOOL) override { return S_OK; }

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    // Only the events interface has a connection point. The pointer handed out is the embedded
    // EventPoint, and its reference is counted on the control.
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override {
        if (!point) return E_POINTER;
        *point = nullptr;
        if (!IsEqualIID(riid, DIID_DWebBrowserEvents2)) return CONNECT_E_NOCONNECTION;
        *point = &events_;
        AddRef();
        return S_OK;
    }

    // For the machine's test hooks.
    const Page& GetPage() const { return page_; }
    const std::u16string& UserAgent() const { return userAgent_; }
    // Fires NewWindow3 with the arguments in reverse order: args[4] is the first parameter and
    // args[0], the URL, the last. Answers true unless a sink sets cancel. Both strings are freed
    // after firing, so sinks must copy them.
    bool OpenNewWindow(const std::u16string& url, bool userInitiated) {
        VARIANT_BOOL cancel = VARIANT_FALSE;
        IDispatch* none = nullptr;
        std::vector<VARIANT> args(5);
        args[0].vt = VT_BSTR;  // bstrUrl
        args[0].bstrVal = SysAllocString(url.c_str());
        args[1].vt = VT_BSTR;  // bstrUrlContext
        args[1].bstrVal = SysAllocString(location_.c_str());
        args[2].vt = VT_I4;  // dwFlags
        args[2].lVal = userInitiated ? static_cast<LONG>(NWMF_USERINITED) : 0;
        // Passed by reference, so a sink cancels by writing through the pointer.
        args[3] = MakeByRef(VT_BOOL, &cancel);
        args[4] = MakeByRef(VT_DISPATCH, &none);
        events_.Fire(DISPID_NEWWINDOW3, args);
        SysFreeString(args[0].bstrVal);
        SysFreeString(args[1].bstrVal);
        return cancel == VARIANT_FALSE;
    }

private:
    std::atomic<ULONG> refs_{1};
    EventPoint events_;
    HWND window_ = nullptr;
    VARIANT_BOOL dropTarget_ = VARIANT_TRUE;
    std::u16string userAgent_ = kOwnUserAgent;
    std::u16string location_;
    std::vector<std::u16string> history_;
    // -1 while history is empty; otherwise the index of the current entry in history_.
    int historyIndex_ = -1;
    Page page_;

    // Returns a reference from QueryInterface that the caller must release, or null when there is
    // no site or it is not an in-place site.
    IOleInPlaceSite* InPlaceSite() {
        void* inPlace = nullptr;
        if (!site_ || FAILED(site_->QueryInterface(IID_IOleInPlaceSite, &inPlace))) return nullptr;
        return static_cast<IOleInPlaceSite*>(inPlace);
    }

    // Any answer other than S_OK vetoes activation. Without a site, or with a site that is not
    // in-place, the control still activates. The frame and document the site hands back are
    // released at once; the window's position comes from rect.
    bool ActivateInPlace(HWND parent, const RECT* rect) {
        IOleInPlaceSite* inPlace = InPlaceSite();
        if (inPlace && inPlace->CanInPlaceActivate() != S_OK) {
            inPlace->Release();
            return false;
        }
        if (inPlace) {
            inPlace->OnInPlaceActivate();
            IOleInPlaceFrame* frame = nullptr;
            IOleInPlaceUIWindow* document = nullptr;
            RECT position{}, clip{};
            OLEINPLACEFRAMEINFO info{sizeof(OLEINPLACEFRAMEINFO), FALSE, nullptr, nullptr, 0};
            inPlace->GetWindowContext(&frame, &document, &position, &clip, &info);
            if (frame) frame->Release();
            if (document) document->Release();
            inPlace->Release();
        }
        // Registered once per machine; the global class style makes the class usable whichever
        // module creates the window.
        std::call_once(State().classRegistered, [] {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.style = CS_GLOBALCLASS;
            windowClass.lpfnWndProc = &BrowserWindowProcedure;
            windowClass.lpszClassName = kWindowClass;
            RegisterClassExW(&windowClass);
        });
        // A null rect gives a zero-size window until SetObjectRects moves it.
        RECT r = rect ? *rect : RECT{};
        window_ = CreateWindowExW(0, kWindowClass, u"", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, parent, nullptr, nullptr, nullptr);
        // The property holds a plain pointer without a reference, so it must be removed before the
        // control dies; DestroyOwnWindow does that.
        if (window_) SetPropW(window_, kControlProperty, static_cast<IWebBrowser2*>(this));
        return window_ != nullptr;
    }

    void DestroyOwnWindow() {
        // window_ is cleared first, so anything re-entered during DestroyWindow sees no window.
        // IsWindow skips a handle that is already gone, for example destroyed along with its
        // parent.
        HWND window = window_;
        window_ = nullptr;
        if (window && IsWindow(window)) {
            RemovePropW(window, kControlProperty);
            DestroyWindow(window);
        }
    }

    void ReadUserAgent() {
        // Resetting to the default first means a container that stops supplying the ambient value
        // brings back the control's own agent.
        userAgent_ = kOwnUserAgent;
        void* dispatch = nullptr;
        if (!site_ || FAILED(site_->QueryInterface(IID_IDispatch, &dispatch))) return;
        auto* ambient = static_cast<IDispatch*>(dispatch);
        VARIANT result{};
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        // Only a non-empty string is taken; any other answer leaves the default in place.
        if (ambient->Invoke(DISPID_AMBIENT_USERAGENT, kNoIid, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr) ==
                S_OK &&
            result.vt == VT_BSTR && result.bstrVal && *result.bstrVal)
            userAgent_ = result.bstrVal;
        VariantClear(&result);
        ambient->Release();
    }

    // The host's answers that a real control asks for each document.
    void AskHost(BrowserNavigation& record) {
        // The record gets the host flags and option key only when the site has the handler and
        // answers S_OK. The key's memory belongs to the caller, so it is freed after the copy.
        void* handler = nullptr;
        if (!site_ || FAILED(site_->QueryInterface(IID_IDocHostUIHandler, &handler))) return;
        auto* ui = static_cast<IDocHostUIHandler*>(handler);
        DOCHOSTUIINFO info{sizeof(DOCHOSTUIINFO), 0, 0, nullptr, nullptr};
        if (ui->GetHostInfo(&info) == S_OK) record.hostFlags = info.dwFlags;
        LPOLESTR key = nullptr;
        if (ui->GetOptionKeyPath(&key, 0) == S_OK && key) {
            record.optionKey = key;
            CoTaskMemFree(key);
        }
        ui->Release();
    }

    // Every load is appended to the machine's navigation log, including failures and refreshes;
    // page_ is replaced whatever the outcome.
    void Load(const std::u16string& url, BrowserNavigation& record) {
        record.url = url;
        AskHost(record);
        page_ = LoadPage(url, ToUtf8(userAgent_), record);
        record.status = page_.status;
        std::lock_guard lock(State().mutex);
        State().navigations.push_back(record);
    }

    // historyMove: 0 a new entry, -1 or +1 a step through the history, 2 no history entry.
    void NavigateTo(const std::u16string& url, int historyMove) {
        // Holds the control alive while sinks run, since a sink may drop the last outside
        // reference; matched by the Release at the end.
        AddRef();
        IDispatch* self = static_cast<IWebBrowser2*>(this);
        VARIANT urlValue{};
        urlValue.vt = VT_BSTR;
        urlValue.bstrVal = SysAllocString(url.c_str());
        VARIANT flags{}, frame{}, postData{}, headers{};
        flags.vt = VT_I4;
        VARIANT_BOOL cancel = VARIANT_FALSE;
        VARIANT disp{};
        disp.vt = VT_DISPATCH;
        disp.pdispVal = self;
        {
            // Reversed for IDispatch: disp is the first parameter and cancel the last. Flags is a
            // VT_I4 zero; frame, post data and headers are empty.
            std::vector<VARIANT> args = {MakeByRef(VT_BOOL, &cancel),       MakeByRef(VT_VARIANT, &headers),
                                         MakeByRef(VT_VARIANT, &postData),  MakeByRef(VT_VARIANT, &frame),
                                         MakeByRef(VT_VARIANT, &flags),     MakeByRef(VT_VARIANT, &urlValue), disp};
            events_.Fire(DISPID_BEFORENAVIGATE2, args);
        }
        // If a sink cancels, nothing loads, no further events fire, and history and location stay
        // unchanged.
        if (cancel == VARIANT_FALSE) {
            std::vector<VARIANT> none;
            events_.Fire(DISPID_DOWNLOADBEGIN, none);
            BrowserNavigation record;
            Load(url, record);
            // Failure means a load error, an HTTP status of 400 or more, or no status at all.
            // Example: a loopback 404 has status 404; an unreachable host has status 0 and a
            // not-found error.
            bool failed = page_.error != S_OK || page_.status >= 400 || page_.status == 0;
            if (!failed) {
                location_ = url;
                if (historyMove == 0) {
                    // A new entry drops the forward history. Example: [A,B,C] at index 0, then
                    // navigating to D, resizes to [A], appends D, and leaves index 1.
                    history_.resize(static_cast<size_t>(historyIndex_ + 1));
                    history_.push_back(url);
                    historyIndex_ = static_cast<int>(history_.size()) - 1;
                } else if (historyMove == -1 || historyMove == 1) {
                    // A step moves the index only after success, so a failed Back leaves history
                    // where it was.
                    historyIndex_ += historyMove;
                }
                std::vector<VARIANT> args = {MakeByRef(VT_VARIANT, &urlValue), disp};
                events_.Fire(DISPID_NAVIGATECOMPLETE2, args);
            } else {
                VARIANT status{};
                status.vt = VT_I4;
                // The HTTP status when there is one, else the HRESULT, for example 404 or
                // INET_E_RESOURCE_NOT_FOUND.
                status.lVal = page_.status ? page_.status : page_.error;
                VARIANT_BOOL errorCancel = VARIANT_FALSE;
                std::vector<VARIANT> args = {MakeByRef(VT_BOOL, &errorCancel), MakeByRef(VT_VARIANT, &status),
                                             MakeByRef(VT_VARIANT, &frame), MakeByRef(VT_VARIANT, &urlValue), disp};
                events_.Fire(DISPID_NAVIGATEERROR, args);
                // Unless a sink cancels, the page is replaced by a message such as "The page
                // cannot be displayed (404)."; an HRESULT shows as its signed decimal value.
                if (errorCancel == VARIANT_FALSE) {
                    page_.title = u"Navigation canceled";
                    page_.text = u"The page cannot be displayed (" + FromUtf8(std::to_string(status.lVal)) + u").";
                }
            }
            // DownloadComplete fires after both success and failure; DocumentComplete only after
            // success.
            events_.Fire(DISPID_DOWNLOADCOMPLETE, none);
            if (!failed) {
                std::vector<VARIANT> args = {MakeByRef(VT_VARIANT, &urlValue), disp};
                events_.Fire(DISPID_DOCUMENTCOMPLETE, args);
            }
            // Back is reported first, then forward, both computed after the history update. Each
            // argument list is reversed, so the command is the first parameter and the enabled
            // flag the second.
            for (auto [command, enabled] : {std::pair{CSC_NAVIGATEBACK, historyIndex_ > 0},
                                            std::pair{CSC_NAVIGATEFORWARD, historyIndex_ + 1 < static_cast<int>(history_.size())}}) {
                VARIANT commandValue{}, enableValue{};
                commandValue.vt = VT_I4;
                commandValue.lVal = command;
                enableValue.vt = VT_BOOL;
                enableValue.boolVal = enabled ? VARIANT_TRUE : VARIANT_FALSE;
                std::vector<VARIANT> args = {enableValue, commandValue};
                events_.Fire(DISPID_COMMANDSTATECHANGE, args);
            }
            // Repaints after success and failure alike, so the error text shows too.
            if (window_) InvalidateRect(window_, nullptr, TRUE);
        }
        // Frees the URL string; disp holds no reference of its own, so it is not cleared.
        VariantClear(&urlValue);
        Release();
    }
};

// Finds the implementation behind any interface pointer. The reference from QueryInterface is
// dropped before returning, so the result is borrowed and valid only while the caller holds its
// own reference. Another object's IWebBrowser2 gives null.
BrowserControl* ControlOf(IUnknown* unknown) {
    if (!unknown) return nullptr;
    void* browser = nullptr;
    if (FAILED(unknown->QueryInterface(IID_IWebBrowser2, &browser))) return nullptr;
    auto* control = dynamic_cast<BrowserControl*>(static_cast<IWebBrowser2*>(browser));
    static_cast<IWebBrowser2*>(browser)->Release();
    return control;
}

// Draws the page title, a blank line and the text with a 4-pixel margin. WM_ERASEBKGND answers 1
// because WM_PAINT fills the background itself.
LRESULT BrowserWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        auto* browser = static_cast<IWebBrowser2*>(GetPropW(window, kControlProperty));
        if (dc) {
            RECT client{};
            GetClientRect(window, &client);
            FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
            // A missing property, for example while the window is being destroyed, skips the text
            // but still paints the background.
            if (auto* control = dynamic_cast<BrowserControl*>(browser)) {
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
                HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
                std::u16string shown = control->GetPage().title;
                if (!shown.empty()) shown += u"\r\n\r\n";
                shown += control->GetPage().text;
                RECT area{client.left + 4, client.top + 4, client.right - 4, client.bottom - 4};
                DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &area, DT_WORDBREAK | DT_NOPREFIX);
                SelectObject(dc, old);
            }
            EndPaint(window, &paint);
        }
        return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcW(window, message, wParam, lParam);
}

// The control starts at 1, QueryInterface adds one, and Release drops the constructor's, so the
// caller's reference is the only one left; if the query fails, that Release deletes the control.
HRESULT CreateBrowser(REFIID riid, void** object) {
    auto* control = new BrowserControl;
    HRESULT result = control->QueryInterface(riid, object);
    control->Release();
    return result;
}

}  // namespace

HRESULT CreateWebBrowserControl(REFIID riid, void** object) { return CreateBrowser(riid, object); }

// Returns a copy taken under the lock.
std::vector<BrowserNavigation> BrowserNavigations() {
    std::lock_guard lock(State().mutex);
    return State().navigations;
}

void ClearBrowserNavigations() {
    std::lock_guard lock(State().mutex);
    State().navigations.clear();
}

std::u16string BrowserPageText(IUnknown* control) {
    BrowserControl* browser = ControlOf(control);
    if (!browser) return {};
    std::u16string shown = browser->GetPage().title;
    // Title and text are joined by a single newline here, while the window shows a blank line
    // between them.
    if (!shown.empty()) shown += u"\n";
    return shown + browser->GetPage().text;
}

bool BrowserOpenNewWindow(IUnknown* control, const std::u16string& url, bool userInitiated) {
    BrowserControl* browser = ControlOf(control);
    // False both for an object that is not this control and for a sink that cancelled.
    return browser && browser->OpenNewWindow(url, userInitiated);
}

int LiveBrowserControls() { return State().live.load(); }

std::u16string BrowserUserAgent(IUnknown* control) {
    BrowserControl* browser = ControlOf(control);
    return browser ? browser->UserAgent() : std::u16string();
}

// Clamps to at least 1 ms, so 0 or -5 become 1, for every later load on this machine.
void SetBrowserTimeout(int milliseconds) { State().timeoutMilliseconds = std::max(1, milliseconds); }

}  // namespace hostwin
