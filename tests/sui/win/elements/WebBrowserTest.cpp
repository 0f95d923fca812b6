// The WebBrowser element over the simulated browser control: navigations and their events, the
// host's answers the control asks for, the command target, malformed events, and the control
// taken apart whatever happened.
#include "sui/win/elements/WebBrowser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/InputStream.h"
#include "host/win/registry.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/WindowRecorder.h"

namespace {

// A browser that logs what its hooks hear and vetoes pages named "blocked".
class LoggingBrowser : public WebBrowser {
public:
    // Tests the WebBrowser element over a simulated browser control, with pages written to the
    // simulated disk. LoggingBrowser overrides the element's hooks to log every event it hears and
    // to veto any URL that contains "blocked", so a test can compare the order of events.
    // Navigations are read back from the host's record through Urls and PageOf. The tests also
    // cover the host answers the control asks for, the site's interfaces and command target, event
    // sinks called with bad arguments, and creation or activation that fails. TearDown checks that
    // every browser control was released.
    std::vector<std::string> log;
    // Returning false cancels the navigation, and the veto test relies on that.
    bool OnBeforeNavigate(const WCHAR* url, bool isTopLevel) override {
        std::string name = suitest::Utf8(url);
        log.push_back("before " + name + (isTopLevel ? "" : " (frame)"));
        return name.find("blocked") == std::string::npos;
    }
    void OnNavigateComplete(const WCHAR* url, bool) override { log.push_back("complete " + suitest::Utf8(url)); }
    bool OnNavigateError(const WCHAR* url, int32_t status, bool) override {
        log.push_back("error " + suitest::Utf8(url) + " " + std::to_string(status));
        return true;
    }
    void OnDownloadBegin(int32_t begins, int32_t completions) override {
        log.push_back("download begin " + std::to_string(begins) + "/" + std::to_string(completions));
    }
    void OnDownloadComplete(int32_t begins, int32_t completions) override {
        log.push_back("download complete " + std::to_string(begins) + "/" + std::to_string(completions));
    }
    void OnDocumentComplete(const WCHAR* url, bool) override { log.push_back("document " + suitest::Utf8(url)); }
    // Logs the back and forward flags as they stand when the state change arrives.
    void OnNavigationStateChanged() override {
        log.push_back(std::string("state back=") + (GetCanGoBack() ? "1" : "0") + " forward=" + (GetCanGoForward() ? "1" : "0"));
    }
};

class WebBrowserTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        // The control needs a single-threaded apartment on this thread; it is undone in TearDown
        // after the release check.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        // The record of navigations is cleared so that Urls sees only this test's loads.
        hostwin::ClearBrowserNavigations();
        PutPage("C:\\Pages\\one.html", "One", "First page");
        PutPage("C:\\Pages\\two.html", "Two", "Second page");
        PutPage("C:\\Pages\\blocked.html", "Blocked", "Never shown");
    }
    void TearDown() override {
        // The release check has to come before CoUninitialize.
        EXPECT_EQ(hostwin::LiveBrowserControls(), 0) << "every control released";
        CoUninitialize();
        ElementsTest::TearDown();
    }
    void PutPage(const char* path, const char* title, const char* text) {
        // Each page has a title, one paragraph and a script; the page text read back is the title
        // and the paragraph.
        machine->disk().WriteFile(path, std::string("<html><head><title>") + title + "</title></head><body><p>" + text +
                                            "</p><script>ignored()</script></body></html>");
    }
    static std::vector<std::u16string> Urls() {
        std::vector<std::u16string> urls;
        for (const auto& navigation : hostwin::BrowserNavigations()) urls.push_back(navigation.url);
        return urls;
    }
    static std::u16string PageOf(WebBrowser& browser) {
        // The test gets a reference to the control and releases it itself.
        IWebBrowser2* control = browser.GetBrowserControl();
        std::u16string text = hostwin::BrowserPageText(control);
        if (control) control->Release();
        return text;
    }
};

TEST_F(WebBrowserTest, NavigationsAndTheirEventsInOrder) {
    suitest::HiddenWindow window(POINT{0, 0}, Size{300, 200});
    auto* browser = new LoggingBrowser;
    // A Url set before the control exists is kept and loaded once the element gets a window, after
    // about:blank.
    EXPECT_EQ(browser->SetProperty(u"Url", u"C:\\Pages\\one.html"), 0);
    ASSERT_EQ(window.AddChild(browser), 0);
    ASSERT_NE(browser->GetHwnd(), nullptr);
    // Adding the element first loads about:blank and then the stored URL.
    EXPECT_EQ(Urls(), (std::vector<std::u16string>{u"about:blank", u"C:\\Pages\\one.html"}));
    EXPECT_EQ(browser->log, (std::vector<std::string>{"before C:\\Pages\\one.html", "download begin 1/0",
                                                      "complete C:\\Pages\\one.html", "download complete 1/1",
                                                      "document C:\\Pages\\one.html", "state back=1 forward=0",
                                                      "state back=0 forward=0"}))
        << "about:blank's events are not heard (the sink is connected after it); the state is reset last";
    // The page text is the title, a newline and the paragraph; the script leaves no text.
    EXPECT_EQ(PageOf(*browser), u"One\nFirst page");
    EXPECT_TRUE(browser->AreEventsActive());
    EXPECT_EQ(browser->GetPendingNavigations(), 0);

    browser->log.clear();
    EXPECT_EQ(browser->SetProperty(u"Url", u"C:\\Pages\\two.html"), 0);
    // The two loads leave back enabled and forward disabled.
    EXPECT_EQ(browser->log.back(), "state back=1 forward=0");
    EXPECT_EQ(browser->GetDownloadBegins(), 1);
    EXPECT_EQ(browser->GetDownloadCompletions(), 1);
    // Going back reloads page one and enables forward.
    browser->GoBack();
    EXPECT_EQ(PageOf(*browser), u"One\nFirst page");
    EXPECT_TRUE(browser->GetCanGoForward());

    // A veto stops the navigation before anything loads; the page stays.
    size_t loads = Urls().size();
    browser->log.clear();
    EXPECT_EQ(browser->SetProperty(u"Url", u"C:\\Pages\\blocked.html"), 0);
    EXPECT_EQ(browser->log, (std::vector<std::string>{"before C:\\Pages\\blocked.html"}));
    // The vetoed load was never recorded, so the count of loads is unchanged.
    EXPECT_EQ(Urls().size(), loads);
    EXPECT_EQ(PageOf(*browser), u"One\nFirst page");

    // A page that cannot be had: NavigateError with its status, no NavigateComplete2.
    browser->log.clear();
    EXPECT_EQ(browser->SetProperty(u"Url", u"C:\\Pages\\missing.html"), 0);
    ASSERT_GE(browser->log.size(), 3u);
    EXPECT_EQ(browser->log[2], "error C:\\Pages\\missing.html " + std::to_string(INET_E_RESOURCE_NOT_FOUND));
    // Anything beyond loopback is never contacted.
    browser->log.clear();
    // A URL that isn't on loopback fails with the same not-found status, and its recorded request
    // carries no headers.
    EXPECT_EQ(browser->SetProperty(u"Url", u"http://www.example.com/"), 0);
    EXPECT_EQ(browser->log[2], "error http://www.example.com/ " + std::to_string(INET_E_RESOURCE_NOT_FOUND));
    EXPECT_TRUE(hostwin::BrowserNavigations().back().headers.empty());

    IWebBrowser2* control = browser->GetBrowserControl();
    // Only a window that the user opened (last argument true) is allowed.
    EXPECT_TRUE(hostwin::BrowserOpenNewWindow(control, u"http://127.1.0.9/new", true)) << "a click may open one";
    EXPECT_FALSE(hostwin::BrowserOpenNewWindow(control, u"http://127.1.0.9/popup", false)) << "a script may not";
    control->Release();
}

TEST_F(WebBrowserTest, HostFlagsOptionKeyAndUserAgentAsTheControlAsksThem) {
    suitest::HiddenWindow window(POINT{0, 0}, Size{300, 200});
    auto* browser = new WebBrowser;
    ASSERT_EQ(window.AddChild(browser), 0);
    constexpr DWORD kBase = DOCHOSTUIFLAG_DISABLE_HELP_MENU | DOCHOSTUIFLAG_NO3DBORDER |
                            DOCHOSTUIFLAG_ACTIVATE_CLIENTHIT_ONLY | DOCHOSTUIFLAG_DISABLE_UNTRUSTEDPROTOCOL;
    struct Case {
        const WCHAR* scrollBars;
        const WCHAR* select;
        DWORD flags;
    } cases[] = {
        {u"false", u"true", kBase | DOCHOSTUIFLAG_SCROLL_NO},
        {u"false", u"false", kBase | DOCHOSTUIFLAG_SCROLL_NO | DOCHOSTUIFLAG_DIALOG},
        {u"true", u"false", kBase | DOCHOSTUIFLAG_DIALOG},
        {u"true", u"true", kBase},
    };
    // From the second case on, each case changes one of the two properties, and that change
    // reloads the page with the new host flags.
    for (const Case& c : cases) {
        browser->SetProperty(u"HasScrollBars", c.scrollBars);
        browser->SetProperty(u"CanSelectContent", c.select);
        EXPECT_EQ(hostwin::BrowserNavigations().back().hostFlags, c.flags);
    }
    size_t loads = Urls().size();
    // Setting a value it already has loads nothing.
    EXPECT_EQ(browser->SetProperty(u"HasScrollBars", u"true"), 0);
    EXPECT_EQ(Urls().size(), loads) << "an unchanged value reloads nothing";
    // An empty Url navigates to about:blank, even when the value is the same.
    EXPECT_EQ(browser->SetProperty(u"Url", u""), 0);
    EXPECT_EQ(Urls().size(), loads + 1) << "Url navigates every time";
    EXPECT_EQ(Urls().back(), u"about:blank");

    // The option key sent to the control must also exist under HKEY_CURRENT_USER.
    EXPECT_EQ(hostwin::BrowserNavigations().back().optionKey, u"Software\\Sable Networks");
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Sable Networks", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);

    IWebBrowser2* control = browser->GetBrowserControl();
    std::u16string own = hostwin::BrowserUserAgent(control);
    // A new user agent reaches the control without a reload.
    EXPECT_EQ(browser->SetProperty(u"UserAgent", u"CorvaneSetup/3.1"), 0);
    EXPECT_EQ(hostwin::BrowserUserAgent(control), u"CorvaneSetup/3.1");
    EXPECT_EQ(Urls().size(), loads + 1) << "a new user agent reloads nothing";
    // An empty user agent restores the control's own.
    EXPECT_EQ(browser->SetProperty(u"UserAgent", u""), 0);
    EXPECT_EQ(hostwin::BrowserUserAgent(control), own);
    control->Release();
}

TEST_F(WebBrowserTest, TheSitesInterfacesAndCommandTarget) {
    WebBrowser browser;
    WebBrowserSite& site = browser.GetSite();
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    IOleCommandTarget* target = nullptr;
    // Both the command target and the UI handler are queried from the site and must lead back to
    // one IUnknown.
    ASSERT_EQ(site.QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void**>(&target)), S_OK);
    ASSERT_EQ(target->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a)), S_OK);
    IDocHostUIHandler* handler = nullptr;
    ASSERT_EQ(site.QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&handler)), S_OK);
    ASSERT_EQ(handler->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b)), S_OK);
    EXPECT_EQ(a, b) << "one object behind every view";
    void* none = &site;
    // An unsupported interface gives E_NOINTERFACE and sets the out pointer to null.
    EXPECT_EQ(site.QueryInterface(DIID_DWebBrowserEvents2, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // A null out pointer is refused with E_INVALIDARG.
    EXPECT_EQ(site.QueryInterface(IID_IUnknown, nullptr), E_INVALIDARG);

    struct Case {
        const GUID* group;
        HRESULT answer;
    } cases[] = {{nullptr, OLECMDERR_E_NOTSUPPORTED},
                 {&CGID_DocHostCommandHandler, OLECMDERR_E_NOTSUPPORTED},
                 {&IID_IDispatch, OLECMDERR_E_UNKNOWNGROUP}};
    for (const Case& c : cases) {
        // Every field starts as 0xFF, so the checks below show that QueryStatus cleared the
        // command flags and the text in each case.
        OLECMD commands[2] = {{1, 0xFF}, {2, 0xFF}};
        OLECMDTEXT text{0xFF, 9, 1, {u'x'}};
        EXPECT_EQ(target->QueryStatus(c.group, 2, commands, &text), c.answer);
        EXPECT_EQ(commands[0].cmdf | commands[1].cmdf, 0u);
        EXPECT_EQ(text.cmdtextf | text.cwActual, 0u);
        EXPECT_EQ(text.rgwz[0], 0);
    }
    VARIANT out{};
    out.vt = VT_I4;
    // The script-error command answers VARIANT_TRUE, so the page's scripts keep running and no
    // dialog is shown.
    EXPECT_EQ(target->Exec(&CGID_DocHostCommandHandler, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &out), S_OK);
    EXPECT_EQ(out.vt, VT_BOOL);
    EXPECT_EQ(out.boolVal, VARIANT_TRUE) << "the page's scripts go on, no dialog";
    // Any other command in the group is unsupported; a foreign group gives "unknown group", and a
    // null group "not supported".
    EXPECT_EQ(target->Exec(&CGID_DocHostCommandHandler, 41, 0, nullptr, &out), OLECMDERR_E_NOTSUPPORTED);
    EXPECT_EQ(target->Exec(&IID_IDispatch, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &out), OLECMDERR_E_UNKNOWNGROUP);
    EXPECT_EQ(target->Exec(nullptr, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &out), OLECMDERR_E_NOTSUPPORTED);

    // Four references were taken by the queries, and releasing them brings the count back to 0.
    for (IUnknown* view : {static_cast<IUnknown*>(target), static_cast<IUnknown*>(handler), a, b}) view->Release();
    EXPECT_EQ(site.GetRefCount(), 0u);
    EXPECT_EQ(site.Release(), 0u) << "a release at zero stays at zero";
}

TEST_F(WebBrowserTest, MalformedEventsChangeNothing) {
    WebBrowser browser;
    IDispatch& sink = browser.GetSite();
    // An event with no DISPPARAMS is refused outright.
    EXPECT_EQ(sink.Invoke(DISPID_DOWNLOADBEGIN, IID_IUnknown, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              E_INVALIDARG);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // An empty argument list is accepted, but it changes nothing while events are still off.
    EXPECT_EQ(sink.Invoke(DISPID_DOWNLOADBEGIN, IID_IUnknown, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(browser.GetDownloadBegins(), 0) << "before the first BeforeNavigate2 events are not heard";

    // BeforeNavigate2 with too few arguments turns events on and counts nothing.
    VARIANT one[1] = {};
    // A BeforeNavigate2 with one argument is too short to count a navigation, but it still turns
    // events on.
    DISPPARAMS shortParams{one, nullptr, 1, 0};
    EXPECT_EQ(sink.Invoke(DISPID_BEFORENAVIGATE2, IID_IUnknown, 0, DISPATCH_METHOD, &shortParams, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_TRUE(browser.AreEventsActive());
    EXPECT_EQ(browser.GetPendingNavigations(), 0);
    // A NavigateComplete2 without a pending navigation, and one with a mistyped URL, are ignored.
    VARIANT url{};
    url.vt = VT_BSTR;
    url.bstrVal = SysAllocString(u"about:blank");
    // DISPPARAMS lists arguments last first, so args[0] is the URL, passed by reference, and
    // args[1] is the dispatch.
    VARIANT args[2] = {MakeByRef(VT_VARIANT, &url), {}};
    args[1].vt = VT_DISPATCH;
    DISPPARAMS complete{args, nullptr, 2, 0};
    EXPECT_EQ(sink.Invoke(DISPID_NAVIGATECOMPLETE2, IID_IUnknown, 0, DISPATCH_METHOD, &complete, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(browser.GetPendingNavigations(), 0) << "never below zero";
    // The URL is now passed by value, which is the wrong type for this argument, so the event is
    // ignored.
    args[0] = url;  // by value, not by reference
    EXPECT_EQ(sink.Invoke(DISPID_NAVIGATECOMPLETE2, IID_IUnknown, 0, DISPATCH_METHOD, &complete, nullptr, nullptr, nullptr),
              S_OK);
    VARIANT_BOOL cancel = VARIANT_TRUE;
    VARIANT mistyped[5] = {};
    mistyped[1] = MakeByRef(VT_BOOL, &cancel);
    mistyped[2].vt = VT_BSTR;  // flags should be VT_I4
    mistyped[0].vt = VT_BSTR;
    DISPPARAMS newWindow{mistyped, nullptr, 5, 0};
    // The event is accepted with S_OK, but because of its mistyped arguments the cancel flag is
    // left as it was.
    EXPECT_EQ(sink.Invoke(DISPID_NEWWINDOW3, IID_IUnknown, 0, DISPATCH_METHOD, &newWindow, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(cancel, VARIANT_TRUE) << "a mistyped event is not answered";
    // args[0] only copied the BSTR pointer, so it is freed once.
    SysFreeString(url.bstrVal);
}

TEST_F(WebBrowserTest, AControlThatCannotBeMadeOrMakesNoWindowLeavesNothingBehind) {
    suitest::HiddenWindow window(POINT{0, 0}, Size{300, 200});
    {
        // Creation refused: the element stays an empty area and its properties still work.
        machine->libraries.missingComClasses.insert(hostwin::GuidText(CLSID_WebBrowser));
        // With the control's COM class missing, the element is made with no native window.
        auto* browser = new WebBrowser;
        ASSERT_EQ(window.AddChild(browser), 0);
        EXPECT_EQ(browser->GetHwnd(), nullptr);
        EXPECT_EQ(browser->SetProperty(u"Url", u"C:\\Pages\\one.html"), 0);
        // With no control, OnMouseWheel returns true, so the wheel goes on to the parent.
        EXPECT_EQ(browser->OnMouseWheel(120, POINT{1, 1}, browser), true) << "the wheel goes on to the parent";
        EXPECT_TRUE(Urls().empty());
        window.DeleteAllChildren();
        machine->libraries.missingComClasses.clear();
    }
    {
        // Activation refused: the control is unadvised, loses its site and goes at once.
        machine->failures().Fail("IOleObject::DoVerb", static_cast<uint32_t>(E_FAIL), 1);
        auto* browser = new WebBrowser;
        ASSERT_EQ(window.AddChild(browser), 0);
        EXPECT_EQ(browser->GetHwnd(), nullptr);
        // The control is already released and the site holds no references once AddChild returns.
        EXPECT_EQ(hostwin::LiveBrowserControls(), 0);
        EXPECT_EQ(browser->GetSite().GetRefCount(), 0u);
        window.DeleteAllChildren();
    }
    {
        // A working control goes with its element, its references all returned.
        auto* browser = new WebBrowser;
        ASSERT_EQ(window.AddChild(browser), 0);
        // A working control adds one live control and holds site references until the element is
        // deleted.
        EXPECT_EQ(hostwin::LiveBrowserControls(), 1);
        EXPECT_GT(browser->GetSite().GetRefCount(), 0u);
        window.DeleteAllChildren();
        EXPECT_EQ(hostwin::LiveBrowserControls(), 0);
    }
}

// The wheel goes to the innermost native window under the pointer (the page's document window,
// here two nested windows inside the control's), with the held keys and buttons in the low word,
// as the system gives it: Ctrl+wheel reaches the page as a zoom, not as a plain wheel.
TEST_F(WebBrowserTest, TheWheelGoesToTheInnermostWindowUnderThePointerWithTheKeys) {
    suitest::HiddenWindow window(POINT{0, 0}, Size{300, 200});
    auto* browser = new WebBrowser;
    ASSERT_EQ(window.AddChild(browser), 0);
    window.LayOut(Size{300, 200});
    HWND control = browser->GetHwnd();
    ASSERT_NE(control, nullptr);
    testing_support::WindowRecorder recorder;
    // Two nested child windows: the document at (10, 10) in the control, and the inner window at
    // (5, 5) in the document, so the inner window covers control points 15..35.
    HWND document = recorder.Create(WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, control);
    HWND inner = recorder.Create(WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, document);
    ASSERT_NE(inner, nullptr);
    auto& input = machine->State<sim::InputStream>();
    // Ctrl and Shift are pressed through the input stream and pumped, so the key state the wheel
    // reads includes them.
    input.KeyDown(VK_CONTROL);
    input.KeyDown(VK_SHIFT);
    ASSERT_TRUE(hostwin::PumpInput());
    // Returns the first wheel message recorded, or an empty record whose window is null.
    auto firstWheel = [&] {
        for (const testing_support::Recorded& r : recorder.Take())
            if (r.message == WM_MOUSEWHEEL) return r;
        return testing_support::Recorded{};
    };
    // The control's client origin in screen coordinates; the wheel points below are offsets from
    // it.
    const POINT control0 = [&] {
        POINT p{0, 0};
        ClientToScreen(control, &p);
        return p;
    }();
    recorder.Take();
    // (20, 20) from the control's origin falls inside the inner window's 15..35.
    const POINT inInner{control0.x + 20, control0.y + 20};
    EXPECT_FALSE(browser->OnMouseWheel(-240, inInner, browser)) << "handled";
    testing_support::Recorded wheel = firstWheel();
    EXPECT_EQ(wheel.window, inner);
    EXPECT_EQ(static_cast<int16_t>(HIWORD(wheel.wParam)), -240);
    EXPECT_EQ(LOWORD(wheel.wParam), MK_CONTROL | MK_SHIFT);
    // lParam holds the screen point given to OnMouseWheel, x in the low word and y in the high
    // word.
    EXPECT_EQ(wheel.lParam, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(inInner.x), static_cast<WORD>(inInner.y))));

    input.KeyUp(VK_SHIFT);
    ASSERT_TRUE(hostwin::PumpInput());
    recorder.Take();
    // (60, 90) is inside the document (10..110) but beside the inner window.
    browser->OnMouseWheel(120, POINT{control0.x + 60, control0.y + 90}, browser);
    wheel = firstWheel();
    EXPECT_EQ(wheel.window, document) << "beside the inner window";
    EXPECT_EQ(LOWORD(wheel.wParam), MK_CONTROL);
    // (200, 150) is outside both recorded windows, so no wheel is recorded and the window reads as
    // null.
    browser->OnMouseWheel(120, POINT{control0.x + 200, control0.y + 150}, browser);
    EXPECT_EQ(firstWheel().window, nullptr) << "outside both, the control's own window takes it";
    input.KeyUp(VK_CONTROL);
    ASSERT_TRUE(hostwin::PumpInput());
}

}  // namespace
