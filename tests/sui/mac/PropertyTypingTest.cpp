// The typing of property texts (the shared definition's readers, the Mac's colours and cursors),
// the defaults sets and the global defaults.
#include "tests/sui/mac/MacSuiTest.h"

#include <cstdio>

#include "host/mac/NSColor.h"
#include "host/mac/NSCursor.h"
#include "sui/core/SuiText.h"
#include "sui/mac/lib/util/SUIDefaults.h"
#include "sui/mac/lib/util/SUIPropertyParser.h"

namespace suimactest {
namespace {

// A typed value as one comparable text.
std::string Describe(NSObject* value) {
    // A null result means the text was refused, so it prints as "none".
    if (!value) return "none";
    // Text is tested first, then colour, cursor and number; anything else prints as "other".
    if (auto* text = SUIAs<NSString>(value)) return "text " + std::string(text->UTF8String());
    if (auto* color = SUIAs<NSColor>(value)) {
        char out[32];
        // Three decimals make the components comparable as text, as in the 0.502 expected for
        // grey.
        std::snprintf(out, sizeof out, "color %.3f %.3f %.3f %.3f", color->redComponent(), color->greenComponent(),
                      color->blueComponent(), color->alphaComponent());
        return out;
    }
    if (auto* cursor = SUIAs<NSCursor>(value)) return "cursor " + cursor->Name();
    if (auto* number = SUIAs<NSNumber>(value)) {
        // %g prints 12.5 as "12.5" and a whole float such as 13 as "13". The font size check near
        // the end depends on this.
        if (number->IsFloat()) {
            char out[32];
            std::snprintf(out, sizeof out, "float %g", number->doubleValue());
            return out;
        }
        return "number " + std::to_string(number->Integer());
    }
    return "other";
}

using MacPropertyTyping = MacSuiTest;

TEST_F(MacPropertyTyping, TextsAreTypedAsTheSharedDefinitionReadsThem) {
    struct Case {
        const char16_t* name;
        const char16_t* text;
        const char* typed;
    };
    // Integers accept decimal, 0x hex and an @ prefix, but no fraction. Booleans and enumeration
    // names are case-sensitive, though spaces before false are allowed. Colours take six-digit hex
    // in either case or names in any case, but not the three-digit form. SizeNWSE is accepted as
    // the arrow, while an unknown cursor name is refused. Id and unlisted names keep their text
    // exactly, including spaces and ~.
    const Case cases[] = {
        {u"PaddingTop", u"12", "number 12"},
        {u"PaddingTop", u"0x1F", "number 31"},
        {u"PaddingTop", u"@7", "number 7"},
        {u"PaddingTop", u"-3", "number -3"},
        {u"PaddingTop", u"12.9", "none"},
        {u"PaddingTop", u"abc", "none"},
        {u"Visible", u"true", "number 1"},
        {u"Visible", u"  false", "number 0"},
        {u"Visible", u"True", "none"},
        {u"FontSize", u"12.5", "float 12.5"},
        {u"FontSize", u"12,5", "none"},
        {u"HorizontalAlignment", u"Center", "number 1"},
        {u"HorizontalAlignment", u"center", "none"},
        {u"LayoutDirection", u"RightToLeft", "number 1"},
        {u"LayoutDirection", u"Inherited", "none"},
        {u"TextColor", u"#ff0000", "color 1.000 0.000 0.000 1.000"},
        {u"TextColor", u"#FF0000", "color 1.000 0.000 0.000 1.000"},
        {u"TextColor", u"Red", "color 1.000 0.000 0.000 1.000"},
        {u"TextColor", u"red", "color 1.000 0.000 0.000 1.000"},
        {u"TextColor", u"grey", "color 0.502 0.502 0.502 1.000"},
        {u"TextColor", u"Clear", "color 0.000 0.000 0.000 0.000"},
        {u"TextColor", u"CLEAR", "color 0.000 0.000 0.000 0.000"},
        {u"TextColor", u"#f00", "none"},
        {u"TextColor", u"NoSuchColour", "none"},
        {u"Cursor", u"Hand", "cursor pointingHandCursor"},
        {u"Cursor", u"SizeNWSE", "cursor arrowCursor"},
        {u"Cursor", u"Spinner", "none"},
        {u"Id", u"~not a binding here", "text ~not a binding here"},
        {u"Unlisted", u" kept as written ", "text  kept as written "},
    };
    SUIPropertyParser* parser = SUIPropertyParser::globalParser();
    for (const Case& c : cases) {
        SuiString error;
        // TypeValue returns null for a refused text and writes the reason into error.
        SUIRef<NSObject> typed = parser->TypeValue(c.text, c.name, &error);
        EXPECT_EQ(Describe(typed.get()), c.typed) << SUIUtf8(c.name) << "=" << SUIUtf8(c.text);
        // Every refused text except Inherited must come with the standard message naming both the
        // text and the property. Inherited is left out of that check.
        if (!typed && !StringsEqual(c.text, u"Inherited")) {
            SuiString expected;
            expected.Format(u"'%1' is not a valid value for the '%2' property.", c.text, c.name);
            EXPECT_STREQ(SUIUtf8(error.c_str()).c_str(), SUIUtf8(expected.c_str()).c_str());
        }
    }
    // Pins the parser's property table at 192 entries, so adding or dropping a property shows up
    // here.
    EXPECT_EQ(SUIPropertyParser::PropertyCount(), 192);
}

// Names from the shared system and theme colour set map to Mac system colours, compared with
// isEqual.
TEST_F(MacPropertyTyping, SharedSystemAndThemeColoursBecomeMacSystemColours) {
    SUIPropertyParser* parser = SUIPropertyParser::globalParser();
    EXPECT_TRUE(parser->parseColor(u"SysWindowText")->isEqual(NSColor::textColor()));
    EXPECT_TRUE(parser->parseColor(u"SysGrayText")->isEqual(NSColor::disabledControlTextColor()));
    EXPECT_TRUE(parser->parseColor(u"ThemeSliderTickMark")->isEqual(NSColor::controlDarkShadowColor()));
    EXPECT_TRUE(parser->parseColor(u"ThemeEditActiveBorder")->isEqual(NSColor::controlShadowColor()));
}

// Unlike TypeValue, parseValue falls back instead of returning null. A bad enumeration gives 0, a
// bad colour opaque black, a bad cursor the arrow, and a bad integer keeps its text. These four
// fallbacks produce only three reports, the first of which names the enumeration.
TEST_F(MacPropertyTyping, AValueSetAtRunTimeThatDoesNotTypeIsReportedAndFallsBack) {
    SUIPropertyParser* parser = SUIPropertyParser::globalParser();
    EXPECT_EQ(Describe(parser->parseValue(u"center", u"HorizontalAlignment").get()), "number 0");
    EXPECT_EQ(Describe(parser->parseValue(u"nope", u"TextColor").get()), "color 0.000 0.000 0.000 1.000");
    EXPECT_EQ(Describe(parser->parseValue(u"SizeAllWays", u"Cursor").get()), "cursor arrowCursor");
    EXPECT_EQ(Describe(parser->parseValue(u"x", u"PaddingTop").get()), "text x") << "kept as written";
    ASSERT_EQ(handler->failures.size(), 3u);
    EXPECT_EQ(handler->failures[0], "Failed to parse center for enumerated property HorizontalAlignment");

    // The reverse lookup turns index 2 of VerticalAlignment into Bottom. Index 3 is past its names
    // and gives null. A property that is not enumerated also gives null, and it is reported.
    EXPECT_EQ(SUIPropertyParser::stringValueForEnumeratedProperty(2, u"VerticalAlignment"), std::u16string(u"Bottom"));
    EXPECT_EQ(SUIPropertyParser::stringValueForEnumeratedProperty(3, u"VerticalAlignment"), nullptr);
    EXPECT_EQ(SUIPropertyParser::stringValueForEnumeratedProperty(0, u"Text"), nullptr);
    EXPECT_EQ(handler->failures.back(), "Text is not an enum property.");
}

// A lookup checks the set's own values first, then its bases from the last one added. Because b
// was added after a, MinWidth is b's 3, while MinHeight exists only in a. Values are typed by
// property, so "3" comes back as a number.
TEST_F(MacPropertyTyping, DefaultsSearchTheirOwnValuesThenTheLastBaseFirst) {
    auto a = SUIRef<SUIDefaults>::Adopt(SUIDefaults::defaultsWithValuesAndKeys({{u"1", u"MinWidth"}, {u"2", u"MinHeight"}}));
    auto b = SUIRef<SUIDefaults>::Adopt(SUIDefaults::defaultsWithValuesAndKeys({{u"3", u"MinWidth"}}));
    auto element = SUIRef<SUIDefaults>::Adopt(SUIDefaults::defaultsWithValuesAndKeys({{u"4", u"MaxWidth"}}));
    element->addBaseDefaults(a.get());
    element->addBaseDefaults(b.get());
    EXPECT_EQ(Describe(element->objectForKey(u"MinWidth")), "number 3");
    EXPECT_EQ(Describe(element->objectForKey(u"MinHeight")), "number 2");
    EXPECT_EQ(Describe(element->objectForKey(u"MaxWidth")), "number 4");
    EXPECT_EQ(element->objectForKey(u"Id"), nullptr);

    // Bases that share bases: each set is searched once per lookup, so a lattice of sets stays cheap.
    SUIRef<SUIDefaults> layer = SUIRef<SUIDefaults>::Adopt(SUIDefaults::defaults());
    for (int depth = 0; depth < 64; ++depth) {
        auto left = SUIRef<SUIDefaults>::Adopt(SUIDefaults::defaults());
        auto right = SUIRef<SUIDefaults>::Adopt(SUIDefaults::defaults());
        left->addBaseDefaults(layer.get());
        right->addBaseDefaults(layer.get());
        layer = SUIRef<SUIDefaults>::Adopt(SUIDefaults::defaults());
        layer->addBaseDefaults(left.get());
        layer->addBaseDefaults(right.get());
    }
    EXPECT_EQ(layer->objectForKey(u"Missing"), nullptr);  // 2^64 paths without the visited set
}

// The global set answers each of these properties with a typed value, and none of the lookups
// reports a failure.
TEST_F(MacPropertyTyping, TheGlobalDefaultsAnswerEveryProperty) {
    SUIDefaults* global = SUIDefaults::globalDefaults();
    EXPECT_EQ(Describe(global->objectForKey(u"Id")), "text ");
    EXPECT_EQ(Describe(global->objectForKey(u"PaddingTop")), "number 0");
    EXPECT_EQ(Describe(global->objectForKey(u"Opacity")), "number 255");
    EXPECT_EQ(Describe(global->objectForKey(u"SelectedIndex")), "number -1");
    EXPECT_EQ(Describe(global->objectForKey(u"Color")), "color 0.000 0.000 0.000 1.000");
    EXPECT_EQ(Describe(global->objectForKey(u"Visible")), "number 1");
    EXPECT_EQ(Describe(global->objectForKey(u"Cursor")), "cursor arrowCursor");
    // The expected text uses the integer part of the system font size. It matches Describe's %g
    // output only while that size is a whole number.
    EXPECT_EQ(Describe(global->objectForKey(u"FontSize")), "float " + std::to_string(static_cast<int>(NSFont::systemFontSize())));
    EXPECT_EQ(Describe(global->objectForKey(u"LayoutDirection")), "number 0");
    EXPECT_EQ(Describe(global->objectForKey(u"VerticalAlignment")), "number 0");
    EXPECT_TRUE(handler->failures.empty());

    // By type alone an enumeration has no value: reported, then the empty text.
    auto types = SUIRef<SUITypeDefaults>::Adopt(SUITypeDefaults::typeDefaults());
    EXPECT_EQ(Describe(types->objectForKey(u"VerticalAlignment")), "text ");
    // The failure list must hold exactly one entry, the text false.
    EXPECT_EQ(handler->failures, std::vector<std::string>{"false"});
    // AllowedCharacters answers with an object that is neither text, colour, cursor nor number.
    EXPECT_EQ(Describe(types->objectForKey(u"AllowedCharacters")), "other");
}

}  // namespace
}  // namespace suimactest
