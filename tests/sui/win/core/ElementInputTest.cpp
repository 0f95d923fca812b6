// Input, focus and routing on a tree in a hidden window: enter and leave chains, drop targets,
// bubbling and its stop, focus and capture changes, tab order with wrap-around, initial focus, the
// tree walks, accessibility state and events, and the key and button masks.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/sim/Keyboard.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "sui/win/core/Element.h"
#include "sui/win/core/Panels.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace {

using Log = std::vector<std::string>;

// Records every event it gets as "name:Event" and answers false for the events listed in `stops`.
template <class Base>
class Recorder : public Base {
public:
    Recorder(std::string name, Log* log) : name_(std::move(name)), log_(log) {}

    // Event names listed here answer false; the Raise calls in the tests show that a false answer
    // ends the bubbling at that element.
    std::set<std::string> stops;
    // What OnDragOver returns; 0 lets the query go on to the parent, as the drop-target test
    // shows.
    DWORD dragEffect = 0;
    // What OnDrop returns; RaiseDrop keeps asking up the tree while this is 0.
    DWORD dropEffect = 0;
    // Returned by IsAccessibleObject; false keeps the element's focus and state changes out of the
    // recorded accessibility events.
    bool accessible = true;

    void OnMouseEnter() override { Note("Enter"); }
    void OnMouseLeave() override { Note("Leave"); }
    void OnMouseMove(POINT, Element*) override { Note("Move"); }
    void OnDragEnter() override { Note("DragEnter"); }
    void OnDragLeave() override { Note("DragLeave"); }
    DWORD OnDragOver(IUnknown*, DWORD, ModifierKeys, MouseButtons, POINT, Element*) override {
        Note("DragOver");
        return dragEffect;
    }
    DWORD OnDrop(IUnknown*, DWORD, ModifierKeys, MouseButtons, POINT, Element*) override {
        Note("Drop");
        return dropEffect;
    }
    bool OnMouseDown(MouseButtons, POINT, Element*) override { return Answer("MouseDown"); }
    bool OnKeyDown(UINT, ModifierKeys, Element*) override { return Answer("KeyDown"); }
    bool OnCommand(UINT) override { return Answer("Command"); }
    bool OnButtonClicked(Element*) override { return Answer("ButtonClicked"); }
    bool OnTabSelected(Element*) override { return Answer("TabSelected"); }
    void OnGotFocus() override { Note("GotFocus"); }
    void OnLostFocus() override { Note("LostFocus"); }
    void OnCaptureLost() override { Note("CaptureLost"); }
    bool IsAccessibleObject() override { return accessible; }

private:
    void Note(const char* event) { log_->push_back(name_ + ":" + event); }
    // Logs the event before answering, so an element that stops the bubbling is still the last
    // entry in the log.
    bool Answer(const char* event) {
        Note(event);
        return stops.count(event) == 0;
    }
    std::string name_;
    Log* log_;
};

using Leaf = Recorder<Element>;
using Group = Recorder<MultiChildPanel>;

// window > root > (group > (a, b), c); a, b and c are tab stops.
class ElementInputTest : public suitest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // The window is a Recorder too, so its events join the same log and it can stop bubbling
        // or take the focus.
        window = std::make_unique<Recorder<suitest::HiddenWindow>>("window", &log);
        root = new Group("root", &log);
        group = new Group("group", &log);
        a = new Leaf("a", &log);
        b = new Leaf("b", &log);
        c = new Leaf("c", &log);
        ASSERT_EQ(window->AddChild(root), 0);
        ASSERT_EQ(root->AddChild(group), 0);
        ASSERT_EQ(root->AddChild(c), 0);
        ASSERT_EQ(group->AddChild(a), 0);
        ASSERT_EQ(group->AddChild(b), 0);
        for (Element* e : {static_cast<Element*>(a), static_cast<Element*>(b), static_cast<Element*>(c)})
            e->SetIsTabStop(true);
    }
    void TearDown() override {
        // The window, with the tree added to it, goes before FrameworkTest's own teardown runs.
        window.reset();
        FrameworkTest::TearDown();
    }
    // Returns the events since the last call and empties the log, so each expectation sees only
    // what one step caused.
    Log Take() { return std::exchange(log, {}); }

    Log log;
    std::unique_ptr<Recorder<suitest::HiddenWindow>> window;
    Group* root = nullptr;
    Group* group = nullptr;
    Leaf *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(ElementInputTest, MouseOverChangesLeaveAndEnterBelowTheCommonAncestor) {
    POINT p{1, 1};
    SetMouseOverElement(p, a);
    // Enter runs from the new element up to the window, and then each of them gets Move in the
    // same order.
    EXPECT_EQ(Take(), (Log{"a:Enter", "group:Enter", "root:Enter", "window:Enter", "a:Move", "group:Move", "root:Move",
                           "window:Move"}));
    SetMouseOverElement(p, b);
    EXPECT_EQ(Take(), (Log{"a:Leave", "b:Enter", "b:Move", "group:Move", "root:Move", "window:Move"}))
        << "to a sibling: the common parent neither leaves nor enters";
    SetMouseOverElement(p, b);
    EXPECT_EQ(Take(), (Log{"b:Move", "group:Move", "root:Move", "window:Move"}));
    // b and c share only root: b and group leave, c enters, and root and window, still under the
    // mouse, get only Move.
    SetMouseOverElement(p, c);
    EXPECT_EQ(Take(), (Log{"b:Leave", "group:Leave", "c:Enter", "c:Move", "root:Move", "window:Move"}));
    SetMouseOverElement(p, root);
    EXPECT_EQ(Take(), (Log{"c:Leave", "root:Move", "window:Move"})) << "to an ancestor: nothing enters";
    SetMouseOverElement(p, nullptr);
    EXPECT_EQ(Take(), (Log{"root:Leave", "window:Leave"})) << "leaving the window";
    EXPECT_EQ(GetElementReferences().mouseOver, nullptr);
}

TEST_F(ElementInputTest, DropTargetsAskForAnEffectUpTheTree) {
    group->dragEffect = 2;
    // Every element from a up gets DragEnter, then DragOver climbs only until an answer is not 0:
    // a answers 0 and group answers 2, so root is never asked and 2 is returned.
    EXPECT_EQ(SetDropTargetElement(nullptr, 7, ModifierKeys{}, MouseButtons{1}, POINT{}, a), 2u);
    EXPECT_EQ(Take(), (Log{"a:DragEnter", "group:DragEnter", "root:DragEnter", "window:DragEnter", "a:DragOver",
                           "group:DragOver"}));
    // c, root and window all answer 0, so the result is 0, yet c still becomes the drop target.
    EXPECT_EQ(SetDropTargetElement(nullptr, 7, ModifierKeys{}, MouseButtons{1}, POINT{}, c), 0u);
    EXPECT_EQ(Take(), (Log{"a:DragLeave", "group:DragLeave", "c:DragEnter", "c:DragOver", "root:DragOver",
                           "window:DragOver"}));
    EXPECT_EQ(GetElementReferences().dropTarget, c);

    root->dropEffect = 1;
    DWORD effect = 99;
    // Drop climbs from a: a and group answer 0 (group's dragEffect does not count here), root
    // answers 1, so root is returned and its effect written out.
    EXPECT_EQ(Element::RaiseDrop(nullptr, 7, ModifierKeys{}, MouseButtons{1}, POINT{}, a, &effect), root);
    EXPECT_EQ(effect, 1u);
    root->dropEffect = 0;
    // When no element answers, the result is null and the effect is overwritten with 0.
    EXPECT_EQ(Element::RaiseDrop(nullptr, 7, ModifierKeys{}, MouseButtons{1}, POINT{}, a, &effect), nullptr);
    EXPECT_EQ(effect, 0u);
}

TEST_F(ElementInputTest, BubblingGoesUpUntilAHandlerStopsIt) {
    group->stops = {"ButtonClicked"};
    // group answers false, so RaiseButtonClicked stops there and returns group.
    EXPECT_EQ(Element::RaiseButtonClicked(a), group);
    EXPECT_EQ(Take(), (Log{"a:ButtonClicked", "group:ButtonClicked"})) << "the root above the stop is not asked";
    // Nothing stops c's click, so it reaches the window and the result is null.
    EXPECT_EQ(Element::RaiseButtonClicked(c), nullptr);
    EXPECT_EQ(Take(), (Log{"c:ButtonClicked", "root:ButtonClicked", "window:ButtonClicked"}));

    window->stops = {"Command"};
    EXPECT_EQ(Element::RaiseCommand(50, window.get()), window.get());
    EXPECT_EQ(Take(), (Log{"window:Command"}));
    EXPECT_EQ(Element::RaiseKeyDown(VK_RETURN, ModifierKeys{}, b), nullptr);
    EXPECT_EQ(Take(), (Log{"b:KeyDown", "group:KeyDown", "root:KeyDown", "window:KeyDown"}));
    a->stops = {"MouseDown"};
    EXPECT_EQ(Element::RaiseMouseDown(MouseButtons{1}, POINT{}, a), a);
    EXPECT_EQ(Take(), (Log{"a:MouseDown"}));
    // The first argument is where the bubbling starts: group, not c, is asked first.
    EXPECT_EQ(Element::RaiseTabSelected(group, c), nullptr);
    EXPECT_EQ(Take(), (Log{"group:TabSelected", "root:TabSelected", "window:TabSelected"}));
}

TEST_F(ElementInputTest, FocusChangesAndLeavesADisabledElement) {
    a->SetFocus();
    EXPECT_EQ(Take(), (Log{"a:GotFocus"}));
    a->SetFocus();
    EXPECT_TRUE(Take().empty()) << "the focused element again: nothing";
    b->SetFocus();
    EXPECT_EQ(Take(), (Log{"a:LostFocus", "b:GotFocus"}));
    EXPECT_TRUE(b->IsFocused());

    // Disabling the focused element takes the focus off it at once.
    b->SetDisabled(true);
    EXPECT_EQ(Take(), (Log{"b:LostFocus", "window:GotFocus"})) << "the focus goes to the window";
    EXPECT_EQ(GetFocusedElement(), window.get());
    b->SetFocus();
    EXPECT_TRUE(Take().empty()) << "a disabled element takes no focus";

    // Through a disabled ancestor as well.
    c->SetFocus();
    Take();
    // Disabling root also covers c, its child, which held the focus.
    root->SetDisabled(true);
    EXPECT_EQ(Take(), (Log{"c:LostFocus", "window:GotFocus"}));
}

TEST_F(ElementInputTest, CaptureHasOneHolder) {
    ASSERT_TRUE(a->SetCapture());
    ASSERT_TRUE(a->SetCapture());
    EXPECT_TRUE(Take().empty()) << "taking it again loses nothing";
    // Taking capture from another element tells the old holder with CaptureLost.
    ASSERT_TRUE(b->SetCapture());
    EXPECT_EQ(Take(), (Log{"a:CaptureLost"}));
    // a no longer holds capture, so its release is ignored.
    a->ReleaseCapture();
    EXPECT_TRUE(b->HasCapture()) << "only the holder releases";
    b->ReleaseCapture();
    EXPECT_EQ(Take(), (Log{"b:CaptureLost"}));
    EXPECT_EQ(GetCapture(), nullptr) << "the system capture went with the last holder";
    Element loose;
    EXPECT_FALSE(loose.SetCapture()) << "no window";
}

TEST_F(ElementInputTest, TabAndShiftTabWrapAround) {
    struct Case {
        const char* what;
        std::vector<Element*> stops;  // the tab stops of the tree
        Element* from;
        Element* next;
        Element* previous;
    };
    auto cases = [&] {
        return std::vector<Case>{
            {"several, from the first", {a, b, c}, a, b, c},
            {"several, from the middle", {a, b, c}, b, c, a},
            {"several, from the last", {a, b, c}, c, a, b},
            {"several, from the window", {a, b, c}, window.get(), a, c},
            {"several, from a container", {a, b, c}, group, a, c},
            {"one, from itself", {b}, b, nullptr, nullptr},
            {"one, from elsewhere", {b}, c, b, b},
            {"none", {}, a, nullptr, nullptr},
            {"the window is one", {window.get(), c}, c, window.get(), window.get()},
        };
    };
    // Each case first clears the tab stop flag on all six elements and then sets only its own,
    // since the cases share one tree.
    for (const Case& test : cases()) {
        SCOPED_TRACE(test.what);
        for (Element* e : {static_cast<Element*>(window.get()), static_cast<Element*>(root),
                           static_cast<Element*>(group), static_cast<Element*>(a), static_cast<Element*>(b),
                           static_cast<Element*>(c)})
            e->SetIsTabStop(false);
        for (Element* e : test.stops) e->SetIsTabStop(true);
        // The order is the tree's order: from the last stop, next wraps to the first, and from the
        // first, previous wraps to the last; a lone stop does not return itself.
        EXPECT_EQ(test.from->FindNextTabStop(), test.next);
        EXPECT_EQ(test.from->FindPreviousTabStop(), test.previous);
    }
}

TEST_F(ElementInputTest, TabSkipsWhatCannotInteract) {
    b->SetDisabled(true);
    // The disabled b is passed over in both directions.
    EXPECT_EQ(a->FindNextTabStop(), c);
    EXPECT_EQ(c->FindPreviousTabStop(), a);
    b->SetDisabled(false);
    group->SetVisible(false);
    // With a and b hidden, c is the only stop and, like any lone stop here, is not returned for
    // itself.
    EXPECT_EQ(c->FindNextTabStop(), nullptr) << "a and b are hidden with their group";
    group->SetVisible(true);
    c->SetCollapsed(true);
    // A collapsed c is passed over, so from b the search wraps to a.
    EXPECT_EQ(b->FindNextTabStop(), a);
}

TEST_F(ElementInputTest, InitialFocusPrefersHasInitialFocus) {
    EXPECT_EQ(window->FindInitialFocusElement(), a) << "the first tab stop";
    c->SetHasInitialFocus(true);
    EXPECT_EQ(window->FindInitialFocusElement(), c) << "a later element with HasInitialFocus wins";
    c->SetDisabled(true);
    EXPECT_EQ(window->FindInitialFocusElement(), a) << "a disabled one is ignored";
    a->SetIsTabStop(false);
    b->SetIsTabStop(false);
    // With no tab stops and no enabled element marked for initial focus, both the window and the
    // group give null.
    EXPECT_EQ(window->FindInitialFocusElement(), nullptr);
    EXPECT_EQ(group->FindInitialFocusElement(), nullptr);
    b->SetHasInitialFocus(true);
    EXPECT_EQ(group->FindInitialFocusElement(), b) << "without being a tab stop";
}

// Scripted answers for Visit: the element whose children are skipped and the one at which the walk
// stops, with every visited element kept in order.
struct Walk {
    std::vector<Element*> seen;
    Element* skip = nullptr;
    Element* stop = nullptr;
};

// Returns 1 to stop the whole walk, 2 to skip the element's children and 0 to go on; each visit is
// recorded first, so the stop and skip elements are in seen.
int Visit(Element* e, void* context) {
    auto* walk = static_cast<Walk*>(context);
    walk->seen.push_back(e);
    if (e == walk->stop) return 1;
    return e == walk->skip ? 2 : 0;
}

TEST_F(ElementInputTest, TreeWalks) {
    Element* w = window.get();
    Walk walk;
    // A full pre-order walk that nothing stops returns false; a walk ended by a 1 returns true.
    EXPECT_FALSE(w->VisitSubtree(&Visit, &walk));
    EXPECT_EQ(walk.seen, (std::vector<Element*>{w, root, group, a, b, c}));
    walk = Walk{{}, group};
    w->VisitSubtree(&Visit, &walk);
    EXPECT_EQ(walk.seen, (std::vector<Element*>{w, root, group, c})) << "2 skips the children";
    walk = Walk{{}, nullptr, a};
    EXPECT_TRUE(w->VisitSubtree(&Visit, &walk));
    EXPECT_EQ(walk.seen, (std::vector<Element*>{w, root, group, a}));
    walk = Walk{{}, group};
    // The reverse walk visits children before their parent, so by the time group answers 2 its
    // children have already been seen.
    w->VisitSubtreeReverse(&Visit, &walk);
    EXPECT_EQ(walk.seen, (std::vector<Element*>{c, b, a, group, root, w})) << "2 goes on backwards";
    walk = Walk{};
    // Following means later in pre-order: from a, its sibling b and then c; from group, its own
    // children come first.
    a->ForEachFollowing(&Visit, &walk);
    EXPECT_EQ(walk.seen, (std::vector<Element*>{b, c}));
    walk = Walk{};
    group->ForEachFollowing(&Visit, &walk);
    EXPECT_EQ(walk.seen, (std::vector<Element*>{a, b, c}));
    walk = Walk{};
    // Preceding runs backwards through pre-order, so the ancestors are included: b, a, group, root
    // and the window.
    c->ForEachPreceding(&Visit, &walk);
    EXPECT_EQ(walk.seen, (std::vector<Element*>{b, a, group, root, w}));
    walk = Walk{{}, nullptr, group};
    EXPECT_TRUE(c->ForEachPreceding(&Visit, &walk));
    EXPECT_EQ(walk.seen, (std::vector<Element*>{b, a, group}));
}

TEST_F(ElementInputTest, AccessibleStateAndEvents) {
    EXPECT_EQ(a->GetAccessibleState(), 0x100000);
    EXPECT_EQ(root->GetAccessibleState(), 0);
    a->SetFocus();
    // Taking the focus adds 4 to a's state, 0x100000 to 0x100004.
    EXPECT_EQ(a->GetAccessibleState(), 0x100004);
    b->SetDisabled(true);
    EXPECT_EQ(b->GetAccessibleState(), 1);

    // c is not accessible, so its focus and state change below are not recorded; loose has no
    // window either.
    c->accessible = false;
    c->SetFocus();
    c->NotifyAccessibleStateChange();
    b->NotifyAccessibleValueChange();
    a->NotifyAccessibleStateChange();
    Leaf loose("loose", &log);
    loose.NotifyAccessibleStateChange();  // no host window: nothing
    // Four events in order: a's focus from SetFocus above, b's state change from being disabled,
    // then b's value change and a's state change from the Notify calls.
    auto events = hostwin::WinEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].event, EVENT_OBJECT_FOCUS) << "a's focus";
    // Each event names the element by its serial number as the child id, on the window's HWND with
    // OBJID_CLIENT.
    EXPECT_EQ(events[0].childId, a->GetSerialNumber());
    EXPECT_EQ(events[0].window, window->GetHwnd());
    EXPECT_EQ(events[0].objectId, OBJID_CLIENT);
    EXPECT_EQ(events[1].event, EVENT_OBJECT_STATECHANGE) << "b disabled";
    EXPECT_EQ(events[1].childId, b->GetSerialNumber());
    EXPECT_EQ(events[2].event, EVENT_OBJECT_VALUECHANGE);
    EXPECT_EQ(events[2].childId, b->GetSerialNumber());
    EXPECT_EQ(events[3].event, EVENT_OBJECT_STATECHANGE);
    EXPECT_EQ(events[3].childId, a->GetSerialNumber());
}

TEST_F(ElementInputTest, KeyAndButtonMasks) {
    auto& keys = machine->State<sim::Keyboard>();
    struct Case {
        std::vector<int> down;
        int modifiers;
        int buttons;
    };
    // Modifier bits from the cases: Control 1, Shift 2, Alt 4, Windows 8, so Control with Alt is 5
    // and the right Windows key with Control is 9; the right button is 2, and left with middle is
    // 5.
    const Case cases[] = {
        {{}, 0, 0},
        {{VK_CONTROL, VK_MENU}, 5, 0},
        {{VK_SHIFT}, 2, 0},
        {{VK_LWIN}, 8, 0},
        {{VK_RWIN, VK_CONTROL}, 9, 0},
        {{VK_LBUTTON, VK_MBUTTON}, 0, 5},
        {{VK_RBUTTON, VK_SHIFT}, 2, 2},
    };
    for (const Case& c : cases) {
        // Releases every key first, so keys from the case before do not leak into this one.
        keys.ReleaseAll();
        for (int key : c.down) keys.SetDown(key, true);
        EXPECT_EQ(GetModifierKeys().mask, c.modifiers);
        EXPECT_EQ(GetMouseButtons().mask, c.buttons);
    }
    keys.ReleaseAll();
    // The key-state word carries buttons and modifiers together, and each conversion keeps only
    // its own bits: 0x2 | 0x8 gives buttons 2 and 0x4 | 0x1 gives modifiers 2.
    EXPECT_EQ(MouseButtonsFromKeyState(0x1 | 0x10).mask, 5);
    EXPECT_EQ(MouseButtonsFromKeyState(0x2 | 0x8).mask, 2);
    EXPECT_EQ(ModifiersFromKeyState(0x8 | 0x20).mask, 5);
    EXPECT_EQ(ModifiersFromKeyState(0x4 | 0x1).mask, 2);
}

TEST_F(ElementInputTest, DragsGoThroughTheWindow) {
    // The element does not detect the drag itself: it posts the window's DetectDragMessage with
    // the buttons as wParam and its serial number as lParam.
    a->RequestDragDetection(MouseButtons{2});
    auto posted = window->TakePosted(WindowBase::DetectDragMessage());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], (std::pair<WPARAM, LPARAM>{2, a->GetSerialNumber()}));
    EXPECT_EQ(a->DoDragDrop(nullptr, MouseButtons{1}, 1), 0u) << "no data object";
    EXPECT_EQ(a->DoDragDropText(u"text", MouseButtons{1}, 1, 13), 0u) << "no text data objects yet";
}

}  // namespace
