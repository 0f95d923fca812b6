// The progress bar: its filled span for given fractions and sizes, the percentage it reports, the
// marquee on the manual clock, its three looks (skin, visual style, classic) read back from the
// pixels, and the window's by-Id helpers.
#include "sui/win/elements/ProgressBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/sim/Display.h"
#include "host/win/syscolor.h"
#include "sui/win/elements/Text.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementImages.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/DibCanvas.h"
#include "tests/support/Messages.h"

namespace {

using elementtest::Opaque;
using elementtest::PixelOf;
using testing_support::DibCanvas;

// With the manual clock, marquee ticks happen only when Pass advances the time.
class ProgressBarTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        machine->clock().UseManual();
        window = std::make_unique<suitest::HiddenWindow>();
    }
    void TearDown() override {
        window.reset();
        ElementsTest::TearDown();
    }
    // The clock advances first, and then the messages are pumped so any timer messages that are
    // now due are handled.
    void Pass(uint64_t ms) {
        machine->clock().Advance(ms);
        testing_support::PumpMessages();
    }
    // A bar that fills the window's client area of `size`.
    ProgressBar* Place(std::initializer_list<std::pair<const WCHAR*, const WCHAR*>> properties, Size size = Size{100, 13}) {
        // The window owns the bar once AddChild succeeds; every property given must return 0.
        auto* bar = new ProgressBar;
        for (const auto& [name, value] : properties) EXPECT_EQ(bar->SetProperty(name, value), 0) << suitest::Utf8(name);
        EXPECT_EQ(window->AddChild(bar), 0);
        // The window is laid out at the given size, 100 by 13 by default, so the bar fills it.
        window->LayOut(size);
        return bar;
    }
    // Returns the bar's accessible value, the percentage text.
    std::string Value(ProgressBar* bar) {
        SuiString text;
        bar->GetAccessibleValue(text);
        return suitest::Utf8(text.c_str());
    }
    std::unique_ptr<suitest::HiddenWindow> window;
};

TEST_F(ProgressBarTest, TheFilledSpanFollowsTheFractionAndStopsAtTheEdge) {
    struct Case {
        int32_t progress, range, width, filled;
        const char* percent;
    };
    // The fill is width * progress / range, rounded: 1/3 of 100 is 33.3, giving 33, and 201 / 2 =
    // 100.5, giving 101. In the 60000000 case, progress x 100 is 3000000000, past the 2147483647
    // limit of a signed 32-bit value. The last case reads 214748364700% and is capped at the full
    // 300 pixels.
    const Case cases[] = {
        {0, 100, 100, 0, "0%"},
        {1, 3, 100, 33, "33%"},         // rounded to the nearest pixel
        {2, 3, 100, 67, "66%"},         // the text is cut, the pixels rounded
        {50, 100, 201, 101, "50%"},     // 100.5 rounds up
        {150, 100, 100, 100, "150%"},   // past the range: full, and the text says so
        {30000000, 60000000, 100, 50, "50%"},   // Progress x 100 passes 32 bits
        {2147483647, 1, 300, 300, "214748364700%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.progress) + "/" + std::to_string(c.range));
        ProgressBar bar;
        ASSERT_EQ(bar.SetProgressRange(c.range), 0);
        ASSERT_EQ(bar.SetProgress(c.progress), 0);
        int left = 0, right = 0;
        // The rect starts at x 10, so left stays 10 and right - left is the filled width.
        bar.GetFillSpan(Rect{10, 0, 10 + c.width, 13}, left, right);
        EXPECT_EQ(left, 10);
        EXPECT_EQ(right - left, c.filled);
        EXPECT_EQ(Value(&bar), c.percent);
        EXPECT_TRUE(bar.IsAccessibleObject());
    }
    ProgressBar bar;
    // Negative values are refused with 4, whether they come through the property or the setters.
    EXPECT_EQ(bar.SetProperty(u"Progress", u"-1"), 4);
    EXPECT_EQ(bar.SetProgress(-1), 4);
    EXPECT_EQ(bar.SetProgressRange(-5), 4);
    EXPECT_EQ(bar.GetProgressRange(), 100) << "a refused value leaves the old one";
    // A range of 0 is accepted and turns the bar into a marquee.
    EXPECT_EQ(bar.SetProperty(u"ProgressRange", u"0"), 0);
    EXPECT_EQ(Value(&bar), "") << "no percentage for the marquee";
    EXPECT_FALSE(bar.IsAccessibleObject());
    EXPECT_EQ(bar.GetAccessibleRole(), 48);
}

TEST_F(ProgressBarTest, TheMarqueeRunsOneChunkPer50MsWhileShownAndWraps) {
    // The bar is placed with range 0 in a shown window, so the marquee runs.
    ProgressBar* bar = Place({{u"ProgressRange", u"0"}});
    ASSERT_TRUE(bar->IsMarqueeRunning()) << "starts at once when shown";
    EXPECT_EQ(bar->GetChunkWidth(), 10);
    std::string positions;
    std::string spans;
    // There are 19 ticks of 50 ms, and the spans are sampled at positions 1, 10 and 17. The block
    // is 8 chunks of 10 (80 pixels) whose right edge is at position x 10, clipped to the bar. At
    // position 1 the right edge is 10, giving 0-10. At position 10 the span is 20-100. At position
    // 17 the right edge would be 170, so the span is clipped to 90-100.
    for (int tick = 0; tick < 19; ++tick) {
        Pass(50);
        positions += std::to_string(bar->GetMarqueePosition()) + " ";
        int left = 0, right = 0;
        bar->GetFillSpan(Rect{0, 0, 100, 13}, left, right);
        if (tick == 0 || tick == 9 || tick == 16) spans += std::to_string(left) + "-" + std::to_string(right) + " ";
    }
    // The block's left edge reaches the right edge at position 18: it starts again.
    EXPECT_EQ(positions, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 0 1 ");
    EXPECT_EQ(spans, "0-10 20-100 90-100 ") << "eight chunks, cut at both edges";
    // 49 ms is one short of a tick, so the position stays at 1.
    Pass(49);
    EXPECT_EQ(bar->GetMarqueePosition(), 1) << "not before its time";

    // A real range stops the marquee and resets its position to 0, and range 0 starts it again.
    EXPECT_EQ(bar->SetProperty(u"ProgressRange", u"100"), 0);
    EXPECT_FALSE(bar->IsMarqueeRunning());
    EXPECT_EQ(bar->GetMarqueePosition(), 0);
    EXPECT_EQ(bar->SetProperty(u"ProgressRange", u"0"), 0);
    EXPECT_TRUE(bar->IsMarqueeRunning());
    // Hiding the bar, with Visible false or Collapsed true, stops the marquee; showing it again
    // restarts it.
    for (const WCHAR* property : {u"Visible", u"Collapsed"}) {
        const bool hide = std::u16string(property) == u"Visible";
        bar->SetProperty(property, hide ? u"false" : u"true");
        EXPECT_FALSE(bar->IsMarqueeRunning()) << suitest::Utf8(property);
        bar->SetProperty(property, hide ? u"true" : u"false");
        EXPECT_TRUE(bar->IsMarqueeRunning());
    }
    // A bar that was never added to a window stays still even with range 0.
    ProgressBar loose;
    loose.SetProgressRange(0);
    EXPECT_FALSE(loose.IsMarqueeRunning()) << "not without a window";
}

TEST_F(ProgressBarTest, ASkinIsMeasuredFromItsHalvesAndFilledFromTheRightOne) {
    // Left half: grey track with a black ring; right half: green filling.
    PutFile("bar200x20.png", elementtest::MakeBlockPng(200, 20, 0xFF808080u, {{100, 0, 200, 20, 0xFF00C000u}}));
    // A 300 by 10 skin measures 150 wide from its half. It is still 13 high, not 10.
    PutFile("bar300x10.png", elementtest::MakeBlockPng(300, 10, 0xFF808080u));
    ProgressBar* wide = Place({{u"ProgressImageId", u"bar300x10.png"}});
    EXPECT_EQ(wide->GetDesiredSize(), (Size{150, 13}));
    // RemoveChild hands back the bar, which is deleted here.
    delete window->RemoveChild(0);
    // Progress 25 of the default range fills the first 25 of 100 pixels. So x 10 and 24 show green
    // from the right half, and x 26 shows the grey track.
    ProgressBar* bar = Place({{u"ProgressImageId", u"bar200x20.png"}, {u"Progress", u"25"}}, Size{100, 20});
    EXPECT_EQ(bar->GetDesiredSize(), (Size{100, 20}));
    DibCanvas canvas(100, 20, 24);
    bar->Paint(canvas.dc(), nullptr, 0);
    EXPECT_EQ(PixelOf(canvas.bitmap(), 10, 10), 0xFF00C000u);
    EXPECT_EQ(PixelOf(canvas.bitmap(), 24, 10), 0xFF00C000u);
    EXPECT_EQ(PixelOf(canvas.bitmap(), 26, 10), 0xFF808080u) << "the track beyond the quarter";
    EXPECT_EQ(PixelOf(canvas.bitmap(), 99, 19), 0xFF808080u);

    // A missing image is still accepted by the property; the fallback only shows after the next
    // layout.
    EXPECT_EQ(bar->SetProperty(u"ProgressImageId", u"missing.png"), 0);
    window->LayOut(Size{100, 20});
    EXPECT_EQ(bar->GetDesiredSize(), (Size{100, 13})) << "a skin that does not load falls back";
}

TEST_F(ProgressBarTest, ThemedAndClassicLooksAndRightToLeft) {
    // With visual styles on, the style sets the height (17) and the chunk width (8).
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.visualStyles = true; });
    ProgressBar* bar = Place({{u"Progress", u"50"}});
    EXPECT_EQ(bar->GetDesiredSize(), (Size{100, 17})) << "the style's bar height";
    EXPECT_EQ(bar->GetChunkWidth(), 8) << "and its chunk width";
    {
        DibCanvas canvas(100, 17, 24);
        bar->Paint(canvas.dc(), nullptr, 0);
        // The pixel colours checked here come from the simulated style's drawing.
        EXPECT_EQ(PixelOf(canvas.bitmap(), 0, 0), 0xFF686868u) << "the track's ring";
        EXPECT_EQ(PixelOf(canvas.bitmap(), 5, 8), 0xFF2FD039u) << "a chunk inside the 4 x 2 inset";
        EXPECT_EQ(PixelOf(canvas.bitmap(), 60, 8), 0xFFFFFFFFu) << "past the half: the track's face";
    }
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.visualStyles = false; });
    // Turning styles off and laying out again brings back the classic height of 13.
    window->LayOut(Size{100, 13});
    EXPECT_EQ(bar->GetDesiredSize(), (Size{100, 13}));
    // The system colours are made opaque so they compare equal to the pixels read back.
    const uint32_t face = Opaque(GetSysColor(COLOR_BTNFACE)), highlight = Opaque(GetSysColor(COLOR_HIGHLIGHT)),
                   shadow = Opaque(GetSysColor(COLOR_BTNSHADOW));
    for (bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
        bar->SetProperty(u"LayoutDirection", rightToLeft ? u"RightToLeft" : u"LeftToRight");
        DibCanvas canvas(100, 13, 24);
        bar->Paint(canvas.dc(), nullptr, 0);
        // The x coordinate is mirrored for right to left, so the same offsets are checked from the
        // right edge.
        auto at = [&](int x, int y) { return PixelOf(canvas.bitmap(), rightToLeft ? 99 - x : x, y); };
        EXPECT_EQ(at(0, 0), shadow) << "the frame";
        EXPECT_EQ(at(1, 6), face);
        // The inner 96 pixels, half filled: 48 + 5 gives five blocks of 8, 10 apart.
        EXPECT_EQ(at(2, 6), highlight);
        EXPECT_EQ(at(9, 6), highlight);
        EXPECT_EQ(at(10, 6), face) << "the gap between blocks";
        EXPECT_EQ(at(42, 6), highlight) << "the fifth block";
        EXPECT_EQ(at(52, 6), face) << "no sixth";
    }
}

TEST_F(ProgressBarTest, TheWindowSetsAndReadsProgressById) {
    ASSERT_TRUE(window->LoadContentFromText(uR"(<VerticalPanel>
  <ProgressBar Id="Bar"/>
  <Text Id="Label" Text="Working"/>
</VerticalPanel>)"));
    auto* bar = window->FindElementWithId(u"Bar")->As<ProgressBar>();
    ASSERT_NE(bar, nullptr);
    // Both the progress and the range are set by the bar's Id.
    window->SetProgressById(u"Bar", 40, 200);
    EXPECT_EQ(bar->GetProgress(), 40);
    EXPECT_EQ(bar->GetProgressRange(), 200);
    // The negative range is ignored, but the progress of 10 is still taken.
    window->SetProgressById(u"Bar", 10, -1);
    EXPECT_EQ(bar->GetProgressRange(), 200) << "a negative range leaves it";
    EXPECT_EQ(window->GetProgressById(u"Bar"), 10);
    // A Text element with that Id is left unchanged. Reading gives 0 for it and for an Id that
    // matches nothing.
    window->SetProgressById(u"Label", 5, 5);
    EXPECT_EQ(window->GetProgressById(u"Label"), 0) << "a Text is no bar";
    EXPECT_EQ(window->GetProgressById(u"Nowhere"), 0);
}

}  // namespace
