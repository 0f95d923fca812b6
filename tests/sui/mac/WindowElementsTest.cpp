// The window elements: a Window measures as its one child and owns a window whose title, buttons
// and background follow its properties and whose closing the host decides; SableDialog and
// SableWizard are overlap panels.
#include <gtest/gtest.h>

#include <string>

#include "host/mac/NSColor.h"
#include "host/mac/NSWindow.h"
#include "sui/mac/lib/elements/SUIWindow.h"
#include "tests/sui/mac/MacSuiTest.h"

namespace {

// Formats a rect as "x,y wxh" with %g, so whole numbers print without decimals: origin 0,0 with
// size 120 by 40 gives "0,0 120x40". Comparing strings lets a failure show all four numbers at
// once.
std::string WindowElementRectText(NSRect r) {
    char text[96];
    snprintf(text, sizeof text, "%g,%g %gx%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

// A host that answers the close question as told and counts the questions.
class ClosingHost : public suimactest::TestHost {
public:
    // The reply to the next close question; a test can change it between performClose calls.
    bool answer = true;
    int asked = 0;
    SUIElement* askedFor = nullptr;
    // Records how many times the window asked and for which element, then returns answer, so a
    // test can see both the call and its effect.
    bool windowElementShouldClose(SUIElement* window) override {
        ++asked;
        askedFor = window;
        return answer;
    }
};

class MacWindowElements : public suimactest::MacSuiTest {
protected:
    // Loads the markup as Window.sui through the fixture's parser. It uses EXPECT_NE because
    // gtest's ASSERT macros only work in functions that return void.
    SUIBaseElement* Root(const std::string& markup) {
        auto* root = static_cast<SUIBaseElement*>(Load("Window.sui", markup));
        EXPECT_NE(root, nullptr);
        return root;
    }
};

TEST_F(MacWindowElements, AWindowMeasuresAsItsOnlyChildAndRefusesASecond) {
    // An empty Window has no child to measure, so it gets zero size at the origin.
    SUIBaseElement* empty = Root("<Window Title='Empty'/>");
    empty->updateLayoutAll();
    EXPECT_EQ(WindowElementRectText(empty->elementRect()), "0,0 0x0");

    // The second OverlapPanel is dropped and reported in seen.problems. The window then takes the
    // first child's minimum, 120 by 40, as its own size.
    SUIBaseElement* root = Root("<Window><OverlapPanel MinWidth='120' MinHeight='40'/><OverlapPanel Id='second'/></Window>");
    EXPECT_EQ(root->childCount(), 1) << "a second child is refused";
    EXPECT_FALSE(seen.problems.empty()) << "and the reader says so";
    root->updateLayoutAll();
    EXPECT_EQ(WindowElementRectText(root->elementRect()), "0,0 120x40");
    ASSERT_NE(root->window(), nullptr);
    EXPECT_EQ(WindowElementRectText(root->window()->contentView()->frame()), "0,0 120x40") << "the content follows the size";
    // The window is not freed on close, so the element's pointer to it stays usable; the close
    // test below depends on this.
    EXPECT_FALSE(root->window()->isReleasedWhenClosed());
    EXPECT_EQ(root->view()->window(), root->window()) << "the element's view is the window's content view";
}

TEST_F(MacWindowElements, TheStyleMaskHasTheButtonsThePropertiesAskFor) {
    // Each case pairs some attributes with the exact style mask they must give. The empty string
    // checks the defaults: titled, closable and miniaturizable, but not resizable.
    struct {
        const char* attributes;
        NSUInteger style;
    } cases[] = {
        {"", NSTitledWindowMask | NSClosableWindowMask | NSMiniaturizableWindowMask},  // the defaults
        {"CanClose='false' CanMinimize='false'", NSTitledWindowMask},                  // titled, no buttons
        {"CanResize='true'", NSTitledWindowMask | NSClosableWindowMask | NSMiniaturizableWindowMask | NSResizableWindowMask},
        {"CanMaximize='false' CanMinimize='false'", NSTitledWindowMask | NSClosableWindowMask},  // CanMaximize is not read
    };
    for (const auto& c : cases) {
        // Prints the attributes with any failure inside this loop iteration.
        SCOPED_TRACE(c.attributes);
        SUIBaseElement* root = Root(std::string("<Window ") + c.attributes + "/>");
        ASSERT_NE(root->window(), nullptr);
        EXPECT_EQ(root->window()->styleMask(), c.style);
    }
}

TEST_F(MacWindowElements, TitleAndBackgroundFollowThePropertiesAtTheNextViewUpdate) {
    SUIBaseElement* root = Root("<Window Title='First' BackgroundColor='#FF0000'><OverlapPanel MinWidth='10' MinHeight='10'/></Window>");
    NSWindow* window = root->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(hostmac::Utf8(window->title()), "First");
    // The element is the window's delegate, which is how close requests reach the host.
    EXPECT_EQ(window->delegate(), dynamic_cast<NSWindowDelegate*>(root));
    EXPECT_DOUBLE_EQ(window->backgroundColor()->redComponent(), 1.0);
    EXPECT_DOUBLE_EQ(window->backgroundColor()->greenComponent(), 0.0);

    // A new title waits for the next layout pass, so it shows only after updateLayoutAll.
    root->setValueForProperty(u"Second", u"Title");
    EXPECT_EQ(hostmac::Utf8(window->title()), "First") << "not before the view update";
    root->updateLayoutAll();
    EXPECT_EQ(hostmac::Utf8(window->title()), "Second");

    // Unlike the title, the background colour is applied at once, with no layout pass.
    root->setValueForProperty(u"#0000FF", u"BackgroundColor");
    EXPECT_DOUBLE_EQ(window->backgroundColor()->blueComponent(), 1.0) << "the child's window takes the colour at once";

    SUIBaseElement* plain = Root("<Window><OverlapPanel/></Window>");
    ASSERT_NE(plain->window(), nullptr);
    // With no BackgroundColor the window is transparent: its alpha is 0.
    EXPECT_DOUBLE_EQ(plain->window()->backgroundColor()->alphaComponent(), 0.0) << "clear by default";
}

TEST_F(MacWindowElements, TheHostDecidesWhetherTheCloseButtonClosesAndAClosedWindowStaysTheElements) {
    ClosingHost closing;
    // The fixture's folder is copied so that the file placed next is found through the closing
    // host.
    host.folder = closing.folder;
    Place("Window.sui", "<Window Title='Ask'><OverlapPanel MinWidth='10' MinHeight='10'/></Window>");
    // The parser is rebuilt with &closing, so the close question goes to ClosingHost and not to
    // the fixture's host.
    parser = SUIRef<SUIParserImp>::Adopt(SUIParserImp::MakeWithHost(&closing));
    CFURLRef url = suimactest::MakeFileUrl(PathOf("Window.sui"));
    auto* root = static_cast<SUIBaseElement*>(parser->loadFile(url));
    // Releases the URL made above once the load has used it.
    CFRelease(url);
    ASSERT_NE(root, nullptr);
    NSWindow* window = root->window();
    ASSERT_NE(window, nullptr);
    // The window is shown first so that isVisible can reflect each close attempt.
    window->makeKeyAndOrderFront();

    closing.answer = false;
    window->performClose();
    EXPECT_EQ(closing.asked, 1);
    EXPECT_EQ(closing.askedFor, root);
    EXPECT_TRUE(window->isVisible()) << "NO keeps it open";

    closing.answer = true;
    window->performClose();
    EXPECT_EQ(closing.asked, 2);
    EXPECT_FALSE(window->isVisible()) << "YES hides it";
    EXPECT_EQ(root->window(), window) << "not released: the element keeps its window";
    window->makeKeyAndOrderFront();
    EXPECT_TRUE(window->isVisible());
    window->orderOut();
    // The parser was given &closing, so it is released here while closing still exists.
    parser.Reset();
}

TEST_F(MacWindowElements, DialogAndWizardFramesAreOverlapPanels) {
    for (const char* name : {"SableWizard", "SableDialog"}) {
        SCOPED_TRACE(name);
        SUIBaseElement* root = Root(std::string("<") + name +
                                    " HorizontalAlignment='Center' VerticalAlignment='Bottom' MinWidth='100' MinHeight='60'>"
                                    "<OverlapPanel Id='a' MinWidth='40' MinHeight='20'/>"
                                    "<OverlapPanel Id='b' MinWidth='80' MinHeight='10'/></" +
                                    name + ">");
        // The ASCII name is widened char by char to compare it with elementName.
        EXPECT_EQ(std::u16string(root->elementName()), std::u16string(std::u16string(name, name + strlen(name))));
        root->updateLayoutAll();
        // The frame keeps its own minimum, 100 by 60, because each child is smaller.
        EXPECT_EQ(WindowElementRectText(root->elementRect()), "0,0 100x60");
        EXPECT_EQ(root->window(), nullptr) << "no window of its own";
        auto rect = [&](const char16_t* id) { return WindowElementRectText(static_cast<SUIBaseElement*>(root->findElementWithId(id))->elementRect()); };
        // Each child is placed in the full 100 by 60 area, not one after the other: a's x is
        // (100-40)/2 = 30, b's is (100-80)/2 = 10, and both have y 0.
        EXPECT_EQ(rect(u"a"), "30,0 40x20") << "each child aligned in the whole area";
        EXPECT_EQ(rect(u"b"), "10,0 80x10");
    }
}

}  // namespace
