// The Windows half of String's locale-dependent operations: collation, case mapping and number
// formats through the system's national-language support.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/sim/Machine.h"
#include "host/win/types.h"
#include "sxi/core/Locale.h"
#include "sxi/core/String.h"
#include "tests/sxi/core/TextTestSupport.h"

namespace {

using Sxi::String;
using texttest::Units;

TEST(StringFormat, LocaleNumbers) {
    sim::ScopedMachine machine;
    const struct {
        int32_t value;
        uint32_t lcid;
        const char16_t* expected;
    } cases[] = {
        {1234567, 0x0409, u"1,234,567"},
        {-1234567, 0x0409, u"-1,234,567"},
        {1234567, 0x0407, u"1.234.567"},
        {1234567, 0x040C, u"1\u00A0234\u00A0567"},
        {1234567, 0x0439, u"12,34,567"},   // grouping 3;2;0
        {-1234, 0x0401, u"1,234-"},         // negative order 3
        {999, 0x0409, u"999"},
        {0, 0x0409, u"0"},
        {INT32_MIN, 0x0409, u"-2,147,483,648"},
        {1234567, 0x0999, u"1234567"},      // unknown locale: the plain text
    };
    // Each locale's own grouping, separators and negative form shape the text; an unknown locale
    // gives the plain digits, and a default Locale gives an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(Units(String::FormatNumber(c.value, Sxi::Locale(c.lcid))), c.expected) << c.lcid << " " << c.value;
    EXPECT_TRUE(String::FormatNumber(5, Sxi::Locale()).IsEmpty());

    // Whether the first GetNumberFormatW call fails, or with skip 1 only the second, the result
    // falls back to the plain digits.
    machine->failures().Fail("GetNumberFormatW", ERROR_OUTOFMEMORY, 1);
    EXPECT_EQ(Units(String::FormatNumber(1234567, Sxi::Locale(0x0409))), u"1234567") << "a failed call: plain text";
    machine->failures().Fail("GetNumberFormatW", ERROR_OUTOFMEMORY, 1, /*skip=*/1);
    EXPECT_EQ(Units(String::FormatNumber(1234567, Sxi::Locale(0x0409))), u"1234567") << "the second call fails";
    // A grouping of 30 splits off only the last three digits, so 1234567 becomes 1234,567.
    machine->failures().Fail("GetLocaleInfoW", ERROR_OUTOFMEMORY);
    EXPECT_EQ(Units(String::FormatNumber(1234567, Sxi::Locale(0x0407))), u"1234,567")
        << "unreadable settings: grouping 30, '.' and ','";
}

TEST(String, LocaleComparisonGoesToThePlatform) {
    sim::ScopedMachine machine;
    Sxi::Locale english(0x0409);
    // Compare returns -1, 0 or 1 in the platform's linguistic order, and a null String sorts
    // before any text.
    EXPECT_EQ(String::Compare("a", "B", english), -1) << "linguistic, not ordinal";
    EXPECT_EQ(String::Compare("a", "A", english), -1) << "lower case first";
    EXPECT_EQ(String::Compare("a", "A", english, 1), 0) << "flag 1 ignores case";
    EXPECT_EQ(String::Compare("coop", "co-op", english), -1);
    EXPECT_EQ(String::Compare("b", "a", Sxi::Locale()), 0) << "a null locale";
    EXPECT_EQ(String::Compare(String(), "a", english), -1);
    EXPECT_EQ(String::Compare("a", String(), english), 1);
    // A null locale, an unknown locale and one failed CompareStringW all give 0, so 0 alone does
    // not prove equality; the next call, no longer failing, gives 1.
    EXPECT_EQ(String::Compare("b", "a", Sxi::Locale(0x0999)), 0) << "an unknown locale fails: 0";
    machine->failures().Fail("CompareStringW", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(String::Compare("b", "a", english), 0) << "a failing platform call gives 0";
    EXPECT_EQ(String::Compare("b", "a", english), 1);
}

TEST(StringTransform, LocaleCaseGoesToThePlatform) {
    sim::ScopedMachine machine;
    Sxi::Locale english(0x0409);
    EXPECT_EQ(Units(String(u"\u00C9T\u00C9 \u0394\u0399\u0391").ToLower(english)), u"\u00E9t\u00E9 \u03B4\u03B9\u03B1");
    EXPECT_EQ(Units(String(u"stra\u00DFe").ToUpper(Sxi::Locale(0x0407))), u"")
        << "ß would need two units in upper case: the mapping fails";
    EXPECT_EQ(Units(String(u"caf\u00E9").ToUpper(english)), u"CAF\u00C9");
    String s("Text");
    // The Units() pointers are compared, so the result shares the receiver's storage rather than
    // holding a copy.
    EXPECT_EQ(s.ToLower(Sxi::Locale()).Units(), s.Units()) << "a null locale returns the receiver";
    EXPECT_TRUE(String().ToUpper(english).IsEmpty());
    // One failed LCMapStringW empties the result instead of returning the text unchanged.
    machine->failures().Fail("LCMapStringW", ERROR_OUTOFMEMORY, 1);
    EXPECT_TRUE(s.ToUpper(english).IsEmpty());
}

TEST(StringTransform, TitleCase) {
    sim::ScopedMachine machine;
    Sxi::Locale english(0x0409);
    // Leading spaces are kept and only a word's first unit is raised, so "(fRANCE)" becomes
    // "(france)"; the surrogate pair stays as it is.
    EXPECT_EQ(Units(String(" hELLO wORLD").ToTitleCase(english)), u" Hello World");
    EXPECT_EQ(Units(String(u"fran\u00C7AIS (fRANCE)").ToTitleCase(english)), u"Fran\u00E7ais (france)");
    EXPECT_EQ(Units(String(u"\u0440\u0443\u0441\u0441\u043A\u0438\u0439").ToTitleCase(english)),
              u"\u0420\u0443\u0441\u0441\u043A\u0438\u0439");
    EXPECT_EQ(Units(String(u"\U0001F600x").ToTitleCase(english)), u"\U0001F600x") << "a pair is mapped as one";
    String s("keep");
    EXPECT_EQ(s.ToTitleCase(Sxi::Locale()).Units(), s.Units());
    // With skip 2 only the third LCMapStringW call fails, and that alone empties the result, so
    // title-casing "abcd" makes at least three mapping calls.
    machine->failures().Fail("LCMapStringW", ERROR_OUTOFMEMORY, 1, /*skip=*/2);
    EXPECT_TRUE(String("abcd").ToTitleCase(english).IsEmpty()) << "any failed mapping";
}

}  // namespace
