// Element views: border and content views in a window, hiding, tool tips, the initial focus and the
// key-view loop, window style masks and animation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mac/NSApplication.h"
#include "host/mac/WindowServer.h"
#include "host/sim/InputStream.h"
#include "sui/mac/lib/elements/SUIPanel.h"
#include "sui/mac/lib/views/SNView.h"
#include "tests/sui/mac/MacSuiTest.h"

namespace {

// A focusable element whose content view takes the keyboard focus, counting its animation.
class FocusViewOfElement : public SNView {
public:
    using SNView::SNView;
    // Accepting first responder lets the window focus this view, which the Tab loop and setFocus
    // checks depend on.
    bool acceptsFirstResponder() override { return true; }
};

// An overlap panel that builds a FocusViewOfElement as its view and reports itself focusable. Its
// focus goes to its outer content view. Starting an animation adds 1 to animations and stopping
// subtracts 1, so the count shows how many more starts than stops there were.
class FocusElement : public SUIOverlapPanel {
public:
    ViewFactory viewClass() const override {
        return [](NSRect frame) -> NSView* { return new FocusViewOfElement(frame); };
    }
    bool isFocusable() override { return true; }
    NSView* focusProxy() override { return contentView(); }
    NSView* contentView() { return outerContentView(); }
    void setAnimationRunning(bool running) override { animations += running ? 1 : -1; }
    int animations = 0;
};

// A group without a view of its own, as the grids' rows and columns are.
class VirtualGroup : public SUIVerticalPanel {
public:
    // A null view factory leaves the element without views, so its children's views are placed in
    // the nearest ancestor that has one.
    ViewFactory viewClass() const override { return nullptr; }
};

class WindowElement : public SUIOverlapPanel {
public:
    // Answering isWindow makes the element own an NSWindow instead of a border view, and embedding
    // it in another view is refused with an assertion.
    bool isWindow() const override { return true; }
};

class MacElementViews : public suimactest::MacSuiTest {
protected:
    // The shared application is created before the window, a 300 by 200 window at (0, 400) that is
    // made key and front so the focus tests can route keys to it.
    void SetUp() override {
        MacSuiTest::SetUp();
        NSApplication::sharedApplication();
        window = NSWindow::initWithContentRect(NSMakeRect(0, 400, 300, 200), NSTitledWindowMask, NSBackingStoreBuffered, true);
        window->makeKeyAndOrderFront();
    }
    void TearDown() override {
        // The window is released before the base fixture tears the framework down.
        window->release();
        MacSuiTest::TearDown();
    }
    // Shows a root element's view in the window and lays it out.
    void Show(SUIBaseElement* root) {
        // One layout pass runs before the view is taken and installed, and another after
        // viewWillBeInstalled. The tests rely on the second one for deferred initial focus and for
        // starting animations.
        root->updateLayoutAll();
        window->contentView()->addSubview(root->view());
        root->viewWillBeInstalled();
        root->updateLayoutAll();
    }
    // A virtual group added to the parent, holding one 10-wide panel (returned).
    SUIBaseElement* AddVirtualGroup(SUIBaseElement* parent, VirtualGroup*& group) {
        // The group starts with one reference. After it is added to the parent, releasing it
        // leaves the parent as its owner, so the out pointer stays valid only while the group is
        // in the tree.
        group = new VirtualGroup;
        SUIBaseElement* child = Make(u"OverlapPanel");
        child->setValueForProperty(u"10", u"MinWidth");
        group->addChild(child);
        parent->addChild(group);
        group->release();
        return child;
    }
    NSWindow* window = nullptr;
};

TEST_F(MacElementViews, BorderViewsFollowTheLayoutAndInvisibleElementsHideTheirs) {
    SUIBaseElement* root = static_cast<SUIBaseElement*>(Load("Page.sui",
        "<VerticalPanel PaddingLeft='4' PaddingBottom='2' MinWidth='100' ToolTipText='tip'>"
        "<OverlapPanel Id='shown' MinWidth='30' MinHeight='10'/>"
        "<OverlapPanel Id='hidden' MinWidth='30' MinHeight='10' Visible='false'/>"
        "</VerticalPanel>"));
    Show(root);
    NSView* border = root->borderView();
    ASSERT_NE(border, nullptr);
    // The origin (4, 2) comes from PaddingLeft 4 and PaddingBottom 2, and the width from MinWidth
    // 100. The height of 20 matches the two 10-high children stacked, the invisible one included.
    EXPECT_TRUE(NSEqualRects(border->frame(), NSMakeRect(4, 2, 100, 20))) << "the border rectangle inside the outer padding";
    EXPECT_TRUE(NSEqualRects(border->subviews()[0]->frame(), NSMakeRect(0, 0, 100, 20))) << "the content fills the border view";
    EXPECT_EQ(hostmac::Utf8(border->toolTip()), "tip");
    auto* hidden = static_cast<SUIBaseElement*>(root->findElementWithId(u"hidden"));
    EXPECT_TRUE(hidden->borderView()->isHidden());
    // An invisible child's border view stays in the parent's inner content view and is only
    // hidden.
    EXPECT_EQ(hidden->borderView()->superview(), root->innerContentView()) << "children's views go in the content view";
    root->setValueForProperty(u"", u"ToolTipText");
    root->updateLayoutAll();
    EXPECT_EQ(border->toolTip(), nullptr) << "an empty tool tip text removes the tip";
}

TEST_F(MacElementViews, AVirtualElementsChildrenLiveInTheNearestRealViewAndHideWithIt) {
    SUIBaseElement* root = static_cast<SUIBaseElement*>(Load("Page.sui", "<VerticalPanel/>"));
    VirtualGroup* group = nullptr;
    SUIBaseElement* child = AddVirtualGroup(root, group);
    Show(root);
    // The group has no views, yet its child's border view sits in the root's inner content view,
    // and hiding the group hides that view.
    EXPECT_EQ(group->outermostView(), nullptr) << "no views of its own";
    EXPECT_EQ(child->borderView()->superview(), root->innerContentView());
    group->setValueForProperty(u"false", u"Visible");
    root->updateLayoutAll();
    EXPECT_TRUE(child->borderView()->isHidden()) << "an invisible virtual element hides its children's views";
}

TEST_F(MacElementViews, ChangingVisibleShowsOrHidesTheViewsAtOnceWithoutALayoutPass) {
    SUIBaseElement* root = static_cast<SUIBaseElement*>(Load("Page.sui",
        "<VerticalPanel><OverlapPanel Id='hint' MinWidth='30' MinHeight='10'/></VerticalPanel>"));
    VirtualGroup* group = nullptr;
    SUIBaseElement* grouped = AddVirtualGroup(root, group);
    Show(root);
    auto* hint = static_cast<SUIBaseElement*>(root->findElementWithId(u"hint"));
    // The host's layout pass counter is saved here to show the Visible changes below add no pass.
    const int passes = host.layoutPasses;
    const NSRect placed = hint->borderView()->frame();

    // setValueForProperty applies Visible to the views itself, so the hidden flag changes before
    // any layout and the frame is left where it was.
    hint->setValueForProperty(u"false", u"Visible");
    EXPECT_TRUE(hint->borderView()->isHidden()) << "hidden at once, before any layout pass";
    hint->setValueForProperty(u"true", u"Visible");
    EXPECT_FALSE(hint->borderView()->isHidden()) << "shown at once";
    EXPECT_TRUE(NSEqualRects(hint->borderView()->frame(), placed)) << "it keeps its place";

    group->setValueForProperty(u"false", u"Visible");
    EXPECT_TRUE(grouped->borderView()->isHidden()) << "a virtual element's children's views stand for it";
    group->setValueForProperty(u"true", u"Visible");
    EXPECT_FALSE(grouped->borderView()->isHidden());
    EXPECT_EQ(host.layoutPasses, passes) << "Visible asks for no layout pass";
}

TEST_F(MacElementViews, ALayoutPassMarksForDrawingOnlyTheViewsOfWhatChanged) {
    SUIBaseElement* root = static_cast<SUIBaseElement*>(Load("Page.sui",
        "<VerticalPanel MinHeight='100'><OverlapPanel Id='same' MinWidth='30' MinHeight='10'/>"
        "<VerticalPanel Id='changed'><OverlapPanel Id='inner' MinWidth='20' MinHeight='10'/></VerticalPanel>"
        "<OverlapPanel Id='below' MinWidth='30' MinHeight='10'/></VerticalPanel>"));
    Show(root);
    // Displaying first clears every needsDisplay flag, so later marks come only from the passes
    // below.
    window->displayIfNeeded();
    auto views = [&](const char16_t* id) {
        auto* element = static_cast<SUIBaseElement*>(root->findElementWithId(id));
        return std::vector<NSView*>{element->borderView(), element->outerContentView()};
    };
    // Counts how many of an element's two views, border and outer content, are marked for drawing:
    // 0, 1 or 2.
    auto marked = [&](const char16_t* id) {
        int count = 0;
        for (NSView* view : views(id)) count += view->needsDisplay();
        return count;
    };

    // A pass where nothing changed marks nothing.
    root->updateLayoutAll();
    for (const char16_t* id : {u"same", u"changed", u"inner", u"below"}) EXPECT_EQ(marked(id), 0) << "nothing changed";

    // A new BackgroundColor marks both views of "changed" and both of "inner", which it contains.
    // The siblings above and below stay unmarked.
    root->findElementWithId(u"changed")->setValueForProperty(u"#FF0000", u"BackgroundColor");
    root->updateLayoutAll();
    EXPECT_EQ(marked(u"changed"), 2);
    EXPECT_EQ(marked(u"inner"), 2) << "what lies inside may follow its values";
    EXPECT_EQ(marked(u"same"), 0);
    EXPECT_EQ(marked(u"below"), 0);
    window->displayIfNeeded();

    // Raising inner from 10 to 20 high makes "changed" taller and pushes "below" down 10, so its
    // border view is marked while "same", above the change, is not.
    root->findElementWithId(u"inner")->setValueForProperty(u"20", u"MinHeight");
    root->updateLayoutAll();
    EXPECT_TRUE(views(u"below")[0]->needsDisplay()) << "it moved down: its border view, and what it holds with it";
    EXPECT_EQ(marked(u"same"), 0);
}

TEST_F(MacElementViews, AnElementThatMovesTakesItsViewsToItsNewParent) {
    SUIBaseElement* root = static_cast<SUIBaseElement*>(Load("Page.sui",
        "<VerticalPanel><VerticalPanel Id='from'><OverlapPanel Id='moved' MinWidth='20' MinHeight='10'/>"
        "<OverlapPanel Id='other' MinWidth='20' MinHeight='10'/></VerticalPanel>"
        "<HorizontalPanel Id='to'/></VerticalPanel>"));
    Show(root);
    auto* moved = static_cast<SUIBaseElement*>(root->findElementWithId(u"moved"));
    auto* other = static_cast<SUIBaseElement*>(root->findElementWithId(u"other"));
    auto* to = static_cast<SUIBaseElement*>(root->findElementWithId(u"to"));
    NSView* views = moved->borderView();
    ASSERT_NE(views, nullptr);

    // Moving returns 0 and reuses the existing views, which are reparented into the new parent's
    // inner content view and left visible.
    EXPECT_EQ(to->addChild(moved), 0);
    root->updateLayoutAll();
    EXPECT_EQ(moved->borderView(), views) << "views are made once";
    EXPECT_EQ(views->superview(), to->innerContentView()) << "they follow the element to its new parent";
    EXPECT_FALSE(views->isHidden());

    // Added again to the parent it already has: it leaves and rejoins it, views and all.
    auto* from = static_cast<SUIBaseElement*>(root->findElementWithId(u"from"));
    // other is already in "from". Adding it again returns 0 and keeps the count at 1, since
    // "moved" left earlier, and its border view ends up back in from's content view.
    EXPECT_EQ(from->addChild(other), 0);
    root->updateLayoutAll();
    EXPECT_EQ(from->childCount(), 1);
    EXPECT_EQ(other->borderView()->superview(), from->innerContentView());
}

TEST_F(MacElementViews, InitialFocusWaitsForTheViewAndTabWalksTheLoop) {
    SUIBaseElement* root = static_cast<SUIBaseElement*>(Load("Page.sui", "<VerticalPanel/>"));
    auto* first = new FocusElement;
    auto* second = new FocusElement;
    first->setValueForProperty(u"10", u"MinHeight");
    second->setValueForProperty(u"10", u"MinHeight");
    second->setValueForProperty(u"true", u"HasInitialFocus");
    // Asked before any view exists, the element records the request and returns true; the focus is
    // applied at the first update inside Show.
    EXPECT_TRUE(second->findInitialFocus()) << "found before its view exists: deferred";
    root->addChild(first);
    root->addChild(second);
    first->release();
    second->release();
    Show(root);
    EXPECT_EQ(window->firstResponder(), second->contentView()) << "focused at its first update";
    EXPECT_TRUE(second->isFocused());
    EXPECT_EQ(root->focusedChild(), second);

    auto& input = machine->State<sim::InputStream>();
    // The key is queued in the simulated input and delivered by RouteQueuedInput. second is last
    // in the loop, so Tab wraps round to first.
    input.Key(0x09);
    hostmac::RouteQueuedInput();
    EXPECT_EQ(window->firstResponder(), first->contentView()) << "Tab goes round the loop, top to bottom";
    // Key 0x10 is held down around the Tab, which the check below expects to act as Shift+Tab and
    // go back to second.
    input.KeyDown(0x10);
    input.Key(0x09);
    input.KeyUp(0x10);
    hostmac::RouteQueuedInput();
    EXPECT_EQ(window->firstResponder(), second->contentView()) << "Shift+Tab goes back";

    EXPECT_FALSE(root->setFocus()) << "a panel is not focusable";
    // setFocus answers true at once, but the first responder changes only once the run loop has
    // run.
    EXPECT_TRUE(first->setFocus());
    EXPECT_EQ(window->firstResponder(), second->contentView()) << "deferred to the run loop";
    // A limit date of 0 lets the run loop handle pending work without waiting.
    NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    EXPECT_EQ(window->firstResponder(), first->contentView());
    EXPECT_EQ(first->animations, 1) << "started when the view was installed";
    // With the root invisible, startAnimatingAll leaves the subtree alone, so first's count stays
    // at the 1 from installation.
    root->setValueForProperty(u"false", u"Visible");
    root->startAnimatingAll();
    EXPECT_EQ(first->animations, 1) << "an invisible element starts nothing in its subtree";
}

// Changes the element carries out itself, at once: a panel expanded again starts what moves in it
// (it was collapsed when the page was installed, so nothing in it started then), and a new tool
// tip is on the view before any layout pass.
TEST_F(MacElementViews, ExpandingStartsAnimationsAndAToolTipChangesAtOnce) {
    // The panel is collapsed from load, so installing the page starts nothing inside it, and
    // moving stays at 0.
    SUIBaseElement* root = static_cast<SUIBaseElement*>(Load("Page.sui", "<VerticalPanel><VerticalPanel Id='panel' Collapsed='true'/></VerticalPanel>"));
    auto* panel = static_cast<SUIBaseElement*>(root->findElementWithId(u"panel"));
    auto* moving = new FocusElement;
    moving->setValueForProperty(u"10", u"MinHeight");
    panel->addChild(moving);
    moving->release();
    Show(root);
    EXPECT_EQ(moving->animations, 0) << "collapsed when installed";
    panel->setValueForProperty(u"false", u"Collapsed");
    EXPECT_EQ(moving->animations, 1) << "started as its panel expands";
    // The count stays 1, so collapsing neither starts nor stops the animation.
    panel->setValueForProperty(u"true", u"Collapsed");
    EXPECT_EQ(moving->animations, 1) << "collapsing starts nothing";

    // The tool tip is on the view as soon as the property is set. Each of the two changes still
    // adds one layout pass, giving passes plus 2.
    const int passes = host.layoutPasses;
    root->setValueForProperty(u"Saves the settings", u"ToolTipText");
    EXPECT_EQ(hostmac::Utf8(root->borderView()->toolTip()), "Saves the settings");
    root->setValueForProperty(u"", u"ToolTipText");
    EXPECT_EQ(root->borderView()->toolTip(), nullptr);
    EXPECT_EQ(host.layoutPasses, passes + 2) << "each still asks for a layout pass";
}

TEST_F(MacElementViews, AWindowElementOwnsAWindowWithTheStyleItsPropertiesAsk) {
    // Each case maps CanClose to the closable mask, CanResize to the resizable mask and
    // CanMinimize to the miniaturizable mask, with the titled mask always present.
    struct {
        const char16_t* canClose;
        const char16_t* canResize;
        const char16_t* canMinimize;
        NSUInteger style;
    } cases[] = {
        {u"false", u"true", u"false", NSTitledWindowMask | NSResizableWindowMask},
        {u"true", u"false", u"true", NSTitledWindowMask | NSClosableWindowMask | NSMiniaturizableWindowMask},
    };
    for (const auto& c : cases) {
        auto* element = new WindowElement;
        element->setValueForProperty(c.canClose, u"CanClose");
        element->setValueForProperty(c.canResize, u"CanResize");
        element->setValueForProperty(c.canMinimize, u"CanMinimize");
        element->setValueForProperty(u"120", u"MinWidth");
        element->setValueForProperty(u"40", u"MinHeight");
        // The element's own window is not released when closed and its content takes the 120 by 40
        // from MinWidth and MinHeight, while the element has no border view.
        NSWindow* own = element->window();
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->styleMask(), c.style);
        EXPECT_FALSE(own->isReleasedWhenClosed());
        EXPECT_EQ(element->borderView(), nullptr) << "a window element has no border view";
        EXPECT_TRUE(NSEqualSizes(own->contentView()->frame().size, NSMakeSize(120, 40))) << "the content follows the layout";
        // Embedding a window element in another view is refused with one assertion per case, two
        // in all, which the final check expects.
        element->ensureViewHierarchyInSuperview(window->contentView());
        element->release();
    }
    EXPECT_EQ(handler->failures, (std::vector<std::string>{"Trying to embed a window in another element!",
                                                           "Trying to embed a window in another element!"}));
}

}  // namespace
