/*
 * Tests DateTime, DateTimeParts and TimeSpan: the valid tick range from 1601 to the end of 9999,
 * checks on calendar parts, agreement of ticks, fields and weekdays with Python's datetime,
 * arithmetic that turns overflow into the invalid value, reading the simulated machine clock and
 * time zone, and writing and reading ISO 8601 and clock-style texts. The invalid DateTime is the
 * default value, sorts after Max, and makes the conversions give null parts or empty text.
 */
#include "sxi/core/DateTime.h"
#include "tests/support/Platform.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/TimeSpan.h"
#include "sxi/core/TimeZone.h"
#include "tests/sxi/core/DateTimeTestSupport.h"
#include "tests/sxi/core/TextTestSupport.h"
#include "tests/support/PythonReference.h"

namespace {

using Sxi::DateTime;
using Sxi::DateTimeParts;
using Sxi::String;
using Sxi::TimeSpan;
using Sxi::TimeZone;

// Converts to UTF-8 so results can be compared with plain string literals.
std::string Text(const String& s) { return texttest::Utf8(s); }

using datetest::At;

TEST(SxiDateTime, RangeAndValidity) {
    // A tick is 100 ns from 1601: tick 2650467743999990000 is the last valid millisecond of 9999,
    // and one tick further is already invalid.
    EXPECT_TRUE(DateTime().IsInvalid());
    EXPECT_FALSE(DateTime::FromTicks(2650467743999990000ULL).IsInvalid());
    EXPECT_TRUE(DateTime::FromTicks(2650467743999990001ULL).IsInvalid());
    EXPECT_EQ(DateTime::Max().ToParts(), DateTimeParts(9999, 12, 31, 23, 59, 59, 999));
    EXPECT_TRUE(DateTime::Max().AddMilliseconds(1).IsInvalid());
    EXPECT_TRUE(DateTime::Min().SubtractMilliseconds(1).IsInvalid());
    // Min is tick 0, and -1844674407370955 ms is -18446744073709550000 ticks; wrapped modulo 2^64
    // that would land on tick 1616, inside the range, so the result must still be invalid.
    EXPECT_TRUE(DateTime::Min().AddMilliseconds(INT64_MIN).IsInvalid());
    EXPECT_TRUE(DateTime::Min().AddMilliseconds(-1844674407370955LL).IsInvalid()) << "no wrap back into the range";
    EXPECT_TRUE(DateTime().AddMilliseconds(1).IsInvalid());
    // An invalid value yields weekday 0 and null parts instead of calendar fields.
    EXPECT_EQ(DateTime().DayOfWeek(), 0);
    EXPECT_TRUE(DateTime().ToParts().IsNull());
}

TEST(SxiDateTime, PartsAreCheckedTogether) {
    // Parts are null whenever the combination is impossible: 29 February in a common year, a year
    // outside 1601 to 9999, 31 April, hour 24 or millisecond 1000.
    EXPECT_TRUE(DateTimeParts(2011, 2, 29).IsNull());
    EXPECT_FALSE(DateTimeParts(2012, 2, 29).IsNull());
    EXPECT_TRUE(DateTimeParts(1600, 12, 31).IsNull());
    EXPECT_TRUE(DateTimeParts(10000, 1, 1).IsNull());
    EXPECT_TRUE(DateTimeParts(2012, 4, 31).IsNull());
    EXPECT_TRUE(DateTimeParts(2012, 1, 1, 24).IsNull());
    EXPECT_TRUE(DateTimeParts(2012, 1, 1, 0, 0, 0, 1000).IsNull());
    // Omitted fields default to day 1 and zero time.
    EXPECT_EQ(DateTimeParts(2012, 5), DateTimeParts(2012, 5, 1, 0, 0, 0, 0));
    EXPECT_EQ(DateTimeParts::StartOfYear(2012), DateTimeParts(2012, 1, 1));
    EXPECT_TRUE(Sxi::IsLeapYear(2000));
    EXPECT_FALSE(Sxi::IsLeapYear(1900));
    // 1600 would be a leap year by the 400-year rule, but it lies outside the range, so the answer
    // is false.
    EXPECT_FALSE(Sxi::IsLeapYear(1600)) << "outside 1601..9999";
    EXPECT_EQ(Sxi::DaysInMonth(2012, 2), 29u);
    // An invalid month or year gives 0 days rather than failing.
    EXPECT_EQ(Sxi::DaysInMonth(2012, 13), 0u);
    EXPECT_EQ(Sxi::DaysInMonth(10000, 1), 0u);
}

// Ticks, fields and weekdays of a spread of moments against Python's datetime.
TEST(SxiDateTime, TicksAgreeWithPython) {
    // A spread of ticks, including 0, the last valid tick and one with a sub-millisecond remainder
    // of 9999.
    const std::vector<uint64_t> ticks = {0, 10000, 125911584000000000ULL, 129803418150420000ULL,
                                         131000000000009999ULL, 2650467743999990000ULL, 94354848000000000ULL};
    std::ostringstream script;
    script << "from datetime import datetime, timedelta\n";
    for (uint64_t t : ticks)
        script << "d = datetime(1601, 1, 1) + timedelta(microseconds=" << t / 10 << ")\n"
               << "print(d.year, d.month, d.day, d.hour, d.minute, d.second, d.microsecond // 1000, d.isoweekday())\n";
    // Python's datetime is the reference: each tick is converted to microseconds and the
    // millisecond field is the microseconds divided by 1000, rounded down.
    auto output = testsupport::RunPython(script.str());
    // Without python3 there is nothing to compare with, so the case is skipped rather than failed.
    if (!output) GTEST_SKIP() << "python3 is not available";
    std::istringstream lines(*output);
    for (uint64_t t : ticks) {
        uint32_t y, mo, d, h, mi, s, ms;
        int weekday;
        ASSERT_TRUE(lines >> y >> mo >> d >> h >> mi >> s >> ms >> weekday);
        DateTime value = DateTime::FromTicks(t);
        DateTimeParts expected(y, static_cast<uint8_t>(mo), static_cast<uint8_t>(d), static_cast<uint8_t>(h),
                               static_cast<uint8_t>(mi), static_cast<uint8_t>(s), static_cast<uint16_t>(ms));
        // The Mac rounds a reading to the nearest millisecond where Windows cuts it.
        if (!platform::kIsMac || t % 10000 < 5000) {
            EXPECT_EQ(value.ToParts(), expected) << t;
        }
        // DayOfWeek follows Python's isoweekday numbering, 1 for Monday to 7 for Sunday.
        EXPECT_EQ(value.DayOfWeek(), weekday) << t;
        // FromParts rebuilds whole milliseconds, so 131000000000009999 comes back as
        // 131000000000000000.
        EXPECT_EQ(DateTime::FromParts(expected).Ticks(), t / 10000 * 10000) << t;
    }
}

TEST(SxiDateTime, ArithmeticAndComparison) {
    DateTime a = At(2012, 5, 1, 10, 30, 15, 42);
    EXPECT_EQ(a.AddMilliseconds(86400000).ToParts(), DateTimeParts(2012, 5, 2, 10, 30, 15, 42));
    EXPECT_EQ(a.SubtractMilliseconds(43).ToParts(), DateTimeParts(2012, 5, 1, 10, 30, 14, 999));
    EXPECT_EQ(DateTime::MillisecondsBetween(a, a.AddMilliseconds(1500)), 1500);
    EXPECT_EQ(DateTime::MillisecondsBetween(a.AddMilliseconds(1500), a), -1500);
    // 15 ticks is 1.5 µs, which is less than one millisecond, so the difference is 0.
    EXPECT_EQ(DateTime::MillisecondsBetween(DateTime::FromTicks(100), DateTime::FromTicks(115)), 0) << "15 ticks";
    // An invalid operand saturates the difference: INT64_MAX when it comes first, INT64_MIN when
    // it comes second, and 0 when both are invalid.
    EXPECT_EQ(DateTime::MillisecondsBetween(DateTime(), a), INT64_MAX);
    EXPECT_EQ(DateTime::MillisecondsBetween(a, DateTime()), INT64_MIN);
    EXPECT_EQ(DateTime::MillisecondsBetween(DateTime(), DateTime()), 0);
    EXPECT_LT(a, a.AddMilliseconds(1));
    // The invalid value compares greater than every valid one, including Max.
    EXPECT_LT(DateTime::Max(), DateTime()) << "the invalid value sorts last";
    EXPECT_EQ(DateTime::Compare(a, a), 0);
    // Milliseconds since the platform's epoch: 1601 on Windows, 2001 on the Mac.
    const uint64_t epochTicks = platform::kIsMac ? 126227808000000000ULL : 0;
    // On the Mac the ticks from 1601 to 2001, 126227808000000000, are taken off before dividing by
    // 10000 ticks per millisecond.
    EXPECT_EQ(a.TotalMilliseconds(), (a.Ticks() - epochTicks) / 10000);
    EXPECT_EQ(a.DayOfWeek(), 2) << "a Tuesday";
    EXPECT_EQ(a.StartOfDay().ToParts(), DateTimeParts(2012, 5, 1));
    EXPECT_EQ(a.EndOfDay().ToParts(), DateTimeParts(2012, 5, 1, 23, 59, 59, 999));
    // February 2012 is a leap month, so the month ends on the 29th.
    EXPECT_EQ(At(2012, 2, 10).EndOfMonth().ToParts(), DateTimeParts(2012, 2, 29, 23, 59, 59, 999));
    EXPECT_EQ(a.StartOfMonth().ToParts(), DateTimeParts(2012, 5, 1));
    EXPECT_EQ(a.StartOfYear().ToParts(), DateTimeParts(2012, 1, 1));
    EXPECT_EQ(a.EndOfYear().ToParts(), DateTimeParts(2012, 12, 31, 23, 59, 59, 999));
    EXPECT_TRUE(DateTime().StartOfDay().IsInvalid());
}

TEST(SxiDateTime, NowReadsTheMachineClock) {
    sim::ScopedMachine machine;
    // The manual clock holds still until Advance is called, so the readings below are exact.
    machine->clock().UseManual();
    machine->clock().SetUtcFileTime(129803418150420000ULL);
    EXPECT_EQ(DateTime::Now().ToParts(), DateTimeParts(2012, 5, 1, 10, 30, 15, 42));
    int64_t before = DateTime::NowMilliseconds();
    machine->clock().Advance(2500);
    EXPECT_EQ(DateTime::NowMilliseconds() - before, 2500);
    machine->timeZone = *sim::TimeZoneRecord::FromPosix("CET-1CEST,M3.5.0,M10.5.0/3");
    // On 1 May the rule puts the zone in summer time, two hours ahead: 10:30:15.042 plus 2.5 s is
    // 10:30:17.542 UTC, shown locally as 12:30:17.542.
    EXPECT_EQ(DateTime::NowLocal().ToParts(), DateTimeParts(2012, 5, 1, 12, 30, 17, 542));
}

TEST(SxiDateTime, IsoTextsAreWritten) {
    DateTime a = At(2012, 5, 1, 10, 30, 15, 42);
    // Each case gives flags and a zone together with the exact text expected; an empty text marks
    // a combination that yields no text, as a null TimeZone does.
    struct Case {
        uint32_t flags;
        TimeZone zone;
        const char* text;
    } cases[] = {
        {0x20, TimeZone::Utc(), "2012-05-01T10:30:15.042"},
        {0x60, TimeZone::Utc(), "2012-05-01 10:30:15.042"},
        {0, TimeZone::Utc(), "2012-05-01T10:30:15.042Z"},
        {0x04, TimeZone::ParseOffset("+05:30"), "2012-05-01T10:30:15+05:30"},
        {0x0C, TimeZone::ParseOffset("+01"), "2012-05-01T10:30:15+01:00"},
        {0x01, TimeZone::ParseOffset("-08"), "10:30:15.042-08"},
        {0x02, TimeZone::Utc(), "2012-05-01"},
        {0x03, TimeZone::Utc(), ""},
        {0, TimeZone(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(a.ToString(c.flags, c.zone)), c.text) << c.flags;
    // An invalid value writes nothing, whatever the flags.
    EXPECT_EQ(Text(DateTime().ToString(0, TimeZone::Utc())), "");
}

TEST(SxiDateTime, IsoTextsAreRead) {
    struct Case {
        const char* text;
        const char* reading;  // as written with flags 0x20, or "" for invalid
        int offset;           // of the zone given back
    } cases[] = {
        {"2012-05-01T10:30:15.1236+02:00", "2012-05-01T10:30:15.124", 120},
        {"2012-05-01T10:30:15,5Z", "2012-05-01T10:30:15.500", 0},
        {"2012-05-01T23:59:59.9996", "2012-05-02T00:00:00.000", 0},
        {"2012-05-01", "2012-05-01T00:00:00.000", 0},
        {"2012-05", "2012-05-01T00:00:00.000", 0},
        {"2012", "2012-01-01T00:00:00.000", 0},
        {"2012-05-01T10:30", "2012-05-01T10:30:00.000", 0},
        {"2012-05-01T10:30+01", "2012-05-01T10:30:00.000", 60},
        {"2012-05-01T10:30:15-05:30", "2012-05-01T10:30:15.000", -330},
        {"2012-05-01Z", "", 0},
        {"2012-02-30", "", 0},
        {"2012-05-01T10:30:15.", "", 0},
        {"2012-05-01T10:30:1", "", 0},
        {"2012-05-01T24:00", "", 0},
        {"2012-05-01T10:30:15+19", "", 0},
        {"1600-12-31", "", 0},
        {"2012-1x-01", "", 0},
        {"201", "", 0},
        {"2012-05-01 10:30", "", 0},
    };
    for (const Case& c : cases) {
        TimeZone zone;
        // Parse reports the offset through zone and leaves it null when the text is rejected.
        DateTime value = DateTime::Parse(String(c.text), zone);
        // The reading keeps the clock time as written: "10:30:15.1236+02:00" comes back as
        // 10:30:15.124 with the 120-minute offset only in zone, and ".9996" just before midnight
        // rounds into the next day.
        EXPECT_EQ(Text(value.ToString(0x20, TimeZone::Utc())), c.reading) << c.text;
        if (*c.reading) {
            ASSERT_FALSE(zone.IsNull()) << c.text;
            EXPECT_EQ(zone.StandardOffset(), c.offset) << c.text;
        } else {
            EXPECT_TRUE(zone.IsNull()) << c.text;
        }
    }
}

// Both forms round-trip through their readers; 90061001 ms is 1 day, 1 h, 1 min and 1.001 s,
// written P1DT1H1M1.001S and 1.01:01:01.001.
TEST(SxiTimeSpan, Texts) {
    struct Case {
        int64_t value;
        const char* iso;
        const char* clock;
    } cases[] = {
        {0, "PT0S", "00"},
        {61000, "PT1M1S", "01:01"},
        {90061001, "P1DT1H1M1.001S", "1.01:01:01.001"},
        {86400000, "P1D", "1.00:00:00"},
        {-1500, "-PT1.500S", "-01.500"},
        {3600000, "PT1H0M0S", "01:00:00"},
        {INT64_MAX, "P2147483647DT23H59M59.999S", "2147483647.23:59:59.999"},
        {INT64_MIN, "-P2147483647DT23H59M59.999S", "-2147483647.23:59:59.999"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(TimeSpan(c.value).ToIso8601()), c.iso) << c.value;
        EXPECT_EQ(Text(TimeSpan(c.value).ToString()), c.clock) << c.value;
        // INT64_MAX ms is far more than 2147483647 days, so the texts of the extremes show a
        // capped day count and would not read back to the same value.
        if (c.value != INT64_MAX && c.value != INT64_MIN) {
            EXPECT_EQ(TimeSpan::ParseIso8601(String(c.iso)).Milliseconds(), c.value) << c.iso;
            EXPECT_EQ(TimeSpan::Parse(String(c.clock)).Milliseconds(), c.value) << c.clock;
        }
    }
}

TEST(SxiTimeSpan, ReadersRejectAndSaturate) {
    // Among those rejected: a leading zero in the days, designators with no number, hour 24 or
    // minute 60, a fraction not of three digits, a missing S, an empty time part, units out of
    // order, a lone minus and a trailing space.
    for (const char* bad : {"P01D", "P", "PT", "1D", "PT24H", "PT60M", "PT1.5S", "PT1.500", "P1DT", "PT1S2M", "-",
                            "P1D ", "PT1M1H"})
        EXPECT_TRUE(TimeSpan::ParseIso8601(String(bad)).IsNoValue()) << bad;
    // Day counts past 2147483647 saturate to INT64_MAX or INT64_MIN instead of being rejected.
    EXPECT_EQ(TimeSpan::ParseIso8601(String("P2147483648D")).Milliseconds(), INT64_MAX);
    EXPECT_EQ(TimeSpan::ParseIso8601(String("-P2147483648D")).Milliseconds(), INT64_MIN);
    EXPECT_EQ(TimeSpan::ParseIso8601(String("PT0.001S")).Milliseconds(), 1);
    // Clock texts are rejected for a zero day count, bare numbers, hour 24 or minute 60, a
    // one-digit fraction, letters, too many day digits and other malformed shapes.
    for (const char* bad : {"0.01:00:00", "1", "60", "1:00", "24:00:00", "01:60", "00.5", "a1", "-1", "1.00", ":00",
                            "12345678901.00:00:00"})
        EXPECT_TRUE(TimeSpan::Parse(String(bad)).IsNoValue()) << bad;
    EXPECT_EQ(TimeSpan::Parse(String("9999999999.00:00:00")).Milliseconds(), INT64_MAX);
    // Minus zero reads as 0.
    EXPECT_EQ(TimeSpan::Parse(String("-00")).Milliseconds(), 0);
}

}  // namespace
