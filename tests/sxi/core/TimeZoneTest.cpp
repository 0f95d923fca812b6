/*
 * Tests cover TimeZone and its TransitionRule: parsing and printing rule texts of the form
 * Mmonth.week.weekday with an optional /hh:mm[:ss], resolving a rule to a moment in a year,
 * parsing fixed offsets, building zones with daylight saving and converting DateTimes between UTC
 * and a zone. Expected moments are written with At(year, month, day, hour, ...). The last test
 * asks Python's zoneinfo for three years of half-hourly offsets and compares each one with
 * OffsetAt and both directions of ConvertZone. It is skipped when python3 is missing.
 */
#include "sxi/core/TimeZone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "sxi/core/ByteArray.h"
#include "tests/sxi/core/DateTimeTestSupport.h"
#include "tests/sxi/core/TextTestSupport.h"
#include "tests/support/PythonReference.h"

namespace {

using Sxi::DateTime;
using Sxi::DateTimeParts;
using Sxi::String;
using Sxi::TimeZone;
using Rule = Sxi::TimeZone::TransitionRule;

// Converts to UTF-8 so gtest prints expected and actual text readably.
std::string TimeZoneText(const String& s) { return texttest::Utf8(s); }

using datetest::At;

TEST(SxiTransitionRule, TextsAndMoments) {
    Rule october = Rule::Parse(String("M10.5.0"));
    // The omitted time is filled in as 02:00 and printed back in full with seconds.
    EXPECT_EQ(october, Rule(0, 2, 7, 5, 10)) << "last Sunday of October at 02:00";
    EXPECT_EQ(TimeZoneText(october.ToString()), "M10.5.0/02:00:00");
    // Week 5 means the last such weekday of the month: the Sundays of March 2012 fall on 4, 11, 18
    // and 25, so week 5 gives the 25th and week 2 the 11th.
    EXPECT_EQ(Rule::Parse(String("M3.5.0/02:00")).InYear(2012), At(2012, 3, 25, 2));
    EXPECT_EQ(Rule::Parse(String("M3.2.0/02:00:00")).InYear(2012), At(2012, 3, 11, 2));
    // Weekday 6 in week 1 is the first Saturday, and 1 September 2012 was a Saturday.
    EXPECT_EQ(Rule::Parse(String("M9.1.6/00:30")).InYear(2012), At(2012, 9, 1, 0, 30)) << "first Saturday";
    // The Wednesdays of February 2012 fall on 1, 8, 15, 22 and 29, so the last one is the leap
    // day.
    EXPECT_EQ(Rule::Parse(String("M2.5.3")).InYear(2012), At(2012, 2, 29, 2)) << "last Wednesday, leap year";
    // Rejected: month 13 or 0, week 6, weekday 7, hour 24, minute 60, a one-digit hour, a
    // one-digit second, a missing M, a missing weekday and trailing text.
    for (const char* bad : {"M13.1.0", "M3.6.0", "M3.5.7", "M0.1.0", "M3.5.0/24:00", "M3.5.0/02:60", "M3.5.0/2:00",
                            "M3.5.0/02:00:0", "3.5.0", "M3.5", "M3.5.0x"})
        EXPECT_TRUE(Rule::Parse(String(bad)).IsNull()) << bad;
    // A null rule resolves to an invalid DateTime and prints as empty text.
    EXPECT_TRUE(Rule().InYear(2012).IsInvalid());
    EXPECT_EQ(TimeZoneText(Rule().ToString()), "");

    // The Sundays of October 2012 fall on 7, 14, 21 and 28, and the rule derived from the 28th
    // records week 4 rather than the last week 5.
    EXPECT_EQ(At(2012, 10, 28, 3).ToTransitionRule(), Rule(0, 3, 7, 4, 10));
}

// Accepted: a sign with one or two hour digits, optionally a colon and two minute digits (a
// trailing colon alone is allowed), or Z. Rejected: hours above 18, four digits without a colon, a
// bare sign, no sign, one minute digit, minute 60, lower-case z and trailing space. Offsets are in
// minutes, so +1:30 gives 90.
TEST(SxiTimeZone, OffsetsAndNames) {
    struct Case {
        const char* text;
        int offset;  // or 9999 for the null zone
    } cases[] = {{"+05", 300}, {"+1", 60}, {"+01:", 60}, {"+1:30", 90}, {"-05:30", -330}, {"Z", 0},
                 {"+18", 1080}, {"+19", 9999}, {"+0130", 9999}, {"+", 9999}, {"", 9999}, {"05", 9999},
                 {"+01:3", 9999}, {"+01:60", 9999}, {"z", 9999}, {"+01:00 ", 9999}};
    for (const Case& c : cases) {
        TimeZone zone = TimeZone::ParseOffset(String(c.text));
        if (c.offset == 9999) {
            EXPECT_TRUE(zone.IsNull()) << c.text;
        } else {
            ASSERT_FALSE(zone.IsNull()) << c.text;
            EXPECT_EQ(zone.StandardOffset(), c.offset) << c.text;
        }
    }
    // With flag 0, minutes appear only when they are not zero, and 0x08 forces them; UTC prints as
    // Z and the null zone as nothing.
    EXPECT_EQ(TimeZoneText(TimeZone::ParseOffset(String("-05:30")).OffsetText(0)), "-05:30");
    EXPECT_EQ(TimeZoneText(TimeZone::ParseOffset(String("+1")).OffsetText(0)), "+01");
    EXPECT_EQ(TimeZoneText(TimeZone::ParseOffset(String("+1")).OffsetText(0x08)), "+01:00");
    EXPECT_EQ(TimeZoneText(TimeZone::Utc().OffsetText(0)), "Z");
    EXPECT_EQ(TimeZoneText(TimeZone().OffsetText(0)), "");
    // Parse accepts only upper-case UTC, optionally followed by a full hh:mm offset; lower case, a
    // bare hour or another prefix gives the null zone.
    EXPECT_EQ(TimeZone::Parse(String("UTC+01:00")).StandardOffset(), 60);
    EXPECT_EQ(TimeZone::Parse(String("UTC")), TimeZone::Utc());
    EXPECT_TRUE(TimeZone::Parse(String("utc")).IsNull());
    EXPECT_TRUE(TimeZone::Parse(String("UTC+1")).IsNull());
    EXPECT_TRUE(TimeZone::Parse(String("GMT+01:00")).IsNull());

    Rule start = Rule::Parse(String("M3.5.0/02:00")), end = Rule::Parse(String("M10.5.0/03:00"));
    TimeZone berlin = TimeZone::Create(60, start, end, 60);
    // Name gives the standard offset, or with true the daylight offset, as UTC±hh:mm; OffsetText
    // with 0x10 prints the daylight offset, +02 here.
    EXPECT_EQ(TimeZoneText(berlin.Name(false)), "UTC+01:00");
    EXPECT_EQ(TimeZoneText(berlin.Name(true)), "UTC+02:00");
    EXPECT_EQ(TimeZoneText(berlin.OffsetText(0x10)), "+02");
    EXPECT_EQ(TimeZoneText(TimeZone::Create(0, start, end, 60).Name(false)), "UTC") << "offset 0 is UTC, daylight or not";
    EXPECT_EQ(TimeZoneText(TimeZone::ParseOffset(String("-05")).Name(false)), "UTC-05:00");
}

TEST(SxiTimeZone, CreationRules) {
    Rule a = Rule::Parse(String("M3.5.0/02:00")), b = Rule::Parse(String("M10.5.0/03:00"));
    // Create returns the null zone for the same rule twice, for a missing rule when a delta is
    // given, and for an offset of 1081 minutes, just past 18 hours.
    EXPECT_TRUE(TimeZone::Create(60, a, a, 60).IsNull()) << "the same rule twice";
    EXPECT_TRUE(TimeZone::Create(60, a, Rule(), 60).IsNull());
    EXPECT_TRUE(TimeZone::Create(1081, Rule(), Rule(), 0).IsNull());
    // With delta 0 the rules are dropped, so the zone has no daylight saving and its start rule
    // reads back null.
    TimeZone plain = TimeZone::Create(60, a, b, 0);
    ASSERT_FALSE(plain.IsNull());
    EXPECT_FALSE(plain.HasDaylightSaving()) << "no delta, no daylight saving";
    EXPECT_TRUE(plain.DaylightStartRule().IsNull());
    TimeZone berlin = TimeZone::Create(60, a, b, 60);
    EXPECT_TRUE(berlin.HasDaylightSaving());
    EXPECT_EQ(berlin.DaylightDelta(), 60);
    EXPECT_EQ(berlin.DaylightStartRule(), a);
    EXPECT_EQ(berlin.StandardStartRule(), b);
    // ParseOffset with rules and a delta builds a zone equal to Create's, and a different delta
    // breaks equality.
    EXPECT_EQ(berlin, TimeZone::ParseOffset(String("+01:00"), a, b, 60));
    EXPECT_NE(berlin, TimeZone::Create(60, a, b, 30));
    EXPECT_NE(berlin, TimeZone());
    EXPECT_EQ(TimeZone(), TimeZone());
    EXPECT_EQ(TimeZone::Utc(), TimeZone()) << "a null right side counts as UTC";
    TimeZone copy = berlin;
    // Assigning a zone to itself through a reference must keep it equal to the original.
    const TimeZone& self = copy;
    copy = self;
    EXPECT_EQ(copy, berlin);
}

TEST(SxiTimeZone, ConversionsOfTheSpecifiedExample) {
    // The zone is UTC+1 with one extra hour from the last Sunday of March to the last Sunday of
    // October.
    TimeZone zone = TimeZone::Create(60, Rule::Parse(String("M3.5.0/02:00")), Rule::Parse(String("M10.5.0/03:00")), 60);
    // 12:00 UTC in July is 14:00 local (60 + 60 minutes); in January it is 13:00.
    EXPECT_EQ(At(2012, 7, 1, 12).ConvertZone(TimeZone::Utc(), zone), At(2012, 7, 1, 14));
    EXPECT_EQ(At(2012, 1, 15, 12).ConvertZone(TimeZone::Utc(), zone), At(2012, 1, 15, 13));
    EXPECT_EQ(zone.OffsetAt(At(2012, 7, 1, 12)), 120);
    EXPECT_EQ(At(2012, 7, 1, 14).ConvertZone(zone, TimeZone::Utc()), At(2012, 7, 1, 12));
    // A null source zone, or an invalid DateTime, makes the conversion invalid.
    EXPECT_TRUE(At(2012, 7, 1).ConvertZone(TimeZone(), zone).IsInvalid());
    EXPECT_TRUE(DateTime().ConvertZone(zone, zone).IsInvalid());
}

// Conversions across whole years of transitions against Python's zoneinfo, for zones whose rules
// were these POSIX rules in 2012-2014: UTC to local everywhere, and local to UTC for every local
// reading that is neither skipped nor repeated.
// Daylight time begins and ends on the right side of each transition (a sign slip moves either
// edge by twice the offset), the same on both platforms.
TEST(SxiTimeZone, DaylightAtFourInstantsAroundTheTransitions) {
    // Both Berlin switches fall at 01:00 UTC (02:00 standard and 03:00 daylight local), so each
    // case checks the last second before a switch and the first second at it.
    const TimeZone berlin = TimeZone::Create(60, Rule::Parse(String("M3.5.0/02:00")), Rule::Parse(String("M10.5.0/03:00")), 60);
    // Sydney's switches fall at 16:00 UTC on the day before the local Sunday, 02:00 and 03:00
    // local at +10 and +11; daylight starts in October and ends in April.
    const TimeZone sydney = TimeZone::Create(600, Rule::Parse(String("M10.1.0/02:00")), Rule::Parse(String("M4.1.0/03:00")), 60);
    struct Case {
        const TimeZone& zone;
        DateTime utc;
        bool daylight;
    } cases[] = {
        {berlin, At(2012, 3, 25, 0, 59, 59), false}, {berlin, At(2012, 3, 25, 1, 0, 0), true},
        {berlin, At(2012, 10, 28, 0, 59, 59), true}, {berlin, At(2012, 10, 28, 1, 0, 0), false},
        {sydney, At(2012, 3, 31, 15, 59, 59), true}, {sydney, At(2012, 3, 31, 16, 0, 0), false},
        {sydney, At(2012, 10, 6, 15, 59, 59), false}, {sydney, At(2012, 10, 6, 16, 0, 0), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.zone.IsDaylight(c.utc), c.daylight) << TimeZoneText(c.utc.ToString(0x20, TimeZone::Utc()));
        // OffsetAt must agree with IsDaylight: the standard offset plus 60 minutes exactly when
        // daylight applies.
        EXPECT_EQ(c.zone.OffsetAt(c.utc), c.zone.StandardOffset() + (c.daylight ? 60 : 0));
    }
}

// The Python body appends the zone's offset for each half hour of 2012 to 2014.
// VisitZoneinfoSeries runs it for each zone, passes the words to the lambda, and reports whether
// it could run at all. Kolkata's empty rule texts parse to null rules, giving a fixed +05:30 zone.
TEST(SxiTimeZone, ConversionsAgreeWithZoneinfo) {
    struct Zone {
        const char* name;
        int offset, delta;
        const char *start, *end;
    } zones[] = {
        {"Europe/Berlin", 60, 60, "M3.5.0/02:00", "M10.5.0/03:00"},
        {"America/New_York", -300, 60, "M3.2.0/02:00", "M11.1.0/02:00"},
        {"Australia/Sydney", 600, 60, "M10.1.0/02:00", "M4.1.0/03:00"},
        {"Asia/Kolkata", 330, 0, "", ""},
    };
    // Each zone's offset in minutes every half hour.
    const char* body = "    t = datetime(2012, 1, 1, tzinfo=timezone.utc)\n"
                       "    while t < datetime(2015, 1, 1, tzinfo=timezone.utc):\n"
                       "        out.append(str(int(t.astimezone(zone).utcoffset().total_seconds() // 60)))\n"
                       "        t += timedelta(minutes=30)\n";
    bool ran = testsupport::VisitZoneinfoSeries(zones, body, [](const Zone& z, const testsupport::Words& offsets) {
        TimeZone zone = TimeZone::Create(static_cast<int16_t>(z.offset), Rule::Parse(String(z.start)),
                                         Rule::Parse(String(z.end)), static_cast<int16_t>(z.delta));
        DateTime utc = At(2012, 1, 1);
        // previous starts at an impossible offset, so the first sample never counts as steady.
        int previous = 99999, mismatches = 0, localMismatches = 0;
        for (const std::string& text : offsets) {
            int offset = std::stoi(text);
            if (zone.OffsetAt(utc) != offset) ++mismatches;
            DateTime local = utc.ConvertZone(TimeZone::Utc(), zone);
            // Converting to local time must move the clock by exactly the offset, in milliseconds.
            if (DateTime::MillisecondsBetween(utc, local) != offset * 60000LL) ++mismatches;
            // A local reading taken unambiguously (the offset was the same half an hour earlier
            // and the reading is not repeated later) converts back.
            bool steady = offset == previous;
            DateTime back = local.ConvertZone(zone, TimeZone::Utc());
            // The reverse check counts only if the offset was unchanged half an hour earlier and
            // is still the same an hour later, which leaves out local readings that a transition
            // skips or repeats.
            if (steady && back != utc && zone.OffsetAt(utc.AddMilliseconds(3600000)) == offset) ++localMismatches;
            previous = offset;
            // Steps by 30 minutes, to match the Python series.
            utc = utc.AddMilliseconds(30 * 60000);
        }
        EXPECT_EQ(mismatches, 0) << z.name;
        EXPECT_EQ(localMismatches, 0) << z.name;
        // Reaching 1 January 2015 shows that the Python series held exactly one sample per half
        // hour.
        EXPECT_EQ(utc, At(2015, 1, 1)) << z.name << ": three years of half hours";
    });
    if (!ran) GTEST_SKIP() << "python3 with zoneinfo is not available";
}

}  // namespace
