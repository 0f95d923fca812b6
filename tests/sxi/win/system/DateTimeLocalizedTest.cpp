// Dates and times in the words of a locale, through the system's date and time formats.
#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "host/win/types.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/DateTime.h"

namespace {

using Sxi::DateTime;
using Sxi::DateTimeParts;
using Sxi::String;

std::string Text(const String& s) {
    auto bytes = s.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

DateTime At(uint32_t y, uint8_t mo, uint8_t d, uint8_t h = 0, uint8_t mi = 0, uint8_t s = 0, uint16_t ms = 0) {
    return DateTime::FromParts(DateTimeParts(y, mo, d, h, mi, s, ms));
}

TEST(SxiDateTime, LocalizedTexts) {
    sim::ScopedMachine machine;
    DateTime a = At(2012, 5, 1, 14, 5, 9);
    using namespace Sxi::LocalizedFlag;
    EXPECT_EQ(Text(a.ToLocalizedString(Sxi::Locale(1033), 0, 0)), "2:05:09 PM Tuesday, May 01, 2012");
    EXPECT_EQ(Text(a.ToLocalizedString(Sxi::Locale(1033), Short, Short)), "2:05 PM 5/1/2012");
    EXPECT_EQ(Text(a.ToLocalizedString(Sxi::Locale(1031), Short, Omit)), "01.05.2012");
    EXPECT_EQ(Text(a.ToLocalizedString(Sxi::Locale(1033), Omit, 0)), "2:05:09 PM");
    EXPECT_EQ(Text(a.ToLocalizedString(Sxi::Locale(1033), Omit, Omit)), "");
    EXPECT_EQ(Text(a.ToLocalizedString(Sxi::Locale(), 0, 0)), "");
    EXPECT_EQ(Text(DateTime().ToLocalizedString(Sxi::Locale(1033), 0, 0)), "");
    machine->failures().Fail("GetDateFormatW", ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Text(a.ToLocalizedString(Sxi::Locale(1033), 0, 0)), "2:05:09 PM") << "a failed part is left out";
}

}  // namespace
