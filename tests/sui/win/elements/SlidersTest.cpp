// Sliders: the keys and paging, a drag through the input stream, a range that shrinks under the
// position, right-to-left clicks, one event per change, and the tick and size mends.
#include "sui/win/elements/Sliders.h"
#include "sui/win/elements/ScrollBarEngine.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "host/sim/InputStream.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/DibCanvas.h"
#include "tests/support/Messages.h"

namespace {

// Counts each slider change notification and accepts it by returning true. The client area is 213
// × 40.
class SliderWindow : public suitest::HiddenWindow {
public:
    SliderWindow() : HiddenWindow(POINT{100, 100}, Size{213, 40}) {}
    bool OnSliderValueChanged(Element*) override {
        ++changes;
        return true;
    }
    int changes = 0;
};

class SlidersTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        // With a manual clock, the held-track repeat fires only when the test advances time.
        machine->clock().UseManual();
        window = std::make_unique<SliderWindow>();
        // The factory result is cast to Slider, and the window's AddChild below must succeed.
        slider = static_cast<Slider*>(LookupElementFactory(u"HorizontalSlider")());
        ASSERT_EQ(window->AddChild(slider), 0);
        // The positions run from 0 to 10.
        ASSERT_EQ(slider->SetProperty(u"MaxPosition", u"10"), 0);
        window->LayOut(Size{213, 40});
        ShowWindow(window->GetHwnd(), SW_SHOWNA);
        window->ClearRecords();
    }
    void TearDown() override {
        window.reset();
        ElementsTest::TearDown();
    }
    // Keys reach the slider with no modifiers, and the slider itself is passed as the element the
    // key is for.
    void Key(UINT key) { slider->OnKeyDown(key, ModifierKeys{}, slider); }
    sim::InputStream& Input() { return machine->State<sim::InputStream>(); }
    // The screen point at `along` pixels into the thumb's band, on its middle line.
    POINT OnBand(int along) {
        Rect r = slider->GetScreenBorderRect();
        // The band starts one pixel inside the left border. A 213-wide slider then gives the
        // 211-pixel band used in the drag test.
        return POINT{r.left + 1 + along, (r.top + r.bottom) / 2};
    }

    std::unique_ptr<SliderWindow> window;
    Slider* slider = nullptr;
};

TEST_F(SlidersTest, KeysAndPagingStayInTheRangeWithOneEventPerChange) {
    ASSERT_EQ(slider->SetProperty(u"PageSize", u"3"), 0);
    struct Step {
        UINT key;
        int32_t position;
    };
    // The line step is 1 and the page step is 3. Right and Down both increase the position. Paging
    // from 8 is limited to 10. Up at 0 and Page Down at 10 change nothing.
    const Step steps[] = {{VK_RIGHT, 1}, {VK_DOWN, 2}, {VK_NEXT, 5}, {VK_NEXT, 8}, {VK_NEXT, 10}, {VK_NEXT, 10},
                          {VK_LEFT, 9},  {VK_PRIOR, 6}, {VK_HOME, 0}, {VK_UP, 0},   {VK_END, 10}};
    int expectedEvents = 0;
    int32_t previous = 0;
    for (const Step& step : steps) {
        Key(step.key);
        EXPECT_EQ(slider->GetPosition(), step.position) << "key " << step.key;
        // An event is expected only when the position moves. The two steps that change nothing
        // bring the total to 9.
        expectedEvents += step.position != previous ? 1 : 0;
        previous = step.position;
    }
    EXPECT_EQ(window->changes, expectedEvents);
    EXPECT_EQ(slider->SetProperty(u"Position", u"70"), 0);
    EXPECT_EQ(slider->GetPosition(), 10) << "limited, not refused";
    // Zero is refused with 4 for each of these three properties.
    for (const WCHAR* name : {u"MaxPosition", u"LineSize", u"PageSize"}) EXPECT_EQ(slider->SetProperty(name, u"0"), 4);
    // Position + PageSize in 64 bits: no wrap-around at the top of the range.
    ASSERT_EQ(slider->SetProperty(u"MaxPosition", u"2147483647"), 0);
    ASSERT_EQ(slider->SetProperty(u"PageSize", u"2147483647"), 0);
    // 2147483600 + 2147483647 exceeds INT32_MAX, so the page step is limited to the top of the
    // range.
    slider->SetPosition(2147483600);
    Key(VK_NEXT);
    EXPECT_EQ(slider->GetPosition(), INT32_MAX);
    // INT32_MAX - INT32_MAX reaches 0, and the second Page Up stays at 0.
    Key(VK_PRIOR);
    Key(VK_PRIOR);
    EXPECT_EQ(slider->GetPosition(), 0);
}

TEST_F(SlidersTest, AShrinkingRangeLowersThePositionWithOneEvent) {
    slider->SetPosition(8);
    window->changes = 0;
    // Position 8 is above the new maximum of 4, so it drops to 4 with a single notification.
    ASSERT_EQ(slider->SetProperty(u"MaxPosition", u"4"), 0);
    EXPECT_EQ(slider->GetPosition(), 4);
    EXPECT_EQ(window->changes, 1);
    ASSERT_EQ(slider->SetProperty(u"MaxPosition", u"20"), 0);
    EXPECT_EQ(window->changes, 1) << "growing the range changes nothing";
    slider->SetId(u"Volume");
    // 30 is limited to the maximum of 20. That move from 4 is the second event.
    EXPECT_EQ(window->SetSliderPositionById(u"Volume", 30), 0);
    EXPECT_EQ(window->GetSliderPositionById(u"Volume"), 20) << "through the setter, kept in range";
    EXPECT_EQ(window->changes, 2);
    // An unknown id yields 0.
    EXPECT_EQ(window->GetSliderPositionById(u"Missing"), 0);
    EXPECT_EQ(window->FindSlider(u"Volume"), slider);
}

TEST_F(SlidersTest, AHeldTrackStepsAndTheThumbDrags) {
    // The band is 211 pixels: 200 of travel for a thumb of 11, 20 pixels per position.
    const POINT far = OnBand(150);
    // The thumb at position 0 covers band pixels 0–11. Pixel 150 lies beyond it, on the track.
    Input().MoveTo(far.x, far.y);
    Input().ButtonDown();
    hostwin::PumpInput();
    EXPECT_EQ(slider->GetPosition(), 1) << "one line at once";
    // After 500 ms a second step comes.
    machine->clock().Advance(500);
    testing_support::PumpMessages();
    EXPECT_EQ(slider->GetPosition(), 2);
    // At position p the thumb covers 20p to 20p + 11, so 150 is under it first at p = 7 (140–151).
    // Repeating stops there.
    for (int i = 0; i < 10; ++i) {
        machine->clock().Advance(50);
        testing_support::PumpMessages();
    }
    EXPECT_EQ(slider->GetPosition(), 7) << "stops once the thumb is under the pointer";
    Input().ButtonUp();
    hostwin::PumpInput();
    // There is one notification per step, 0 → 7.
    EXPECT_EQ(window->changes, 7);

    slider->SetPosition(0);
    // Pixel 5 lies inside the thumb at position 0, so pressing there grabs the thumb.
    const POINT thumb = OnBand(5);
    Input().MoveTo(thumb.x, thumb.y);
    Input().ButtonDown();
    Input().MoveTo(thumb.x + 100, thumb.y);
    hostwin::PumpInput();
    // The expected position comes from the same ScrollMulDiv helper, applied to the range, the
    // 100-pixel drag and the 211-pixel band.
    EXPECT_EQ(slider->GetPosition(), ScrollMulDiv(10, 100, 211));
    Input().ButtonUp();
    hostwin::PumpInput();
    // Releasing the button clears the pressed part.
    EXPECT_EQ(slider->GetPressedPart(), Slider::kNoPart);
}

TEST_F(SlidersTest, RightToLeftRunsFromTheRightAndALeftClickIncreases) {
    slider->SetLayoutDirection(2);
    window->LayOut(Size{213, 40});
    // Pixel 205 lies within the last 11 pixels of the 211-pixel band, where the thumb for position
    // 0 sits.
    EXPECT_EQ(slider->HitTestPart(OnBand(205)), Slider::kThumb) << "position 0 at the right end";
    const POINT left = OnBand(20);
    // Pixel 20 is on the track to the thumb's left. The assertion below shows one line step up.
    Input().Click(left.x, left.y);
    hostwin::PumpInput();
    EXPECT_EQ(slider->GetPosition(), 1);
}

TEST_F(SlidersTest, TicksAreAtMostOnePerPixelAndTheMeasureSaturates) {
    int32_t positions[64];
    int count = 0;
    slider->SetProperty(u"MaxPosition", u"4");
    // Ticks fall across 111 pixels with a thumb of 11. For a maximum of 4, five ticks run from 5
    // to 106, about 25 apart.
    slider->TickPositions(Rect{0, 0, 111, 10}, 11, positions, &count, 64);
    EXPECT_EQ(std::vector<int32_t>(positions, positions + count), (std::vector<int32_t>{5, 30, 56, 81, 106}))
        << "the first and last half a thumb from the ends";
    slider->SetProperty(u"MaxPosition", u"2000000000");
    // With two billion positions there are far more values than pixels. The count stays bounded,
    // and every tick is strictly right of the one before.
    slider->TickPositions(Rect{0, 0, 111, 10}, 11, positions, &count, 64);
    EXPECT_LE(count, 102);
    for (int i = 1; i < count; ++i) EXPECT_LT(positions[i - 1], positions[i]);
    // The expected width is kMaxPixels, reached by limiting the product rather than wrapping.
    slider->Measure(Size{1000, 1000});
    EXPECT_EQ(slider->GetDesiredSize().width, kMaxPixels) << "20 × 2,000,000,000 saturates, below \"no limit\"";
    testing_support::DibCanvas canvas(213, 40);
    slider->Arrange(Rect{0, 0, 213, 40});
    slider->Paint(canvas.dc(), nullptr, 0);  // finishes at once: one tick per pixel at most
}

}  // namespace
