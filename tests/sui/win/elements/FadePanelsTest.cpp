// The cross-fading panels on the manual clock: the weight of the incoming child at every timer
// step, pausing and resuming, the children each shows and hit-tests, a slide show's order and its
// events, the blended pixels, and children taken out before the shown one.
#include "sui/win/elements/FadePanels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/DibCanvas.h"
#include "tests/support/Messages.h"

namespace {

using elementtest::PixelOf;
using testing_support::DibCanvas;

// A window that records the slides shown below it.
class SlideWindow : public suitest::HiddenWindow {
public:
    // Only sources that are slide show panels are recorded, each as the index it shows when the
    // event arrives, so `slides` lists the order of the slides that came up; events from other
    // elements leave it unchanged.
    bool OnSlideChanged(Element* source) override {
        if (auto* show = source->As<SlideShowPanel>()) slides.push_back(show->GetCurrentIndex());
        return true;
    }
    // Tests clear this before a phase whose events they count.
    std::vector<int> slides;
};

// Each test gets a manual clock and a fresh hidden window; panels placed in the window belong to
// it and go with it.
class FadePanelsTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        // The clock is made manual before the window and its panels exist, so their timers fire
        // only when Pass advances it.
        machine->clock().UseManual();
        window = std::make_unique<SlideWindow>();
    }
    void TearDown() override {
        // The window and every panel in it are freed before the base TearDown, which checks that
        // the test ends with the GDI objects it began with.
        window.reset();
        ElementsTest::TearDown();
    }
    // Advances the manual clock by `ms`, then pumps messages so that any timer now due is
    // dispatched.
    void Pass(uint64_t ms) {
        machine->clock().Advance(ms);
        testing_support::PumpMessages();
    }
    // One pass per timer period: a timer fires once however long the clock jumped.
    void Steps(std::initializer_list<uint64_t> periods) {
        // With a hold of 100, Steps({100, 60}) reaches the first fade step, where a cross-fade
        // weighs its second child at 51.
        for (uint64_t ms : periods) Pass(ms);
    }
    // A child filled with one colour.
    static Element* Slide(const WCHAR* colour) {
        // The child fills the cell the panel gives it, so a pixel anywhere in the 40 × 20 area
        // shows its colour; ownership passes to the panel that takes it.
        auto* child = new Container;
        child->SetProperty(u"BackgroundColor", colour);
        child->SetProperty(u"FillHorizontal", u"true");
        child->SetProperty(u"FillVertical", u"true");
        return child;
    }
    // Properties are set before any child is added, then the panel is hosted and laid out at 40 ×
    // 20, the size the canvases below are made at; every call is expected to return 0.
    template <class Panel>
    Panel* Place(std::initializer_list<const WCHAR*> colours, std::initializer_list<std::pair<const WCHAR*, const WCHAR*>> properties) {
        auto* panel = new Panel;
        for (const auto& [name, value] : properties) EXPECT_EQ(panel->SetProperty(name, value), 0) << suitest::Utf8(name);
        for (const WCHAR* colour : colours) EXPECT_EQ(panel->AddChild(Slide(colour)), 0);
        EXPECT_EQ(window->AddChild(panel), 0);
        window->LayOut(Size{40, 20});
        return panel;
    }
    std::unique_ptr<SlideWindow> window;
};

TEST_F(FadePanelsTest, ACrossFadeHoldsEachChildThenBlendsInFiveSteps) {
    struct Case {
        const WCHAR* hold;
        int holdMs;
    };
    // Two hold times show that the hold is read from MillisecondsBeforeFade rather than fixed.
    for (const Case& c : {Case{u"1000", 1000}, Case{u"250", 250}}) {
        SCOPED_TRACE(suitest::Utf8(c.hold));
        auto* panel = Place<CrossFadePanel>({u"Red", u"Blue"}, {{u"MillisecondsBeforeFade", c.hold}});
        Element* first = panel->GetChild(0);
        Element* second = panel->GetChild(1);
        EXPECT_TRUE(first->GetVisible());
        EXPECT_FALSE(second->GetVisible()) << "only the first child while holding it";
        // One millisecond short of the hold the panel is still holding the first child.
        Pass(c.holdMs - 1);
        EXPECT_EQ(panel->GetPhase(), CrossFadePanel::kHoldingFirst);
        std::string steps;
        // Reaching the hold starts the fade at weight 0 in phase 0, with both children visible.
        Pass(1);
        steps += std::to_string(panel->GetAlpha()) + "/" + std::to_string(panel->GetPhase());
        EXPECT_TRUE(first->GetVisible() && second->GetVisible()) << "both while fading";
        for (int i = 0; i < 5; ++i) {
            Pass(60);
            steps += " " + std::to_string(panel->GetAlpha()) + "/" + std::to_string(panel->GetPhase());
        }
        // Each 60 ms step adds 255 / 5 = 51, and the fifth step lands on 255 and moves to phase 3,
        // showing the second child alone.
        EXPECT_EQ(steps, "0/0 51/0 102/0 153/0 204/0 255/3");
        EXPECT_FALSE(first->GetVisible());
        EXPECT_TRUE(second->GetVisible());
        // The second child is held for the same time, then faded back down in phase 1 until phase
        // 2 at 0.
        Pass(c.holdMs);
        steps.clear();
        for (int i = 0; i < 5; ++i) {
            Pass(60);
            steps += std::to_string(panel->GetAlpha()) + "/" + std::to_string(panel->GetPhase()) + " ";
        }
        EXPECT_EQ(steps, "204/1 153/1 102/1 51/1 0/2 ") << "and back";
        // Deleting the panel lets the next case place a fresh one.
        delete window->RemoveChild(0);
    }
}

TEST_F(FadePanelsTest, PausingACrossFadeHoldsAChildAndResumingStartsOnTheFirst) {
    auto* panel = Place<CrossFadePanel>({u"Red", u"Blue"}, {{u"MillisecondsBeforeFade", u"100"}});
    Steps({100, 60});
    ASSERT_EQ(panel->GetAlpha(), 51);
    // Pausing on the second child in the middle of a fade jumps the weight to 255 and stops the
    // timer.
    EXPECT_EQ(panel->SetProperty(u"FadeMode", u"PausedOnSecondChild"), 0);
    EXPECT_EQ(panel->GetAlpha(), 255);
    EXPECT_FALSE(panel->IsTimerRunning()) << "a paused panel keeps no timer";
    EXPECT_FALSE(panel->GetChild(0)->GetVisible());
    EXPECT_TRUE(panel->GetChild(1)->GetVisible());
    Pass(1000);
    EXPECT_EQ(panel->GetAlpha(), 255);
    // Resuming restarts the cycle: holding the first child at weight 0 with a timer again.
    EXPECT_EQ(panel->SetProperty(u"FadeMode", u"AlternatingBetweenChildren"), 0);
    EXPECT_EQ(panel->GetPhase(), CrossFadePanel::kHoldingFirst);
    EXPECT_EQ(panel->GetAlpha(), 0);
    EXPECT_TRUE(panel->IsTimerRunning());

    // Hidden in the middle of a fade and shown again: it starts over on the first child.
    Steps({100, 60, 60});
    // 100 ms of hold and two 60 ms steps give 2 × 51 = 102.
    ASSERT_EQ(panel->GetAlpha(), 102);
    panel->SetProperty(u"Visible", u"false");
    EXPECT_FALSE(panel->IsTimerRunning());
    panel->SetProperty(u"Visible", u"true");
    EXPECT_EQ(panel->GetAlpha(), 0);
    EXPECT_EQ(panel->GetPhase(), CrossFadePanel::kHoldingFirst);
    // A negative hold time is refused with result 4.
    EXPECT_EQ(panel->SetProperty(u"MillisecondsBeforeFade", u"-1"), 4);
}

TEST_F(FadePanelsTest, ACrossFadeTakesTwoChildrenAndHitTestsTheOneItHolds) {
    auto* panel = Place<CrossFadePanel>({u"Red", u"Blue"}, {{u"MillisecondsBeforeFade", u"100"}});
    auto* third = new Container;
    // The refused child stays with the caller, which deletes it.
    const int refused = panel->AddChild(third);
    EXPECT_EQ(refused, CrossFadePanel::TooManyChildrenResult());
    EXPECT_EQ(std::u16string(GetSuiResultMessage(refused)), u"'CrossFadePanel' elements cannot have more than two children.");
    delete third;
    EXPECT_EQ(panel->GetChildCount(), 2);

    // While holding, the visible child answers the hit test; during the fade the panel answers for
    // itself.
    EXPECT_EQ(panel->HitTest(POINT{5, 5}), panel->GetChild(0));
    Steps({100, 60});
    EXPECT_EQ(panel->HitTest(POINT{5, 5}), panel) << "the panel itself while fading";
    Steps({60, 60, 60, 60, 60});
    EXPECT_EQ(panel->HitTest(POINT{5, 5}), panel->GetChild(1));

    // Nothing, one child, or the first taken out while the second shows: no crash, the rest shows.
    delete panel->RemoveChild(0);
    // With the first child gone the remaining blue one counts as first, at weight 0.
    EXPECT_EQ(panel->GetAlpha(), 0) << "the child left is the first now";
    DibCanvas canvas(40, 20, 24);
    panel->Paint(canvas.dc(), nullptr, 0);
    // 0xFF0000FF is pure blue in PixelOf's 0xAARRGGBB form; the alpha reads 0xFF because the
    // canvas is 24-bit.
    EXPECT_EQ(PixelOf(canvas.bitmap(), 5, 5), 0xFF0000FFu);
    // With no children left, a timer period and a paint must still pass without a crash.
    delete panel->RemoveChild(0);
    Pass(1000);
    panel->Paint(canvas.dc(), nullptr, 0);
}

TEST_F(FadePanelsTest, ABlendPutsBothChildrenOverTheBackgroundWithConstantAlpha) {
    auto* panel = Place<CrossFadePanel>({u"Red", u"Blue"}, {{u"MillisecondsBeforeFade", u"100"}});
    Steps({100, 60, 60});
    ASSERT_EQ(panel->GetAlpha(), 102);
    DibCanvas canvas(40, 20, 24);
    PatBlt(canvas.dc(), 0, 0, 40, 20, WHITENESS);
    panel->Paint(canvas.dc(), nullptr, 0);
    // Red at 153 over white, then blue at 102 over that.
    auto over = [](int source, int destination, int alpha) { return (source * alpha + destination * (255 - alpha)) / 255; };
    const int red = over(0, over(255, 255, 153), 102);
    const int green = over(0, over(0, 255, 153), 102);
    const int blue = over(255, over(0, 255, 153), 102);
    // The tolerance of 2 absorbs rounding in the system's blend.
    const uint32_t pixel = PixelOf(canvas.bitmap(), 10, 10);
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), red, 2);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), green, 2);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), blue, 2);
}

// Unlike the cross-fade, a slide show already weighs the next slide at 51 on the step at its frame
// time, so three further steps reach 204 and the fourth completes the move.
TEST_F(FadePanelsTest, ASlideShowCyclesItsChildrenAndPausesOnTheNearerOne) {
    auto* show = Place<SlideShowPanel>({u"Red", u"Green", u"Blue"}, {{u"MillisecondsPerFrame", u"500"}});
    std::string order = std::to_string(show->GetCurrentIndex());
    for (int i = 0; i < 3; ++i) {
        Pass(499);
        EXPECT_EQ(show->GetAlpha(), 0) << "shown whole for its time";
        Pass(1);
        for (int step = 0; step < 3; ++step) Pass(60);
        EXPECT_EQ(show->GetAlpha(), 204);
        Pass(60);
        order += std::to_string(show->GetCurrentIndex());
    }
    // Three moves from 0 wrap round through 1 and 2 back to 0.
    EXPECT_EQ(order, "0120");
    EXPECT_EQ(window->slides, (std::vector<int>{1, 2, 0})) << "one event for each new slide";

    struct Case {
        int steps;
        int alpha;
        int shownAfterPause;
    };
    // At 153 the incoming slide is nearer (the hit test flips at 128), so pausing settles on it
    // with one event; at 51 it stays on slide 0 and raises none.
    for (const Case& c : {Case{2, 153, 1}, Case{0, 51, 0}}) {
        SCOPED_TRACE(c.alpha);
        ASSERT_EQ(show->ShowSlide(0), 0);
        window->slides.clear();
        Pass(500);
        for (int step = 0; step < c.steps; ++step) Pass(60);
        ASSERT_EQ(show->GetAlpha(), c.alpha);
        EXPECT_EQ(show->HitTest(POINT{5, 5}), show->GetChild(c.alpha >= 128 ? 1 : 0));
        EXPECT_EQ(show->SetProperty(u"SlideShowPaused", u"true"), 0);
        EXPECT_EQ(show->GetCurrentIndex(), c.shownAfterPause);
        EXPECT_EQ(show->GetAlpha(), 0);
        EXPECT_EQ(window->slides.size(), static_cast<size_t>(c.shownAfterPause)) << "an event only when it moved";
        // While paused, 5000 ms of timer periods move nothing.
        Pass(5000);
        EXPECT_EQ(show->GetCurrentIndex(), c.shownAfterPause) << "paused";
        EXPECT_EQ(show->SetProperty(u"SlideShowPaused", u"false"), 0);
    }
    // 3 is past the last index of three children, so it is refused with 4.
    EXPECT_EQ(show->ShowSlide(3), 4);
    EXPECT_EQ(show->ShowNextSlide(), 0);
    EXPECT_EQ(show->ShowPreviousSlide(), 0);
    // A negative frame time is refused with result 4.
    EXPECT_EQ(show->SetProperty(u"MillisecondsPerFrame", u"-3"), 4);
}

TEST_F(FadePanelsTest, ASlideShowKeepsShowingItsChildWhenOthersComeAndGo) {
    // Paused, so only explicit calls and child changes move the index.
    auto* show = Place<SlideShowPanel>({u"Red", u"Green", u"Blue"}, {{u"SlideShowPaused", u"true"}});
    ASSERT_EQ(show->ShowSlide(2), 0);
    Element* shown = show->GetChild(2);
    window->slides.clear();
    // Taking out a child before the shown one: the index moves down with it.
    delete show->RemoveChild(0);
    // The shown child was at 2; removing index 0 moves it to 1.
    EXPECT_EQ(show->GetCurrentIndex(), 1);
    EXPECT_EQ(show->GetChild(show->GetCurrentIndex()), shown);
    DibCanvas canvas(40, 20, 24);
    show->Paint(canvas.dc(), nullptr, 0);
    EXPECT_EQ(PixelOf(canvas.bitmap(), 5, 5), 0xFF0000FFu) << "blue is still shown";
    // One put in before it: the index moves up with it.
    EXPECT_EQ(show->InsertChild(Slide(u"Red"), 0), 0);
    EXPECT_EQ(show->GetChild(show->GetCurrentIndex()), shown);
    // Taking out the shown last child wraps to the first.
    delete show->RemoveChild(show->GetCurrentIndex());
    EXPECT_EQ(show->GetCurrentIndex(), 0);
    EXPECT_FALSE(window->slides.empty());
    while (show->GetChildCount() > 0) delete show->RemoveChild(0);
    EXPECT_EQ(show->GetCurrentIndex(), 0);
    show->Paint(canvas.dc(), nullptr, 0);

    // One child never fades, though the timer runs.
    delete window->RemoveChild(0);
    // With one child there is no next slide, so the paint stays green however many periods pass.
    auto* single = Place<SlideShowPanel>({u"Green"}, {{u"MillisecondsPerFrame", u"100"}});
    Steps({100, 60, 60});
    EXPECT_TRUE(single->IsTimerRunning());
    single->Paint(canvas.dc(), nullptr, 0);
    EXPECT_EQ(PixelOf(canvas.bitmap(), 5, 5), 0xFF00FF00u);
}

}  // namespace
