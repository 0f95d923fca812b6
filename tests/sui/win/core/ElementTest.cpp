/*
 * Exercises Element alone and in trees: property text in and out, type casts, state that parents
 * pass to children (visibility, disabled, collapsed, direction, fonts, colours), measuring and
 * arranging, searches by id, tree queries and the control id allocator. The later tests host a
 * tree in a hidden window to watch what reaches it: layout requests, invalidated rectangles, focus
 * and capture, posted messages and tool tip windows. Children built with Add belong to their
 * parent and go with it; the tests delete only the children they detach.
 */
#include "sui/win/core/Element.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/win/user.focus.h"
#include "host/win/user.position.h"
#include "sui/win/core/ItemElements.h"
#include "sui/win/core/Panels.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace {

using suitest::U16Text;
using ElementTest = suitest::FrameworkTest;

std::u16string Property(Element& e, const char16_t* name) {
    SuiString value;
    if (!e.GetProperty(name, value)) return u"<none>";
    return U16Text(value);
}

// A panel with children, built from the bottom: Add(...) hands each child to the panel.
Element* Add(Panel* panel, Element* child) {
    // Fails the test if the panel refuses the child, and hands the child back so it can be cast or
    // kept in one expression.
    EXPECT_EQ(panel->AddChild(child), 0);
    return child;
}

TEST_F(ElementTest, NewElementsAndTheirProperties) {
    Element e;
    // Flags 3 is the two bits the message names; nothing else is set on a new element.
    EXPECT_EQ(e.GetFlags(), 3u) << "visible and effectively visible";
    // MaxWidth starts at the largest 32-bit int.
    EXPECT_EQ(Property(e, u"MaxWidth"), u"2147483647");
    EXPECT_EQ(Property(e, u"Visible"), u"true");
    EXPECT_EQ(e.SetProperty(u"Id", u"first"), 0);
    // Id is set once: a second try returns 5 and the first stays.
    EXPECT_EQ(e.SetProperty(u"Id", u"second"), 5);
    EXPECT_EQ(Property(e, u"Id"), u"first");
    EXPECT_EQ(e.SetProperty(u"NoSuchThing", u"1"), 3);
    // A value that does not parse returns 4 and keeps the old value, unlike an unknown name, which
    // returns 3.
    EXPECT_EQ(e.SetProperty(u"PaddingLeft", u"wide"), 4);
    EXPECT_EQ(Property(e, u"PaddingLeft"), u"0") << "a bad value changes nothing";
    // "@3" is accepted and read back as written, not as a number.
    EXPECT_EQ(e.SetProperty(u"PaddingLeft", u"@3"), 0);
    EXPECT_EQ(Property(e, u"PaddingLeft"), u"@3");
    EXPECT_EQ(e.SetProperty(u"Cursor", u"Hand"), 0);
    EXPECT_EQ(e.GetCursor(), 32649);
    EXPECT_EQ(e.SetProperty(u"LayoutDirection", u"Sideways"), 4);
    EXPECT_EQ(Property(e, u"ToolTipText"), u"<none>") << "write-only";
    NameList names;
    // 28 names, numbered 0 to 27, starting at "Id" and ending at "HighlightedTextColor".
    EXPECT_EQ(e.EnumeratePropertyNames(names), 28);
    EXPECT_EQ(std::u16string(names.Get(0)), u"Id");
    EXPECT_EQ(std::u16string(names.Get(27)), u"HighlightedTextColor");
    // A plain element takes no children: null is ignored with 0, a real child refused with 6.
    EXPECT_EQ(e.AddChild(nullptr), 0);
    Element other;
    EXPECT_EQ(e.AddChild(&other), 6);
    // Whitespace-only text content is accepted; real words are refused with 8.
    EXPECT_EQ(e.SetTextContent(u" \n "), 0);
    EXPECT_EQ(e.SetTextContent(u"words"), 8);
}

// As and CastTo answer along the class chain: a Container is a SingleChildPanel and a Panel but
// not a MultiChildPanel, and type id 0 matches nothing.
TEST_F(ElementTest, TypeIdentity) {
    Container container;
    EXPECT_EQ(container.CastTo(Element::StaticTypeId()), &container);
    EXPECT_NE(container.As<SingleChildPanel>(), nullptr);
    EXPECT_NE(container.As<Panel>(), nullptr);
    EXPECT_EQ(container.As<MultiChildPanel>(), nullptr);
    EXPECT_EQ(container.CastTo(0), nullptr);
    ListBoxItem item;
    EXPECT_EQ(item.As<Panel>(), nullptr) << "an element answers only for its own class chain";
    EXPECT_EQ(std::u16string(item.GetTypeName()), u"ListBoxItem");
    Element plain;
    EXPECT_EQ(plain.As<Container>(), nullptr);
    EXPECT_NE(Container::StaticTypeId(), OverlapPanel::StaticTypeId());
}

// Effective state combines an element's own flag with its parent's: hiding the panel hides shown
// without touching shown's Visible, and showing it again leaves hidden hidden by its own flag.
TEST_F(ElementTest, VisibilityAndDisabledStateFlowDownTheTree) {
    OverlapPanel root;
    auto* panel = static_cast<Panel*>(Add(&root, new OverlapPanel));
    Element* shown = Add(panel, new Element);
    Element* hidden = Add(panel, new Element);
    ASSERT_EQ(hidden->SetVisible(false), 0);
    ASSERT_EQ(panel->SetVisible(false), 0);
    EXPECT_FALSE(shown->IsEffectivelyVisible());
    EXPECT_TRUE(shown->GetVisible()) << "its own flag stays";
    ASSERT_EQ(panel->SetVisible(true), 0);
    EXPECT_TRUE(shown->IsEffectivelyVisible());
    EXPECT_FALSE(hidden->IsEffectivelyVisible()) << "its own Visible false keeps it hidden";

    // Disabled flows the same way, from the root down two levels.
    ASSERT_EQ(hidden->SetDisabled(true), 0);
    ASSERT_EQ(root.SetDisabled(true), 0);
    EXPECT_TRUE(shown->IsEffectivelyDisabled());
    ASSERT_EQ(root.SetDisabled(false), 0);
    EXPECT_FALSE(shown->IsEffectivelyDisabled());
    EXPECT_TRUE(hidden->IsEffectivelyDisabled());

    ASSERT_EQ(panel->SetCollapsed(true), 0);
    EXPECT_TRUE(shown->IsEffectivelyCollapsed());
    Element* late = Add(panel, new Element);
    EXPECT_TRUE(late->IsEffectivelyCollapsed()) << "a new child takes the state of its new parent";
    // RemoveChild hands the element back to the caller, who deletes it.
    Element* removed = panel->RemoveChild(panel->IndexOfChild(late));
    EXPECT_FALSE(removed->IsEffectivelyCollapsed()) << "and loses it when detached";
    delete removed;
}

// An explicit direction on the element wins, then the nearest ancestor's; with none anywhere, the
// runtime default set by SuiSetRightToLeft applies once UpdateInheritedState runs.
TEST_F(ElementTest, RightToLeftIsInheritedOrTheRuntimeDefault) {
    OverlapPanel root;
    Element* child = Add(&root, new Element);
    EXPECT_FALSE(child->IsRightToLeft());
    root.SetLayoutDirection(kLayoutRightToLeft);
    EXPECT_TRUE(child->IsRightToLeft());
    child->SetLayoutDirection(kLayoutLeftToRight);
    EXPECT_FALSE(child->IsRightToLeft());
    SuiSetRightToLeft(true);
    Element alone;
    alone.UpdateInheritedState();
    EXPECT_TRUE(alone.IsRightToLeft()) << "no explicit direction anywhere";
}

// Min 10 over max 5 lets max win: content width 5 plus paddings 2 and 2 gives 9, and height 0 plus
// 2 and 2 gives 4.
TEST_F(ElementTest, MeasureAndBorderRules) {
    Element e;
    e.SetMinWidth(10);
    e.SetMaxWidth(5);
    for (auto set : {&Element::SetPaddingLeft, &Element::SetPaddingTop, &Element::SetPaddingRight, &Element::SetPaddingBottom})
        (e.*set)(2);
    e.Measure(Size{100, 100});
    EXPECT_EQ(e.GetDesiredSize(), (Size{9, 4})) << "min and max bound the content, paddings come on top";
    // Paddings come off the available size and a negative result stops at zero: 3 − 4 gives 0
    // wide, 100 − 4 gives 96 high.
    EXPECT_EQ(e.ConstrainAvailableSize(Size{3, 100}), (Size{0, 96}));

    // A collapsed panel wants 0 × 0 and measures its child with 0 × 0 too, so the child's MinWidth
    // 40 shows in neither.
    OverlapPanel collapsed;
    auto* child = static_cast<Panel*>(Add(&collapsed, new OverlapPanel));
    child->SetMinWidth(40);
    collapsed.SetCollapsed(true);
    collapsed.Measure(Size{100, 100});
    EXPECT_EQ(collapsed.GetDesiredSize(), (Size{0, 0}));
    EXPECT_EQ(child->GetDesiredSize(), (Size{0, 0})) << "children measured with 0 × 0";

    Element rtl;
    rtl.SetPaddingLeft(10);
    rtl.SetLayoutDirection(kLayoutRightToLeft);
    rtl.Arrange(Rect{0, 0, 100, 20});
    // Right to left swaps the sides: PaddingLeft 10 comes off the right edge, 100 to 90.
    EXPECT_EQ(rtl.GetBorderRect(), (Rect{0, 0, 90, 20})) << "PaddingLeft is taken from the right";
    rtl.SetPaddingRight(200);
    // PaddingRight 200 now comes off the left, 0 to 200, while the right stays at 90; left above
    // right is normalised to an empty rect at 200.
    EXPECT_EQ(rtl.GetBorderRect(), (Rect{200, 0, 200, 20})) << "normalised";
    rtl.SetProperty(u"Visible", u"true");
    // 150 lies past the arranged right edge of 100.
    EXPECT_EQ(rtl.HitTest(POINT{150, 5}), nullptr);
    Element hit;
    hit.Arrange(Rect{10, 10, 20, 20});
    EXPECT_EQ(hit.HitTest(POINT{10, 10}), &hit);
    // Bounds include left and top but not right and bottom, so (20, 19) misses a rect ending at
    // 20.
    EXPECT_EQ(hit.HitTest(POINT{20, 19}), nullptr) << "right and bottom are outside";
}

// Face and size default to "MS Shell Dlg" 9 and, like weight, come from the parent when unset.
TEST_F(ElementTest, FontsAreInheritedAndSettersApplyTheRuntimeRules) {
    OverlapPanel root;
    Element* child = Add(&root, new Element);
    EXPECT_EQ(std::u16string(child->GetFontName()), u"MS Shell Dlg");
    EXPECT_EQ(Property(*child, u"FontSize"), u"9");
    root.SetProperty(u"FontName", u"Verdana");
    root.SetProperty(u"FontWeight", u"Bold");
    EXPECT_EQ(Property(*child, u"FontName"), u"Verdana");
    EXPECT_EQ(Property(*child, u"FontWeight"), u"Bold");
    // Size 0 is refused with 4 and the inherited 9 stays.
    EXPECT_EQ(child->SetProperty(u"FontSize", u"0"), 4);
    EXPECT_EQ(Property(*child, u"FontSize"), u"9") << "unchanged";
    // Runtime rules apply inside the setters: the minimum raises a set 9 to 10 and the name
    // override replaces "Arial" with "Tahoma".
    SuiSetMinimumFontSize(10);
    SuiSetFontNameOverride(u"Tahoma");
    EXPECT_EQ(child->SetProperty(u"FontSize", u"9"), 0);
    EXPECT_EQ(Property(*child, u"FontSize"), u"10");
    child->SetProperty(u"FontName", u"Arial");
    EXPECT_EQ(Property(*child, u"FontName"), u"Tahoma");
    FontDescription resolved;
    // ResolveFont fills each field from the element or its ancestors: Bold on the root becomes
    // weight 700.
    child->ResolveFont(resolved, FontDescription::kFontBits);
    EXPECT_EQ(std::u16string(resolved.GetFace()), u"Tahoma");
    EXPECT_EQ(resolved.GetWeight(), 700) << "from the parent";
    EXPECT_FLOAT_EQ(resolved.GetSize(), 10);
    EXPECT_FALSE(resolved.GetItalic());

    root.SetProperty(u"TextColor", u"#102030");
    root.SetProperty(u"DisabledTextColor", u"Gray");
    // Text colour comes from the root; once the child is disabled, DisabledTextColor "Gray" (128,
    // 128, 128) wins, and the selected colour falls back to the value the message names.
    EXPECT_EQ(child->GetEffectiveTextColor(false).value, Color::Rgb(0x10, 0x20, 0x30).value);
    child->SetDisabled(true);
    EXPECT_EQ(child->GetEffectiveTextColor(false).value, Color::Rgb(128, 128, 128).value);
    EXPECT_EQ(child->GetEffectiveTextColor(true).value, Color{-15}.value) << "SysHighlightText by default";
    EXPECT_EQ(root.SetProperty(u"TextColor", u"nope"), 4);
}

// Outer holds Hider and Open, Hider holds Secret; Hider's HideContentsFromOutsideSearchers makes
// searches from above skip its children but not Hider itself.
TEST_F(ElementTest, SearchByIdHonoursHiddenContents) {
    OverlapPanel root;
    auto* outer = static_cast<Panel*>(Add(&root, new OverlapPanel));
    outer->SetProperty(u"Id", u"Outer");
    auto* hider = static_cast<Panel*>(Add(outer, new OverlapPanel));
    hider->SetProperty(u"Id", u"Hider");
    hider->SetProperty(u"HideContentsFromOutsideSearchers", u"true");
    Element* secret = Add(hider, new Element);
    secret->SetProperty(u"Id", u"Secret");
    Element* open = Add(outer, new Element);
    open->SetProperty(u"Id", u"Open");

    EXPECT_EQ(root.FindElementWithId(u"Open"), open);
    EXPECT_EQ(root.FindElementWithId(u"Hider"), hider);
    EXPECT_EQ(root.FindElementWithId(u"Secret"), nullptr);
    EXPECT_EQ(hider->FindElementWithId(u"Secret"), secret) << "a hiding element searches its own contents";
    // Empty ids find nothing and ids compare case-sensitively.
    EXPECT_EQ(root.FindElementWithId(u""), nullptr);
    EXPECT_EQ(root.FindElementWithId(u"open"), nullptr);
    EXPECT_EQ(root.FindElementBySerialNumber(secret->GetSerialNumber()), secret) << "serial numbers ignore hiding";

    EXPECT_EQ(root.SetVisibleById(u"Open", false), 0);
    EXPECT_FALSE(open->GetVisible());
    // A ById setter with no match does nothing and still returns 0.
    EXPECT_EQ(root.SetCollapsedById(u"Missing", true), 0);
    root.SetMinWidthById(u"Open", 33);
    EXPECT_EQ(open->GetMinWidth(), 33);
    // RemoveElementById detaches and returns the element; DeleteElementById below deletes its
    // match together with its subtree.
    Element* taken = root.RemoveElementById(u"Open");
    EXPECT_EQ(taken, open);
    EXPECT_EQ(taken->GetParent(), nullptr);
    delete taken;
    int live = Element::GetLiveCount();
    root.DeleteElementById(u"Hider");
    EXPECT_EQ(Element::GetLiveCount(), live - 2) << "the element and its child";
    EXPECT_EQ(root.FindElementWithId(u"Hider"), nullptr);
}

// Depth counts the root as 1, so root, a and a1 are 1, 2 and 3; GetLastDescendant is b, last in
// tree order; IndexOfChild looks only at direct children, so a grandchild gives −1.
TEST_F(ElementTest, TreeQueries) {
    OverlapPanel root;
    auto* a = static_cast<Panel*>(Add(&root, new OverlapPanel));
    Element* a1 = Add(a, new Element);
    Element* b = Add(&root, new Element);
    EXPECT_EQ(a1->GetDepth(), 3);
    EXPECT_EQ(a1->GetRoot(), &root);
    EXPECT_EQ(a1->GetCommonAncestor(b), &root);
    EXPECT_EQ(a1->GetCommonAncestor(a), a);
    Element stranger;
    // Separate trees, or null, have no common ancestor.
    EXPECT_EQ(a1->GetCommonAncestor(&stranger), nullptr);
    EXPECT_EQ(a1->GetCommonAncestor(nullptr), nullptr);
    EXPECT_TRUE(root.IsAncestorOrSelfOf(a1));
    EXPECT_EQ(root.GetLastDescendant(), b);
    EXPECT_EQ(root.IndexOfChild(b), 1);
    EXPECT_EQ(root.IndexOfChild(a1), -1);
}

// The allocator is shared and advances by one per call; the loop draws ids up to 0xFFFF whatever
// earlier tests used, so the next two show the wrap to 100 and 101 rather than 0.
TEST_F(ElementTest, ControlIdsWrapFrom65535To100) {
    WORD first = AllocateControlId();
    WORD second = AllocateControlId();
    EXPECT_EQ(second, first + 1);
    WORD id = second;
    while (id != 0xFFFF) id = AllocateControlId();
    EXPECT_EQ(AllocateControlId(), 100);
    EXPECT_EQ(AllocateControlId(), 101);
}

// ---- In a window ---------------------------------------------------------------------------------

TEST_F(ElementTest, LayoutRequestsReachTheWindowOnlyWhenTheyCount) {
    // Clearing the records after building leaves only the requests the property changes cause.
    suitest::HiddenWindow window;
    auto* panel = static_cast<Panel*>(Add(&window, new OverlapPanel));
    Element* child = Add(panel, new Element);
    window.ClearRecords();
    child->SetProperty(u"PaddingTop", u"4");
    EXPECT_EQ(window.layoutRequests, 1);
    child->SetProperty(u"PaddingTop", u"4");
    EXPECT_EQ(window.layoutRequests, 1) << "an unchanged value requests nothing";
    child->SetCollapsed(true);
    int afterCollapse = window.layoutRequests;
    EXPECT_GT(afterCollapse, 1) << "collapsing lays the window out again";
    child->SetProperty(u"PaddingTop", u"8");
    EXPECT_EQ(window.layoutRequests, afterCollapse) << "a collapsed element requests nothing";
    // An element with no window above it has nowhere to send a request.
    Element detached;
    detached.SetMinWidth(5);
    EXPECT_EQ(window.layoutRequests, afterCollapse);
}

TEST_F(ElementTest, InvalidationPassesThroughTheParentsToTheWindow) {
    suitest::HiddenWindow window;
    auto* panel = static_cast<Panel*>(Add(&window, new OverlapPanel));
    Element* child = Add(panel, new Element);
    window.LayOut(Size{200, 100});
    // Laying out after SetMinWidth gives the child bounds at least 30 wide to compare against.
    child->SetMinWidth(30);
    window.LayOut(Size{200, 100});
    window.ClearRecords();
    // A null rect invalidates the whole element: one rect, equal to the child's bounds, reaches
    // the window.
    child->Invalidate(nullptr);
    ASSERT_EQ(window.invalidated.size(), 1u);
    EXPECT_EQ(window.invalidated[0], child->GetBounds());
    window.ClearRecords();
    child->SetVisible(false);
    EXPECT_EQ(window.invalidated.size(), 1u) << "hiding repaints where the element was";
    window.ClearRecords();
    child->Invalidate(nullptr);
    EXPECT_TRUE(window.invalidated.empty()) << "a hidden element repaints nothing";
}

TEST_F(ElementTest, FocusCaptureAndReferencesAreDroppedWithTheElement) {
    // The window is placed at (300, 200) for the ClientToScreen check at the end.
    suitest::HiddenWindow window(POINT{300, 200});
    auto* panel = static_cast<Panel*>(Add(&window, new OverlapPanel));
    Element* child = Add(panel, new Element);
    child->SetFocus();
    EXPECT_EQ(GetFocusedElement(), child);
    EXPECT_TRUE(child->IsFocused());
    EXPECT_EQ(child->GetAccessibleState(), 0x100004);
    // Disabling the focused element moves focus to the window.
    child->SetDisabled(true);
    EXPECT_EQ(GetFocusedElement(), &window) << "the focus moved to the window";
    child->SetDisabled(false);
    // The element holds capture while the system capture sits on the window's handle; asking again
    // while held still returns true.
    ASSERT_TRUE(child->SetCapture());
    EXPECT_EQ(GetCapture(), window.GetHwnd()) << "the window holds the system capture for it";
    EXPECT_TRUE(child->SetCapture());
    EXPECT_EQ(GetCapture(), window.GetHwnd()) << "already held";
    // mouseOver is set directly so that detaching can be seen to clear it.
    GetElementReferences().mouseOver = child;
    child->SetFocus();
    // Detaching clears capture, mouseOver and focus; toolTip is set afterwards and cleared by the
    // delete.
    Element* removed = panel->RemoveChild(0);
    EXPECT_EQ(GetElementReferences().capture, nullptr) << "detaching drops every reference";
    EXPECT_EQ(GetElementReferences().mouseOver, nullptr);
    EXPECT_EQ(GetFocusedElement(), nullptr);
    GetElementReferences().toolTip = removed;
    delete removed;
    EXPECT_EQ(GetElementReferences().toolTip, nullptr);

    POINT point{5, 6};
    // Panel client point (5, 6) plus the window's position (300, 200) gives (305, 206).
    panel->ClientToScreen(point);
    EXPECT_EQ(point, (POINT{305, 206}));
    Element loose;
    point = POINT{5, 6};
    loose.ClientToScreen(point);
    // With no window at the root, the point becomes (0, 0) rather than staying as given.
    EXPECT_EQ(point, (POINT{0, 0})) << "no window at the root";
    ShowWindow(window.GetHwnd(), SW_SHOWNA);
    window.ClearRecords();
    // With the window shown, a cursor change posts one fake mouse move so the cursor is worked out
    // again.
    panel->SetProperty(u"Cursor", u"Hand");
    EXPECT_EQ(window.TakePosted(WindowBase::FakeMouseMoveMessage()).size(), 1u) << "the cursor is looked at again";
}

TEST_F(ElementTest, ToolTipTextMakesATipAndTheWindowComesFromItsFactory) {
    // Statics, so the captureless factory lambda can reach them.
    static int made = 0;
    // Records what it is told: a count of ShowAt calls and each owner window handed to it.
    struct RecordingWindow : ToolTipPresenter {
        void ShowAt(POINT) override { ++shown; }
        void Hide(bool) override {}
        void SetOwnerWindow(HWND owner) override { owners.push_back(owner); }
        int shown = 0;
        std::vector<HWND> owners;
    };
    static RecordingWindow* last = nullptr;
    ToolTipWindowFactory previous = SetToolTipWindowFactory([](Element*, HWND, bool, ToolTip*) -> ToolTipPresenter* {
        ++made;
        return last = new RecordingWindow;
    });
    suitest::HiddenWindow window;
    Element* child = Add(&window, new Element);
    EXPECT_EQ(child->SetProperty(u"ToolTipText", u"Helpful"), 0);
    ASSERT_NE(child->GetToolTip(), nullptr);
    EXPECT_EQ(child->GetToolTip()->GetOwner(), child);
    child->ShowToolTip(POINT{1, 1});
    child->ShowToolTip(POINT{2, 2});
    // The presenter is made on the first ShowToolTip and reused for the second.
    EXPECT_EQ(made, 1) << "made on first use";
    EXPECT_EQ(last->shown, 2);
    suitest::HiddenWindow other;
    ASSERT_EQ(window.RemoveChild(0), child);
    ASSERT_EQ(other.AddChild(child), 0);
    // Detaching reports a null owner, then joining other reports other's handle.
    EXPECT_EQ(last->owners, (std::vector<HWND>{nullptr, other.GetHwnd()})) << "told each change of the owner's window";
    // Setting empty text removes the tip.
    EXPECT_EQ(child->SetProperty(u"ToolTipText", u""), 0);
    EXPECT_EQ(child->GetToolTip(), nullptr);
    SetToolTipWindowFactory(previous);
}

}  // namespace
