// The Image element: its size and drawing, and its frame animations on the machine's manual clock
// (every mode, scripts, pausing and hiding, the completion event).
#include "sui/win/elements/Image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/DibCanvas.h"
#include "tests/support/Messages.h"

namespace {

using testing_support::DibCanvas;

// A window that counts the animations that finished below it.
class CountingWindow : public suitest::HiddenWindow {
public:
    bool OnImageAnimationFinished(Element* source) override {
        // Each event appends its source, so the size counts the completion events and front() is
        // the first one.
        finished.push_back(source);
        return true;
    }
    std::vector<Element*> finished;
};

class ImageElementTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        // The clock moves only through Pass, so each frame change follows from the milliseconds a
        // test passes.
        machine->clock().UseManual();
        // A strip of four 2 x 2 frames (red, green, blue, white) with and without its animation
        // chunk (4 frames, 50 ms).
        PutFile("strip.png", elementtest::ReadImage("strip-pani.png"));
        // These are the same 8 x 2 pixels as strip.png, but without the animation chunk, so
        // animation comes only from properties.
        PutFile("plain.png", elementtest::ReadImage("strip-plain.png"));
    }
    void Pass(uint64_t ms) {
        machine->clock().Advance(ms);
        // Messages are pumped after the advance, so anything the advance made due is handled
        // before a test reads the frame.
        testing_support::PumpMessages();
    }
    // An image in the window, set up from property texts.
    Image* Place(CountingWindow& window, std::initializer_list<std::pair<const WCHAR*, const WCHAR*>> properties) {
        auto* image = new Image;
        for (const auto& [name, value] : properties) EXPECT_EQ(image->SetProperty(name, value), 0) << suitest::Utf8(name);
        // While added, the window holds the image. The pausing test deletes it itself after
        // RemoveChild.
        EXPECT_EQ(window.AddChild(image), 0);
        // Layout runs here, so the desired size and the animation state exist before any check.
        window.LayOut(Size{40, 20});
        return image;
    }
    // The frames shown after each of `ticks` steps of `ms`.
    std::string Frames(Image& image, int ticks, uint64_t ms) {
        // The string starts with the frame before any time passes, so `ticks` steps give ticks + 1
        // digits. For example, 5 steps of 50 ms on strip.png give "012301".
        std::string frames = std::to_string(image.GetCurrentFrame());
        for (int i = 0; i < ticks; ++i) {
            Pass(ms);
            frames += std::to_string(image.GetCurrentFrame());
        }
        return frames;
    }
};

TEST_F(ImageElementTest, AStripWithItsChunkMeasuresOneFrameAndAdvancesOnItsTime) {
    CountingWindow window;
    Image* image = Place(window, {{u"ImageId", u"strip.png"}});
    // The chunk gives 4 frames, so the 8 x 2 strip measures as one 2 x 2 frame.
    EXPECT_EQ(image->GetDesiredSize(), (Size{2, 2}));
    EXPECT_TRUE(image->IsAnimating());
    EXPECT_EQ(Frames(*image, 5, 50), "012301") << "Repeat";
    // After the fifth tick, frame 1 has shown for 0 ms. Passing 49 ms falls 1 short of its 50 ms.
    Pass(49);
    EXPECT_EQ(image->GetCurrentFrame(), 1) << "not before its time";

    CountingWindow other;
    Image* plain = Place(other, {{u"ImageId", u"plain.png"}});
    EXPECT_EQ(plain->GetDesiredSize(), (Size{8, 2})) << "without the chunk: the whole strip";
    EXPECT_FALSE(plain->IsAnimating());
    EXPECT_EQ(plain->SetProperty(u"AnimationFrames", u"4"), 0);
    EXPECT_FALSE(plain->IsAnimating()) << "four frames without a time do not move";
    EXPECT_EQ(plain->SetProperty(u"MillisecondsPerFrame", u"100"), 0);
    EXPECT_TRUE(plain->IsAnimating());
    // Layout runs again so the desired size takes up the new frame count.
    other.LayOut(Size{40, 20});
    EXPECT_EQ(plain->GetDesiredSize(), (Size{2, 2}));
    EXPECT_EQ(Frames(*plain, 2, 100), "012");
    EXPECT_EQ(plain->SetProperty(u"AnimationFrames", u"100"), 0);
    other.LayOut(Size{40, 20});
    EXPECT_EQ(plain->GetFrameCount(), 8) << "never more frames than columns";
    // The 100 frames are held at the 8 columns, so each frame is 8 / 8 = 1 pixel wide.
    EXPECT_EQ(plain->GetDesiredSize(), (Size{1, 2}));
}

TEST_F(ImageElementTest, EachModeStepsByItsRuleAndRaisesTheEventWhenItEnds) {
    struct Case {
        const WCHAR* mode;
        const WCHAR* frames;
        const WCHAR* beforeRepeat;
        int ticks;
        std::string shown;
        size_t finished;
        bool animatingAfter;
    };
    // In "0123210012", Bounce shows frame 3 once at the top but frame 0 twice at the bottom.
    // BounceOnce ends on frame 0 and raises one event. Once stays on its last frame. Only Repeat
    // and Bounce keep animating.
    const Case cases[] = {
        {u"Once", u"4", u"0", 5, "012333", 1, false},
        {u"Once", u"2", u"0", 2, "011", 1, false},
        {u"Repeat", u"4", u"0", 6, "0123012", 0, true},
        {u"Bounce", u"4", u"0", 9, "0123210012", 0, true},
        {u"BounceOnce", u"4", u"0", 8, "012321000", 1, false},
        // The wrap waits MillisecondsBeforeRepeat longer: at 100 ms a tick, frame 3 shows for two.
        {u"Repeat", u"4", u"100", 6, "0123301", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(suitest::Utf8(c.mode));
        CountingWindow window;
        Image* image = Place(window, {{u"ImageId", u"plain.png"},
                                      {u"AnimationFrames", c.frames},
                                      {u"MillisecondsPerFrame", u"100"},
                                      {u"MillisecondsBeforeRepeat", c.beforeRepeat},
                                      {u"AnimationMode", c.mode}});
        EXPECT_EQ(Frames(*image, c.ticks, 100), c.shown);
        EXPECT_EQ(window.finished.size(), c.finished);
        if (c.finished) EXPECT_EQ(window.finished.front(), image);
        EXPECT_EQ(image->IsAnimating(), c.animatingAfter);
    }
    {
        // The wrap's wait is the frame's time and the pause before the repeat together: their sum
        // passes the largest int32 and is held there.
        CountingWindow window;
        Image* image = Place(window, {{u"ImageId", u"plain.png"},
                                      {u"AnimationFrames", u"2"},
                                      {u"MillisecondsPerFrame", u"2000000000"},
                                      {u"MillisecondsBeforeRepeat", u"2000000000"}});
        // After one tick, frame 1 shows. 2,000,000,000 + 2,000,000,000 exceeds INT32_MAX
        // (2,147,483,647), so the wrap waits exactly INT32_MAX ms.
        EXPECT_EQ(Frames(*image, 1, 2000000000), "01");
        EXPECT_TRUE(image->IsAnimating());
        // This falls 1 ms short of the held wait, so frame 1 stays.
        Pass(uint64_t{INT32_MAX} - 1);
        EXPECT_EQ(image->GetCurrentFrame(), 1);
        Pass(1);
        EXPECT_EQ(image->GetCurrentFrame(), 0);
    }
    CountingWindow window;
    Image* random = Place(window, {{u"ImageId", u"strip.png"}, {u"AnimationMode", u"Random"}});
    // Only the range of a random frame is checked, never its order.
    for (int i = 0; i < 20; ++i) {
        Pass(50);
        EXPECT_GE(random->GetCurrentFrame(), 0);
        EXPECT_LE(random->GetCurrentFrame(), 3);
    }
}

TEST_F(ImageElementTest, ScriptsOrderTheFramesAndGiveThemTheirTimes) {
    CountingWindow window;
    // The spaces around the script text are accepted.
    Image* image = Place(window, {{u"ImageId", u"strip.png"}, {u"AnimationScript", u" 0-2-0:100, 3:300 "}});
    // 0, 1, 2, 1, 0 at 100 ms each, then frame 3 for 300 ms.
    EXPECT_EQ(Frames(*image, 5, 100), "012103");
    Pass(200);
    EXPECT_EQ(image->GetCurrentFrame(), 3);
    Pass(100);
    // Frame 3 has then shown for 100 + 200 = 300 ms.
    EXPECT_EQ(image->GetCurrentFrame(), 0) << "wrapped after its 300 ms";
    EXPECT_EQ(image->SetProperty(u"AnimationScript", u"2"), 0);
    EXPECT_EQ(image->GetCurrentFrame(), 2);
    EXPECT_FALSE(image->IsAnimating()) << "a script of one entry never starts";
    EXPECT_EQ(image->SetProperty(u"AnimationScript", u"9"), 0);
    // The strip has four frames, so frame 9 is held at the last, frame 3.
    EXPECT_EQ(image->GetCurrentFrame(), 3) << "a frame beyond the strip shows the last";
}

TEST_F(ImageElementTest, ScriptTextsParseToEntriesOrAreRefused) {
    struct Case {
        const WCHAR* text;
        int result;
        std::vector<std::pair<int, int>> entries;
    };
    // A range runs in either direction, and a time after ':' applies to every entry of its range.
    // Entries without a time get 0. Hexadecimal and spaces around separators are accepted. Empty
    // items, dangling separators, a time of 0 and more than 65,536 entries are refused.
    const Case cases[] = {
        {u"0-3", 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {u"3-0", 0, {{3, 0}, {2, 0}, {1, 0}, {0, 0}}},
        {u"0-2-0:50, 5:1000", 0, {{0, 50}, {1, 50}, {2, 50}, {1, 50}, {0, 50}, {5, 1000}}},
        {u"0x2 - 1 : 7", 0, {{2, 7}, {1, 7}}},
        {u"1,,2", kSuiInvalidValue, {}},
        {u",1", kSuiInvalidValue, {}},
        {u"1,", kSuiInvalidValue, {}},
        {u"1-", kSuiInvalidValue, {}},
        {u"-1", kSuiInvalidValue, {}},
        {u"a", kSuiInvalidValue, {}},
        {u"1:0", kSuiInvalidValue, {}},
        {u"1:x", kSuiInvalidValue, {}},
        {u"0-65535", 0, {}},                // 65,536 entries: the most a script may have
        {u"0-65535, 0", kSuiInvalidValue, {}},
        {u"0-2000000000", kSuiInvalidValue, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(suitest::Utf8(c.text));
        // The list is preset with one entry, so a refused text proves the output is left
        // untouched.
        std::vector<AnimationScriptEntry> entries{{7, 7}};
        EXPECT_EQ(ParseAnimationScript(c.text, entries), c.result);
        if (c.result != 0) {
            EXPECT_EQ(entries.size(), 1u) << "unchanged";
            continue;
        }
        // Cases with no expected entries check only the result, which keeps the 65,536-entry list
        // out of the comparison.
        if (c.entries.empty()) continue;
        std::vector<std::pair<int, int>> got;
        for (const AnimationScriptEntry& e : entries) got.emplace_back(e.frame, e.milliseconds);
        EXPECT_EQ(got, c.entries);
    }
    Image image;
    EXPECT_EQ(image.SetProperty(u"AnimationScript", u"0-3"), 0);
    EXPECT_EQ(image.SetProperty(u"AnimationScript", u"0-"), kSuiInvalidValue);
    SuiString kept;
    image.GetProperty(u"AnimationScript", kept);
    EXPECT_EQ(suitest::U16Text(kept), u"0-3") << "a refused script changes nothing";
}

TEST_F(ImageElementTest, PausingAndHidingStopTheTimerAndShowingStartsAtTheFirstStep) {
    CountingWindow window;
    Image* image = Place(window, {{u"ImageId", u"strip.png"}});
    Pass(50);
    Pass(50);
    // After two steps of 50 ms, frame 2 shows.
    EXPECT_EQ(image->GetCurrentFrame(), 2);
    image->SetProperty(u"AnimationPaused", u"true");
    EXPECT_FALSE(image->IsAnimating());
    for (int i = 0; i < 5; ++i) Pass(100);
    EXPECT_EQ(image->GetCurrentFrame(), 2) << "paused on its frame";
    image->SetProperty(u"AnimationPaused", u"false");
    Pass(50);
    // A pause keeps the frame. One 50 ms step after resuming advances from frame 2 to frame 3.
    EXPECT_EQ(image->GetCurrentFrame(), 3) << "resumed from it";
    image->SetVisible(false);
    EXPECT_FALSE(image->IsAnimating());
    image->SetVisible(true);
    // Showing the image again restarts at frame 0, not at the frame it was hidden on.
    EXPECT_EQ(image->GetCurrentFrame(), 0);
    EXPECT_TRUE(image->IsAnimating());
    window.RemoveChild(0);
    EXPECT_FALSE(image->IsAnimating()) << "no window, no animation";
    // Once removed, the image no longer belongs to the window, so the test deletes it.
    delete image;
}

TEST_F(ImageElementTest, WithoutMemoryForItsBitmapAnImageTakesNoRoomAndDrawsNothing) {
    // The bitmap's memory fails during Place's load, so the image measures empty and never
    // animates.
    machine->failures().Fail("CreateDIBSection", ERROR_NOT_ENOUGH_MEMORY);
    CountingWindow window;
    Image* image = Place(window, {{u"ImageId", u"strip.png"}});
    EXPECT_EQ(image->GetDesiredSize(), (Size{}));
    EXPECT_FALSE(image->IsAnimating());
    machine->failures().Clear("CreateDIBSection");
    DibCanvas canvas(4, 4, 24);
    image->Arrange(Rect{0, 0, 4, 4});
    image->Paint(canvas.dc(), nullptr, 0);
    // The failure is cleared before painting, yet the pixel must stay 0.
    EXPECT_EQ(canvas.Pixel(1, 1) & 0xFFFFFF, 0u) << "a failed load is not tried again until a refresh";
}

TEST_F(ImageElementTest, OpacityDisabledOpacityAndTheBoxTheConstraintsGive) {
    PutFile("rgb8.png", elementtest::ReadImage("rgb8.png"));
    struct Case {
        const char* what;
        std::initializer_list<std::pair<const WCHAR*, const WCHAR*>> properties;
        uint32_t topLeft;
    };
    // The canvas starts as 0x808080. Disabled draws at about a quarter of full opacity: red is 128
    // + 127 / 4 ≈ 0x9F, and green and blue are 128 − 128 / 4 = 0x60. A missing file draws nothing.
    const Case cases[] = {
        {"drawn", {{u"ImageId", u"rgb8.png"}}, 0xFF0000},
        {"opacity 0 draws nothing", {{u"ImageId", u"rgb8.png"}, {u"Opacity", u"0"}}, 0x808080},
        {"disabled: a quarter", {{u"ImageId", u"rgb8.png"}, {u"Disabled", u"true"}}, 0x9F6060},
        {"no picture", {{u"ImageId", u"missing.png"}}, 0x808080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountingWindow window;
        Image* image = Place(window, c.properties);
        DibCanvas canvas(8, 4, 24);
        // The 0x80 byte fills every row, padding included, so the background is 0x808080.
        std::memset(canvas.memory(), 0x80, canvas.Stride() * 4);
        image->Arrange(Rect{0, 0, 3, 2});
        image->Paint(canvas.dc(), nullptr, 0);
        uint32_t pixel = canvas.Pixel(0, 0) & 0xFFFFFF;
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), static_cast<int>((c.topLeft >> shift) & 0xFF), 1);
    }
    // Minimum and maximum sizes alone decide: the picture is drawn into their box as its modes say.
    CountingWindow window;
    Image* boxed = Place(window, {{u"ImageId", u"rgb8.png"}, {u"MinWidth", u"@2"}, {u"MaxWidth", u"@2"},
                                  {u"MinHeight", u"@1"}, {u"MaxHeight", u"@1"}});
    // The 3 x 2 picture measures as the 2 x 1 box that the limits give.
    EXPECT_EQ(boxed->GetDesiredSize(), (Size{2, 1}));
    DibCanvas canvas(8, 4, 24);
    std::memset(canvas.memory(), 0x80, canvas.Stride() * 4);
    boxed->Arrange(Rect{0, 0, 2, 1});
    boxed->Paint(canvas.dc(), nullptr, 0);
    EXPECT_EQ(canvas.Pixel(0, 0) & 0xFFFFFF, 0xFF0000u) << "its top-left corner";
    EXPECT_EQ(canvas.Pixel(1, 0) & 0xFFFFFF, 0x00FF00u);
    // Pixel 2 lies outside the 2 x 1 box, so it keeps the background while the picture's top-left
    // part fills the box.
    EXPECT_EQ(canvas.Pixel(2, 0) & 0xFFFFFF, 0x808080u);

    // The window's counters are reset first, so only the next SetProperty can count.
    window.ClearRecords();
    EXPECT_EQ(boxed->SetProperty(u"ImageId", u"  rgb8.png  "), 0);
    // The trimmed id equals the current one, so no layout is requested.
    EXPECT_EQ(window.layoutRequests, 0) << "the same id with spaces around it changes nothing";
}

}  // namespace
