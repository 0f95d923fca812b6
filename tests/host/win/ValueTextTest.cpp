// Text forms of values: GUIDs and OLE Automation floats.
#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "host/win/guid.h"
#include "host/win/nls.h"
#include "host/win/variant.h"

namespace {

// 38 characters plus the terminator: StringFromGUID2 returns 39, counting the terminator, and the
// first two bytes of Data4 form the fourth group.
TEST(WinValueText, GuidTextIsBracedUpperCase) {
    GUID guid{0x0123ABCD, 0x4567, 0x89EF, {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17}};
    WCHAR text[39];
    ASSERT_EQ(StringFromGUID2(guid, text, 39), 39);
    EXPECT_EQ(std::u16string(text), u"{0123ABCD-4567-89EF-A0B1-C2D3E4F50617}");
    // Only the first element is '#', the rest zero; 38 is one short of what is needed, so the call
    // returns 0.
    WCHAR poisoned[38] = {u'#'};
    EXPECT_EQ(StringFromGUID2(guid, poisoned, 38), 0);
    EXPECT_EQ(poisoned[0], u'#') << "untouched when it does not fit";
}

TEST(WinValueText, FloatsInTheInvariantAndGermanLocales) {
    sim::ScopedMachine machine;
    // Spaces around the number are allowed, the invariant locale reads commas as thousands
    // separators, German (0x0407) reads the comma as decimal point, and 1e39 is beyond float's
    // range.
    struct Case {
        const char16_t* text;
        LCID locale;
        HRESULT result;
        float value;
    } cases[] = {
        {u"1.5", LOCALE_INVARIANT, S_OK, 1.5f},
        {u" -2.25e1 ", LOCALE_INVARIANT, S_OK, -22.5f},
        {u"1,000.5", LOCALE_INVARIANT, S_OK, 1000.5f},
        {u"1,5", 0x0407, S_OK, 1.5f},
        {u"1.5x", LOCALE_INVARIANT, DISP_E_TYPEMISMATCH, 0},
        {u"", LOCALE_INVARIANT, DISP_E_TYPEMISMATCH, 0},
        {u"1e", LOCALE_INVARIANT, DISP_E_TYPEMISMATCH, 0},
        {u"1e39", LOCALE_INVARIANT, DISP_E_OVERFLOW, 0},
    };
    for (const Case& c : cases) {
        // Seeded with -1 so a success that wrote nothing would show.
        float value = -1;
        EXPECT_EQ(VarR4FromStr(c.text, c.locale, 0, &value), c.result);
        if (c.result == S_OK) {
            EXPECT_FLOAT_EQ(value, c.value);
        }
    }
    // 12345678 has more digits than the seven significant ones the output keeps, so it comes out
    // rounded in exponent form.
    struct Out {
        float value;
        LCID locale;
        const char16_t* text;
    } outs[] = {{1.5f, LOCALE_INVARIANT, u"1.5"}, {0.1f, LOCALE_INVARIANT, u"0.1"}, {12345678.0f, LOCALE_INVARIANT, u"1.234568E+07"},
                {-2.5f, 0x0407, u"-2,5"}};
    for (const Out& o : outs) {
        BSTR text = nullptr;
        ASSERT_EQ(VarBstrFromR4(o.value, o.locale, 0, &text), S_OK);
        EXPECT_EQ(std::u16string(text), o.text);
        // Each BSTR returned is freed.
        SysFreeString(text);
    }
}

}  // namespace
