// Push buttons in a shown window driven through the machine's input stream: the click state
// machine, the default-button mark as the focus moves, known commands, the five-slice skin and
// the themed and classic looks.
#include "sui/win/elements/Button.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/sim/Display.h"
#include "host/sim/InputStream.h"
#include "host/win/debugoutput.h"
#include "host/win/user.input.h"
#include "host/win/user.focus.h"
#include "host/win/user.position.h"
#include "sui/win/elements/StackPanels.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/DibCanvas.h"

namespace {

using testing_support::DibCanvas;

// A window at (100, 100) that records the clicks and commands that reach it.
class ClickWindow : public suitest::HiddenWindow {
public:
    ClickWindow() : HiddenWindow(POINT{100, 100}, Size{200, 100}) {}
    // Returning true tells the framework the click was handled.
    bool OnButtonClicked(Element* source) override {
        clicked.push_back(source->GetId());
        return true;
    }
    bool OnCommand(UINT id) override {
        commands.push_back(id);
        return true;
    }
    std::vector<std::u16string> clicked;
    std::vector<UINT> commands;
};

class ButtonTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        machine->clock().UseManual();
        window = std::make_unique<ClickWindow>();
        auto* panel = new VerticalPanel;
        ASSERT_EQ(window->AddChild(panel), 0);
        ok = Add(panel, u"Ok", {{u"IsDefaultButton", u"true"}});
        other = Add(panel, u"Other", {});
        // A tab stop that is no button, so the focus can leave both buttons.
        plain = new Element;
        plain->SetProperty(u"Id", u"Plain");
        plain->SetProperty(u"IsTabStop", u"true");
        plain->SetProperty(u"MinHeight", u"@10");
        ASSERT_EQ(panel->AddChild(plain), 0);
        // Laid out before the window is shown, so the screen rectangles read by Centre are valid.
        window->LayOut(Size{200, 100});
        // SW_SHOWNA shows the window without activating it.
        ShowWindow(window->GetHwnd(), SW_SHOWNA);
        // Drops any clicks or commands recorded during setup.
        window->ClearRecords();
    }
    void TearDown() override {
        window.reset();
        ElementsTest::TearDown();
    }
    Button* Add(Element* panel, const WCHAR* id, std::initializer_list<std::pair<const WCHAR*, const WCHAR*>> properties) {
        auto* button = new Button;
        button->SetProperty(u"Id", id);
        button->SetProperty(u"Text", id);
        // Every property passed here must be accepted (0).
        for (const auto& [name, value] : properties) EXPECT_EQ(button->SetProperty(name, value), 0) << suitest::Utf8(name);
        EXPECT_EQ(panel->AddChild(button), 0);
        return button;
    }
    sim::InputStream& Input() { return machine->State<sim::InputStream>(); }
    POINT Centre(Element* element) {
        // The input stream moves the pointer in screen coordinates, so the centre is taken from
        // the screen border rectangle.
        Rect r = element->GetScreenBorderRect();
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    std::unique_ptr<ClickWindow> window;
    Button* ok = nullptr;
    Button* other = nullptr;
    Element* plain = nullptr;
};

TEST_F(ButtonTest, OnlyAReleaseOverThePressedButtonClicks) {
    const POINT on = Centre(other);
    // The window spans y 100 to 200 on screen, so y 195 is still over the window but below every
    // element.
    const POINT off{on.x, 195};  // inside the window, below every element
    struct Step {
        enum { Move, Off, Down, Up, RightDown, RightUp } kind;
    };
    struct Case {
        const char* what;
        std::vector<int> steps;  // Step kinds in order
        bool disabled;
        size_t clicks;
    };
    const Case cases[] = {
        {"press and release", {Step::Move, Step::Down, Step::Up}, false, 1},
        {"leave and re-enter while pressed", {Step::Move, Step::Down, Step::Off, Step::Move, Step::Up}, false, 1},
        {"released outside", {Step::Move, Step::Down, Step::Off, Step::Up}, false, 0},
        {"the right button is not the button's", {Step::Move, Step::RightDown, Step::RightUp}, false, 0},
        {"a disabled button never clicks", {Step::Move, Step::Down, Step::Up}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The disabled state is set anew for each case, so one case's state never carries over.
        other->SetDisabled(c.disabled);
        window->clicked.clear();
        for (int kind : c.steps) {
            switch (kind) {
            case Step::Move: Input().MoveTo(on.x, on.y, 10); break;
            case Step::Off: Input().MoveTo(off.x, off.y, 10); break;
            case Step::Down: Input().ButtonDown(); break;
            case Step::Up: Input().ButtonUp(); break;
            case Step::RightDown: Input().ButtonDown(sim::MouseButton::Right); break;
            case Step::RightUp: Input().ButtonUp(sim::MouseButton::Right); break;
            }
            // Delivers the queued input before the state is checked.
            hostwin::PumpInput();
            if (kind == Step::Off) EXPECT_FALSE(other->IsPushedLook()) << "raised again while the pointer is away";
            // Coming back over the button while it is still pressed shows the pushed look again.
            if (kind == Step::Move && other->IsPressed()) EXPECT_TRUE(other->IsPushedLook());
        }
        EXPECT_EQ(window->clicked.size(), c.clicks);
        // Whatever the sequence, the press ends and the mouse capture is released, even after a
        // release outside.
        EXPECT_FALSE(other->IsPressed());
        EXPECT_EQ(GetCapture(), nullptr);
        // Moving off clears the hot state before the next case.
        Input().MoveTo(off.x, off.y, 10);
        hostwin::PumpInput();
    }
    other->SetDisabled(false);
}

TEST_F(ButtonTest, SpaceClicksOnceAndAccessKeysClick) {
    other->SetFocus();
    // OnKeyDown returns false when it took the key, and true when the key goes on to others.
    EXPECT_FALSE(other->OnKeyDown(VK_SPACE, ModifierKeys{}, other));
    EXPECT_TRUE(other->IsPushedLook()) << "Space looks pushed wherever the pointer is";
    EXPECT_EQ(other->GetAccessibleState() & 0x8, 0x8) << "pressed";
    // The auto-repeat press is taken but starts no second click.
    EXPECT_FALSE(other->OnKeyDown(VK_SPACE, ModifierKeys{}, other)) << "the repeat is taken and does nothing";
    EXPECT_TRUE(window->clicked.empty());
    // The click fires on the release of Space, not on the press.
    EXPECT_FALSE(other->OnKeyUp(VK_SPACE, ModifierKeys{}, other));
    EXPECT_EQ(window->clicked, (std::vector<std::u16string>{u"Other"}));
    EXPECT_TRUE(other->OnKeyUp(VK_SPACE, ModifierKeys{}, other)) << "a release without a press goes on";

    window->clicked.clear();
    // The access key both clicks the button and gives it the focus.
    ok->OnMnemonic();
    EXPECT_EQ(window->clicked, (std::vector<std::u16string>{u"Ok"}));
    EXPECT_TRUE(ok->IsFocused());
    ok->SetDisabled(true);
    ok->OnMnemonic();
    EXPECT_EQ(window->clicked.size(), 1u) << "a disabled button ignores its access key";
}

TEST_F(ButtonTest, TheDefaultMarkFollowsTheFocusedButton) {
    auto marks = [&] {
        return std::string(ok->IsCurrentDefault() ? "Ok" : "") + (other->IsCurrentDefault() ? "Other" : "");
    };
    EXPECT_EQ(marks(), "Ok") << "IsDefaultButton while no button has the focus";
    other->SetFocus();
    EXPECT_EQ(marks(), "Other") << "the focused button is the default";
    EXPECT_EQ(other->GetAccessibleState() & 0x100, 0x100);
    EXPECT_EQ(ok->GetAccessibleState() & 0x100, 0);
    plain->SetFocus();
    EXPECT_EQ(marks(), "Ok") << "back to IsDefaultButton when the focus leaves the buttons";
    ok->SetDisabled(true);
    // While the disabled default button holds no mark, no other button takes it over with the
    // focus elsewhere.
    EXPECT_EQ(marks(), "") << "a disabled default button gives the mark up";
    ok->SetDisabled(false);
    EXPECT_EQ(marks(), "Ok");
    ok->SetIsDefaultButton(false);
    other->SetIsDefaultButton(true);
    // Moving IsDefaultButton to Other moves the mark with it, so Ok loses it.
    EXPECT_EQ(marks(), "Other") << "at most one mark in the tree";
}

TEST_F(ButtonTest, AKnownButtonSendsItsCommandInsteadOfTheClickEvent) {
    other->SetProperty(u"KnownButton", u"Next");
    other->Click();
    // The known button's command goes to OnCommand, and OnButtonClicked is never called.
    EXPECT_EQ(window->commands, (std::vector<UINT>{50}));
    EXPECT_TRUE(window->clicked.empty());
    // A nonzero result refuses the name, and the earlier known button stays.
    EXPECT_EQ(other->SetProperty(u"KnownButton", u"Later"), 4) << "an unknown name is refused";
    EXPECT_EQ(other->GetKnownButton(), 50);
}

// One hook for every button: asked first by each enabled Button and HyperLink, it takes the clicks
// it answers true for; a disabled button never asks it.
TEST_F(ButtonTest, TheProcessWideClickHookIsAskedFirstByEveryButton) {
    // Static because the hook must be a lambda without captures, which converts to a plain
    // function pointer. It can still reach a static.
    static std::vector<std::u16string> asked;
    asked.clear();
    // The hook answers true only for Other, taking that click from it.
    ButtonClickHook previous = SetButtonClickHook([](Button* button) {
        asked.push_back(button->GetId());
        return button->HasId(u"Other");
    });
    EXPECT_EQ(previous, nullptr);
    auto* link = new HyperLink;
    link->SetProperty(u"Id", u"Link");
    ASSERT_EQ(window->GetContent()->AddChild(link), 0);
    other->SetProperty(u"KnownButton", u"Next");
    other->Click();
    ok->Click();
    link->Click();
    // Once disabled, Other's click never asks the hook, so Other appears only once in asked.
    other->SetProperty(u"Disabled", u"true");
    other->Click();
    EXPECT_EQ(asked, (std::vector<std::u16string>{u"Other", u"Ok", u"Link"}));
    // Other's command was never sent, because the hook took its click.
    EXPECT_TRUE(window->commands.empty()) << "the hook took the Next button's click";
    EXPECT_EQ(window->clicked, (std::vector<std::u16string>{u"Ok", u"Link"}));

    // The hook is process-wide, so it is removed here before the rest of the test. The call
    // answers the lambda installed above.
    EXPECT_NE(SetButtonClickHook(nullptr), nullptr) << "installing answers the hook it replaces";
    other->SetProperty(u"Disabled", u"false");
    other->Click();
    EXPECT_EQ(window->commands, (std::vector<UINT>{50})) << "without a hook the button acts";
}

TEST_F(ButtonTest, TheSkinSliceFollowsTheState) {
    PutFile("skin.png", elementtest::ReadImage("button-skin.png"));
    ASSERT_EQ(other->SetProperty(u"BackgroundImageId", u"skin.png"), 0);
    other->SetProperty(u"HideText", u"true");
    other->SetProperty(u"HideFocusRect", u"true");
    other->Measure(Size{200, 100});
    // The 200 x 30 strip holds five slices: 200 / 5 = 40 wide, 30 high.
    EXPECT_EQ(other->GetDesiredSize(), (Size{40, 30})) << "at least one slice of the 200 x 30 strip";
    auto centre = [&] {
        // Arranged again each time: a pass of the window's layout may have moved it.
        other->Arrange(Rect{0, 0, 60, 40});
        DibCanvas canvas(60, 40, 24);
        other->Paint(canvas.dc(), nullptr, 0);
        return canvas.Pixel(30, 20) & 0xFFFFFF;
    };
    EXPECT_EQ(centre(), 0xC80000u) << "normal";
    other->SetFocus();
    // A focused button is the default, so the default slice is drawn instead of the normal one.
    EXPECT_EQ(centre(), 0xC8C800u) << "the default slice: the focused button is the default";
    plain->SetFocus();
    // With the focus on plain, the button is no longer the default, and mouse entry shows the hot
    // slice.
    other->OnMouseEnter();
    EXPECT_EQ(centre(), 0x00C800u) << "hot";
    other->OnKeyDown(VK_SPACE, ModifierKeys{}, other);
    EXPECT_EQ(centre(), 0x0000C8u) << "pushed";
    // The focus goes before disabling, so the disabled slice is drawn alone.
    other->OnLostFocus();
    other->SetDisabled(true);
    EXPECT_EQ(centre(), 0x808080u) << "disabled";

    ASSERT_EQ(other->SetProperty(u"HideBackground", u"true"), 0);
    other->Measure(Size{200, 100});
    // With the skin hidden, only the paddings remain: 9 on each side across (18) and 5 up and down
    // (10), as the child's bounds below also show.
    EXPECT_EQ(other->GetDesiredSize(), (Size{18, 10})) << "a hidden skin gives no least size: the inner paddings alone";
}

TEST_F(ButtonTest, ThemedAndClassicLooks) {
    other->SetProperty(u"HideText", u"true");
    plain->SetFocus();
    auto leftEdge = [&] {
        other->Arrange(Rect{0, 0, 40, 20});
        DibCanvas canvas(40, 20, 24);
        other->Paint(canvas.dc(), nullptr, 0);
        return canvas.Pixel(0, 10) & 0xFFFFFF;
    };
    // Switching the simulated display's visual styles changes how the same button is painted.
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.visualStyles = true; });
    EXPECT_EQ(leftEdge(), 0x003C74u) << "the style's dark blue border";
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.visualStyles = false; });
    EXPECT_EQ(leftEdge(), testing_support::SystemPixel(COLOR_BTNHIGHLIGHT)) << "the classic raised edge";
}

TEST_F(ButtonTest, AContentChildTakesTheCaptionsPlace) {
    auto* content = new Element;
    content->SetMinWidth(-30);
    content->SetMinHeight(-12);
    ASSERT_EQ(other->AddChild(content), 0);
    Element second;
    // The button refuses a second child with a nonzero result. The refused stack object is never
    // owned, so it stays safe to destroy.
    EXPECT_EQ(other->AddChild(&second), 7) << "one child only";
    EXPECT_EQ(other->GetChildCount(), 1);
    // The child takes the button's host window once it is added.
    EXPECT_EQ(content->GetHostHwnd(), window->GetHwnd());
    other->Measure(Size{200, 100});
    EXPECT_EQ(other->GetDesiredSize(), (Size{30 + 18, 12 + 10})) << "the child's size and the inner paddings";
    other->Arrange(Rect{0, 0, 60, 40});
    // Inside the 60 x 40 button: 9 and 5 in from each edge give 9..51 and 5..35.
    EXPECT_EQ(content->GetBounds(), (Rect{9, 5, 51, 35})) << "inside the inner paddings";
    // Hit testing asks the child first. A point outside the child falls back to the button.
    EXPECT_EQ(other->HitTest(POINT{20, 20}), content) << "the child answers first";
    EXPECT_EQ(other->HitTest(POINT{2, 2}), other);

    // RemoveChild hands ownership back and clears the child's parent and host window.
    std::unique_ptr<Element> removed(other->RemoveChild(0));
    EXPECT_EQ(removed.get(), content);
    EXPECT_EQ(removed->GetParent(), nullptr);
    EXPECT_EQ(removed->GetHostHwnd(), nullptr);
    EXPECT_EQ(other->GetChildCount(), 0);
    // Re-added through release, so the button deletes this child when it is destroyed.
    ASSERT_EQ(other->AddChild(removed.release()), 0) << "the button deletes the child it holds";

    // A check box's child stands after its mark, moved in by a pixel.
    std::unique_ptr<Element> box(LookupElementFactory(u"CheckBox")());
    auto* label = new Element;
    label->SetMinWidth(-30);
    label->SetMinHeight(-12);
    ASSERT_EQ(box->AddChild(label), 0);
    box->Measure(Size{200, 100});
    // 6 padding + 13 classic mark + 30 child + 2 frame = 51 across, and 12 + 2 = 14 down.
    EXPECT_EQ(box->GetDesiredSize(), (Size{6 + 13 + 30 + 2, 12 + 2})) << "padding, classic mark, child and its frame";
    box->Arrange(Rect{0, 0, 100, 20});
    // Left 13 + 6 + 1 = 20, and a one-pixel frame inside the 100 x 20 box gives 1, 99 and 19.
    EXPECT_EQ(label->GetBounds(), (Rect{13 + 6 + 1, 1, 99, 19}));
}

// A 3 x 2 picture is narrower than the slices of any strip: each kind of button draws without it,
// in its own look, and says so once on the trace.
TEST_F(ButtonTest, StripsNarrowerThanTheirSlicesAreLeftOutWithATraceLine) {
    // The 3 x 2 picture is narrower than a slice of any strip.
    PutFile("narrow.png", elementtest::ReadImage("rgb8.png"));
    struct Case {
        const WCHAR* type;
        const WCHAR* property;
    } cases[] = {
        {u"Button", u"BackgroundImageId"},
        {u"CheckBox", u"CheckMarkImageId"},
        {u"RadioButton", u"RadioMarkImageId"},
        {u"HyperLink", u"IconImageId"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(suitest::Utf8(c.type));
        // Two of each type, one without the image, so their layouts can be compared.
        std::unique_ptr<Element> plainOne(LookupElementFactory(c.type)());
        std::unique_ptr<Element> element(LookupElementFactory(c.type)());
        ASSERT_TRUE(plainOne && element);
        for (Element* e : {plainOne.get(), element.get()}) e->SetProperty(u"Text", u"Caption");
        ASSERT_EQ(element->SetProperty(c.property, u"narrow.png"), 0);
        // The trace is cleared here, so only the trace line this element writes while measuring
        // and painting is counted.
        hostwin::ClearDebugOutput();
        plainOne->Measure(Size{300, 100});
        element->Measure(Size{300, 100});
        EXPECT_EQ(element->GetDesiredSize(), plainOne->GetDesiredSize()) << "laid out as without the image";
        element->Arrange(Rect{0, 0, 100, 30});
        DibCanvas canvas(100, 30, 24);
        element->Paint(canvas.dc(), nullptr, 0);
        const std::string trace = hostwin::DebugOutputText();
        EXPECT_NE(trace.find("'narrow.png' is narrower than its"), std::string::npos) << trace;
        // The first and last "narrower" fall at the same place, so the warning was written once
        // even after both measuring and painting.
        EXPECT_EQ(trace.find("narrower"), trace.rfind("narrower")) << "said once: " << trace;
    }
}

}  // namespace
