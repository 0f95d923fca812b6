/*
 * Checks the simulated GetDateFormatW and GetTimeFormatW against fixed SYSTEMTIME values, each
 * test on a fresh sim::ScopedMachine. The Date and Time helpers make the usual two calls: one with
 * a null buffer to learn the size including the NUL, then one that fills exactly that size. Locale
 * pictures, explicit pictures, flag and argument errors, and a null time read from the machine's
 * manual clock and time zone are all compared as UTF-16 strings. Machine fields such as
 * locale.userLcid or os.minor are read at each call, so changing them between calls changes the
 * next result.
 */
#include "host/win/datetimeformat.h"

#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"

namespace {

// The fields run year, month, day of week, day, hour, minute, second, milliseconds. The day of
// week is left 0, yet the expected texts name Tuesday, so the weekday is worked out from the date
// and not taken from this field.
const SYSTEMTIME kMay1{2012, 5, 0, 1, 14, 5, 9, 42};  // a Tuesday afternoon
// Hour 0 shows the midnight hour: 12 with AM on a 12-hour clock, 00 on a 24-hour one.
const SYSTEMTIME kMorning{2012, 12, 0, 24, 0, 30, 0, 0};

// Returns the formatted date without its NUL. When sizing fails it returns a marker holding only
// the last digit of the error code, so a failure shows up as a differing string in EXPECT_EQ.
std::u16string Date(LCID locale, DWORD flags, const SYSTEMTIME& t, const char16_t* picture = nullptr) {
    // With a null buffer and size 0 the call returns the length needed including the NUL, e.g. 9
    // for 5/1/2012.
    int needed = GetDateFormatW(locale, flags, &t, picture, nullptr, 0);
    if (!needed) return u"<error " + std::u16string(1, static_cast<char16_t>(u'0' + GetLastError() % 10)) + u">";
    std::u16string text(static_cast<size_t>(needed), u'\0');
    // The filling call must return the same count as the sizing call; pop_back then drops the NUL
    // it wrote.
    EXPECT_EQ(GetDateFormatW(locale, flags, &t, picture, text.data(), needed), needed);
    text.pop_back();
    return text;
}

// Works like Date, but its failure marker carries no error code.
std::u16string Time(LCID locale, DWORD flags, const SYSTEMTIME& t, const char16_t* picture = nullptr) {
    int needed = GetTimeFormatW(locale, flags, &t, picture, nullptr, 0);
    if (!needed) return u"<error>";
    std::u16string text(static_cast<size_t>(needed), u'\0');
    EXPECT_EQ(GetTimeFormatW(locale, flags, &t, picture, text.data(), needed), needed);
    text.pop_back();
    return text;
}

TEST(WinDateTimeFormat, LocaleDatePictures) {
    sim::ScopedMachine machine;
    EXPECT_EQ(Date(0x0409, DATE_SHORTDATE, kMay1), u"5/1/2012");
    EXPECT_EQ(Date(0x0409, DATE_LONGDATE, kMay1), u"Tuesday, May 01, 2012");
    EXPECT_EQ(Date(0x0409, DATE_YEARMONTH, kMay1), u"May, 2012");
    EXPECT_EQ(Date(0x0809, DATE_SHORTDATE, kMay1), u"01/05/2012");
    EXPECT_EQ(Date(0x0407, DATE_LONGDATE, kMay1), u"Dienstag, 1. Mai 2012");
    EXPECT_EQ(Date(0x040C, DATE_LONGDATE, kMorning), u"lundi 24 d\u00e9cembre 2012");
    // 0x007F pads day and month to two digits, where 0x0409 gives 5/1/2012.
    EXPECT_EQ(Date(0x007F, DATE_SHORTDATE, kMay1), u"05/01/2012");
    // 0x0400 follows the machine's user locale: here it formats like 0x0409, and once userLcid is
    // 0x0407 it formats like that locale.
    EXPECT_EQ(Date(0x0400, DATE_SHORTDATE, kMay1), u"5/1/2012");
    machine->locale.userLcid = 0x0407;
    EXPECT_EQ(Date(0x0400, DATE_SHORTDATE, kMay1), u"01.05.2012") << "the user's locale";
    // Raising os.minor changes 0x0409's long date from a padded day (May 01) to an unpadded one
    // (May 1).
    machine->os.minor = 2;
    EXPECT_EQ(Date(0x0409, DATE_LONGDATE, kMay1), u"Tuesday, May 1, 2012") << "Windows 8's US long date";
}

TEST(WinDateTimeFormat, PicturesAndErrors) {
    sim::ScopedMachine machine;
    // Text in single quotes is literal and two quotes in a row give one quote, so ''gg'' puts the
    // era between quotes. yy keeps the last two year digits, so 2012 becomes 12.
    EXPECT_EQ(Date(0x0409, 0, kMay1, u"ddd d MMM yy 'at' ''gg''"), u"Tue 1 May 12 at 'A.D.'");
    EXPECT_EQ(Date(0x0409, 0, kMay1, u"yyyy-MM-dd"), u"2012-05-01");
    // A picture together with a picture-choosing flag is refused with ERROR_INVALID_FLAGS, and so
    // are two such flags at once.
    EXPECT_EQ(GetDateFormatW(0x0409, DATE_SHORTDATE, &kMay1, u"d", nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    EXPECT_EQ(GetDateFormatW(0x0409, DATE_SHORTDATE | DATE_LONGDATE, &kMay1, nullptr, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    // For 0x0411 the simulation answers ERROR_INVALID_PARAMETER instead of a text.
    EXPECT_EQ(GetDateFormatW(0x0411, DATE_SHORTDATE, &kMay1, nullptr, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // February 29 in 2011, which is not a leap year, is an invalid date.
    SYSTEMTIME bad{2011, 2, 0, 29, 0, 0, 0, 0};
    EXPECT_EQ(GetDateFormatW(0x0409, DATE_SHORTDATE, &bad, nullptr, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Four characters cannot hold 5/1/2012 and its NUL (nine), so the call fails rather than
    // truncating.
    WCHAR small[4];
    EXPECT_EQ(GetDateFormatW(0x0409, DATE_SHORTDATE, &kMay1, nullptr, small, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(WinDateTimeFormat, TimePictures) {
    sim::ScopedMachine machine;
    EXPECT_EQ(Time(0x0409, 0, kMay1), u"2:05:09 PM");
    EXPECT_EQ(Time(0x0409, TIME_NOSECONDS, kMay1), u"2:05 PM");
    // TIME_NOMINUTESORSECONDS drops both fields and their separators, so 2:05:09 PM becomes 2 PM.
    EXPECT_EQ(Time(0x0409, TIME_NOMINUTESORSECONDS, kMay1), u"2 PM");
    EXPECT_EQ(Time(0x0409, TIME_NOTIMEMARKER, kMay1), u"2:05:09");
    EXPECT_EQ(Time(0x0409, TIME_FORCE24HOURFORMAT, kMay1), u"14:05:09");
    EXPECT_EQ(Time(0x0409, 0, kMorning), u"12:30:00 AM");
    EXPECT_EQ(Time(0x0407, 0, kMay1), u"14:05:09");
    EXPECT_EQ(Time(0x0407, TIME_NOSECONDS, kMorning), u"00:30");
    // hh pads the 12-hour value to two digits, and a single t gives only the first letter of the
    // marker, so 14:05 becomes 02h05 P.
    EXPECT_EQ(Time(0x0409, 0, kMay1, u"hh'h'mm t"), u"02h05 P");
    SYSTEMTIME bad = kMay1;
    // Hours run 0 to 23, so 24 is refused.
    bad.wHour = 24;
    EXPECT_EQ(GetTimeFormatW(0x0409, 0, &bad, nullptr, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(WinDateTimeFormat, NullTimeIsTheLocalTimeNow) {
    sim::ScopedMachine machine;
    // A manual clock holds the time still, so the expected text cannot drift with the real clock.
    machine->clock().UseManual();
    machine->clock().SetUtcFileTime(129803418150420000ULL);  // 2012-05-01 10:30:15 UTC
    // The POSIX rule puts the zone one hour ahead of UTC, with summer time from the last Sunday of
    // March. On May 1 the offset is therefore two hours, and 10:30:15 UTC shows as 12:30:15 PM.
    machine->timeZone = *sim::TimeZoneRecord::FromPosix("CET-1CEST,M3.5.0,M10.5.0/3");
    WCHAR text[32];
    // A null time asks for the current local time. ASSERT ends the test on failure, since text
    // would otherwise be read unset.
    ASSERT_GT(GetTimeFormatW(0x0409, 0, nullptr, nullptr, text, 32), 0);
    EXPECT_EQ(std::u16string(text), u"12:30:15 PM");
}

}  // namespace
