// The single-child Container and the skinned progress bar: halves of the picture, the fill kept
// within the bar, the sweep on the machine's clock, refused pictures.
#include <gtest/gtest.h>

#include <string>

#include "sui/mac/lib/elements/SUIImage.h"
#include "sui/mac/lib/elements/SUIProgressBar.h"
#include "tests/sui/mac/ControlsFixture.h"

namespace suimaccontrols {
namespace {

// Slice colours for the picture that Bar builds. The tests read only the sizes and offsets of the
// two images, never these colours.
constexpr uint32_t kTrack = 0xFF808080, kFill = 0xFF00A000;

class MacProgressBar : public ControlsTest {
protected:
    // Registers the picture, shows a bar held to 200 pixels inside a vertical panel, and returns
    // the bar. An even width of 300 gives two 150-pixel slices side by side, which the bar can cut
    // into track and fill. An odd width of 301 gives one 301-pixel slice, which cannot be halved.
    SUIProgressBar* Bar(const std::string& attributes, int width = 300) {
        Picture("bar.png", width % 2 ? StripPng({kTrack}, width, 20) : StripPng({kTrack, kFill}, width / 2, 20));
        Show("<VerticalPanel><ProgressBar Id='bar' ProgressImageId='bar.png' MinWidth='200' MaxWidth='200' " + attributes +
             "/></VerticalPanel>");
        return static_cast<SUIProgressBar*>(Find(u"bar"));
    }
    // The fill's width is the MaxWidth the bar sets on its fill image. A result of -1 means the
    // bar has no fill image at all.
    int FillWidth(SUIProgressBar* bar) { return bar->progressImage() ? bar->progressImage()->intValueForProperty(u"MaxWidth") : -1; }
    // The fill's start within the bar, read as PaddingLeft on the fill image. It assumes the fill
    // image exists.
    int FillLeft(SUIProgressBar* bar) { return bar->progressImage()->intValueForProperty(u"PaddingLeft"); }
};

// The box asks for its child's size, not its own minimums. It leaves the child at its origin even
// though it sets right and bottom alignment.
TEST_F(MacProgressBar, ContainerMeasuresAsItsChildAndPlacesItAtTheOrigin) {
    SUIBaseElement* root = Show(
        "<VerticalPanel><Container Id='box' MinWidth='300' MinHeight='100' HorizontalAlignment='Right' VerticalAlignment='Bottom'>"
        "<OverlapPanel Id='child' MinWidth='120' MinHeight='40'/></Container></VerticalPanel>");
    ASSERT_NE(root, nullptr);
    SUIBaseElement* box = Find(u"box");
    SUIBaseElement* child = Find(u"child");
    EXPECT_EQ(box->maxChildren(), 1);
    // With room to spare, the content size is the child's 120 x 40, not the box's 300 x 100
    // minimum.
    EXPECT_EQ(box->desiredContentSizeWithMax(NSMakeSize(1000, 1000)).width, 120);
    EXPECT_EQ(box->desiredContentSizeWithMax(NSMakeSize(1000, 1000)).height, 40);
    NSRect layout = box->layoutRect(), placed = child->elementRect();
    EXPECT_EQ(placed.origin.x, layout.origin.x) << "no alignment";
    EXPECT_EQ(placed.origin.y, layout.origin.y);
    EXPECT_EQ(placed.size.width, 120);
    EXPECT_EQ(placed.size.height, 40);
}

TEST_F(MacProgressBar, PictureHalvesBecomeTrackAndFill) {
    SUIProgressBar* bar = Bar("Progress='25'");
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->childCount(), 2);
    ASSERT_NE(bar->backgroundImage(), nullptr);
    // The 300-pixel picture is split in half, so each image shows one 150-pixel frame.
    EXPECT_EQ(bar->backgroundImage()->animatedImage()->frameSize().width, 150);
    EXPECT_EQ(bar->progressImage()->animatedImage()->frameSize().width, 150);
    EXPECT_EQ(bar->backgroundImage()->stringValueForEnumProperty(u"HorizontalStretchMode"), u"NineGrid");
    EXPECT_EQ(bar->backgroundImage()->intValueForProperty(u"MinWidth"), 200) << "the bar's limits go to the track";
    EXPECT_EQ(bar->childAtIndex(0), bar->backgroundImage());
    EXPECT_EQ(bar->childAtIndex(1), bar->progressImage());
}

// The fill is the share Progress / ProgressRange of the 200-pixel bar, clamped to 0..200. For
// example, 50/200 of 200 is 50, and 150/100 would be 300 but stops at 200. A negative progress or
// range gives 0.
TEST_F(MacProgressBar, FillFollowsProgressWithinTheBar) {
    struct {
        const char* attributes;
        int fill;
    } cases[] = {
        {"Progress='25'", 50},                          // 25 of the default range 100 over 200 pixels
        {"Progress='50' ProgressRange='200'", 50},
        {"Progress='150'", 200},                        // clamped at the bar's end
        {"Progress='-20'", 0},                          // never negative
        {"Progress='100' ProgressRange='-50'", 0},
    };
    for (const auto& c : cases) {
        SUIProgressBar* bar = Bar(c.attributes);
        ASSERT_NE(bar, nullptr) << c.attributes;
        // The fill is worked out in the layout pass, so each new bar is laid out before it is
        // measured.
        Relayout();
        EXPECT_EQ(FillWidth(bar), c.fill) << c.attributes;
        EXPECT_FALSE(bar->animationRunning()) << c.attributes << ": a bar with a range does not sweep";
    }
}

TEST_F(MacProgressBar, ChangingProgressRedrawsAtTheNextLayoutPass) {
    SUIProgressBar* bar = Bar("Progress='10'");
    // Setting Progress only marks the bar. The fill still shows 10 of 100 over 200 pixels, which
    // is 20, until Relayout turns it into 60 of 100, which is 120.
    bar->setValueForProperty(u"60", u"Progress");
    EXPECT_EQ(FillWidth(bar), 20) << "not absorbed: the pass redraws";
    Relayout();
    EXPECT_EQ(FillWidth(bar), 120);
    // A second pass with nothing changed must leave the pass counter where it was.
    int passes = controls.layoutPasses;
    Relayout();
    EXPECT_EQ(controls.layoutPasses, passes) << "an unchanged redraw asks for no further pass";
}

// With a range of 0 the bar sweeps instead of filling, one step per 50 ms of the machine's clock.
// The table fits an 80-pixel fill whose right edge sits at step x 5, cut at both ends of the
// 200-pixel bar. At step 30 the edge is at 150, so left is 70 and width 80. At step 55 the edge is
// at 275, so left is 195 and width 5.
TEST_F(MacProgressBar, SweepStepsOnTheClockAndStopsWithARange) {
    SUIProgressBar* bar = Bar("ProgressRange='0'");
    ASSERT_TRUE(bar->animationRunning());
    struct {
        int step, width, left;
    } steps[] = {{10, 50, 0}, {30, 80, 70}, {55, 5, 195}};
    int at = 0;
    for (const auto& s : steps) {
        // Runs the clock only for the steps since the last check, so the frames keep counting
        // across the table instead of starting over.
        RunFor((s.step - at) * 50);
        at = s.step;
        EXPECT_EQ(bar->animationFrame(), s.step);
        EXPECT_EQ(FillWidth(bar), s.width) << "step " << s.step;
        EXPECT_EQ(FillLeft(bar), s.left) << "step " << s.step;
    }
    RunFor(50);
    EXPECT_EQ(bar->animationFrame(), 0) << "56 x 5 - 80 reaches the width: back to the start";

    // Setting a real range mid-sweep stops the timer and puts the frame back to 0. Returning to a
    // range of 0 starts again from the first step.
    RunFor(200);
    bar->setValueForProperty(u"100", u"ProgressRange");
    EXPECT_FALSE(bar->animationRunning());
    EXPECT_EQ(bar->animationFrame(), 0);
    bar->setValueForProperty(u"0", u"ProgressRange");
    EXPECT_TRUE(bar->animationRunning());
    EXPECT_EQ(bar->animationFrame(), 0) << "restarts from step 0";
}

// A 301-pixel picture cannot be halved, so the bar gets neither track nor fill. The later layout
// pass tries again without logging a second time.
TEST_F(MacProgressBar, OddOrMissingPicturesLeaveTheBarEmpty) {
    SUIProgressBar* bar = Bar("Progress='25'", 301);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->childCount(), 0);
    EXPECT_EQ(Logged("ProgressBar image is not divisible by 2!"), 1) << "logged once, retried quietly";
    Relayout();
    EXPECT_EQ(bar->childCount(), 0);

    // A picture that cannot be found also leaves the bar empty. Setting an even picture builds
    // both images at once, without waiting for layout, here with 100-pixel frames.
    bar->setValueForProperty(u"none.png", u"ProgressImageId");
    EXPECT_EQ(bar->childCount(), 0);
    Picture("even.png", StripPng({kTrack, kFill}, 100, 10));
    bar->setValueForProperty(u"even.png", u"ProgressImageId");
    EXPECT_EQ(bar->childCount(), 2) << "a new picture is loaded at once";
    EXPECT_EQ(bar->backgroundImage()->animatedImage()->frameSize().width, 100);
}

// While the bar is hidden, redraw leaves the fill at 50/100 of 200, which is 100, though progress
// has moved to 75. Once the bar is visible again, redraw brings the fill to 150.
TEST_F(MacProgressBar, HiddenBarKeepsItsFill) {
    SUIProgressBar* bar = Bar("Progress='50'");
    EXPECT_EQ(FillWidth(bar), 100);
    bar->setValueForProperty(u"false", u"Visible");
    bar->setValueForProperty(u"75", u"Progress");
    bar->redraw();
    EXPECT_EQ(FillWidth(bar), 100);
    bar->setValueForProperty(u"true", u"Visible");
    bar->redraw();
    EXPECT_EQ(FillWidth(bar), 150);
}

}  // namespace
}  // namespace suimaccontrols
