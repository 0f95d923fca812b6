// The web browser element: a page loads only when the address changes (also through a binding),
// with the user-agent name, in a view without history that takes all the space offered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mac/WebView.h"
#include "sui/mac/lib/views/SNWebBrowser.h"
#include "tests/sui/mac/MacSuiTest.h"

namespace {

// Formats a rectangle as "x,y WxH"; %g drops trailing zeros, so a width of 300.0 prints as 300.
std::string BrowserRectText(NSRect r) {
    char text[96];
    snprintf(text, sizeof text, "%g,%g %gx%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

// The URLs of every load the host recorded, in order; the record spans the whole test, so callers
// slice off earlier entries.
std::vector<std::string> LoadedUrls() {
    std::vector<std::string> urls;
    for (const hostmac::WebLoad& load : hostmac::WebLoads()) urls.push_back(load.url);
    return urls;
}

class MacWebBrowser : public suimactest::MacSuiTest {
protected:
    SUIBaseElement* Root(const std::string& markup) {
        auto* root = static_cast<SUIBaseElement*>(Load("Browser.sui", markup));
        EXPECT_NE(root, nullptr);
        return root;
    }
};

TEST_F(MacWebBrowser, APageLoadsOnlyWhenTheAddressChanges) {
    const std::string a = "http://127.1.0.1/a", b = "http://127.1.0.1/b";
    struct {
        const char* name;
        std::vector<const char16_t*> urls;  // the Url before each view update
        std::vector<std::string> loads;
    } cases[] = {
        {"the same address twice", {u"http://127.1.0.1/a", u"http://127.1.0.1/a"}, {a}},
        {"there and back", {u"http://127.1.0.1/a", u"http://127.1.0.1/b", u"http://127.1.0.1/a"}, {a, b, a}},
        {"no address, then one", {u"", u"not an address", u"http://127.1.0.1/a"}, {a}},
        {"an address, none, the same again", {u"http://127.1.0.1/a", u"", u"http://127.1.0.1/a"}, {a, a}},
    };
    // Each case builds a fresh element, so its first address is always new; an empty or unparsable
    // Url loads nothing, and an empty Url between two equal addresses makes the second one load
    // again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t before = hostmac::WebLoads().size();
        SUIBaseElement* root = Root("<WebBrowser MaxWidth='200' MaxHeight='100'/>");
        for (const char16_t* url : c.urls) {
            root->setValueForProperty(url, u"Url");
            // Setting Url alone loads nothing; the layout pass that follows updates the view, and
            // the load happens there.
            root->updateLayoutAll();
        }
        std::vector<std::string> loads = LoadedUrls();
        loads.erase(loads.begin(), loads.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(loads, c.loads);
    }
}

TEST_F(MacWebBrowser, ABoundAddressLoadsOnEachChangeWithTheUserAgentNameAndNoHistory) {
    // Binds the host name Page to a text object; the markup's Url='~Page' reads its value on each
    // update.
    host.names[u"Page"] = SUIRef<NSObject>(suimactest::Text(u"http://127.1.0.1/a"));
    SUIBaseElement* root = Root("<WebBrowser Url='~Page' UserAgent='CorvaneSetup/3' MaxWidth='200' MaxHeight='100'/>");
    root->updateLayoutAll();
    // The element's web view is the first subview of the element's view.
    auto* view = dynamic_cast<SNWebBrowser*>(root->view()->subviews().at(0));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->maintainsBackForwardList()) << "no back-forward list";
    // The repeated b loads once, so with the first a there are three loads, each carrying the
    // UserAgent value as the application name.
    for (const char16_t* page : {u"http://127.1.0.1/b", u"http://127.1.0.1/b", u"http://127.1.0.1/a"}) {
        host.names[u"Page"] = SUIRef<NSObject>(suimactest::Text(page));
        root->updateLayoutAll();
    }
    std::vector<std::string> seen;
    for (const hostmac::WebLoad& load : hostmac::WebLoads()) seen.push_back(load.url + " as " + load.applicationName);
    EXPECT_EQ(seen, (std::vector<std::string>{"http://127.1.0.1/a as CorvaneSetup/3", "http://127.1.0.1/b as CorvaneSetup/3",
                                              "http://127.1.0.1/a as CorvaneSetup/3"}))
        << "the first request already carries the name";

    // A link followed inside the page is not the element's address: setting the last loaded one
    // again does not reload.
    CFURLRef link = CFURLCreateWithString(kCFAllocatorDefault, CFSTR("http://127.1.0.1/inside"), nullptr);
    // Loads a link straight through the main frame, as a click inside the page would, without
    // changing the element's Url.
    view->mainFrame()->loadRequest(NSURLRequest::requestWithURL(link));
    CFRelease(link);
    root->updateLayoutAll();
    EXPECT_EQ(hostmac::WebLoads().size(), 4u);
    EXPECT_EQ(view->mainFrameURL(), "http://127.1.0.1/inside");
    EXPECT_EQ(hostmac::UrlText(view->lastURLRequest()), "http://127.1.0.1/a");
}

TEST_F(MacWebBrowser, TakesTheWholeSpaceOfferedAndLeavesLaterChildrenWhatRemains) {
    SUIBaseElement* root = Root(
        "<VerticalPanel MaxWidth='300' MaxHeight='200'>"
        "<OverlapPanel Id='before' MinWidth='50' MinHeight='20'/>"
        "<WebBrowser Id='browser' Url='http://127.1.0.1/'/>"
        "<OverlapPanel Id='after' MinWidth='50' MinHeight='20'/>"
        "</VerticalPanel>");
    root->updateLayoutAll();
    auto rect = [&](const char16_t* id) { return BrowserRectText(static_cast<SUIBaseElement*>(root->findElementWithId(id))->elementRect()); };
    // Inside the 300x200 panel, before takes 20 rows, so the browser gets the full width and the
    // remaining 180 rows; after keeps its MinWidth of 50 but gets no height.
    EXPECT_EQ(rect(u"browser"), "0,0 300x180") << "all the width, and the height the first child left";
    EXPECT_EQ(rect(u"after"), "0,0 50x0") << "nothing remains";
    EXPECT_EQ(BrowserRectText(root->elementRect()), "0,0 300x200");

    // A bare WebBrowser's defaults: an empty Url, scroll bars and content selection on, and no
    // child elements.
    SUIBaseElement* browser = Root("<WebBrowser/>");
    EXPECT_EQ(browser->stringValueForProperty(u"Url"), u"");
    EXPECT_TRUE(browser->boolValueForProperty(u"HasScrollBars"));
    EXPECT_TRUE(browser->boolValueForProperty(u"CanSelectContent"));
    EXPECT_EQ(browser->childCount(), 0);
}

}  // namespace
