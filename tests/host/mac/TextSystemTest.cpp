// The text system: attributed strings and their runs, and the layout manager's lines (word breaks,
// paragraph ends, container limits, truncation, clipping, alignment), its questions (glyph at a
// point, rectangles of a range) and its drawing, to the pixel with the display's fixed font
// (em 12: advance 6, ascent 10, descent 2; a character inks columns 0-4 and rows 1-9 of its cell).
#include <gtest/gtest.h>

#include "host/mac/NSLayoutManager.h"

#include <string>
#include <vector>

#include "host/mac/CFNumber.h"
#include "host/mac/NSGraphicsContext.h"
#include "host/mac/TextFaces.h"
#include "host/raster/Font.h"
#include "host/sim/Display.h"
#include "tests/host/mac/MacTest.h"

namespace {

// Builds an NSString from a null-terminated char16_t text. The length is counted in UTF-16 units.
NSString* TextSystemString(const char16_t* text) {
    return NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(text), std::char_traits<char16_t>::length(text));
}

std::string TextSystemRectText(NSRect r) {
    char text[96];
    // %g prints whole numbers without decimals, for example "0,0 42x24".
    snprintf(text, sizeof text, "%g,%g %gx%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

class MacTextSystem : public mactest::MacTest {
protected:
    void SetUp() override {
        MacTest::SetUp();
        sim::DisplaySettings display = machine->State<sim::Display>().Settings();
        // In Fixed font mode every metric is the exact integer given in the file header, so
        // positions and widths can be compared as strings.
        display.fontMode = sim::FontMode::Fixed;
        machine->State<sim::Display>().SetSettings(display);
        // The pool collects the dictionaries, fonts and strings that SetText and the tests create
        // through autoreleasing factories.
        pool = NSAutoreleasePool::alloc()->init();
        storage = new NSTextStorage;
        manager = new NSLayoutManager;
        container = new NSTextContainer(NSMakeSize(100, 1000));
        // With zero padding a line starts at x 0 and its used width is just the sum of its
        // advances.
        container->setLineFragmentPadding(0);
        manager->addTextContainer(container);
        // The storage feeds the manager, and the manager lays out into the container, so edits to
        // storage reach the layout and drawing that the tests check.
        storage->addLayoutManager(manager);
    }
    void TearDown() override {
        container->release();
        manager->release();
        storage->release();
        pool->drain();
    }
    // The text in Helvetica 12 with a paragraph style of that alignment, direction and break mode.
    void SetText(const char16_t* text, NSLineBreakMode mode = NSLineBreakByWordWrapping,
                 NSTextAlignment alignment = NSNaturalTextAlignment, NSWritingDirection direction = NSWritingDirectionNatural) {
        // In Fixed mode, Helvetica 12 measures 6 per character and 12 per line.
        NSMutableDictionary* attributes = NSMutableDictionary::dictionary();
        attributes->setObject(NSFont::fontWithName(CFSTR("Helvetica"), 12), NSFontAttributeName);
        NSMutableParagraphStyle* style = NSParagraphStyle::defaultParagraphStyle()->mutableCopy();
        style->setLineBreakMode(mode);
        style->setAlignment(alignment);
        style->setBaseWritingDirection(direction);
        attributes->setObject(style, NSParagraphStyleAttributeName);
        style->release();
        // setAttributedString replaces all the text and attributes, so each case starts from
        // nothing left over by the one before.
        storage->setAttributedString(NSAttributedString::Make(TextSystemString(text), attributes));
    }
    // Each laid-out line as "first+count@x,y wW".
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        // Only glyphs that fit in the container are laid out, so text past its height yields no
        // lines at all.
        NSRange laid = manager->glyphRangeForTextContainer(container);
        for (NSUInteger i = 0; i < NSMaxRange(laid);) {
            NSRange range;
            // Each pass reads one line and jumps to the line's end. x comes from the used rect,
            // which shows alignment, and y from the fragment rect.
            NSRect fragment = manager->lineFragmentRectForGlyphAtIndex(i, &range);
            NSRect used = manager->lineFragmentUsedRectForGlyphAtIndex(i, nullptr);
            char text[96];
            snprintf(text, sizeof text, "%lu+%lu@%g,%g w%g", range.location, range.length, used.origin.x, fragment.origin.y,
                     used.size.width);
            lines.push_back(text);
            i = NSMaxRange(range);
        }
        return lines;
    }

    NSAutoreleasePool* pool = nullptr;
    NSTextStorage* storage = nullptr;
    NSLayoutManager* manager = nullptr;
    NSTextContainer* container = nullptr;
};

TEST_F(MacTextSystem, AttributeRunsSplitMergeAndFollowEdits) {
    auto* text = new NSMutableAttributedString(TextSystemString(u"abcdef"), nullptr);
    // Red covers 1..3 and the underline covers 2..5, which splits the text into the runs 0, 1,
    // 2..3, 4..5.
    text->addAttribute(NSForegroundColorAttributeName, NSColor::redColor(), NSMakeRange(1, 3));
    text->addAttribute(NSUnderlineStyleAttributeName, NSNumber::numberWithInt(1), NSMakeRange(2, 4));
    NSRange range;
    EXPECT_EQ(text->attributesAtIndex(0, &range)->count(), 0u);
    EXPECT_TRUE(NSEqualRanges(range, NSMakeRange(0, 1)));
    EXPECT_EQ(text->attributesAtIndex(2, &range)->count(), 2u);
    EXPECT_TRUE(NSEqualRanges(range, NSMakeRange(2, 2)));
    EXPECT_EQ(text->attributeAtIndex(NSForegroundColorAttributeName, 2, &range), NSColor::redColor());
    // Although red spans two runs, attributeAtIndex reports the single range 1..3 over which its
    // value is the same.
    EXPECT_TRUE(NSEqualRanges(range, NSMakeRange(1, 3))) << "one attribute's range joins runs with the same value";

    // Replaced characters take the first replaced one's attributes; an insertion those before it.
    text->replaceCharactersInRange(NSMakeRange(1, 2), TextSystemString(u"XYZ"));
    EXPECT_EQ(text->Units(), u"aXYZdef");
    EXPECT_EQ(text->attributeAtIndex(NSForegroundColorAttributeName, 3, &range), NSColor::redColor());
    EXPECT_TRUE(NSEqualRanges(range, NSMakeRange(1, 4)));
    EXPECT_EQ(text->attributeAtIndex(NSUnderlineStyleAttributeName, 1, nullptr), nullptr);
    // Appending at the end gives "!" the attributes of "f" before it, including the underline.
    text->replaceCharactersInRange(NSMakeRange(7, 0), TextSystemString(u"!"));
    EXPECT_NE(text->attributeAtIndex(NSUnderlineStyleAttributeName, 7, nullptr), nullptr);

    text->setAttributes(nullptr, NSMakeRange(0, text->length()));
    EXPECT_EQ(text->attributesAtIndex(5, &range)->count(), 0u);
    // With no attributes left, every run is equal, so they merge into one run covering all 8
    // characters.
    EXPECT_TRUE(NSEqualRanges(range, NSMakeRange(0, 8))) << "equal runs merge";
    auto* same = new NSAttributedString(TextSystemString(u"aXYZdef!"), nullptr);
    // The cleared text compares equal to a plain string with the same characters.
    EXPECT_TRUE(text->isEqual(same));
    same->release();
    text->release();
}

TEST_F(MacTextSystem, LinesBreakBetweenWordsAndStopAtTheContainer) {
    struct {
        const char16_t* text;
        NSSize container;
        std::vector<std::string> lines;
        const char* used;
    } cases[] = {
        {u"aaa bbb ccc", {48, 1000}, {"0+8@0,0 w42", "8+3@0,12 w18"}, "0,0 42x24"},  // the space hangs
        {u"aaa bbb ccc", {66, 1000}, {"0+11@0,0 w66"}, "0,0 66x12"},                // exactly fits
        {u"abcdefghij", {30, 1000}, {"0+5@0,0 w30", "5+5@0,12 w30"}, "0,0 30x24"},   // a long word breaks
        {u"well-known", {36, 1000}, {"0+5@0,0 w30", "5+5@0,12 w30"}, "0,0 30x24"},   // after the hyphen
        {u"a\n\nb", {100, 1000}, {"0+2@0,0 w6", "2+1@0,12 w0", "3+1@0,24 w6"}, "0,0 6x36"},
        {u"aaa bbb ccc", {24, 30}, {"0+4@0,0 w18", "4+4@0,12 w18"}, "0,0 18x24"},  // the third line does not fit
        {u"", {100, 1000}, {}, "0,0 0x0"},
        {u"abc", {100, 5}, {}, "0,0 0x0"},
    };
    for (const auto& c : cases) {
        // The trace labels each failure with the container size.
        SCOPED_TRACE(TextSystemRectText(NSRect{{}, c.container}));
        SetText(c.text);
        container->setContainerSize(c.container);
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(TextSystemRectText(manager->usedRectForTextContainer(container)), c.used);
    }
}

// Where a line may end, by the same rules the layout manager breaks lines with.
TEST_F(MacTextSystem, LineBreakBeforeAnIndexIsTheLastBreakOpportunityInTheRange) {
    struct {
        const char16_t* text;
        NSUInteger location;
        NSRange range;
        NSUInteger expected;
    } cases[] = {
        {u"aaa bbb", 4, {0, 7}, 4},                  // after the space
        {u"aaa bbb", 6, {0, 7}, 4},                  // inside the second word: before it
        {u"S_E_ROUTER_NOT", 6, {0, 14}, NSNotFound},  // one word, no place to break
        {u"well-known", 7, {0, 10}, 5},               // after the hyphen
        {u"aaa bbb", 6, {4, 3}, NSNotFound},          // the only break is where the range begins
        {u"aaa bbb", 0, {0, 7}, NSNotFound},
        {u"aaa bbb", 9, {0, 7}, NSNotFound},          // beyond the range
    };
    for (const auto& c : cases) {
        auto* text = new NSAttributedString(TextSystemString(c.text), nullptr);
        // The case number is the element's offset within cases.
        EXPECT_EQ(text->lineBreakBeforeIndex(c.location, c.range), c.expected) << "case " << (&c - cases);
        text->release();
    }
}

TEST_F(MacTextSystem, ClippingTruncationAndAlignmentShapeTheLine) {
    struct {
        NSLineBreakMode mode;
        NSTextAlignment alignment;
        NSWritingDirection direction;
        std::vector<std::string> lines;
    } cases[] = {
        {NSLineBreakByClipping, NSNaturalTextAlignment, NSWritingDirectionNatural, {"0+11@0,0 w40"}},
        {NSLineBreakByTruncatingTail, NSNaturalTextAlignment, NSWritingDirectionNatural, {"0+11@0,0 w36"}},  // 5 + "…"
        {NSLineBreakByWordWrapping, NSRightTextAlignment, NSWritingDirectionNatural, {"0+6@10,0 w30", "6+5@10,12 w30"}},
        {NSLineBreakByWordWrapping, NSCenterTextAlignment, NSWritingDirectionNatural, {"0+6@5,0 w30", "6+5@5,12 w30"}},
        {NSLineBreakByWordWrapping, NSNaturalTextAlignment, NSWritingDirectionRightToLeft, {"0+6@10,0 w30", "6+5@10,12 w30"}},
        {NSLineBreakByWordWrapping, NSLeftTextAlignment, NSWritingDirectionRightToLeft, {"0+6@0,0 w30", "6+5@0,12 w30"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.front());
        SetText(u"abcde fghij", c.mode, c.alignment, c.direction);
        container->setContainerSize(NSMakeSize(40, 1000));
        EXPECT_EQ(Lines(), c.lines);
    }
}

TEST_F(MacTextSystem, GlyphsAtPointsAndRectanglesOfRanges) {
    SetText(u"aaa bbb ccc");
    container->setContainerSize(NSMakeSize(48, 1000));
    struct {
        NSPoint point;
        NSUInteger glyph;
    } points[] = {{{0, 0}, 0}, {{13, 5}, 2}, {{47, 5}, 7}, {{-5, 14}, 8}, {{100, 14}, 10}, {{7, 500}, 9}};
    for (const auto& p : points) EXPECT_EQ(manager->glyphIndexForPoint(p.point, container), p.glyph) << TextSystemRectText(NSRect{p.point, {}});
    std::vector<std::string> rects;
    for (NSRect r : manager->rectArrayForCharacterRange(NSMakeRange(5, 5), NSRange{}, container)) rects.push_back(TextSystemRectText(r));
    // Characters 5..9 cover "bb " at x 30 on line one (18 wide) and "cc" on line two (12 wide).
    EXPECT_EQ(rects, (std::vector<std::string>{"30,0 18x12", "0,12 12x12"}));
    EXPECT_TRUE(manager->rectArrayForCharacterRange(NSMakeRange(3, 0), NSRange{}, container).empty());
}

TEST_F(MacTextSystem, DrawsGlyphInkUnderlinesEllipsesAndClipsInAFlippedContext) {
    constexpr int kWidth = 30, kHeight = 14;
    // The bitmap starts all zero, so any pixel left unchanged shows as '.' in the picture.
    std::vector<uint32_t> memory(kWidth * kHeight, 0);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef port = CGBitmapContextCreate(memory.data(), kWidth, kHeight, 8, kWidth * 4, space,
                                              kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    ASSERT_NE(port, nullptr);
    CGContextTranslateCTM(port, 0, kHeight);  // y down, as a flipped view draws
    CGContextScaleCTM(port, 1, -1);
    // The port is passed as flipped, which matches the CTM set above, so the line's origin y grows
    // downward.
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(port, true));
    auto picture = [&] {
        std::vector<std::string> rows;
        for (int y = 0; y < kHeight; ++y) {
            std::string row;
            // '#' marks opaque black, '?' any other drawn value, and '.' a pixel left untouched.
            for (int x = 0; x < kWidth; ++x) row += memory[y * kWidth + x] == 0xFF000000 ? '#' : memory[y * kWidth + x] ? '?' : '.';
            rows.push_back(row);
        }
        return rows;
    };

    // "ab cdefgh" truncated into 30 pixels: "ab c" and the ellipsis; "a" underlined.
    SetText(u"ab cdefgh", NSLineBreakByTruncatingTail);
    storage->addAttribute(NSUnderlineStyleAttributeName, NSNumber::numberWithInt(1), NSMakeRange(0, 1));
    // "ab c" takes 24 and the ellipsis 6, exactly 30.
    container->setContainerSize(NSMakeSize(30, 14));
    manager->drawGlyphsForGlyphRange(manager->glyphRangeForTextContainer(container), NSMakePoint(0, 1));
    std::vector<std::string> rows = picture();
    std::vector<std::string> expected(kHeight, std::string(kWidth, '.'));
    // The origin y is 1, so ink rows 1-9 land on 2-10. Columns: a 0-4, b 6-10, space blank, c
    // 18-22, and the ellipsis 24-28.
    for (int row = 2; row <= 10; ++row) expected[row] = "#####.#####.......#####.#####.";
    // The underline runs along row 1 + ascent 10 = 11, as wide as a's 6-point advance.
    expected[11] = "######........................";  // the underline on the baseline row of "a"
    EXPECT_EQ(rows, expected);

    // Clipped: the line's glyphs past the container are cut at its edge, and the context's clip holds.
    std::fill(memory.begin(), memory.end(), 0);
    SetText(u"abcdefgh", NSLineBreakByClipping);
    container->setContainerSize(NSMakeSize(15, 14));
    // The clip stays on the context, so it has to be set before drawing. It allows only rows 0-4,
    // so just ink rows 1-4 show.
    CGContextClipToRect(port, CGRectMake(0, 0, kWidth, 5));
    // In the 15-wide container, c's cell at 12 is cut at 15, leaving columns 12-14.
    manager->drawGlyphsForGlyphRange(manager->glyphRangeForTextContainer(container), NSMakePoint(0, 0));
    rows = picture();
    std::fill(expected.begin(), expected.end(), std::string(kWidth, '.'));
    for (int row = 1; row <= 4; ++row) expected[row] = "#####.#####.###...............";
    EXPECT_EQ(rows, expected);

    // The current context is cleared before the port is released, so nothing drawn later reaches a
    // freed bitmap.
    NSGraphicsContext::setCurrentContext(nullptr);
    CGContextRelease(port);
}

TEST_F(MacTextSystem, FontSizesAreHeldToTheLargestFace) {
    for (CGFloat size : {1e9, 5000.0, -3.0}) {
        NSMutableDictionary* attributes = NSMutableDictionary::dictionary();
        attributes->setObject(NSFont::fontWithName(CFSTR("Helvetica"), size), NSFontAttributeName);
        storage->setAttributedString(NSAttributedString::Make(TextSystemString(u"ab"), attributes));
        // The container is huge so that neither wrapping nor clipping affects the measured size.
        container->setContainerSize(NSMakeSize(1e7, 1e7));
        // The fixed font at 4096 pixels: lines 4096 high, characters 2048 wide; a size of 0 or
        // less is the system's 13.
        NSRect used = manager->usedRectForTextContainer(container);
        EXPECT_EQ(TextSystemRectText(used), size > 0 ? "0,0 4096x4096" : "0,0 14x13") << size;
    }
}

TEST_F(MacTextSystem, DejaVuFacesMeasureByTheirMetrics) {
    sim::DisplaySettings display = machine->State<sim::Display>().Settings();
    display.fontMode = sim::FontMode::DejaVu;
    machine->State<sim::Display>().SetSettings(display);
    std::string error;
    // The face is opened here directly to serve as the reference for the layout manager's
    // measurements; the test is skipped when the file is missing.
    auto face = raster::OpenFontFile(display.fontFolder + "/DejaVuSans.ttf", 12, false, &error);
    if (!face) GTEST_SKIP() << error;
    SetText(u"Hello, wide world");
    container->setContainerSize(NSMakeSize(1000, 1000));
    NSRect used = manager->usedRectForTextContainer(container);
    EXPECT_EQ(used.size.width, face->Advance(U"Hello, wide world"));
    EXPECT_EQ(used.size.height, face->Metrics().Height());
    // Narrower than the whole: the break falls after "wide ", whose space hangs.
    container->setContainerSize(NSMakeSize(face->Advance(U"Hello, wide w"), 1000));
    NSRange first;
    manager->lineFragmentRectForGlyphAtIndex(0, &first);
    EXPECT_TRUE(NSEqualRanges(first, NSMakeRange(0, 12)));
    EXPECT_EQ(manager->usedRectForTextContainer(container).size.width, face->Advance(U"Hello, wide"));
}

// Controls measure their titles on every layout pass: a face is opened once and kept by the machine
// (not only while a caller holds it), in the display's mode of the moment, and goes with the machine.
TEST_F(MacTextSystem, AFontsFaceIsKeptForTheMachinesLifeInTheDisplaysMode) {
    NSFont* font = NSFont::fontWithName(CFSTR("Helvetica"), 12);
    // Only a weak_ptr is kept here, so a face that stays alive must be held by the machine.
    const std::weak_ptr<raster::Font> fixed = hostmac::TextFace(font);
    ASSERT_FALSE(fixed.expired()) << "kept by the machine";
    EXPECT_FALSE(fixed.lock()->Scalable());
    // Asking again returns the same face rather than opening a new one.
    EXPECT_EQ(hostmac::TextFace(font), fixed.lock());

    sim::DisplaySettings display = machine->State<sim::Display>().Settings();
    display.fontMode = sim::FontMode::DejaVu;
    machine->State<sim::Display>().SetSettings(display);
    const std::weak_ptr<raster::Font> face = hostmac::TextFace(font);
    if (face.expired()) GTEST_SKIP() << "no DejaVu face in " << display.fontFolder;
    // After the switch to DejaVu, the same font gets a scalable face, and a different font name
    // gets a different face.
    EXPECT_TRUE(face.lock()->Scalable());
    EXPECT_EQ(hostmac::TextFace(font), face.lock());
    EXPECT_NE(hostmac::TextFace(NSFont::fontWithName(CFSTR("Helvetica-Bold"), 12)), face.lock());

    std::weak_ptr<raster::Font> elsewhere;
    {
        auto other = std::make_shared<sim::Machine>();
        // While scoped, TextFace works for the other machine, so the size-17 face belongs to that
        // machine alone.
        sim::ScopedMachine scoped(other);
        Prepare(*other);
        elsewhere = hostmac::TextFace(NSFont::fontWithName(CFSTR("Helvetica"), 17));  // a size no other machine holds
        ASSERT_FALSE(elsewhere.expired());
    }
    // The other machine is destroyed at the end of the block, which frees its face, while the
    // first machine's face remains.
    EXPECT_TRUE(elsewhere.expired()) << "the face went with its machine";
    EXPECT_FALSE(face.expired());
}

}  // namespace
