// The scripted user of the Mac framework's windows: its dump of the element tree, and the pointer
// events its clicks, moves and drags make, as the window receives them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/mac/NSApplication.h"
#include "host/mac/NSEvent.h"
#include "host/mac/NSWindow.h"
#include "tests/sui/mac/MacSuiTest.h"
#include "tools/scripted-user/MacScriptedUser.h"

namespace {

// A window that notes each pointer event it gets: "down 50.5,149.5 1" (base coordinates, the
// click count of presses).
class PointerLogWindow : public NSWindow {
public:
    // Passes the content rectangle and window options straight to NSWindow; the log starts empty
    // and grows only through sendEvent.
    explicit PointerLogWindow(NSRect content) : NSWindow(content, NSTitledWindowMask, NSBackingStoreBuffered, true) {}
    // Only left presses, left releases, left drags and plain moves get a name; any other event
    // type leaves `what` null and is not noted. Every event, noted or not, still goes on to
    // NSWindow::sendEvent, so the log watches without changing what the window does.
    void sendEvent(NSEvent* e) override {
        const char* what = e->type() == NSLeftMouseDown      ? "down"
                           : e->type() == NSLeftMouseUp      ? "up"
                           : e->type() == NSLeftMouseDragged ? "dragged"
                           : e->type() == NSMouseMoved       ? "moved"
                                                             : nullptr;
        if (what) {
            char text[96];
            // %g prints the shortest form, so a centre of 20.5 stays "20.5" and a whole 30 prints
            // as "30", the form the expected strings use.
            std::snprintf(text, sizeof text, "%s %g,%g", what, e->locationInWindow().x, e->locationInWindow().y);
            // Only a press gets its click count appended, giving e.g. "down 20.5,59.5 1"; the
            // other events get nothing after the point.
            log.push_back(text + (e->type() == NSLeftMouseDown ? " " + std::to_string(e->clickCount()) : std::string()));
        }
        NSWindow::sendEvent(e);
    }
    std::vector<std::string> log;
};

class MacScriptedUserTest : public suimactest::MacSuiTest {
protected:
    void SetUp() override {
        MacSuiTest::SetUp();
        NSApplication::sharedApplication();
        // Content 300 x 200 at (100, 500) of the 1280 x 800 screen: on the display x 100..399,
        // y 100..299.
        window = new PointerLogWindow(NSMakeRect(100, 500, 300, 200));
        // TearDown both closes and releases the window, so closing must not release it as well.
        window->setReleasedWhenClosed(false);
        window->makeKeyAndOrderFront();
        // Each child exercises a separate rule: 'a' is shown and enabled, the disabled block can
        // only be named by its text 'Bee', 'c' is hidden, and 'inner' sits inside a collapsed
        // panel.
        root = Load("Page.sui",
                    "<VerticalPanel Id='page' MinWidth='200' PaddingBetweenChildren='10'>"
                    "<OverlapPanel Id='a' MinWidth='40' MinHeight='20'/>"
                    "<OverlapPanel MinWidth='60' MinHeight='20' Disabled='true' Text='Bee'/>"
                    "<OverlapPanel Id='c' MinWidth='10' MinHeight='10' Visible='false'/>"
                    "<HorizontalPanel Id='folded' Collapsed='true'><OverlapPanel Id='inner'/></HorizontalPanel>"
                    "</VerticalPanel>");
        ASSERT_NE(root, nullptr);
        root->updateLayoutAll();
        window->contentView()->addSubview(root->view());
        root->viewWillBeInstalled();
        // Laid out again once installed, so the frames that Dump and the pointer steps read are
        // the ones the page has inside the window.
        root->updateLayoutAll();
        // A throwaway user settles the page before any test runs, so the tests' scripted steps
        // start from it settled.
        scripted::MacScriptedUser(root).Settle();
    }
    void TearDown() override {
        // Load may have failed the ASSERT in SetUp and left root null.
        if (root) root->removeViewFromParent();
        window->close();
        window->release();
        MacSuiTest::TearDown();
    }

    PointerLogWindow* window = nullptr;
    SUIBaseElement* root = nullptr;
};

// Each child starts 10 rows below the previous one's bottom: 'a' covers 230..249, the disabled
// block starts at 260 and 'c' at 290. The heights add up as 20 + 10 + 20 + 10 + 10 = 70, the page
// height. A hidden element keeps its frame.
TEST_F(MacScriptedUserTest, DumpListsTypeIdFrameAndState) {
    scripted::MacScriptedUser dumper(root);
    // The page fills the bottom of the content (y-up): 200 x 70 of its 200 rows, so on the display
    // it starts 130 rows down; a collapsed element has no frame and its children are left out.
    EXPECT_EQ(dumper.Dump(),
              "VerticalPanel #page 100,230 200x70\n"
              "  OverlapPanel #a 100,230 40x20\n"
              "  OverlapPanel 100,260 60x20 disabled\n"
              "  OverlapPanel #c 100,290 10x10 hidden\n"
              "  HorizontalPanel #folded 0,0 0x0 hidden collapsed\n");
}

TEST_F(MacScriptedUserTest, ClicksMovesAndDragsReachTheWindowAtTheElementsCentres) {
    scripted::MacScriptedUser hand(root);
    // 'a' spans display x 100..139, y 230..249: its centre pixel (120, 240) is the window's base
    // point (20.5, 59.5) (the window's frame starts at the content's bottom-left).
    ASSERT_TRUE(hand.MoveTo(u"a")) << hand.LastError();
    // MoveTo logs one move. Each Click moves again before it presses, so the log repeats "moved"
    // ahead of each "down".
    ASSERT_TRUE(hand.Click(u"a")) << hand.LastError();
    ASSERT_TRUE(hand.Click(u"a")) << hand.LastError();
    // The x value is 120 − 100 + 0.5 = 20.5. The y value counts up from the content's bottom at
    // display row 300, so it is 300 − 240 − 0.5 = 59.5.
    EXPECT_EQ(window->log, (std::vector<std::string>{"moved 20.5,59.5", "moved 20.5,59.5", "down 20.5,59.5 1", "up 20.5,59.5",
                                                     "moved 20.5,59.5", "down 20.5,59.5 1", "up 20.5,59.5"}))
        << "two scripted clicks are never a double click";

    // A drag to the disabled block found by its text, whose centre is (130, 270): (30.5, 29.5).
    window->log.clear();
    ASSERT_TRUE(hand.Drag(u"a", u"Bee")) << hand.LastError();
    // The 11 entries are 1 move, 1 press, 8 drag steps and 1 release. Bee being disabled does not
    // refuse it as a target; the refusals below refuse it only as a source.
    ASSERT_EQ(window->log.size(), 11u) << ::testing::PrintToString(window->log);
    EXPECT_EQ(window->log[0], "moved 20.5,59.5");
    EXPECT_EQ(window->log[1], "down 20.5,59.5 1");
    // rfind(..., 0) == 0 is a prefix test: entries 2 through 9 must all be drag steps, whatever
    // their points.
    for (size_t i = 2; i < 10; ++i) EXPECT_EQ(window->log[i].rfind("dragged ", 0), 0u) << window->log[i];
    // The last drag step lands on the target itself, so the release that follows is at the same
    // point.
    EXPECT_EQ(window->log[9], "dragged 30.5,29.5");
    EXPECT_EQ(window->log[10], "up 30.5,29.5");

    // Refused steps send nothing.
    window->log.clear();
    // Each error names the first element refused: the source is checked before the target, and
    // 'inner' counts as not visible because its parent is collapsed.
    struct {
        const char16_t *from, *to;
        const char* error;
    } refused[] = {
        {u"c", u"a", "'c' is not visible"},
        {u"a", u"c", "'c' is not visible"},
        {u"Bee", u"a", "'Bee' is disabled"},
        {u"a", u"nothing", "no element with the Id or text 'nothing'"},
        {u"inner", u"a", "'inner' is not visible"},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(hand.Drag(r.from, r.to));
        EXPECT_EQ(hand.LastError(), r.error);
    }
    EXPECT_FALSE(hand.MoveTo(u"c"));
    EXPECT_EQ(hand.LastError(), "'c' is not visible");
    // Refused steps log nothing.
    EXPECT_TRUE(window->log.empty()) << ::testing::PrintToString(window->log);
}

}  // namespace

namespace {

// A host that notes the control reports, as the tool prints them.
class FormHost : public suimactest::TestHost {
public:
    std::vector<std::string> reports;
    // A null element prints as an empty Id.
    static std::string Id(SUIElement* e) { return e ? SUIUtf8(e->elementId().c_str()) : ""; }
    void controlHit(SUIElement* e) override { reports.push_back("controlHit: " + Id(e)); }
    bool handleFocusChanged(SUIElement* e, bool focus) override {
        reports.push_back("handleFocusChanged: " + Id(e) + (focus ? " YES" : " NO"));
        return false;
    }
};

// Loads the gallery form from the source tree through a parser whose host is `form`, so the
// control reports land in form.reports.
class MacScriptedForm : public suimactest::MacSuiTest {
protected:
    void SetUp() override {
        MacSuiTest::SetUp();
        NSApplication::sharedApplication();
        window = NSWindow::initWithContentRect(NSMakeRect(100, 300, 300, 400), NSTitledWindowMask, NSBackingStoreBuffered, true);
        window->makeKeyAndOrderFront();
        std::FILE* file = std::fopen(SXI_SOURCE_DIR "/tools/sui-mac-window/gallery/form.sui", "rb");
        ASSERT_NE(file, nullptr);
        std::string bytes;
        char buffer[4096];
        // Reads the file in 4096-byte chunks until fread returns 0, so a file of any size ends up
        // whole in `bytes`.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
        std::fclose(file);
        Place("form.sui", bytes);
        parser = SUIRef<SUIParserImp>::Adopt(SUIParserImp::MakeWithHost(&form));
        CFURLRef url = suimactest::MakeFileUrl(PathOf("form.sui"));
        root = SUIRef<SUIBaseElement>(static_cast<SUIBaseElement*>(parser->loadFile(url)));
        // The URL is only needed for loadFile and is released straight after it.
        CFRelease(url);
        ASSERT_TRUE(root);
        root->updateLayoutAll();
        window->contentView()->addSubview(root->view());
        root->viewWillBeInstalled();
        root->updateLayoutAll();
    }
    void TearDown() override {
        if (root) root->removeViewFromParent();
        // The element is dropped while the window still exists; the window is released only
        // afterwards.
        root.Reset();
        window->release();
        MacSuiTest::TearDown();
    }
    FormHost form;
    NSWindow* window = nullptr;
    SUIRef<SUIBaseElement> root;
};

TEST_F(MacScriptedForm, FillsTheFormByIdsAndTextsOnly) {
    scripted::MacScriptedUser user(root.get());
    ASSERT_TRUE(user.Type(u"name", u"Corvane")) << user.LastError();
    ASSERT_TRUE(user.Type(u"password", u"secret")) << user.LastError();
    ASSERT_TRUE(user.Choose(u"band", u"5 GHz")) << user.LastError();
    ASSERT_TRUE(user.Click(u"I agree")) << user.LastError();
    ASSERT_TRUE(user.Click(u"Next")) << user.LastError();
    EXPECT_EQ(user.Text(u"name"), u"Corvane");
    EXPECT_EQ(user.Text(u"password"), u"secret");
    // "5 GHz" is the band list's second choice, index 1.
    EXPECT_EQ(user.SelectedIndex(u"band"), 1);
    EXPECT_TRUE(user.Checked(u"agree"));
    EXPECT_FALSE(user.Choose(u"band", u"60 GHz"));
    EXPECT_NE(user.LastError().find("no choice"), std::string::npos);
    // Each typed field reports gaining focus and then losing it, before the three clicks report in
    // order. The refused Choose of "60 GHz" adds no report.
    EXPECT_EQ(form.reports, (std::vector<std::string>{"handleFocusChanged: name YES", "handleFocusChanged: name NO",
                                                      "handleFocusChanged: password YES", "handleFocusChanged: password NO",
                                                      "controlHit: band", "controlHit: agree", "controlHit: next"}));
    form.reports.clear();
    // 0x0D is Return's key code. However long it is held, it must produce exactly one click of the
    // default button.
    user.Hold(0x0D, 800);
    EXPECT_EQ(form.reports, (std::vector<std::string>{"controlHit: next"})) << "a held Return clicks the default button once";
}

}  // namespace
