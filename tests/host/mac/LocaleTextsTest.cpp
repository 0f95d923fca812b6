// Locale texts the SUI framework asks for: whole identifiers' display names, decimal numbers of
// every width the formatter takes, and inverted character sets.
#include <gtest/gtest.h>

#include "host/mac/CFCharacterSet.h"
#include "host/mac/CFLocale.h"
#include "tests/host/mac/MacTest.h"

namespace {

using MacLocaleTexts = mactest::MacTest;

// Builds a locale for displayLocale and asks it for the name of value under key. "(null)" stands
// for no name, and every object created here is released before returning.
std::string DisplayName(const char* displayLocale, CFLocaleKey key, const char* value) {
    CFStringRef identifier = hostmac::MakeString(displayLocale);
    CFLocaleRef locale = CFLocaleCreate(kCFAllocatorDefault, identifier);
    CFStringRef text = hostmac::MakeString(value);
    CFStringRef name = CFLocaleCopyDisplayNameForPropertyValue(locale, key, text);
    // The text is copied out before name is released.
    std::string out = name ? hostmac::Utf8(name) : "(null)";
    if (name) CFRelease(name);
    CFRelease(text);
    CFRelease(locale);
    CFRelease(identifier);
    return out;
}

TEST_F(MacLocaleTexts, IdentifiersAreNamedAsLanguageAndCountry) {
    EXPECT_EQ(DisplayName("de_DE", kCFLocaleIdentifier, "de_DE"), "Deutsch (Deutschland)");
    EXPECT_EQ(DisplayName("en_US", kCFLocaleIdentifier, "de_DE"), "German (Germany)");
    // A bare language code under kCFLocaleIdentifier gives only the language, with no country in
    // parentheses.
    EXPECT_EQ(DisplayName("de_DE", kCFLocaleIdentifier, "de"), "Deutsch");
    EXPECT_EQ(DisplayName("de_DE", kCFLocaleLanguageCode, "de"), "Deutsch");
    // An unknown language and country give no name at all.
    EXPECT_EQ(DisplayName("de_DE", kCFLocaleIdentifier, "xx_YY"), "(null)");
}

// Formats value, read as the given CFNumberType, with a decimal-style formatter for locale.
// "(null)" means the formatter gave no string.
std::string Formatted(const char* locale, CFNumberType type, const void* value) {
    CFStringRef identifier = hostmac::MakeString(locale);
    CFLocaleRef cfLocale = CFLocaleCreate(kCFAllocatorDefault, identifier);
    CFNumberFormatterRef formatter = CFNumberFormatterCreate(kCFAllocatorDefault, cfLocale, kCFNumberFormatterDecimalStyle);
    CFStringRef text = CFNumberFormatterCreateStringWithValue(kCFAllocatorDefault, formatter, type, value);
    std::string out = text ? hostmac::Utf8(text) : "(null)";
    if (text) CFRelease(text);
    CFRelease(formatter);
    CFRelease(cfLocale);
    CFRelease(identifier);
    return out;
}

TEST_F(MacLocaleTexts, DecimalNumbersOfEveryWidthAreGrouped) {
    int32_t small = -1234567;
    int64_t large = INT64_MIN;
    EXPECT_EQ(Formatted("en_US", kCFNumberSInt32Type, &small), "-1,234,567");
    // INT64_MIN, whose magnitude has no positive int64 counterpart, is printed in full with
    // de_DE's dot grouping.
    EXPECT_EQ(Formatted("de_DE", kCFNumberSInt64Type, &large), "-9.223.372.036.854.775.808");
    struct Case {
        double value;
        const char* text;
    };
    // In de_DE the decimal separator is a comma. 0.0004 rounds to 0 and 2.9999 to 3, while -0.25
    // keeps both places; 1e18 and NaN give no text.
    const Case reals[] = {{1234.5, "1.234,5"}, {0.0004, "0"}, {-0.25, "-0,25"}, {2.9999, "3"}, {1e18, "(null)"},
                          {std::numeric_limits<double>::quiet_NaN(), "(null)"}};
    for (const Case& c : reals) EXPECT_EQ(Formatted("de_DE", kCFNumberFloat64Type, &c.value), c.text) << c.value;
    int16_t other = 5;
    // SInt16 is not among the widths the formatter takes, so it gives no text.
    EXPECT_EQ(Formatted("en_US", kCFNumberSInt16Type, &other), "(null)");
}

TEST_F(MacLocaleTexts, AnInvertedSetHoldsEveryOtherCharacter) {
    CFCharacterSetRef digits = CFCharacterSetCreateWithCharactersInString(kCFAllocatorDefault, CFSTR("0123456789"));
    CFCharacterSetRef others = CFCharacterSetCreateInvertedSet(kCFAllocatorDefault, digits);
    CFRelease(digits);  // the inverted set keeps what it inverts
    EXPECT_FALSE(CFCharacterSetIsCharacterMember(others, u'7'));
    EXPECT_TRUE(CFCharacterSetIsCharacterMember(others, u'x'));
    // Inverting twice gives back the digits' membership.
    CFCharacterSetRef again = CFCharacterSetCreateInvertedSet(kCFAllocatorDefault, others);
    EXPECT_TRUE(CFCharacterSetIsCharacterMember(again, u'7'));
    EXPECT_FALSE(CFCharacterSetIsCharacterMember(again, u'x'));
    CFRelease(again);
    CFRelease(others);
}

}  // namespace
