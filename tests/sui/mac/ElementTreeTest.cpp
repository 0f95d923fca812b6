// The element tree: children and their limits, glyph elements, ids and the root's id cache, the
// default button, the registry and the framework's start count.
#include "tests/sui/mac/MacSuiTest.h"

#include "sui/mac/lib/elements/SUIElementClasses.h"
#include "host/mac/NSWindow.h"

#include <algorithm>

namespace suimactest {
namespace {

using MacElementTree = MacSuiTest;

TEST_F(MacElementTree, ChildrenAreKeptInOrderWithinTheirClassesLimits) {
    SUIBaseElement* panel = Make(u"VerticalPanel");
    SUIBaseElement* a = Make(u"Text");
    SUIBaseElement* b = Make(u"Text");
    EXPECT_EQ(panel->addChild(a), 0);
    EXPECT_EQ(panel->insertChild(b, 0), 0);
    EXPECT_EQ(panel->childAtIndex(0), b);
    EXPECT_EQ(panel->childAtIndex(1), a);
    EXPECT_EQ(panel->childAtIndex(2), nullptr) << "an index equal to the count";
    EXPECT_EQ(a->parent(), panel);
    // root() follows the parents to the top; panel has no parent, so it is the root of a as well
    // as of itself.
    EXPECT_EQ(a->root(), panel);

    // Added again, a child moves within its parent and stays one child.
    EXPECT_EQ(panel->addChild(b), 0);
    // Re-adding b, which was at index 0, puts it at the end: the count stays 2 and a is now first.
    ASSERT_EQ(panel->childCount(), 2);
    EXPECT_EQ(panel->childAtIndex(1), b);

    // A single-child element refuses a second; a moved child leaves its old parent.
    SUIBaseElement* container = Make(u"Container");
    // Moving a into the container returns 0 and also takes it out of panel, so panel is left
    // holding only b.
    EXPECT_EQ(container->addChild(a), 0);
    EXPECT_EQ(panel->childCount(), 1);
    EXPECT_EQ(a->parent(), container);
    // The container already holds a, so b is refused with 6 and keeps its old parent. The next
    // line shows an element can't be added to itself either, with the same 6.
    EXPECT_EQ(container->addChild(b), 6);
    EXPECT_EQ(b->parent(), panel);
    EXPECT_EQ(container->addChild(container), 6);

    // removeChild clears the child's parent as well as dropping it from the list.
    panel->removeChild(b);
    EXPECT_EQ(panel->childCount(), 0);
    EXPECT_EQ(b->parent(), nullptr);
    // removeAllChildren likewise resets the parent of each child it removes.
    container->removeAllChildren();
    EXPECT_EQ(a->parent(), nullptr);
}

TEST_F(MacElementTree, GlyphsBecomeTheParentsTextExceptInRichText) {
    SUIBaseElement* text = Make(u"Text");
    text->addText(u"a");
    EXPECT_EQ(text->addChild(Make(u"Space")), 0);
    EXPECT_EQ(text->addChild(Make(u"EnDash")), 0);
    EXPECT_EQ(text->childCount(), 0);
    EXPECT_EQ(text->text(), u"a \u2013");

    // A glyph is no child even where children are refused.
    SUIBaseElement* container = Make(u"Container");
    // The container takes one Text. The NoBreakSpace that follows is still accepted with 0, though
    // a second real child would get 6, and the count stays 1.
    EXPECT_EQ(container->addChild(Make(u"Text")), 0);
    EXPECT_EQ(container->addChild(Make(u"NoBreakSpace")), 0);
    EXPECT_EQ(container->childCount(), 1);

    // RichText keeps a glyph as a real child element, so Space shows up at index 0 under its own
    // name.
    SUIBaseElement* rich = Make(u"RichText");
    EXPECT_EQ(rich->addChild(Make(u"Space")), 0);
    ASSERT_EQ(rich->childCount(), 1);
    EXPECT_EQ(rich->childAtIndex(0)->elementName(), std::u16string(u"Space"));
}

TEST_F(MacElementTree, IdsAreFoundInSearchOrderAndTheCacheNeverAnswersForAnElementThatLeft) {
    SUIBaseElement* root = Make(u"VerticalPanel");
    root->setValueForProperty(u"Root", u"Id");
    SUIBaseElement* panel = Make(u"HorizontalPanel");
    SUIBaseElement* button = Make(u"Button");
    button->setValueForProperty(u"Next", u"Id");
    panel->addChild(button);
    root->addChild(panel);

    // findElementWithId searches only the receiver and what lies below it, never upward.
    EXPECT_EQ(button->findElementWithId(u"Root"), nullptr) << "searches the receiver's subtree";
    EXPECT_EQ(root->findElementWithId(u"Root"), root);
    EXPECT_EQ(root->findElementWithId(u"Next"), button);
    EXPECT_EQ(root->findElementWithId(u"Missing"), nullptr);
    // An empty id matches the first element without an Id in search order. The root has "Root", so
    // panel, its first child, answers before button is reached.
    EXPECT_EQ(root->findElementWithId(u""), panel) << "the first element without an Id";
    // With a depth of 0 only panel itself is checked. With a depth of 1 the search reaches its
    // child button, and that hit is then reused even at depth 0.
    EXPECT_EQ(panel->findElementWithId(u"Next", 0, panel), nullptr) << "depth 0 looks at the receiver only";
    EXPECT_EQ(panel->findElementWithId(u"Next", 1, panel), button);
    EXPECT_EQ(panel->findElementWithId(u"Next", 0, panel), button) << "unless the id is cached";

    // An empty path finds nothing, and a one-step path answers like a single id lookup.
    EXPECT_EQ(root->findElementWithIdPath({}), nullptr);
    EXPECT_EQ(root->findElementWithIdPath({u"Next"}), button);

    // Removed, or given another id, the cached element is no longer the answer.
    ASSERT_EQ(root->findElementWithId(u"Next"), button);
    // The retain keeps button alive while it is outside the tree. It is matched by the release
    // after it is added back.
    button->retain();
    panel->removeChild(button);
    // Once the element has left the tree, its cached "Next" entry no longer answers, and the fresh
    // search finds nothing.
    EXPECT_EQ(root->findElementWithId(u"Next"), nullptr);
    panel->addChild(button);
    button->release();
    ASSERT_EQ(root->findElementWithId(u"Next"), button);
    // Changing Id stops the cache from answering for the old id, and the new id is found by
    // search.
    button->setValueForProperty(u"Back", u"Id");
    EXPECT_EQ(root->findElementWithId(u"Next"), nullptr);
    EXPECT_EQ(root->findElementWithId(u"Back"), button);
}

// Setting IsDefaultButton on one button clears it on the others in the same tree, so the last one
// set wins. With none set, findDefaultButton gives nullptr.
TEST_F(MacElementTree, OneDefaultButtonPerTree) {
    SUIBaseElement* root = Make(u"HorizontalPanel");
    SUIBaseElement* back = Make(u"Button");
    SUIBaseElement* next = Make(u"Button");
    root->addChild(back);
    root->addChild(next);
    EXPECT_EQ(root->findDefaultButton(), nullptr);
    back->setValueForProperty(u"true", u"IsDefaultButton");
    next->setValueForProperty(u"true", u"IsDefaultButton");
    EXPECT_FALSE(back->boolValueForProperty(u"IsDefaultButton"));
    EXPECT_TRUE(next->boolValueForProperty(u"IsDefaultButton"));
    EXPECT_EQ(root->findDefaultButton(), next);
}

// An unknown name is not in the parser's table and becomes a ColoredBlock when made.
// SUILookupClass gives nullptr for a class name it doesn't know.
TEST_F(MacElementTree, EveryNameIsRegisteredOnceAndUnknownNamesAreColouredBlocks) {
    for (const char16_t* name : {u"Button", u"SableWizard", u"Include", u"RichTextLink", u"EnDash", u"ToolTip", u"Window"})
        EXPECT_TRUE(SUIParserImp::elementIsRegistered(name)) << SUIUtf8(name);
    EXPECT_FALSE(SUIParserImp::elementIsRegistered(u"Gadget"));
    EXPECT_EQ(std::u16string(Make(u"Gadget")->elementName()), u"ColoredBlock");
    EXPECT_EQ(SUILookupClass("SUINoSuchClass"), nullptr);

    // Every registered name makes an element of its own class, answering that name.
    for (const char16_t* name :
         {u"BackgroundImage", u"Bold", u"BulletedList", u"Button", u"CheckBox", u"ColoredBlock", u"Column", u"ColumnGridPanel",
          u"Container", u"CopyrightMark", u"DropDown", u"DropDownItem", u"Edit", u"EmDash", u"EnDash", u"GridPanel",
          u"HorizontalLine", u"HorizontalPanel", u"HyperLink", u"Image", u"Italic", u"LineBreak", u"ListBox", u"ListBoxItem",
          u"NoBreakSpace", u"OverlapPanel", u"PasswordEdit", u"SableDialog", u"SableWizard", u"ProgressBar", u"RadioButton",
          u"RegisteredMark", u"RichText", u"RichTextRange", u"Row", u"RowGridPanel", u"RtfViewer", u"ScrollPanel", u"Space",
          u"Text", u"TradeMark", u"Underline", u"VerticalLine", u"VerticalPanel", u"WebBrowser", u"Window", u"Include",
          u"RichTextLink", u"ToolTip"})
        EXPECT_EQ(std::u16string(Make(name)->elementName()), name) << SUIUtf8(name);

    // A list box keeps what markup gives it.
    SUIBaseElement* list = Make(u"ListBox");
    // SelectedIndex keeps the 3 it was given even though only one item is added afterwards; the
    // value is not checked against the items.
    list->setValueForProperty(u"3", u"SelectedIndex");
    list->addChild(Make(u"ListBoxItem"));
    EXPECT_EQ(list->intValueForProperty(u"SelectedIndex"), 3);
    EXPECT_EQ(list->childCount(), 1);

    // Registering again is refused with an assertion; the table stays as it was.
    SUIRegisterElements();
    // The expected 49 failures equals the number of names in the list above, and the first names
    // BackgroundImage, the first of that list.
    EXPECT_EQ(handler->failures.size(), 49u);
    EXPECT_EQ(handler->failures.front(), "Element BackgroundImage is already registered");
    EXPECT_TRUE(SUIParserImp::elementIsRegistered(u"Button"));
}

// The fixture has already started the framework once, so this second SUIInitialize only adds to
// the count. The registry empties only when the count falls to zero.
TEST_F(MacElementTree, TheFrameworkCountsItsStarts) {
    SUIInitialize();  // the second start registers nothing again
    EXPECT_TRUE(handler->failures.empty());
    SUIUninitialize();
    EXPECT_TRUE(SUIParserImp::elementIsRegistered(u"Button")) << "one start is left";
    SUIUninitialize();
    EXPECT_FALSE(SUIParserImp::elementIsRegistered(u"Button"));
    SUIUninitialize();  // an end without a start is ignored
    // After the ignored extra end, one start registers everything again, so the count did not go
    // below zero.
    SUIInitialize();
    EXPECT_TRUE(SUIParserImp::elementIsRegistered(u"Button"));
}

// A window that records the keys sent to it.
class KeyRecordingWindow : public NSWindow {
public:
    KeyRecordingWindow() : NSWindow(NSMakeRect(0, 300, 200, 100), NSTitledWindowMask, NSBackingStoreBuffered, true) {}
    // Each event is recorded, then passed on to NSWindow so the usual key handling still runs.
    void keyDown(NSEvent* event) override {
        keys.push_back(event);
        NSWindow::keyDown(event);
    }
    // The SUIRef entries hold the events, and events hold their window, so the list must be
    // emptied before the window is released.
    std::vector<SUIRef<NSEvent>> keys;
};

TEST_F(MacElementTree, ApplicationsReachTheWholeInterfaceThroughSUIElement) {
    SUIElement* root = Load("Page.sui", "<?Sui Version=\"1\"?>\n<VerticalPanel Id='page' MinWidth='70'>"
                                        "<Text Id='a' Text='x'/><Text Id='b'/></VerticalPanel>");
    ASSERT_NE(root, nullptr);
    SUIElement* a = root->childAtIndex(0);
    SUIElement* b = root->childAtIndex(1);

    // The child list as it is while it is walked.
    SUIChildEnumerator each = root->childEnumerator();
    // The enumerator reads the live child list: c, appended after the first step, comes back after
    // b, and nullptr then ends the walk.
    EXPECT_EQ(each.nextObject(), a);
    SUIElement* c = Make(u"Text");
    root->addChild(c);
    EXPECT_EQ(each.nextObject(), b);
    EXPECT_EQ(each.nextObject(), c) << "a child added meanwhile is seen";
    EXPECT_EQ(each.nextObject(), nullptr);

    // parentId is the parent's Id, "page" for both loaded and added children. The root has no
    // parent, so its parentId is empty.
    EXPECT_EQ(a->parentId(), u"page");
    EXPECT_EQ(c->parentId(), u"page");
    EXPECT_EQ(root->parentId(), u"");
    EXPECT_EQ(root->intPropertyWithName(u"MinWidth"), 70);
    EXPECT_EQ(a->stringPropertyWithName(u"Text"), u"x");
    // setPropertyForName takes the value first and the name second, as setValueForProperty does,
    // and the change shows in text() at once.
    a->setPropertyForName(u"y", u"Text");
    EXPECT_EQ(a->text(), u"y");
    std::vector<std::u16string> loaded = root->loadedPropertiesEnumerator();
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), u"MinWidth"), loaded.end());

    // The root's caches: ids found, and the radio groups the application empties.
    EXPECT_EQ(root->findElementWithId(u"b"), b);
    // The lookup just above left "b" in the root's memo; clearCachedElementIds empties that memo.
    EXPECT_EQ(root->findElementWithIdMemoize().count(u"b"), 1u);
    root->clearCachedElementIds();
    EXPECT_TRUE(root->findElementWithIdMemoize().empty());
    // radioGroups gives the same dictionary on each call, and it is empty because this page has no
    // radio buttons.
    NSMutableDictionary* groups = root->radioGroups();
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(root->radioGroups(), groups);
    EXPECT_EQ(groups->count(), 0u);

    // Views, layout and focus.
    auto* window = new KeyRecordingWindow;
    NSView* view = root->view();
    ASSERT_NE(view, nullptr);
    // The view goes into a window before viewWillBeInstalled and the layout pass, the same order
    // the fixture's Show uses.
    window->contentView()->addSubview(view);
    root->viewWillBeInstalled();
    root->updateLayoutAll();
    // The layout gives the root its MinWidth of 70.
    EXPECT_EQ(root->borderRect().size.width, 70);
    EXPECT_EQ(root->window(), nullptr) << "no window element";
    EXPECT_FALSE(root->isFocusable());
    EXPECT_FALSE(root->setFocus());
    EXPECT_EQ(root->focusedChild(), nullptr);

    // The default button pressed as Enter would press it.
    b->forceDefaultButton();
    // forceDefaultButton on b delivers exactly one key-down event to the view's window. It has key
    // code 0, no modifiers, and U+0003 as both character strings.
    ASSERT_EQ(window->keys.size(), 1u);
    NSEvent* key = window->keys[0].get();
    EXPECT_EQ(key->type(), NSKeyDown);
    EXPECT_EQ(key->window(), window);
    EXPECT_EQ(key->keyCode(), 0);
    EXPECT_EQ(key->modifierFlags(), 0u);
    EXPECT_EQ(static_cast<const NSString*>(key->characters())->Units(), std::u16string(1, u'\x03'));
    EXPECT_EQ(static_cast<const NSString*>(key->charactersIgnoringModifiers())->Units(), std::u16string(1, u'\x03'));
    EXPECT_FALSE(key->isARepeat());
    view->removeFromSuperview();
    window->keys.clear();  // the events hold their window
    window->release();
    // The streamed message is evaluated only if the check fails, and then failures is not empty,
    // so front() has an element to return.
    EXPECT_TRUE(handler->failures.empty()) << handler->failures.front();
}

// A bare SUIElement asserts on each call and returns 0 or nullptr. The three calls give the three
// failures, and release adds none.
TEST_F(MacElementTree, TheAbstractInterfaceAssertsAndAnswersNothing) {
    auto* element = new SUIElement;
    EXPECT_EQ(element->childCount(), 0);
    EXPECT_EQ(element->findElementWithId(u"x"), nullptr);
    EXPECT_EQ(element->valueForProperty(u"Id"), nullptr);
    element->release();
    ASSERT_EQ(handler->failures.size(), 3u);
    EXPECT_EQ(handler->failures[0], "This is an abstract base class.");
    auto records = hostmac::RecordedAssertions();
    ASSERT_FALSE(records.empty());
    // The last recorded assertion names the file of the abstract interface.
    EXPECT_EQ(records.back().file, "lib/public/SUIElement");
}

}  // namespace
}  // namespace suimactest
