/*
 * Tests the simulator's calendar and time zone code, which works on 100-nanosecond ticks counted
 * from 1601-01-01 UTC. It checks civil conversions both ways against Python's datetime, and the
 * parsing of UTC text and range checks on civil fields. It also checks the reading of POSIX TZ
 * rules into zone records and where a rule's moment lands in a given year. Daylight saving over
 * 2012 to 2014 is compared with zoneinfo transitions for four zones, and tests that need python3
 * skip themselves when it cannot be run.
 */
#include "host/sim/TimeZone.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "tests/support/PythonReference.h"

namespace {

// A tick is 100 ns, so one second is ten million ticks.
constexpr uint64_t kTicksPerSecond = 10000000;
// The tick count of 1970-01-01T00:00Z; it turns the Unix seconds printed by Python into ticks.
constexpr uint64_t kUnixEpoch = 116444736000000000ULL;

TEST(SimCalendar, TickConversionsAgreeWithPythonDatetime) {
    // Edge cases: zero and one tick, one tick short of a full day (a day is 864000000000 ticks),
    // the Unix epoch, and values on both sides of it.
    const std::vector<uint64_t> ticks = {0,
                                         1,
                                         864000000000ULL - 1,
                                         125000000000000000ULL,
                                         129803418150420000ULL,   // 2012-05-01T10:30:15.042
                                         130000000000000000ULL,
                                         2650467743999990000ULL,  // 9999-12-31T23:59:59.999
                                         116444736000000000ULL,
                                         94354848000000000ULL};   // 1900-01-01
    std::ostringstream script;
    script << "from datetime import datetime, timedelta\n";
    // Python's timedelta has microsecond resolution, so ticks are divided by 10. isoweekday() % 7
    // turns Monday-1 to Sunday-7 numbering into Sunday-0 numbering, which is the numbering
    // dayOfWeek is compared in.
    for (uint64_t t : ticks)
        script << "d = datetime(1601, 1, 1) + timedelta(microseconds=" << t / 10 << ")\n"
               << "print(d.year, d.month, d.day, d.hour, d.minute, d.second, d.microsecond // 1000, d.isoweekday() % 7)\n";
    auto output = testsupport::RunPython(script.str());
    if (!output) GTEST_SKIP() << "python3 is not available";
    std::istringstream lines(*output);
    for (uint64_t t : ticks) {
        int y, mo, d, h, mi, s, ms, wd;
        // Each printed line supplies the eight fields in the order of the print statement; a short
        // read fails the whole test.
        ASSERT_TRUE(lines >> y >> mo >> d >> h >> mi >> s >> ms >> wd);
        sim::CivilTime c = sim::CivilFromFileTime(t);
        EXPECT_EQ(c.year, y) << t;
        EXPECT_EQ(c.month, static_cast<uint32_t>(mo)) << t;
        EXPECT_EQ(c.day, static_cast<uint32_t>(d)) << t;
        EXPECT_EQ(c.hour, static_cast<uint32_t>(h)) << t;
        EXPECT_EQ(c.minute, static_cast<uint32_t>(mi)) << t;
        EXPECT_EQ(c.second, static_cast<uint32_t>(s)) << t;
        EXPECT_EQ(c.milliseconds, static_cast<uint32_t>(ms)) << t;
        EXPECT_EQ(c.dayOfWeek, static_cast<uint32_t>(wd)) << t;
        // CivilTime keeps only milliseconds, so the way back drops sub-millisecond ticks. One tick
        // returns 0, and one tick short of a day returns the start of that day's last millisecond.
        EXPECT_EQ(sim::FileTimeFromCivil(c), t / 10000 * 10000) << t;
    }
}

TEST(SimCalendar, RejectsFieldsOutOfRange) {
    // 2011 is no leap year and 2012 is; a year before 1601 lies before tick zero; month 13 and
    // hour 24 are out of range.
    EXPECT_FALSE(sim::FileTimeFromCivil({2011, 2, 29}));
    EXPECT_TRUE(sim::FileTimeFromCivil({2012, 2, 29}));
    EXPECT_FALSE(sim::FileTimeFromCivil({1600, 12, 31}));
    EXPECT_FALSE(sim::FileTimeFromCivil({2012, 13, 1}));
    EXPECT_FALSE(sim::FileTimeFromCivil({2012, 1, 1, 24}));
    // The seconds may be left out, as the second input shows; a one-digit second with no Z, and 30
    // February, both yield no value.
    EXPECT_EQ(sim::ParseUtcText("2012-05-01T10:30:15.042Z"), 129803418150420000ULL);
    EXPECT_EQ(sim::ParseUtcText("2012-05-01T10:30Z"), 129803418000000000ULL);
    EXPECT_FALSE(sim::ParseUtcText("2012-05-01T10:30:1"));
    EXPECT_FALSE(sim::ParseUtcText("2012-02-30"));
}

TEST(SimTimeZone, PosixRulesBecomeZoneRecords) {
    // POSIX offsets count west of UTC, so CET-1 is one hour east and its bias is -60 minutes.
    // Daylight defaults to one hour ahead, which gives a daylightBias of -60.
    auto berlin = sim::TimeZoneRecord::FromPosix("CET-1CEST,M3.5.0,M10.5.0/3");
    ASSERT_TRUE(berlin);
    EXPECT_EQ(berlin->bias, -60);
    EXPECT_EQ(berlin->daylightBias, -60);
    EXPECT_EQ(berlin->standardName, "CET");
    EXPECT_EQ(berlin->daylightName, "CEST");
    // The first fields of ZoneMoment are year, month, weekday, week and hour. M3.5.0 is March,
    // week 5 (the last), Sunday; with no /hour it starts at 2, while /3 sets hour 3 for the
    // October change.
    EXPECT_EQ(berlin->daylightDate, (sim::ZoneMoment{0, 3, 0, 5, 2, 0, 0, 0}));
    EXPECT_EQ(berlin->standardDate, (sim::ZoneMoment{0, 10, 0, 5, 3, 0, 0, 0}));

    // Minutes in the offset count too, so 5:30 becomes -330; with no daylight name the record has
    // no daylight saving.
    auto india = sim::TimeZoneRecord::FromPosix("IST-5:30");
    ASSERT_TRUE(india);
    EXPECT_EQ(india->bias, -330);
    EXPECT_FALSE(india->HasDaylightSaving());

    // A name in angle brackets may hold signs and digits, and the brackets do not become part of
    // standardName.
    auto brazil = sim::TimeZoneRecord::FromPosix("<-03>3");
    ASSERT_TRUE(brazil);
    EXPECT_EQ(brazil->bias, 180);
    EXPECT_EQ(brazil->standardName, "-03");

    // These are refused: empty text, a name with no offset, a daylight name with no rules or with
    // only one, month 13, J-form days, hour 25 and weekday 7.
    for (const char* bad : {"", "X", "CET-1CEST", "CET-1CEST,M3.5.0", "CET-1CEST,M13.5.0,M10.5.0", "CET-1CEST,J60,J300",
                            "CET-1CEST,M3.5.0/25,M10.5.0", "CET-1CEST,M3.5.7,M10.5.0"})
        EXPECT_FALSE(sim::TimeZoneRecord::FromPosix(bad)) << bad;
}

TEST(SimTimeZone, RuleMomentsInAYear) {
    sim::ZoneMoment lastSundayOfMarch{0, 3, 0, 5, 2, 0, 0, 0};
    // Week 5 means the last such weekday: in 2012 March's last Sunday is the 25th, and in 2013 it
    // is the 31st. The result is the rule's wall time as ticks, with no bias applied.
    EXPECT_EQ(sim::ZoneMomentInYear(lastSundayOfMarch, 2012), sim::ParseUtcText("2012-03-25T02:00"));
    EXPECT_EQ(sim::ZoneMomentInYear(lastSundayOfMarch, 2013), sim::ParseUtcText("2013-03-31T02:00"));
    sim::ZoneMoment secondSundayOfMarch{0, 3, 0, 2, 2, 0, 0, 0};
    // March 2012 began on a Thursday, so its Sundays fall on the 4th and the 11th.
    EXPECT_EQ(sim::ZoneMomentInYear(secondSundayOfMarch, 2012), sim::ParseUtcText("2012-03-11T02:00"));
    sim::ZoneMoment firstSaturdayOfSeptember{0, 9, 6, 1, 0, 0, 0, 0};
    // 1 September 2012 was itself a Saturday, so week 1 gives that very day at hour 0.
    EXPECT_EQ(sim::ZoneMomentInYear(firstSaturdayOfSeptember, 2012), sim::ParseUtcText("2012-09-01T00:00"));
}

// Daylight saving of POSIX rules against the named zones that followed the same rules in 2012-2014
// (transitions from Python's zoneinfo), northern and southern hemisphere.
TEST(SimTimeZone, DaylightMatchesZoneinfoTransitions) {
    // Each entry pairs the zoneinfo name that the reference series comes from with the POSIX rule
    // checked against it.
    struct Zone {
        const char* name;
        const char* rule;
    } zones[] = {
        {"Europe/Berlin", "CET-1CEST,M3.5.0,M10.5.0/3"},
        {"America/New_York", "EST5EDT,M3.2.0,M11.1.0"},
        {"Australia/Sydney", "AEST-10AEDT,M10.1.0,M4.1.0/3"},
        {"Pacific/Auckland", "NZST-12NZDT,M9.5.0,M4.1.0/3"},
    };
    // Each zone's changes of daylight saving, as "unix-seconds:daylight", found every quarter hour.
    const char* body = "    t = datetime(2012, 1, 1, tzinfo=timezone.utc)\n"
                       "    previous = t.astimezone(zone).dst()\n"
                       "    while t < datetime(2015, 1, 1, tzinfo=timezone.utc):\n"
                       "        t += timedelta(minutes=15)\n"
                       "        dst = t.astimezone(zone).dst()\n"
                       "        if dst != previous:\n"
                       "            out.append('%d:%d' % (int(t.timestamp()), 1 if dst else 0))\n"
                       "        previous = dst\n";
    // The callback runs once for each zone with the items printed for it. The call yields false
    // when python3 with zoneinfo cannot be used.
    bool ran = testsupport::VisitZoneinfoSeries(zones, body, [](const Zone& z, const testsupport::Words& items) {
        auto record = sim::TimeZoneRecord::FromPosix(z.rule);
        ASSERT_TRUE(record);
        std::vector<std::pair<uint64_t, bool>> transitions;
        for (const std::string& item : items) {
            uint64_t seconds = std::stoull(item.substr(0, item.find(':')));
            // Each item reads seconds:flag. The seconds become ticks through the epoch constant,
            // and the last character tells whether daylight saving starts at that moment.
            transitions.emplace_back(kUnixEpoch + seconds * kTicksPerSecond, item.back() == '1');
        }
        ASSERT_EQ(transitions.size(), 6u) << z.name << ": two transitions a year";
        for (auto& [at, daylight] : transitions) {
            EXPECT_EQ(record->IsDaylightAtUtc(at), daylight) << z.name << " at " << at;
            // Each transition is exact to the second: the new state holds at the transition and
            // the old state holds one second earlier.
            EXPECT_EQ(record->IsDaylightAtUtc(at - kTicksPerSecond), !daylight) << z.name << " before " << at;
        }
        // Between the transitions nothing changes: sample every six hours.
        uint64_t t = *sim::ParseUtcText("2012-01-01T00:00");
        size_t next = 0;
        // The first expected state comes from the record itself at 2012-01-01, which is daylight
        // saving for the southern zones. Every later state comes only from zoneinfo.
        bool expected = record->IsDaylightAtUtc(t);
        for (; t < *sim::ParseUtcText("2015-01-01T00:00"); t += 6 * 3600 * kTicksPerSecond) {
            while (next < transitions.size() && transitions[next].first <= t) expected = transitions[next++].second;
            ASSERT_EQ(record->IsDaylightAtUtc(t), expected) << z.name << " at " << t;
        }
    });
    if (!ran) GTEST_SKIP() << "python3 with zoneinfo is not available";
}

}  // namespace
