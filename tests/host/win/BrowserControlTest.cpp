// The simulated browser control against a real loopback HTTP server: pages, their headers and
// errors, the event order as a sink hears it, history.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/browser.h"

// After the stand-in's headers: the resolver headers it brings define names the stand-in declares.
#include <httplib.h>

namespace {

// A sink that records the events it hears, with the NavigateError status.
class Sink final : public IDispatch {
public:
    // Each heard event as text: its DISPID, followed after a colon by the NavigateError status or
    // by the BeforeNavigate2 argument count.
    std::vector<std::string> heard;
    // Answers only IUnknown and IDispatch. It clears the out pointer first and adds a reference on
    // success, so the caller's Release balances it.
    HRESULT QueryInterface(REFIID riid, void** object) override {
        *object = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch)) return E_NOINTERFACE;
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    // The counts only move up and down; the sink lives on the stack, and refs shows whether the
    // control returned every reference it took.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // DISPPARAMS holds the arguments in reverse order, so rgvarg[1] is the event's second-to-last
    // argument.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        std::string name = std::to_string(id);
        if (id == DISPID_NAVIGATEERROR) name += ":" + std::to_string(VariantRef(params->rgvarg[1])->lVal);
        if (id == DISPID_BEFORENAVIGATE2) name += ":" + std::to_string(params->cArgs);
        heard.push_back(name);
        return S_OK;
    }
    ULONG refs = 0;
};

class WinBrowserControl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        // Records the User-Agent of every request to /page and answers with a small HTML page
        // whose title holds an entity and whose paragraph holds a line break.
        server.Get("/page", [this](const httplib::Request& request, httplib::Response& response) {
            agents.push_back(request.get_header_value("User-Agent"));
            response.set_content("<html><title>Router &amp; you</title><body><h1>Hello</h1> <p>from the\nrouter</p></body></html>",
                                 "text/html");
        });
        server.Get("/gone", [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
        // Binds to a free port on a loopback address first, so the port is known before the
        // listening thread starts.
        port = server.bind_to_any_port("127.1.77.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        // The server is stopped before the join, since listen_after_bind returns only once the
        // server stops.
        server.stop();
        thread.join();
        // Every browser control the test created must have been released by this point.
        EXPECT_EQ(hostwin::LiveBrowserControls(), 0);
        CoUninitialize();
    }
    std::u16string Url(const char* path) {
        std::string url = "http://127.1.77.1:" + std::to_string(port) + path;
        return std::u16string(url.begin(), url.end());
    }
    // The sink is checked right after this returns, so the whole navigation, with its events, runs
    // inside the Navigate call.
    static void Navigate(IWebBrowser2* browser, const std::u16string& url) {
        BSTR text = SysAllocString(url.c_str());
        browser->Navigate(text, nullptr, nullptr, nullptr, nullptr);
        SysFreeString(text);
    }

    sim::ScopedMachine machine;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::vector<std::string> agents;
};

TEST_F(WinBrowserControl, LoopbackPagesTheirErrorsAndTheEventOrder) {
    IWebBrowser2* browser = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IWebBrowser2,
                               reinterpret_cast<void**>(&browser)),
              S_OK);
    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point), S_OK);
    Sink sink;
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);

    Navigate(browser, Url("/page"));
    EXPECT_EQ(sink.heard, (std::vector<std::string>{"250:7", "106", "252", "104", "259", "105", "105"}));
    // The page text decodes the entity, drops the tags and turns the paragraph's line break into a
    // space.
    EXPECT_EQ(hostwin::BrowserPageText(browser), u"Router & you\nHello from the router");
    ASSERT_EQ(agents.size(), 1u);
    EXPECT_EQ(agents[0], "Mozilla/4.0 (compatible; SimBrowser 1.0)");
    auto navigations = hostwin::BrowserNavigations();
    ASSERT_EQ(navigations.size(), 1u);
    EXPECT_EQ(navigations[0].status, 200);
    ASSERT_EQ(navigations[0].headers.size(), 1u);
    EXPECT_EQ(navigations[0].headers[0].first, "User-Agent");

    sink.heard.clear();
    Navigate(browser, Url("/gone"));
    // The 404 gives a shorter sequence. The third entry carries the status after its colon, and
    // two entries of the successful page's sequence are absent.
    EXPECT_EQ(sink.heard, (std::vector<std::string>{"250:7", "106", "271:404", "104", "105", "105"}));
    BSTR location = nullptr;
    browser->get_LocationURL(&location);
    EXPECT_EQ(std::u16string(location), Url("/page")) << "a failed page does not become the location";
    SysFreeString(location);

    // Nothing listens any more: the server is gone.
    server.stop();
    sink.heard.clear();
    Navigate(browser, Url("/page"));
    ASSERT_GE(sink.heard.size(), 3u);
    // With nothing listening the connection fails, and the third event carries
    // INET_E_RESOURCE_NOT_FOUND as its status; only that event is checked.
    EXPECT_EQ(sink.heard[2], "271:" + std::to_string(INET_E_RESOURCE_NOT_FOUND));

    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
    // After Unadvise, every reference the control took on the sink has been given back.
    EXPECT_EQ(sink.refs, 0u);
    point->Release();
    container->Release();
    browser->Release();
}

}  // namespace
