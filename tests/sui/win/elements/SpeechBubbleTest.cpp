// The speech bubble: the room it keeps for its arrow on each side, where body and arrow are drawn
// (read back from the pixels), the plain edge when the arrow does not fit, the hover frames, and
// hit testing that leaves the arrow out.
#include "sui/win/elements/SpeechBubble.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementImages.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/DibCanvas.h"

namespace {

using elementtest::MakeBlockPng;
using elementtest::PixelOf;
using testing_support::DibCanvas;

// The colours are written as 0xAARRGGBB values.
constexpr uint32_t kBubbleGrey = 0xFF808080u, kBubbleWhite = 0xFFFFFFFFu, kBubbleRed = 0xFFFF0000u, kBubbleBlue = 0xFF0000FFu, kBubbleGreen = 0xFF00FF00u;

class SpeechBubbleTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        // A grey 20 x 20 bubble whose centre pixel is white; arrows of solid red.
        PutFile("bubble.png", MakeBlockPng(20, 20, kBubbleGrey, {{10, 10, 11, 11, kBubbleWhite}}));
        PutFile("arrow16x10.png", MakeBlockPng(16, 10, kBubbleRed));
        PutFile("arrow10x16.png", MakeBlockPng(10, 16, kBubbleRed));
        PutFile("arrow8x10.png", MakeBlockPng(8, 10, kBubbleRed));
        // Two frames each: normal, then hover.
        PutFile("bubble2.png", MakeBlockPng(40, 20, kBubbleGrey, {{20, 0, 40, 20, kBubbleBlue}}));
        PutFile("arrow2.png", MakeBlockPng(32, 10, kBubbleRed, {{16, 0, 32, 10, kBubbleGreen}}));
        window = std::make_unique<suitest::HiddenWindow>();
    }
    void TearDown() override {
        window.reset();
        ElementsTest::TearDown();
    }
    // Builds a bubble with one content child of a fixed minimum size and lays the window out at
    // `client`. The window takes the bubble. Tests later hand it back with RemoveChild(0) and
    // delete it, so each case starts with child 0 free.
    SpeechBubble* Place(std::initializer_list<std::pair<const WCHAR*, const WCHAR*>> properties, Size child, Size client) {
        auto* bubble = new SpeechBubble;
        for (const auto& [name, value] : properties) EXPECT_EQ(bubble->SetProperty(name, value), 0) << suitest::Utf8(name);
        auto* content = new Element;
        content->SetProperty(u"MinWidth", Pixels(child.width).c_str());
        content->SetProperty(u"MinHeight", Pixels(child.height).c_str());
        EXPECT_EQ(bubble->AddChild(content), 0);
        EXPECT_EQ(window->AddChild(bubble), 0);
        window->LayOut(client);
        return bubble;
    }
    // A length of whole pixels as markup writes it.
    static std::u16string Pixels(int count) {
        // Pixel lengths are written with a leading "@".
        const std::string digits = "@" + std::to_string(count);
        return std::u16string(digits.begin(), digits.end());
    }
    std::unique_ptr<suitest::HiddenWindow> window;
};

TEST_F(SpeechBubbleTest, EachArrowSideReservesWhatStandsOutBeyondTheCorner) {
    struct Case {
        const WCHAR* side;
        const WCHAR* arrow;
        Size desired;
    };
    // The 20 × 20 bubble keeps a corner of 10 on each side. A 16-wide Left arrow stands out 6 past
    // that corner, so 30 + 6 = 36. The arrow's 10 plus the two corners need 30 of height. With
    // None the child's 30 × 12 is kept as it is.
    const Case cases[] = {
        {u"Left", u"arrow16x10.png", {36, 30}},    // 6 wider (16 - 10), at least 20 + 10 high
        {u"Right", u"arrow16x10.png", {36, 30}},
        {u"Top", u"arrow10x16.png", {30, 18}},     // 6 higher, at least 20 + 10 wide
        {u"Bottom", u"arrow10x16.png", {30, 18}},
        {u"None", u"arrow16x10.png", {30, 12}},
        {u"Left", u"arrow8x10.png", {30, 30}},     // an arrow within the corner needs no room
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(suitest::Utf8(c.side) + " " + suitest::Utf8(c.arrow));
        SpeechBubble* bubble = Place({{u"BubbleImageId", u"bubble.png"}, {u"ArrowImageId", c.arrow}, {u"ArrowPlacement", c.side}},
                                     Size{30, 12}, Size{100, 100});
        bubble->Measure(Size{100, 100});
        EXPECT_EQ(bubble->GetDesiredSize(), c.desired);
        // The bubble is removed and freed, so the next case builds a new one as child 0.
        delete window->RemoveChild(0);
    }
    SpeechBubble bubble;
    EXPECT_EQ(bubble.AddChild(new Element), 0);
    auto* second = new Element;
    // A second child is refused with 7, so the test still owns it and deletes it.
    EXPECT_EQ(bubble.AddChild(second), 7);
    delete second;
    // An unknown placement is refused with 4.
    EXPECT_EQ(bubble.SetProperty(u"ArrowPlacement", u"Diagonal"), 4);
}

TEST_F(SpeechBubbleTest, TheArrowSitsAtItsOffsetOutsideTheBodyAndTakesNoClicks) {
    SpeechBubble* bubble = Place({{u"BubbleImageId", u"bubble.png"},
                                  {u"ArrowImageId", u"arrow16x10.png"},
                                  {u"ArrowPlacement", u"Left"},
                                  {u"ArrowOffset", u"@20"}},
                                 Size{30, 40}, Size{36, 40});
    // The 16-wide arrow leaves 16 - 10 = 6 pixels of room on the left, so the body spans 6–36.
    EXPECT_EQ(bubble->GetBodyRect(), (Rect{6, 0, 36, 40}));
    DibCanvas canvas(36, 40, 24);
    // The canvas is filled with white first, so any pixel the bubble leaves unpainted reads as
    // white.
    PatBlt(canvas.dc(), 0, 0, 36, 40, WHITENESS);
    bubble->Paint(canvas.dc(), nullptr, 0);
    // The arrow's centre at 20: rows 15 to 24, its right side at the body's left plus the corner.
    EXPECT_EQ(PixelOf(canvas.bitmap(), 0, 15), kBubbleRed);
    // The arrow is 10 high, centred at 20, so it covers rows 15–24. It is 16 wide from x 0, so it
    // ends at 15 = 6 + 10 - 1.
    EXPECT_EQ(PixelOf(canvas.bitmap(), 15, 24), kBubbleRed);
    EXPECT_EQ(PixelOf(canvas.bitmap(), 0, 14), kBubbleWhite) << "above the arrow: nothing";
    // The body's left edge at x 7 is grey above the arrow and below it, so the arrow does not
    // replace the edge outside its own rows.
    EXPECT_EQ(PixelOf(canvas.bitmap(), 7, 12), kBubbleGrey) << "the left edge above it";
    EXPECT_EQ(PixelOf(canvas.bitmap(), 7, 30), kBubbleGrey) << "and below it";
    EXPECT_EQ(PixelOf(canvas.bitmap(), 20, 20), kBubbleWhite) << "the centre from one pixel";
    EXPECT_EQ(PixelOf(canvas.bitmap(), 7, 1), kBubbleGrey) << "a corner";

    // Point (2, 20) lies only on the arrow. Hit testing goes by the body, so nothing is found
    // there.
    EXPECT_EQ(bubble->HitTest(POINT{2, 20}), nullptr) << "a click on the arrow hits nothing";
    EXPECT_EQ(bubble->HitTest(POINT{20, 20}), bubble->GetChild(0));

    struct Offset {
        const WCHAR* offset;
        int arrowTop;
    };
    // The offset is held so the arrow stays between the corners. At 0 its top is 10, the corner.
    // At 500 it ends at 40 - 10 = 30, so its top is 20.
    for (const Offset& o : {Offset{u"@0", 10}, Offset{u"@500", 20}}) {
        SCOPED_TRACE(suitest::Utf8(o.offset));
        bubble->SetProperty(u"ArrowOffset", o.offset);
        window->LayOut(Size{36, 40});
        PatBlt(canvas.dc(), 0, 0, 36, 40, WHITENESS);
        bubble->Paint(canvas.dc(), nullptr, 0);
        EXPECT_EQ(PixelOf(canvas.bitmap(), 0, o.arrowTop), kBubbleRed) << "held at the end of the edge";
        EXPECT_EQ(PixelOf(canvas.bitmap(), 0, o.arrowTop - 1), kBubbleWhite);
    }
}

TEST_F(SpeechBubbleTest, AnArrowThatDoesNotFitLeavesAPlainEdge) {
    struct Case {
        const char* what;
        const WCHAR* arrow;
        Size child;
    };
    // For a 25-high child, the edge's middle between two corners of 10 is 5, too short for a
    // 10-high arrow.
    const Case cases[] = {
        {"narrower than the corner", u"arrow8x10.png", {30, 40}},
        {"longer than the edge's middle", u"arrow16x10.png", {30, 25}},
        {"no arrow image", u"missing.png", {30, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpeechBubble* bubble = Place({{u"BubbleImageId", u"bubble.png"}, {u"ArrowImageId", c.arrow}, {u"ArrowPlacement", u"Left"},
                                      {u"ArrowOffset", u"@20"}},
                                     c.child, Size{36, c.child.height});
        const Rect body = bubble->GetBodyRect();
        DibCanvas canvas(36, c.child.height, 24);
        PatBlt(canvas.dc(), 0, 0, 36, c.child.height, WHITENESS);
        bubble->Paint(canvas.dc(), nullptr, 0);
        // The body's left column is grey all along between the corners, with no gap cut for an
        // arrow.
        for (int y = body.top + 10; y < body.bottom - 10; ++y) EXPECT_EQ(PixelOf(canvas.bitmap(), body.left, y), kBubbleGrey) << y;
        // No pixel anywhere on the canvas is red, so no part of an arrow was drawn.
        int red = 0;
        for (int y = 0; y < c.child.height; ++y)
            for (int x = 0; x < 36; ++x) red += PixelOf(canvas.bitmap(), x, y) == kBubbleRed;
        EXPECT_EQ(red, 0) << "no arrow";
        delete window->RemoveChild(0);
    }
}

TEST_F(SpeechBubbleTest, TheHoverFramesShowWhileTheMouseIsOver) {
    SpeechBubble* bubble = Place({{u"BubbleImageId", u"bubble2.png"},
                                  {u"ArrowImageId", u"arrow2.png"},
                                  {u"ArrowPlacement", u"Left"},
                                  {u"ArrowOffset", u"@20"},
                                  {u"HasHoverState", u"true"}},
                                 Size{40, 40}, Size{46, 40});
    DibCanvas canvas(46, 40, 24);
    // Samples one body corner pixel and one arrow pixel. The canvas is not cleared between paints
    // because every paint covers both points.
    auto paint = [&] {
        bubble->Paint(canvas.dc(), nullptr, 0);
        return std::make_pair(PixelOf(canvas.bitmap(), 7, 1), PixelOf(canvas.bitmap(), 0, 20));
    };
    EXPECT_EQ(paint(), std::make_pair(kBubbleGrey, kBubbleRed));
    // Hovering switches both images to their right-hand frames.
    bubble->OnMouseEnter();
    EXPECT_TRUE(bubble->IsHovered());
    EXPECT_EQ(paint(), std::make_pair(kBubbleBlue, kBubbleGreen)) << "the second frames";
    bubble->OnMouseLeave();
    EXPECT_EQ(paint(), std::make_pair(kBubbleGrey, kBubbleRed));
}

}  // namespace
