// AppKit's values as the framework types properties into them: colours, cursors and fonts with
// their weights and traits, and the character sets of CoreFoundation.
#include <gtest/gtest.h>

#include <string>

#include "host/mac/CFCharacterSet.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSCursor.h"
#include "host/mac/NSFont.h"
#include "host/sim/Display.h"
#include "tests/host/mac/MacTest.h"

namespace {

class MacAppKitValues : public mactest::MacTest {
protected:
    // MacTest's setup runs first so the machine exists before a pool is made. The pool collects
    // autoreleased objects such as the font names made below.
    void SetUp() override {
        MacTest::SetUp();
        pool = NSAutoreleasePool::alloc()->init();
    }
    // Draining releases everything autoreleased during the test.
    void TearDown() override { pool->drain(); }
    NSAutoreleasePool* pool = nullptr;
};

TEST_F(MacAppKitValues, ColoursAreCalibratedComponents) {
    // Components outside 0 to 1 are clamped: red 1.5 becomes 1.0 and blue -1 becomes 0.0.
    NSColor* made = NSColor::colorWithCalibratedRed(1.5, 0.5, -1, 1);
    EXPECT_EQ(made->redComponent(), 1.0) << "clamped";
    EXPECT_EQ(made->blueComponent(), 0.0);
    EXPECT_TRUE(NSColor::colorWithCalibratedRed(1, 0, 0, 1)->isEqual(NSColor::redColor()));
    EXPECT_EQ(NSColor::clearColor()->alphaComponent(), 0.0);
    // Two calls return the same pointer, so pointer equality holds for system colours.
    EXPECT_EQ(NSColor::textColor(), NSColor::textColor()) << "system colours are constants";
    EXPECT_EQ(NSColor::textColor()->Name(), "textColor");
    // Unequal blue and red components show that the selection colour is not a gray.
    EXPECT_NE(NSColor::selectedControlColor()->blueComponent(), NSColor::selectedControlColor()->redComponent());
}

TEST_F(MacAppKitValues, CursorsAreSharedAndOneIsCurrent) {
    // Before any set() call, the arrow is the current cursor.
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::arrowCursor());
    NSCursor::pointingHandCursor()->set();
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::pointingHandCursor());
    EXPECT_EQ(NSCursor::IBeamCursor()->Name(), "IBeamCursor");
}

TEST_F(MacAppKitValues, FontsMapToTheirFamilysFacesAndStepThroughItsWeights) {
    // An unknown face name gives nullptr rather than a fallback font.
    EXPECT_EQ(NSFont::fontWithName(hostmac::AutoreleasedString("No Such Face"), 12), nullptr);
    NSFont* helvetica = NSFont::fontWithName(hostmac::AutoreleasedString("Helvetica"), 16);
    ASSERT_NE(helvetica, nullptr);
    // Helvetica is served by the DejaVuSans face, while the requested size is kept.
    EXPECT_EQ(hostmac::Utf8(helvetica->fontName()), "DejaVuSans");
    EXPECT_EQ(helvetica->pointSize(), 16);
    NSFont* system = NSFont::systemFontOfSize(0);
    // A size of 0 asks for the system font size.
    EXPECT_EQ(system->pointSize(), NSFont::systemFontSize());
    EXPECT_EQ(hostmac::Utf8(system->familyName()), "Lucida Grande");

    NSFontManager* manager = NSFontManager::sharedFontManager();
    // Weights step through the family's faces: 5 goes up to 9 and down to 3, and bold stays at 9.
    EXPECT_EQ(manager->weightOfFont(helvetica), 5);
    NSFont* bolder = manager->convertWeight(true, helvetica);
    EXPECT_EQ(manager->weightOfFont(bolder), 9) << "the next face of the family";
    EXPECT_EQ(manager->convertWeight(true, bolder), bolder) << "none above bold";
    EXPECT_EQ(manager->weightOfFont(manager->convertWeight(false, helvetica)), 3);
    NSFont* mono = NSFont::fontWithName(hostmac::AutoreleasedString("Monaco"), 12);
    EXPECT_EQ(manager->convertWeight(false, mono), mono) << "no lighter face in the monospaced family";
    // Adding the italic trait to the bold face keeps bold, giving the bold-oblique face.
    NSFont* italic = manager->convertFont(bolder, NSItalicFontMask);
    EXPECT_EQ(hostmac::Utf8(italic->fontName()), "DejaVuSans-BoldOblique");
    EXPECT_EQ(manager->traitsOfFont(italic), NSItalicFontMask | NSBoldFontMask);
    EXPECT_GT(helvetica->ascender(), 0);
    EXPECT_LT(helvetica->descender(), 0);
    EXPECT_LT(helvetica->ascender() - helvetica->descender(), 2 * helvetica->pointSize()) << "FreeType's metrics";

    sim::DisplaySettings display = machine->State<sim::Display>().Settings();
    display.fontMode = sim::FontMode::Fixed;
    machine->State<sim::Display>().SetSettings(display);
    // In fixed mode a 16-point font's ascender is 16 - 16/5 = 16 - 3 = 13, and its descender is
    // -3.
    EXPECT_EQ(helvetica->ascender(), 16 - 16 / 5) << "the display's fixed font stands in for every face";
    EXPECT_EQ(helvetica->descender(), -(16 / 5));
}

TEST_F(MacAppKitValues, PredefinedCharacterSetsFollowTheUnicodeCategories) {
    // Each row gives one character that is in the predefined set and one that is not.
    const struct {
        CFCharacterSetPredefinedSet set;
        UniChar in;
        UniChar out;
    } cases[] = {
        {kCFCharacterSetLetter, u'\u00E9', u'1'},           {kCFCharacterSetDecimalDigit, u'\u0663', u'x'},
        {kCFCharacterSetWhitespace, u'\t', u'\n'},           {kCFCharacterSetWhitespaceAndNewline, u'\u2028', u'_'},
        {kCFCharacterSetPunctuation, u'!', u'+'},            {kCFCharacterSetSymbol, u'+', u'!'},
        {kCFCharacterSetControl, u'\u200E', u' '},           {kCFCharacterSetIllegal, u'\u0378', u'a'},
    };
    for (const auto& c : cases) {
        CFCharacterSetRef set = CFCharacterSetGetPredefined(c.set);
        EXPECT_TRUE(CFCharacterSetIsCharacterMember(set, c.in)) << c.set;
        EXPECT_FALSE(CFCharacterSetIsCharacterMember(set, c.out)) << c.set;
    }
    // The set holds exactly the string's characters, so membership is case-sensitive. It is made
    // by a Create call, hence the CFRelease.
    CFCharacterSetRef hex = CFCharacterSetCreateWithCharactersInString(kCFAllocatorDefault, CFSTR("0123456789abcdef"));
    EXPECT_TRUE(CFCharacterSetIsCharacterMember(hex, u'c'));
    EXPECT_FALSE(CFCharacterSetIsCharacterMember(hex, u'C'));
    CFRelease(hex);
}

}  // namespace
