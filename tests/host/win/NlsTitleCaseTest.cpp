// LCMapStringW with LCMAP_TITLECASE: each word's first letter upper case, the rest lower case.
#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "host/win/nls.h"

namespace {

// Each source is passed with length -1, so it is read up to its terminator and the result is
// terminated too, which lets the buffer be compared as a whole string. The cases cover:
// all-capital input lowered after each first letter, parentheses and a hyphen starting new words,
// a word led by a digit whose letters stay lower ("2nd"), text without case left as it is, and
// leading spaces kept.
TEST(WinNlsTitleCase, FirstLetterOfEachWordUpperTheRestLower) {
    sim::ScopedMachine machine;
    struct Case {
        const char16_t* source;
        const char16_t* titled;
    };
    const Case cases[] = {
        {u"deutsch", u"Deutsch"},
        {u"ENGLISH (UNITED STATES)", u"English (United States)"},
        {u"portugu\u00EAs (brasil)", u"Portugu\u00EAs (Brasil)"},
        {u"\u0440\u0443\u0441\u0441\u043A\u0438\u0439", u"\u0420\u0443\u0441\u0441\u043A\u0438\u0439"},
        {u"sr-latn 2nd", u"Sr-Latn 2nd"},
        {u"\u4E2D\u6587(\u7B80\u4F53)", u"\u4E2D\u6587(\u7B80\u4F53)"},
        {u"  x", u"  X"},
    };
    for (const Case& c : cases) {
        char16_t buffer[64] = {};
        const int length = LCMapStringW(0x0409, LCMAP_TITLECASE, c.source, -1, buffer, 64);
        ASSERT_GT(length, 0);
        EXPECT_EQ(std::u16string(buffer), c.titled);
    }
    // Two units cannot hold the three mapped characters, so the call returns 0 and sets the last
    // error rather than writing a part.
    char16_t small[2];
    EXPECT_EQ(LCMapStringW(0x0409, LCMAP_TITLECASE, u"abc", 3, small, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // Setting version 5.1 on the running machine makes the same call reject the flag, so the check
    // uses the version current at the call, not the one at start.
    machine->os.major = 5;
    machine->os.minor = 1;
    EXPECT_EQ(LCMapStringW(0x0409, LCMAP_TITLECASE, u"abc", 3, small, 2), 0) << "Windows XP has no title case";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

}  // namespace
