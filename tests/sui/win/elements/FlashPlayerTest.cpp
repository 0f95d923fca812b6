// The FlashPlayer element: absent on the machine (an empty area), and with a recording fake class
// registered, its property calls in their order with the converted values.
#include "sui/win/elements/FlashPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win/user.position.h"
#include "host/win/wide.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"

namespace {

// Points at the running test's `calls` between SetUp and TearDown; while it is null Record drops
// calls.
std::vector<std::string>* g_calls = nullptr;
// Fakes constructed minus fakes destroyed; TearDown expects 0, so every reference the element took
// must have been released.
int g_liveFakes = 0;

void Record(const std::string& call) {
    if (g_calls) g_calls->push_back(call);
}
// A null BSTR shows as "(null)", so it stays distinct from an empty one: "Base " in the expected
// calls means an empty string was passed.
std::string FlashPlayerText(BSTR text) { return text ? hostwin::ToUtf8(std::u16string(text)) : std::string("(null)"); }

// A Flash control that records what its container calls and makes a window of its own.
class FakeFlash final : public IShockwaveFlash,
                        public IOleObject,
                        public IOleInPlaceObject,
                        public IConnectionPointContainer,
                        public IConnectionPoint,
                        public IPersistStreamInit {
public:
    FakeFlash() { ++g_liveFakes; }
    // Whatever the container left attached (window, site, event sink) is freed here, so a fake
    // destroyed early leaks nothing.
    ~FakeFlash() override {
        if (window_) DestroyWindow(window_);
        if (site_) site_->Release();
        if (sink_) sink_->Release();
        --g_liveFakes;
    }
    // IUnknown and IDispatch answer with the IShockwaveFlash face and IOleWindow with
    // IOleInPlaceObject; IConnectionPoint is reached only through FindConnectionPoint.
    HRESULT QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IShockwaveFlash))
            *object = static_cast<IShockwaveFlash*>(this);
        else if (IsEqualIID(riid, IID_IOleObject)) *object = static_cast<IOleObject*>(this);
        else if (IsEqualIID(riid, IID_IOleInPlaceObject) || IsEqualIID(riid, IID_IOleWindow))
            *object = static_cast<IOleInPlaceObject*>(this);
        else if (IsEqualIID(riid, IID_IConnectionPointContainer)) *object = static_cast<IConnectionPointContainer*>(this);
        else if (IsEqualIID(riid, IID_IPersistStreamInit)) *object = static_cast<IPersistStreamInit*>(this);
        else return E_NOINTERFACE;
        // Each successful query adds a reference for the caller.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    // The count starts at 1, held by whoever constructed the fake; the last Release deletes it.
    ULONG Release() override {
        ULONG left = --refs_;
        if (!left) delete this;
        return left;
    }
    // IDispatch
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    // Calls through IDispatch are refused and never recorded.
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    // IShockwaveFlash
    HRESULT put_BackgroundColor(LONG colour) override {
        char text[16];
        // Six hex digits with red in the high byte: "#102030" set on the element arrives as
        // "102030".
        std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(colour));
        Record(std::string("BackgroundColor ") + text);
        return S_OK;
    }
    HRESULT put_Loop(VARIANT_BOOL loop) override { return Record(loop ? "Loop true" : "Loop false"), S_OK; }
    HRESULT put_Movie(BSTR movie) override { return Record("Movie " + FlashPlayerText(movie)), S_OK; }
    HRESULT put_Menu(VARIANT_BOOL menu) override { return Record(menu ? "Menu true" : "Menu false"), S_OK; }
    HRESULT put_Quality2(BSTR quality) override { return Record("Quality2 " + FlashPlayerText(quality)), S_OK; }
    HRESULT put_Scale(BSTR scale) override { return Record("Scale " + FlashPlayerText(scale)), S_OK; }
    HRESULT put_Base(BSTR base) override { return Record("Base " + FlashPlayerText(base)), S_OK; }
    HRESULT put_FlashVars(BSTR variables) override { return Record("FlashVars " + FlashPlayerText(variables)), S_OK; }
    HRESULT put_AllowNetworking(BSTR networking) override { return Record("AllowNetworking " + FlashPlayerText(networking)), S_OK; }
    HRESULT put_AllowFullScreen(BSTR allow) override { return Record("AllowFullScreen " + FlashPlayerText(allow)), S_OK; }
    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override {
        // The new site is referenced before the old one is released, so setting the same site
        // again keeps it alive.
        Record(site ? "SetClientSite" : "SetClientSite null");
        if (site) site->AddRef();
        if (site_) site_->Release();
        site_ = site;
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
    HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    // The close option is recorded; the teardown expects 1.
    HRESULT Close(DWORD option) override { return Record("Close " + std::to_string(option)), S_OK; }
    HRESULT SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    // The verb is recorded as its number; in-place activation (OLEIVERB_INPLACEACTIVATE) shows as
    // "DoVerb -5".
    HRESULT DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND parent, const RECT* rect) override {
        Record("DoVerb " + std::to_string(verb));
        // Only the first in-place activation makes a window; later ones only record.
        if (verb == OLEIVERB_INPLACEACTIVATE && !window_) {
            // A real control asks its site for the window context as it activates.
            void* inPlace = nullptr;
            if (site_ && SUCCEEDED(site_->QueryInterface(IID_IOleInPlaceSite, &inPlace))) {
                IOleInPlaceFrame* frame = nullptr;
                IOleInPlaceUIWindow* document = nullptr;
                RECT position{}, clip{};
                // The size field is the full structure's, since the site refuses a smaller one, as
                // the test with 19 shows.
                OLEINPLACEFRAMEINFO info{sizeof info, TRUE, nullptr, nullptr, 9};
                static_cast<IOleInPlaceSite*>(inPlace)->GetWindowContext(&frame, &document, &position, &clip, &info);
                // Records the position's size and whether the frame window is the parent of the
                // host window given in `parent`.
                Record("WindowContext " + std::to_string(position.right) + "x" + std::to_string(position.bottom) +
                       (info.hwndFrame == GetParent(parent) ? " frame is the host" : ""));
                // The frame and document returned by the site carry references that are dropped
                // here.
                if (frame) frame->Release();
                if (document) document->Release();
                static_cast<IOleInPlaceSite*>(inPlace)->Release();
            }
            // A child of `parent` at the given rectangle, so GetWindow can give the element a
            // handle; `rect` must not be null here.
            window_ = CreateWindowExW(0, u"RichEdit20W", u"", WS_CHILD, rect->left, rect->top, rect->right - rect->left,
                                      rect->bottom - rect->top, parent, nullptr, nullptr, nullptr);
        }
        return S_OK;
    }
    HRESULT EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT SetExtent(DWORD, SIZE*) override { return S_OK; }
    HRESULT GetExtent(DWORD, SIZE*) override { return E_NOTIMPL; }
    HRESULT Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    // One override serves both IOleObject::Unadvise and IConnectionPoint::Unadvise, which share a
    // signature; the cookie Advise gives is 7, hence "Unadvise 7".
    HRESULT Unadvise(DWORD cookie) override {
        Record("Unadvise " + std::to_string(cookie));
        if (sink_) sink_->Release();
        sink_ = nullptr;
        return S_OK;
    }
    HRESULT EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    HRESULT GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }
    // IOleInPlaceObject
    HRESULT GetWindow(HWND* window) override { return *window = window_, window_ ? S_OK : E_FAIL; }
    HRESULT ContextSensitiveHelp(BOOL) override { return S_OK; }
    HRESULT InPlaceDeactivate() override { return Record("InPlaceDeactivate"), S_OK; }
    HRESULT UIDeactivate() override { return Record("UIDeactivate"), S_OK; }
    // Records width × height of the position rectangle; the clip rectangle is ignored.
    HRESULT SetObjectRects(const RECT* position, const RECT*) override {
        Record("SetObjectRects " + std::to_string(position->right - position->left) + "x" +
               std::to_string(position->bottom - position->top));
        return S_OK;
    }
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
    // IConnectionPointContainer and its one point
    HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    // Only the Flash events interface has a point, and it is the fake itself, with a reference
    // added for the caller.
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override {
        *point = nullptr;
        if (!IsEqualIID(riid, DIID__IShockwaveFlashEvents)) return CONNECT_E_NOCONNECTION;
        *point = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT GetConnectionInterface(IID*) override { return E_NOTIMPL; }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer**) override { return E_NOTIMPL; }
    // The reference the sink's QueryInterface added is kept in sink_ and dropped by Unadvise or
    // the destructor.
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
        void* events = nullptr;
        if (FAILED(sink->QueryInterface(DIID__IShockwaveFlashEvents, &events))) return CONNECT_E_CANNOTCONNECT;
        sink_ = static_cast<IDispatch*>(events);
        *cookie = 7;
        Record("Advise");
        return S_OK;
    }
    HRESULT EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }
    // IPersistStreamInit
    HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream*) override { return E_NOTIMPL; }
    HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
    HRESULT GetSizeMax(ULONGLONG*) override { return E_NOTIMPL; }
    // The first call the element makes on a new control.
    HRESULT InitNew() override { return Record("InitNew"), S_OK; }

private:
    ULONG refs_ = 1;
    IOleClientSite* site_ = nullptr;
    IDispatch* sink_ = nullptr;
    HWND window_ = nullptr;
};

// Construction holds one reference and a successful query adds the caller's; releasing the first
// leaves the caller as sole owner, and on E_NOINTERFACE the fake is deleted at once.
HRESULT CreateFakeFlash(REFIID riid, void** object) {
    auto* fake = new FakeFlash;
    HRESULT result = fake->QueryInterface(riid, object);
    fake->Release();
    return result;
}

class FlashPlayerTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        // COM is initialised for each test and uninitialised in TearDown after the fake count is
        // checked.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        g_calls = &calls;
    }
    void TearDown() override {
        g_calls = nullptr;
        // Checked before CoUninitialize, while any fake that is left would still be alive.
        EXPECT_EQ(g_liveFakes, 0);
        CoUninitialize();
        ElementsTest::TearDown();
    }
    std::vector<std::string> calls;
};

TEST_F(FlashPlayerTest, AbsentTheElementIsAnEmptyAreaAndThePageWorks) {
    void* object = nullptr;
    // With no class registered creation fails, and the hosted element below gets no window.
    EXPECT_EQ(CoCreateInstance(CLSID_ShockwaveFlash, nullptr, CLSCTX_INPROC_SERVER, IID_IShockwaveFlash, &object),
              REGDB_E_CLASSNOTREG);
    suitest::HiddenWindow window(POINT{0, 0}, Size{200, 100});
    auto* flash = new FlashPlayer;
    ASSERT_EQ(window.AddChild(flash), 0);
    EXPECT_EQ(flash->GetHwnd(), nullptr);
    // Without a control, values are still stored and read back.
    EXPECT_EQ(flash->SetProperty(u"Movie", u"intro.swf"), 0) << "setters go on storing";
    SuiString movie;
    ASSERT_TRUE(flash->GetProperty(u"Movie", movie));
    EXPECT_EQ(std::u16string(movie.c_str()), u"intro.swf");
    // Focus and message filtering must not crash without a control; a null message is not taken.
    flash->OnGotFocus();
    EXPECT_FALSE(flash->PreTranslateMessage(nullptr));
}

TEST_F(FlashPlayerTest, PropertiesReachTheControlInOrderWithTheMovieLast) {
    hostwin::AddComClass(CLSID_ShockwaveFlash, &CreateFakeFlash);
    suitest::HiddenWindow window(POINT{0, 0}, Size{200, 100});
    auto* flash = new FlashPlayer;
    // Before hosting there is no control, so these calls only store values.
    EXPECT_EQ(flash->SetProperty(u"BackgroundColor", u"#102030"), 0);
    EXPECT_EQ(flash->SetProperty(u"Movie", u"C:\\Setup\\intro.swf"), 0);
    EXPECT_EQ(flash->SetProperty(u"Quality", u"Best"), 0);
    // An unknown quality and a transparent background are refused with kSuiInvalidValue, leaving
    // the stored values as they were.
    EXPECT_EQ(flash->SetProperty(u"Quality", u"Grainy"), kSuiInvalidValue);
    EXPECT_EQ(flash->SetProperty(u"BackgroundColor", u"Transparent"), kSuiInvalidValue);
    EXPECT_TRUE(calls.empty()) << "no control yet: values are only stored";
    ASSERT_EQ(window.AddChild(flash), 0);
    ASSERT_NE(flash->GetHwnd(), nullptr);
    // The first six calls are the creation and activation sequence; the activation happens at 0 ×
    // 0.
    std::vector<std::string> creation(calls.begin(), calls.begin() + 6);
    EXPECT_EQ(creation, (std::vector<std::string>{"InitNew", "Menu false", "SetClientSite", "DoVerb -5",
                                                  "WindowContext 0x0 frame is the host", "SetObjectRects 0x0"}));
    // The last nine carry every property in a fixed order, defaults included, with the movie last:
    // the stored "Best" goes as Quality2 and an unset Base and FlashVars go as empty strings.
    std::vector<std::string> passed(calls.end() - 9, calls.end());
    EXPECT_EQ(passed, (std::vector<std::string>{"Base ", "FlashVars ", "BackgroundColor 102030", "Loop false",
                                                "AllowFullScreen true", "AllowNetworking All", "Quality2 Best",
                                                "Scale ShowAll", "Movie C:\\Setup\\intro.swf"}));

    calls.clear();
    // These equal the values already passed (Scale ShowAll, Loop false), so no call reaches the
    // control.
    EXPECT_EQ(flash->SetProperty(u"Scale", u"ShowAll"), 0);
    EXPECT_EQ(flash->SetProperty(u"Loop", u"false"), 0);
    EXPECT_TRUE(calls.empty()) << "an unchanged value passes nothing";
    EXPECT_EQ(flash->SetProperty(u"Scale", u"ExactFit"), 0);
    EXPECT_EQ(flash->SetProperty(u"BackgroundColor", u"#FF0000"), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"Scale ExactFit", "BackgroundColor FF0000"}));
    // 0x11, 0x22, 0x33 become 0x112233.
    EXPECT_EQ(FlashPlayer::ControlColor(Color::Rgb(0x11, 0x22, 0x33)), 0x112233) << "red high, flag bits dropped";

    // Events are accepted and ignored; the site's answers are the fixed ones.
    IDispatch& sink = flash->GetSite();
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Dispatch id -609 with empty parameters is accepted; a null parameter block is refused with
    // E_INVALIDARG.
    EXPECT_EQ(sink.Invoke(-609, IID_IUnknown, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(sink.Invoke(-609, IID_IUnknown, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
    IOleInPlaceSite* inPlace = nullptr;
    ASSERT_EQ(flash->GetSite().QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)), S_OK);
    // A size of 19 is less than the structure, so the site refuses it with E_INVALIDARG.
    OLEINPLACEFRAMEINFO small{19, FALSE, nullptr, nullptr, 0};
    EXPECT_EQ(inPlace->GetWindowContext(nullptr, nullptr, nullptr, nullptr, &small), E_INVALIDARG);
    inPlace->Release();

    calls.clear();
    // Removing the element detaches the control in this order: events first, then deactivation,
    // the site and close.
    window.DeleteAllChildren();
    EXPECT_EQ(calls, (std::vector<std::string>{"Unadvise 7", "UIDeactivate", "InPlaceDeactivate", "SetClientSite null",
                                               "Close 1"}));
    // Unregistered so that later tests find the class absent.
    hostwin::RemoveComClass(CLSID_ShockwaveFlash);
}

}  // namespace
