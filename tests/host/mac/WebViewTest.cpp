// WebView: main-frame loads recorded on the machine with the application name, the frame's
// address, no history, and the grey placeholder it draws with the address.
#include <gtest/gtest.h>

#include "host/mac/WebView.h"

#include <string>
#include <vector>

#include "host/mac/NSApplication.h"
#include "host/mac/NSWindow.h"
#include "host/raster/Surface.h"
#include "host/sim/Display.h"
#include "tests/host/mac/MacTest.h"

namespace {

using MacWebView = mactest::MacTest;

// A string that is not a URL makes CFURLCreateWithString return null; CFRelease must not get null,
// hence the check, and the request is still built from the null URL, which the loads below rely
// on.
NSURLRequest* WebRequest(const char* address) {
    CFStringRef text = hostmac::MakeString(address);
    CFURLRef url = CFURLCreateWithString(kCFAllocatorDefault, text, nullptr);
    CFRelease(text);
    NSURLRequest* request = NSURLRequest::requestWithURL(url);
    if (url) CFRelease(url);
    return request;
}

// Turns each recorded load into one "url as name" string so the whole sequence compares at once;
// an unset name leaves nothing after "as ".
std::vector<std::string> WebLoadTexts() {
    std::vector<std::string> texts;
    for (const hostmac::WebLoad& load : hostmac::WebLoads()) texts.push_back(load.url + " as " + load.applicationName);
    return texts;
}

TEST_F(MacWebView, MainFrameLoadsAreRecordedInOrderWithTheApplicationNameOfTheirTime) {
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    std::vector<std::string> heard;
    // The observer reads WebLoads().size() while it runs, so the counts 1, 2, 3 in heard show each
    // load is recorded before observers are called.
    hostmac::ObserveWebLoads([&](const hostmac::WebLoad& load) { heard.push_back(load.url + " " + std::to_string(hostmac::WebLoads().size())); });
    // The group name passed here is what groupName() returns at the end.
    auto* view = new WebView(NSMakeRect(0, 0, 100, 50), nullptr, CFSTR("group"));
    EXPECT_EQ(view->applicationNameForUserAgent(), nullptr);
    EXPECT_EQ(view->mainFrame()->webView(), view);
    EXPECT_EQ(view->mainFrameURL(), "");
    // Loaded before any name is set, so this load records an empty name.
    view->mainFrame()->loadRequest(WebRequest("http://127.1.0.1/a"));
    view->setApplicationNameForUserAgent(CFSTR("Setup/2.0"));
    // The same address twice gives two records, and the second carries the name set in between:
    // the name is taken at each load.
    view->mainFrame()->loadRequest(WebRequest("http://127.1.0.1/a"));  // the view itself loads again
    view->mainFrame()->loadRequest(WebRequest("not an address"));       // no URL: nothing
    // Neither the unparsable address nor a null request adds a record or calls the observer, so
    // five calls leave three records.
    view->mainFrame()->loadRequest(nullptr);
    view->mainFrame()->loadRequest(WebRequest("https://127.1.0.2/b?x=1"));
    EXPECT_EQ(WebLoadTexts(), (std::vector<std::string>{"http://127.1.0.1/a as ", "http://127.1.0.1/a as Setup/2.0",
                                                        "https://127.1.0.2/b?x=1 as Setup/2.0"}));
    // The view's address follows the last recorded load, not the last request made.
    EXPECT_EQ(view->mainFrameURL(), "https://127.1.0.2/b?x=1");
    EXPECT_EQ(heard, (std::vector<std::string>{"http://127.1.0.1/a 1", "http://127.1.0.1/a 2", "https://127.1.0.2/b?x=1 3"}))
        << "each load heard as it starts, once recorded";
    // The observer captures heard by reference, so it is cleared before that local goes away.
    hostmac::ObserveWebLoads(nullptr);
    EXPECT_EQ(hostmac::Utf8(view->groupName()), "group");

    EXPECT_TRUE(view->maintainsBackForwardList()) << "on until switched off";
    view->setMaintainsBackForwardList(false);
    EXPECT_FALSE(view->maintainsBackForwardList());
    EXPECT_FALSE(view->canGoBack()) << "nothing goes back, whatever was loaded";
    view->release();
    pool->drain();
}

TEST_F(MacWebView, DrawsAGreyPlaceholderWithTheAddressAtItsTopLeft) {
    sim::DisplaySettings display = machine->State<sim::Display>().Settings();
    // The fixed font gives the glyph sizes the checks below count with.
    display.fontMode = sim::FontMode::Fixed;
    machine->State<sim::Display>().SetSettings(display);
    NSApplication::sharedApplication();
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    // Content of 200 x 100; the view at 10,10 of unflipped content reaches content y 70, which is
    // 30 points below the content's top.
    NSWindow* window = NSWindow::initWithContentRect(NSMakeRect(100, 100, 200, 100), NSTitledWindowMask, NSBackingStoreBuffered, true);
    auto* view = new WebView(NSMakeRect(10, 10, 150, 60));
    window->contentView()->addSubview(view);
    view->mainFrame()->loadRequest(WebRequest("http://127.1.0.1/"));
    window->orderFront();
    window->display();
    auto surface = window->Surface();
    ASSERT_TRUE(surface);
    auto pixel = [&](int x, int y) { return surface->PixelAt(x, y) & 0xFFFFFF; };
    // The view's top-left pixel is at 10, 122 - 70 = 52 of the window's picture (a 22-point title
    // bar above 100 points of content). The fixed font of 12 pixels: 6-pixel advance, ascent 10;
    // a letter inks 5 columns and the 9 rows below its top.
    const int left = 10, top = 52, penX = left + 4, glyphTop = top + 4;
    // The corner pixel sets the grey every other check compares with.
    const raster::Pixel grey = pixel(left, top);
    // Equal red and blue bytes mark it as grey.
    EXPECT_EQ(grey >> 16, grey & 0xFF) << "grey";
    EXPECT_NEAR(static_cast<int>(grey & 0xFF), 209, 1);
    // 149,59 is the last pixel of the 150 x 60 view.
    EXPECT_EQ(pixel(left + 149, top + 59), grey) << "the whole view";
    EXPECT_NE(pixel(left - 1, top), grey) << "and nothing outside it";
    // The address starts 4 pixels in from the view's left and top; a letter inks rows glyphTop + 1
    // .. glyphTop + 9 and columns penX .. penX + 4.
    EXPECT_EQ(pixel(penX, glyphTop + 1), 0x404040u) << "the address's first letter";
    EXPECT_EQ(pixel(penX + 4, glyphTop + 9), 0x404040u);
    EXPECT_EQ(pixel(penX + 5, glyphTop + 1), grey) << "the gap between letters";
    EXPECT_EQ(pixel(penX, glyphTop), grey) << "above the ink";
    EXPECT_EQ(pixel(penX + 6 * 17, glyphTop + 5), grey) << "past the address's 17 letters";
    EXPECT_EQ(pixel(penX + 6 * 16, glyphTop + 5), 0x404040u) << "its last letter, the '/'";

    // The view leaves the window before both are released and the pool drains.
    view->removeFromSuperview();
    view->release();
    window->release();
    pool->drain();
}

}  // namespace
