// Dates and times in the words of a locale, through the system's date and time formats.
#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "host/win/types.h"
#include "sxi/core/DateTime.h"
#include "tests/sxi/core/DateTimeTestSupport.h"
#include "tests/sxi/core/TextTestSupport.h"

namespace {

using Sxi::DateTime;
using Sxi::String;

// Converts to UTF-8 so results compare as plain strings.
std::string Text(const String& s) { return texttest::Utf8(s); }

using datetest::At;

TEST(SxiDateTime, LocalizedTexts) {
    sim::ScopedMachine machine;
    DateTime a = At(2012, 5, 1, 14, 5, 9);
    using namespace Sxi::LocalizedFlag;
    // Flags of 0 give the full forms, Short gives the short forms, and Omit drops a part. The time
    // always comes before the date, with a space between them.
    EXPECT_EQ(Text(a.ToLocalizedString(Sxi::Locale(1033), 0, 0)), "2:05:09 PM Tuesday, May 01, 2012");
    EXPECT_EQ(Text(a.ToLocalizedString(Sxi::Locale(1033), Short, Short)), "2:05 PM 5/1/2012");
    EXPECT_EQ(Text(a.ToLocalizedString(Sxi::Locale(1031), Short, Omit)), "01.05.2012");
    EXPECT_EQ(Text(a.ToLocalizedString(Sxi::Locale(1033), Omit, 0)), "2:05:09 PM");
    EXPECT_EQ(Text(a.ToLocalizedString(Sxi::Locale(1033), Omit, Omit)), "");
    // A default Locale or a default DateTime gives empty text rather than a fallback.
    EXPECT_EQ(Text(a.ToLocalizedString(Sxi::Locale(), 0, 0)), "");
    EXPECT_EQ(Text(DateTime().ToLocalizedString(Sxi::Locale(1033), 0, 0)), "");
    // Without a count, every date-format call fails, so only the time part is left.
    machine->failures().Fail("GetDateFormatW", ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Text(a.ToLocalizedString(Sxi::Locale(1033), 0, 0)), "2:05:09 PM") << "a failed part is left out";
}

}  // namespace
