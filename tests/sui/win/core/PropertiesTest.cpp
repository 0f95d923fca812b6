/*
 * Checks global settings and lookup tables of the core: DPI scaling of lengths, registered result
 * messages, NameList growth, named colours, colour references, and the name search of
 * PropertyTable. DPI override, scaling and named colours are global state. The framework change
 * counters, per FrameworkChange kind, count each change that has an effect. TableProbe records
 * which row's setter a name reached, so a lookup can be checked by the log it leaves behind.
 */
#include "sui/win/core/LengthScaling.h"
#include "sui/win/core/PixelArithmetic.h"
#include "sui/win/core/Properties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/sim/Display.h"
#include "sui/core/EnumTables.h"
#include "sui/core/PropertyValues.h"
#include "sui/win/core/Color.h"
#include "sui/win/core/FrameworkChanges.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace {

using suitest::U16Text;
using suitest::Utf8;
using PropertiesTest = suitest::FrameworkTest;

// A negative length is a device-pixel count: it comes back as its magnitude and is never scaled.
// kNoLimit passes through unchanged.
TEST_F(PropertiesTest, DpiScalingOfLengths) {
    EXPECT_EQ(LengthToPixels(-7), 7);
    EXPECT_EQ(LengthToPixels(kNoLimit), kNoLimit);
    int changes = GetFrameworkChangeCount(FrameworkChange::Settings);
    EXPECT_EQ(LengthToPixels(10), 10) << "off by default";
    SetDpiOverride(120);
    SetDpiScaling(true);
    // Each of the two setter calls counts one Settings change.
    EXPECT_EQ(GetFrameworkChangeCount(FrameworkChange::Settings), changes + 2);
    // At 120 dpi a length scales by 120/96: 10 gives 12 (12.5 truncated) and 1000 gives 1250.
    EXPECT_EQ(LengthToPixels(10), 12);
    EXPECT_EQ(LengthToPixels(1000), 1250) << "beyond the table";
    EXPECT_EQ(LengthToPixels(-10), 10) << "device pixels are never scaled";
    // An override of 0 falls back to the screen's resolution.
    SetDpiOverride(0);
    EXPECT_EQ(LengthToPixels(10), 10) << "the screen's 96 dots per inch";
    // A new screen resolution reaches the scaling through the settings watcher's refresh.
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.dpi = 144; });
    EXPECT_EQ(LengthToPixels(10), 15);
    // With scaling off, lengths stay the same whatever the override.
    SetDpiScaling(false);
    SetDpiOverride(-5);
    EXPECT_EQ(LengthToPixels(10), 10);
}

// Scaled up, a huge length stops one below "no limit" and never comes out smaller than a shorter one.
TEST_F(PropertiesTest, ScaledHugeLengthsStopBelowNoLimitAndNeverShrink) {
    // The first row gives 1717986916 × 120 / 96 = 2147483645. Each larger length clamps to
    // kMaxPixels, while kNoLimit stays kNoLimit.
    SetDpiOverride(120);
    SetDpiScaling(true);
    const struct {
        Length length;
        int32_t pixels;
    } cases[] = {
        {1717986916, 2147483645},  // the last length whose product fits
        {1717986917, kMaxPixels}, {1717986918, kMaxPixels}, {2000000000, kMaxPixels}, {kMaxPixels, kMaxPixels},
        {kNoLimit, kNoLimit},      {0, 0},                  {-12, 12},              {-kMaxPixels, kMaxPixels},
    };
    for (const auto& c : cases) EXPECT_EQ(LengthToPixels(c.length), c.pixels) << c.length;
    // Growing lengths, thickest where the product passes the 32-bit range.
    std::vector<Length> lengths;
    // The loop works in int64_t, so `length * 5 / 4 + 1` cannot overflow before it is compared
    // with kNoLimit.
    for (int64_t length = 1; length < kNoLimit; length = length * 5 / 4 + 1) lengths.push_back(static_cast<Length>(length));
    for (Length length = 1717986900; length <= 1717986940; ++length) lengths.push_back(length);
    lengths.push_back(kMaxPixels);
    std::sort(lengths.begin(), lengths.end());
    // Sorted lengths must give pixel counts that never decrease, including across the clamp point
    // covered by the dense run 1717986900..1717986940.
    for (size_t i = 1; i < lengths.size(); ++i)
        EXPECT_GE(LengthToPixels(lengths[i]), LengthToPixels(lengths[i - 1])) << lengths[i - 1] << " then " << lengths[i];
    SetDpiScaling(false);
    SetDpiOverride(0);
}

TEST_F(PropertiesTest, ResultMessagesAndNameLists) {
    // Code 4 has its own message. 14 and -5 fall back to the unknown-error text.
    EXPECT_EQ(std::u16string(GetSuiResultMessage(4)), u"The value is not valid for the property.");
    EXPECT_EQ(std::u16string(GetSuiResultMessage(14)), u"An unknown error occurred.");
    EXPECT_EQ(std::u16string(GetSuiResultMessage(-5)), u"An unknown error occurred.");
    // Registered messages get negative codes in order: -1, then -2. An empty message gets result 1
    // instead of a new code.
    EXPECT_EQ(RegisterSuiResultMessage(u"'Popup' elements can only be shown using ShowModal()."), -1);
    EXPECT_EQ(RegisterSuiResultMessage(u"second"), -2);
    EXPECT_EQ(RegisterSuiResultMessage(u""), 1);
    EXPECT_EQ(std::u16string(GetSuiResultMessage(-1)), u"'Popup' elements can only be shown using ShowModal().");

    NameList names;
    ASSERT_TRUE(names.Append(u"b"));
    // Capacity starts at 4 and doubles to 8 once a fifth entry is added.
    EXPECT_EQ(names.GetCapacity(), 4);
    // Inserting at 0 puts "a" before "b", and index 99 is past the end, so it appends. This gives
    // a, b, c, then three x's, six entries in all, so Get(6) is null.
    ASSERT_TRUE(names.Append(u"a", 0));
    ASSERT_TRUE(names.Append(u"c", 99));
    for (int i = 0; i < 3; ++i) names.Append(u"x");
    EXPECT_EQ(names.GetCapacity(), 8);
    EXPECT_EQ(std::u16string(names.Get(0)), u"a");
    EXPECT_EQ(std::u16string(names.Get(2)), u"c");
    EXPECT_EQ(names.Get(6), nullptr);
}

TEST_F(PropertiesTest, NamedColoursAndTheirReferences) {
    int changes = GetFrameworkChangeCount(FrameworkChange::Colors);
    // A new name gets a negative reference value, here -31. Defining it changes no Colors count.
    Color brand = DefineNamedColor(u"red", 0x10, 0x20, 0x30);
    EXPECT_EQ(brand.value, -31);
    EXPECT_EQ(GetFrameworkChangeCount(FrameworkChange::Colors), changes) << "a new name changes nothing shown";
    Color parsed;
    ASSERT_TRUE(ParseColorValue(u"red", parsed)) << "a defined name parses";
    EXPECT_EQ(parsed.value, brand.value);
    EXPECT_TRUE(brand.IsNamedColorReference());
    // A named reference converts to a palette-flagged COLORREF with red in the low byte: 0x10,
    // 0x20, 0x30 become 0x02302010.
    EXPECT_EQ(ToColorRef(brand), 0x02302010u);
    // Redefining the name keeps the same value and counts one Colors change. Defining it again
    // with the same RGB counts none, yet references made earlier now convert to the new RGB.
    EXPECT_EQ(DefineNamedColor(u"red", 0x40, 0x50, 0x60).value, brand.value) << "the same Color again";
    EXPECT_EQ(GetFrameworkChangeCount(FrameworkChange::Colors), changes + 1);
    DefineNamedColor(u"red", 0x40, 0x50, 0x60);
    EXPECT_EQ(GetFrameworkChangeCount(FrameworkChange::Colors), changes + 1) << "no real change";
    EXPECT_EQ(ToColorRef(brand), 0x02605040u);
    SuiString text;
    ASSERT_TRUE(FormatColor(brand, text));
    EXPECT_EQ(U16Text(text), u"red");

    // Resetting a name to its default gives a transparent colour equal to Color{}.
    Color plain = SetNamedColorToDefault(u"Plain");
    EXPECT_TRUE(plain.IsTransparent()) << "the default colour has no value";
    // -40 is past the named list: it is not a reference and not transparent, and it converts to
    // the bare palette flag.
    EXPECT_FALSE(Color{-40}.IsNamedColorReference()) << "beyond the list";
    EXPECT_FALSE(Color{-40}.IsTransparent());
    EXPECT_EQ(ToColorRef(Color{-40}), 0x02000000u);
    // An empty name defines nothing and returns Color::kNone.
    EXPECT_EQ(DefineNamedColor(u"", 1, 2, 3).value, Color::kNone);
    EXPECT_EQ(GetColorCount(), 47);
    EXPECT_TRUE(ColorsEqual(plain, Color{}));
}

TEST_F(PropertiesTest, ColourReferencesOfTheSystemAndBlends) {
    EXPECT_EQ(ToColorRef(Color::Rgb(0xFF, 0x80, 0)), 0x020080FFu);
    // These negative values convert to system colours without the palette flag, while a
    // transparent Color{} converts to the bare flag.
    EXPECT_EQ(ToColorRef(Color{-9}), GetSysColor(COLOR_WINDOWTEXT)) << "no palette flag";
    EXPECT_EQ(ToColorRef(Color{-14}), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(ToColorRef(Color{-26}), GetSysColor(COLOR_ACTIVEBORDER)) << "a theme colour's fallback";
    EXPECT_EQ(ToColorRef(Color{}), 0x02000000u);
    // A blend weight of 128 moves white halfway to black. Transparent counts as black, so weight
    // 255 toward white still gives 0.
    EXPECT_EQ(BlendColors(Color::Rgb(255, 255, 255), Color::Rgb(0, 0, 0), 128).value, Color::Rgb(128, 128, 128).value);
    EXPECT_EQ(BlendColors(Color{}, Color::Rgb(255, 255, 255), 255).value, 0) << "transparent counts as black";
}

// A class table searched by name: the first row of a name sets, names it lacks go to the base,
// and the empty name is a name like any other.
struct TableProbe {
    std::u16string log;
    // Appends "row=value;" to the log. A null value is written as empty.
    int Mark(const char16_t* row, const WCHAR* value) {
        log += row;
        log += u"=";
        log += value ? value : u"";
        log += u";";
        return 0;
    }
};

// N picks the row letter, so the log shows which row's setter ran.
template <int N>
int TableProbeSet(TableProbe& probe, const WCHAR* value) {
    static const char16_t* const kRows[] = {u"A", u"B", u"C", u"D"};
    return probe.Mark(kRows[N], value);
}

// Rows A and C share a name, and only A may run. A prefix or a different case finds nothing and
// falls to the lambda, which returns 3.
TEST_F(PropertiesTest, TableRowsAreFoundByExactName) {
    static const PropertyRow<TableProbe> rows[] = {
        {u"Padding", &TableProbeSet<0>, nullptr},  {u"PaddingLeft", &TableProbeSet<1>, nullptr},
        {u"Padding", &TableProbeSet<2>, nullptr},  {u"", &TableProbeSet<3>, nullptr},
    };
    static const PropertyTable<TableProbe> table(rows);
    const struct {
        const WCHAR* name;
        const char16_t* log;
        int result;
    } cases[] = {
        {u"Padding", u"A=v;", 0},      // the first of two rows of one name
        {u"PaddingLeft", u"B=v;", 0},  // a longer name with the same start
        {u"PaddingLef", u"", 3},       // a prefix is no name
        {u"paddingleft", u"", 3},      // nor another case
        {u"", u"D=v;", 0},
        {nullptr, u"D=v;", 0},  // null is the empty name
    };
    for (const auto& c : cases) {
        TableProbe probe;
        // The lambda stands for the base table and gives the result for an unknown name.
        int result = table.Set(probe, c.name, u"v", [] { return 3; });
        EXPECT_EQ(result, c.result) << (c.name ? std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) : "null");
        EXPECT_EQ(probe.log, c.log);
    }

    // A table of many rows finds each of them.
    static PropertyRow<TableProbe> many[300];
    static std::u16string names[300];
    for (int i = 0; i < 300; ++i) {
        std::string digits = "Row" + std::to_string(i);
        names[i].assign(digits.begin(), digits.end());
        many[i] = {names[i].c_str(), i % 2 ? &TableProbeSet<1> : &TableProbeSet<0>, nullptr};
    }
    // Odd rows use setter 1 and log B; even rows use setter 0 and log A, so each log shows the
    // right row was found.
    static const PropertyTable<TableProbe> large(many);
    for (int i = 0; i < 300; ++i) {
        TableProbe probe;
        EXPECT_EQ(large.Set(probe, names[i].c_str(), u"x", [] { return 3; }), 0);
        EXPECT_EQ(probe.log, i % 2 ? u"B=x;" : u"A=x;");
    }
    TableProbe probe;
    // Row300 is one past the last row, so only the fallback answers.
    EXPECT_EQ(large.Set(probe, u"Row300", u"x", [] { return 3; }), 3);
}

}  // namespace
