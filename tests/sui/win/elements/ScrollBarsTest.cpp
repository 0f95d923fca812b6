// The scroll-bar engine and the markup scroll bars: part lengths for ranges and metrics, the range
// rules, the held arrow and track repeating on the manual clock, and a thumb drag played through
// the input stream.
#include "sui/win/elements/ScrollBars.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/sim/InputStream.h"
#include "host/win/user.input.h"
#include "host/win/user.metrics.h"
#include "host/win/user.position.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/Messages.h"

namespace {

// EngineHost gives the engine an element to belong to and counts its OnScroll calls.
struct EngineHost : IScrollBarHost {
    Element element;
    int scrolls = 0;
    Element* GetHostElement() override { return &element; }
    void OnScroll(ScrollBarEngine*) override { ++scrolls; }
};

std::vector<int32_t> EngineParts(const ScrollBarEngine& engine) {
    const int32_t* parts = engine.GetPartLengths();
    // The five lengths run in this order: first arrow, track before the thumb, thumb, track after
    // the thumb, second arrow.
    return std::vector<int32_t>(parts, parts + 5);
}

using ScrollBarEngineTest = elementtest::ElementsTest;

TEST_F(ScrollBarEngineTest, PartLengthsFollowRangePageAndPosition) {
    // The thickness is the system width of a vertical scroll bar.
    const int32_t a = ScrollBarEngine::Thickness();
    EXPECT_EQ(a, GetSystemMetrics(SM_CXVSCROLL));
    struct Case {
        int32_t length, page, maximum, position;
        bool reversed;
        std::vector<int32_t> parts;
    };
    // With a length of 2a + 100, the track is 100 pixels. Page 25 with a maximum of 75 makes a
    // total of 100, so the thumb is 25 pixels; at position 75 it is preceded by 75 pixels of
    // track. Reversing swaps the track before and after. With a length of 31, the arrows get 15
    // and 16 pixels. In the last case the total is 2: the thumb (1.5) and the track before it
    // (1.5) both round up to 2, so 3 - 2 - 2 = -1 is clamped to 0.
    const Case cases[] = {
        {2 * a + 100, 25, 75, 0, false, {a, 0, 25, 75, a}},
        {2 * a + 100, 25, 75, 75, false, {a, 75, 25, 0, a}},
        // 100 × 10 / 300 = 3.3 and 100 × 145 / 300 = 48.3 round to the nearest.
        {2 * a + 100, 10, 290, 145, false, {a, 48, 3, 49, a}},
        {2 * a + 100, 10, 290, 145, true, {a, 49, 3, 48, a}},
        // Not scrollable: no thumb, the track in two halves.
        {2 * a + 101, 0, 50, 0, false, {a, 50, 0, 51, a}},
        {2 * a + 101, 30, 0, 0, false, {a, 50, 0, 51, a}},
        // Too short for two arrows: the arrows share the length.
        {2 * a, 10, 10, 0, false, {a, 0, 0, 0, a}},
        {31, 10, 10, 0, false, {15, 0, 0, 0, 16}},
        // 3 × 1 / 2 rounds up twice: the track after stays at 0 rather than going negative.
        {2 * a + 3, 1, 1, 1, false, {a, 2, 2, 0, a}},
    };
    for (const Case& c : cases) {
        EngineHost host;
        ScrollBarEngine engine(&host, false);
        // The rectangle is a pixels across and the case's length along the bar.
        engine.SetRect(Rect{0, 0, a, c.length});
        // The thumb's share of the track is page / (page + maximum).
        engine.SetRange(c.page, c.maximum);
        engine.SetPosition(c.position);
        engine.SetReversed(c.reversed);
        EXPECT_EQ(EngineParts(engine), c.parts) << "length " << c.length << " page " << c.page << " max " << c.maximum << " pos "
                                          << c.position << (c.reversed ? " reversed" : "");
    }
}

TEST_F(ScrollBarEngineTest, RangesAreClampedAndLoweringTheMaximumMovesThePositionOnce) {
    EngineHost host;
    ScrollBarEngine engine(&host, true);
    // The page of 100 is cut to the total of 40, which leaves a maximum of 0.
    engine.SetRangeTotal(100, 40);
    EXPECT_EQ(engine.GetPageSize(), 40) << "the page is cut to the total";
    EXPECT_EQ(engine.GetMaximum(), 0);
    EXPECT_FALSE(engine.IsScrollable());
    EXPECT_FALSE(engine.IsShown()) << "hidden while it cannot scroll";
    // Negative values are clamped to 0.
    engine.SetRange(-5, -7);
    EXPECT_EQ(engine.GetPageSize(), 0);
    EXPECT_EQ(engine.GetMaximum(), 0);
    engine.SetRange(10, 90);
    // The position is clamped to the maximum of 90, with one OnScroll.
    engine.SetPosition(1000);
    EXPECT_EQ(engine.GetPosition(), 90);
    EXPECT_EQ(host.scrolls, 1);
    engine.SetRange(10, 30);
    // Lowering the maximum to 30 pulls the position down to 30.
    EXPECT_EQ(engine.GetPosition(), 30);
    EXPECT_EQ(host.scrolls, 2) << "one OnScroll for the lowered position";
    engine.SetRange(10, 30);
    EXPECT_EQ(host.scrolls, 2) << "an unchanged range does nothing";
    engine.SetLineSize(0);
    // A line size below 1 is raised to 1.
    EXPECT_EQ(engine.GetLineSize(), 1);
    engine.ScrollToStart();
    engine.LineBack();
    // LineBack at position 0 stays at 0.
    EXPECT_EQ(engine.GetPosition(), 0);
    engine.SetHideWhenNotScrollable(false);
    engine.SetRange(0, 0);
    EXPECT_TRUE(engine.IsShown()) << "a bar that always shows";
}

// A vertical bar filling a window whose client area is 2 arrows + 100 pixels high, so that one
// pixel of track is one unit of a range of 100.
class ScrollBarInputTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        // On the manual clock, timers fire only when the test calls Advance.
        machine->clock().UseManual();
        a = ScrollBarEngine::Thickness();
        // The window's client area starts at screen point (100, 100), so screen points are these
        // offsets plus 100.
        window = std::make_unique<suitest::HiddenWindow>(POINT{100, 100}, Size{a, 2 * a + 100});
        bar = static_cast<VerticalScrollBar*>(LookupElementFactory(u"VerticalScrollBar")());
        ASSERT_EQ(window->AddChild(bar), 0);
        window->LayOut(Size{a, 2 * a + 100});
        ShowWindow(window->GetHwnd(), SW_SHOWNA);
        // Records from setup are cleared, so later checks see only what the test does.
        window->ClearRecords();
    }
    void TearDown() override {
        window.reset();
        ElementsTest::TearDown();
    }
    sim::InputStream& Input() { return machine->State<sim::InputStream>(); }
    // A screen point on the bar, `trackOffset` pixels into its track.
    POINT Track(int trackOffset) const { return POINT{100 + a / 2, 100 + a + trackOffset}; }
    void Advance(int ms) {
        machine->clock().Advance(static_cast<uint64_t>(ms));
        // The messages are pumped after moving the clock so the timers that are due are
        // dispatched.
        testing_support::PumpMessages();
    }

    int32_t a = 0;
    std::unique_ptr<suitest::HiddenWindow> window;
    VerticalScrollBar* bar = nullptr;
};

TEST_F(ScrollBarInputTest, TheMarkupBarMeasuresOneThicknessAcrossAndTakesItsProperties) {
    // The bar asks for one thickness across and no length, yet it is arranged to the whole client
    // area.
    EXPECT_EQ(bar->GetDesiredSize(), (Size{a, 0}));
    EXPECT_EQ(bar->GetBounds(), (Rect{0, 0, a, 2 * a + 100}));
    EXPECT_EQ(bar->SetProperty(u"MaxScrollPosition", u"90"), 0);
    EXPECT_EQ(bar->SetProperty(u"ScrollPageSize", u"10"), 0);
    // 500 is clamped to the maximum of 90.
    EXPECT_EQ(bar->SetProperty(u"ScrollPosition", u"500"), 0);
    EXPECT_EQ(bar->GetScrollPosition(), 90);
    // An invalid value returns 4 and leaves the position at 90, as the read below shows.
    EXPECT_EQ(bar->SetProperty(u"ScrollLineSize", u"-1"), 4);
    EXPECT_EQ(bar->SetProperty(u"ScrollPosition", u"ten"), 4);
    SuiString value;
    ASSERT_TRUE(bar->GetProperty(u"ScrollPosition", value));
    EXPECT_EQ(suitest::U16Text(value), u"90");
}

TEST_F(ScrollBarInputTest, AHeldArrowRepeatsAfterHalfASecondThenEveryFiftyMilliseconds) {
    bar->Engine().SetRange(10, 1000);
    // This point is in the second arrow, half a thickness above the bottom edge.
    const POINT arrow{100 + a / 2, 100 + 2 * a + 100 - a / 2};
    Input().MoveTo(arrow.x, arrow.y);
    Input().ButtonDown();
    hostwin::PumpInput();
    EXPECT_EQ(bar->GetScrollPosition(), 1) << "one line at once";
    EXPECT_EQ(bar->Engine().GetPressedPart(), ScrollBarEngine::kSecondArrow);
    Advance(499);
    EXPECT_EQ(bar->GetScrollPosition(), 1);
    // The first repeat comes at exactly 500 ms: none at 499, one at 500.
    Advance(1);
    EXPECT_EQ(bar->GetScrollPosition(), 2);
    Advance(50);
    EXPECT_EQ(bar->GetScrollPosition(), 3);
    Advance(50);
    EXPECT_EQ(bar->GetScrollPosition(), 4);
    Input().ButtonUp();
    hostwin::PumpInput();
    EXPECT_EQ(bar->Engine().GetPressedPart(), ScrollBarEngine::kNone);
    // After the button is released, no timer moves the position again.
    Advance(200);
    EXPECT_EQ(bar->GetScrollPosition(), 4) << "the release stops the repeat";
}

TEST_F(ScrollBarInputTest, AHeldTrackPagesUntilTheThumbReachesThePointer) {
    bar->Engine().SetRange(10, 90);  // a thumb of 10 pixels
    // The pointer is 55 pixels into the track.
    const POINT point = Track(55);
    Input().MoveTo(point.x, point.y);
    Input().ButtonDown();
    hostwin::PumpInput();
    // The press pages once, to 10. Then the 500 ms delay gives 20, and each 50 ms tick gives 30,
    // 40 and 50. At 50 the thumb covers pixels 50 to 60, which contains 55, so paging stops there.
    std::vector<int32_t> positions{bar->GetScrollPosition()};
    Advance(500);
    positions.push_back(bar->GetScrollPosition());
    for (int i = 0; i < 5; ++i) {
        Advance(50);
        positions.push_back(bar->GetScrollPosition());
    }
    EXPECT_EQ(positions, (std::vector<int32_t>{10, 20, 30, 40, 50, 50, 50})) << "the thumb stops under the pointer";
    Input().MoveTo(point.x, point.y + 30);
    hostwin::PumpInput();
    // The repeat is still running, so one 50 ms tick pages to 60 with no new delay.
    Advance(50);
    EXPECT_EQ(bar->GetScrollPosition(), 60) << "back over the track, paging resumes";
    Input().ButtonUp();
    hostwin::PumpInput();
}

TEST_F(ScrollBarInputTest, DraggingTheThumbFollowsThePointerAndSnapsBackFarAway) {
    bar->Engine().SetRange(10, 90);
    const POINT thumb = Track(5);  // the thumb's centre at position 0
    Input().MoveTo(thumb.x, thumb.y);
    Input().ButtonDown();
    // Both moves are queued before a single pump. A 30-pixel drag makes position 30, since one
    // pixel is one unit.
    Input().MoveTo(thumb.x, thumb.y + 30);
    hostwin::PumpInput();
    EXPECT_EQ(bar->GetScrollPosition(), 30);
    // Six thicknesses to the side is outside the drag zone, so the position goes back to where the
    // drag started.
    Input().MoveTo(thumb.x + 6 * a, thumb.y + 30);
    hostwin::PumpInput();
    EXPECT_EQ(bar->GetScrollPosition(), 0) << "outside the drag zone the drag start comes back";
    // At four thicknesses across, the drag resumes, and 40 pixels down gives 40.
    Input().MoveTo(thumb.x + 4 * a, thumb.y + 40);
    hostwin::PumpInput();
    EXPECT_EQ(bar->GetScrollPosition(), 40) << "within five thicknesses across the drag resumes";
    Input().ButtonUp();
    hostwin::PumpInput();
    EXPECT_EQ(bar->Engine().GetPressedPart(), ScrollBarEngine::kNone);
}

TEST_F(ScrollBarInputTest, AClickOnABarThatCannotScrollIsTakenWithoutAction) {
    // The markup bar stays shown at an empty range.
    bar->Engine().SetRange(0, 0);
    EXPECT_TRUE(bar->Engine().IsShown());
    EXPECT_EQ(bar->Engine().HitTestPart(Track(10)), ScrollBarEngine::kBar);
    EXPECT_FALSE(bar->OnMouseDown(MouseButtons{1}, Track(10), bar)) << "consumed";
    // No part is pressed, so no repeat or drag can start.
    EXPECT_EQ(bar->Engine().GetPressedPart(), ScrollBarEngine::kNone);
}

TEST_F(ScrollBarInputTest, ARightToLeftHorizontalBarStartsAtTheRightAndItsLeftArrowAdvances) {
    auto* horizontal = static_cast<HorizontalScrollBar*>(LookupElementFactory(u"HorizontalScrollBar")());
    // This direction value makes the engine reversed, as the next check confirms.
    horizontal->SetLayoutDirection(2);
    // The bar is arranged without any window, 100 pixels of track between the arrows.
    horizontal->Arrange(Rect{0, 0, 2 * a + 100, a});
    horizontal->Engine().SetRange(10, 90);
    EXPECT_TRUE(horizontal->Engine().IsReversed());
    // Reversed, position 0 puts all 90 pixels of free track before the thumb.
    EXPECT_EQ(EngineParts(horizontal->Engine()), (std::vector<int32_t>{a, 90, 10, 0, a})) << "the thumb at the right end";
    // The bar was never added to a window, so the test deletes it.
    delete horizontal;
}

}  // namespace
