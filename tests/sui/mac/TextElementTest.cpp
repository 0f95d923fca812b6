// The Text element and its view: the shown text (property or markup content, glyph elements
// folded in), its text attributes, measurement (used width + 0.1, every line whatever MaxLines
// says) and drawing to the pixel with the display's fixed font at FontSize 9 (12 pixels: a
// character 6 wide inks columns 0-4 and rows 1-9 of its 12-pixel line): line limits, MinLines with
// alignment, ellipses, clipping, right-to-left mirroring and an empty text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mac/NSGraphicsContext.h"
#include "host/sim/Display.h"
#include "sui/mac/lib/elements/SUIText.h"
#include "sui/mac/lib/elements/SUITextAttributes.h"
#include "tests/sui/mac/MacSuiTest.h"

namespace {

class MacText : public suimactest::MacSuiTest {
protected:
    void SetUp() override {
        MacSuiTest::SetUp();
        sim::DisplaySettings display = machine->State<sim::Display>().Settings();
        display.fontMode = sim::FontMode::Fixed;
        machine->State<sim::Display>().SetSettings(display);
    }
    SUIText* Text(const std::string& markup) {
        auto* text = dynamic_cast<SUIText*>(static_cast<SUIBaseElement*>(Load("Text.sui", markup)));
        EXPECT_NE(text, nullptr) << markup;
        return text;
    }
    // The element's text drawn by its view into a width x height picture; each band of inked rows
    // as "rows A-B cols C-D".
    std::vector<std::string> Ink(SUIText* element, int width, int height) {
        std::vector<uint32_t> memory(static_cast<size_t>(width) * height, 0);
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        CGContextRef port = CGBitmapContextCreate(memory.data(), width, height, 8, width * 4, space,
                                                  kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
        CGColorSpaceRelease(space);
        CGContextTranslateCTM(port, 0, height);  // the view is flipped
        CGContextScaleCTM(port, 1, -1);
        NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(port, true));
        SUIRef<SNTextView> view = SUIRef<SNTextView>::Adopt(new SNTextView(NSMakeRect(0, 0, width, height)));
        element->updateView(view.get());
        view->drawTextInRect(view->bounds());
        NSGraphicsContext::setCurrentContext(nullptr);
        CGContextRelease(port);

        std::vector<std::string> bands;
        int top = -1, left = width, right = -1;
        for (int y = 0; y <= height; ++y) {
            int rowLeft = width, rowRight = -1;
            for (int x = 0; y < height && x < width; ++x)
                if (memory[static_cast<size_t>(y) * width + x]) rowLeft = std::min(rowLeft, x), rowRight = std::max(rowRight, x);
            if (rowRight >= 0) {
                if (top < 0) top = y;
                left = std::min(left, rowLeft);
                right = std::max(right, rowRight);
            } else if (top >= 0) {
                bands.push_back("rows " + std::to_string(top) + "-" + std::to_string(y - 1) + " cols " + std::to_string(left) + "-" +
                                std::to_string(right));
                top = -1, left = width, right = -1;
            }
        }
        return bands;
    }
};

TEST_F(MacText, ShowsItsPropertyOrContentWithGlyphsFoldedIn) {
    struct {
        const char* markup;
        std::u16string shown;
    } cases[] = {
        {"<Text>Hello</Text>", u"Hello"},
        {"<Text Text='Bye'>Hello</Text>", u"Bye"},
        {"<Text>A<CopyrightMark/>B<NoBreakSpace/>C<EmDash/></Text>", u"A\u00A9B\u00A0C\u2014"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        SUIText* text = Text(c.markup);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), c.shown);
        EXPECT_EQ(text->stringValueForProperty(u"Text"), c.shown) << "the Text property reads as the shown text";
        EXPECT_EQ(text->childCount(), 0) << "glyphs are text, not children";
    }
}

TEST_F(MacText, TextAttributesFollowTheProperties) {
    struct {
        const char* markup;
        NSLineBreakMode mode;
        NSTextAlignment alignment;
        bool underline;
    } cases[] = {
        {"<Text/>", NSLineBreakByWordWrapping, NSNaturalTextAlignment, false},
        {"<Text WordWrap='false'/>", NSLineBreakByClipping, NSNaturalTextAlignment, false},
        {"<Text WordWrap='false' TextClipping='CharacterEllipsis'/>", NSLineBreakByTruncatingTail, NSNaturalTextAlignment, false},
        {"<Text WordWrap='false' TextClipping='WordEllipsis'/>", NSLineBreakByTruncatingTail, NSNaturalTextAlignment, false},
        {"<Text WordWrap='false' TextClipping='PathEllipsis'/>", NSLineBreakByTruncatingTail, NSNaturalTextAlignment, false},
        {"<Text TextClipping='CharacterEllipsis' LayoutDirection='RightToLeft' Underline='true'/>", NSLineBreakByWordWrapping,
         NSRightTextAlignment, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        SUIText* text = Text(c.markup);
        ASSERT_NE(text, nullptr);
        NSDictionary* attributes = SUITextAttributesOf(text);
        auto* style = dynamic_cast<NSParagraphStyle*>(attributes->objectForKey(NSParagraphStyleAttributeName));
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->lineBreakMode(), c.mode);
        EXPECT_EQ(style->alignment(), c.alignment);
        EXPECT_EQ(attributes->objectForKey(NSUnderlineStyleAttributeName) != nullptr, c.underline);
        EXPECT_NE(attributes->objectForKey(NSFontAttributeName), nullptr);
    }
}

TEST_F(MacText, MeasuresUsedWidthPlusATenthAndEveryLine) {
    struct {
        const char* markup;
        CGFloat offered;
        const char* size;
    } cases[] = {
        {"<Text FontSize='9'>aaa bbb ccc</Text>", 1000, "66.1x12"},
        {"<Text FontSize='9'>aaa bbb ccc</Text>", 48, "42.1x24"},
        {"<Text FontSize='9' MaxLines='1'>aaa bbb ccc</Text>", 48, "42.1x24"},  // limits do not enter measurement
        {"<Text FontSize='9' MinLines='4'>aaa</Text>", 48, "18.1x12"},
        {"<Text FontSize='9' WordWrap='false'>aaa bbb ccc</Text>", 48, "48x12"},  // clipped to the offer
        {"<Text FontSize='9'/>", 48, "0.1x0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        SUIText* text = Text(c.markup);
        ASSERT_NE(text, nullptr);
        text->updateElementSizeWithMax(NSMakeSize(c.offered, 1000));
        char size[64];
        snprintf(size, sizeof size, "%gx%g", static_cast<float>(text->elementSize().width), text->elementSize().height);
        EXPECT_EQ(std::string(size), c.size);
    }
}

TEST_F(MacText, DrawsWithinLineLimitsAlignedEllipsedAndMirrored) {
    struct {
        const char* markup;
        int width, height;
        std::vector<std::string> bands;
    } cases[] = {
        // Five lines of three characters; MaxLines 2 draws the first two.
        {"<Text FontSize='9'>aa bb cc dd ee</Text>", 18, 72, {"rows 1-9 cols 0-10", "rows 13-21 cols 0-10", "rows 25-33 cols 0-10",
                                                               "rows 37-45 cols 0-10", "rows 49-57 cols 0-10"}},
        {"<Text FontSize='9' MaxLines='2'>aa bb cc dd ee</Text>", 18, 72, {"rows 1-9 cols 0-10", "rows 13-21 cols 0-10"}},
        // One line held to three line heights moves under Center and Bottom, not under Top.
        {"<Text FontSize='9' MinLines='3'>ab</Text>", 48, 60, {"rows 1-9 cols 0-10"}},
        {"<Text FontSize='9' MinLines='3' VerticalAlignment='Center'>ab</Text>", 48, 60, {"rows 13-21 cols 0-10"}},
        {"<Text FontSize='9' MinLines='3' VerticalAlignment='Bottom'>ab</Text>", 48, 60, {"rows 25-33 cols 0-10"}},
        {"<Text FontSize='9' VerticalAlignment='Center'>ab</Text>", 48, 60, {"rows 25-33 cols 0-10"}},
        {"<Text FontSize='9' HorizontalAlignment='Right'>ab</Text>", 48, 12, {"rows 1-9 cols 36-46"}},
        {"<Text FontSize='9' HorizontalAlignment='Center'>ab</Text>", 48, 12, {"rows 1-9 cols 18-28"}},
        // Ellipses end a cut line; no ellipsis clips it at the view's edge.
        {"<Text FontSize='9' WordWrap='false' TextClipping='WordEllipsis'>abcdefghij</Text>", 40, 12, {"rows 1-9 cols 0-34"}},
        {"<Text FontSize='9' WordWrap='false' TextClipping='None'>abcdefghij</Text>", 40, 12, {"rows 1-9 cols 0-39"}},
        // Right to left: the lines sit at the right edge; "Right" mirrors to the left.
        {"<Text FontSize='9' LayoutDirection='RightToLeft'>ab</Text>", 48, 12, {"rows 1-9 cols 36-46"}},
        {"<Text FontSize='9' LayoutDirection='RightToLeft' HorizontalAlignment='Right'>ab</Text>", 48, 12, {"rows 1-9 cols 0-10"}},
        // No lines: nothing, even with MinLines.
        {"<Text FontSize='9' MinLines='3' VerticalAlignment='Center'/>", 48, 60, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        SUIText* text = Text(c.markup);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(Ink(text, c.width, c.height), c.bands);
    }
}

}  // namespace
