// Dates and times in the words of a locale, through the system's date formatter.
#include <gtest/gtest.h>

#include <string>

#include "host/sim/MacIdentity.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/DateTime.h"
#include "sxi/core/Locale.h"
#include "tests/sxi/mac/system/MacMachine.h"

namespace {

using Sxi::DateTime;
using Sxi::Locale;
using Sxi::String;

// Encodes the string as UTF-8 with no terminator byte, so the result compares with a literal by
// its characters alone.
std::string Utf8(const String& text) {
    Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

class MacDateTimeLocalized : public mactest::MacMachine {};

// Berlin is two hours ahead here, so 14:05:09 UTC reads 4:05:09 PM, or 16:05 in the 24-hour
// locales. The GMT offset appears only with the full time style (flag 0). Omit for both parts
// leaves nothing.
TEST_F(MacDateTimeLocalized, TheFlagsChooseTheFormattersStyles) {
    ASSERT_TRUE(sim::SetMacTimeZone(*machine, "Europe/Berlin"));
    const DateTime at = DateTime::FromAbsoluteTime(357561000.0 + 3 * 3600 + 35 * 60 + 9);  // 14:05:09 UTC
    using namespace Sxi::LocalizedFlag;
    struct Case {
        uint32_t lcid, dateFlags, timeFlags;
        const char* text;
    } cases[] = {
        {1033, 0, 0, "May 1, 2012 4:05:09 PM GMT+02:00"},
        {1033, Short, Short, "5/1/12 4:05 PM"},
        {1033, Omit, 0, "4:05:09 PM GMT+02:00"},
        {1033, Omit, Short, "4:05 PM"},
        {1033, Short, Omit, "5/1/12"},
        {1033, Omit, Omit, ""},
        {1031, Short, Omit, "01.05.12"},
        {1031, 0, Short, "1. Mai 2012 16:05"},
        {2057, Short, Short, "01/05/2012 16:05"},
    };
    // On failure, each row prints its LCID and both flags, so the failing case can be told apart
    // from the others.
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(at.ToLocalizedString(Locale::FromLcid(c.lcid), c.dateFlags, c.timeFlags)), c.text)
            << c.lcid << " " << c.dateFlags << "/" << c.timeFlags;

    // A null locale, an invalid instant and a formatter that cannot be created each yield an empty
    // text rather than an error.
    EXPECT_EQ(Utf8(at.ToLocalizedString(Locale(), 0, 0)), "") << "the null locale";
    EXPECT_EQ(Utf8(DateTime().ToLocalizedString(Locale::FromLcid(1033), 0, 0)), "") << "an invalid instant";
    // Makes the simulated CFDateFormatterCreate fail, so the next call below finds no formatter.
    machine->failures().Fail("CFDateFormatterCreate", 1, 1);
    EXPECT_EQ(Utf8(at.ToLocalizedString(Locale::FromLcid(1033), 0, 0)), "") << "no formatter";
}

}  // namespace
