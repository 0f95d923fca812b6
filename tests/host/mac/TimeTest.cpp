/*
 * Checks the date and time functions against the simulated machine clock. Absolute time follows
 * the clock and jumps when the date is set, while mach time counts only advances. Gregorian
 * conversion is tested in both directions at boundary instants, and time zones are tested from the
 * machine's setting, by name and by fixed offset. One test compares zone offsets and daylight
 * flags with Python's zoneinfo through a support helper and skips itself when Python is missing.
 * The tests expect the machine clock to start at absolute time 357561000.
 */
#include "host/mac/CFDate.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/mac/CFTimeZone.h"
#include "host/mac/mach_time.h"
#include "host/sim/MacIdentity.h"
#include "tests/host/mac/MacTest.h"
#include "tests/support/PythonReference.h"

namespace {

// This fixture adds nothing; the subclass only gives these tests their own suite name.
class MacTime : public mactest::MacTest {};

TEST_F(MacTime, AbsoluteTimeReadsTheMachineClock) {
    EXPECT_EQ(CFAbsoluteTimeGetCurrent(), 357561000.0) << "2012-05-01T10:30:00Z";
    // Advance takes milliseconds, so 1500 moves absolute time by 1.5 s, from 357561000 to
    // 357561001.5.
    machine->clock().Advance(1500);
    EXPECT_EQ(CFAbsoluteTimeGetCurrent(), 357561001.5);
    // Setting the clock to the epoch of CFAbsoluteTime makes the reading 0.
    machine->clock().SetUtcFileTime(*sim::ParseUtcText("2001-01-01T00:00:00Z"));
    EXPECT_EQ(CFAbsoluteTimeGetCurrent(), 0.0);
}

TEST_F(MacTime, TheMachClockCountsPassingTimeWhateverTheDateSays) {
    mach_timebase_info_data_t base{};
    ASSERT_EQ(mach_timebase_info(&base), 0);
    // A null out-pointer is refused with a nonzero result instead of being written through.
    ASSERT_EQ(mach_timebase_info(nullptr), 4);
    const uint64_t start = mach_absolute_time();
    machine->clock().Advance(1500);
    // Ticks times numer over denom gives nanoseconds: 1500 ms is 1500000000 ns. The multiplication
    // comes before the division, so a fractional ratio loses no precision.
    EXPECT_EQ((mach_absolute_time() - start) * base.numer / base.denom, 1500000000u);
    // The date set a year back, then a year on: the clock goes on from where it was.
    const uint64_t before = mach_absolute_time();
    machine->clock().SetUtcFileTime(*sim::ParseUtcText("2011-05-01T10:30:00Z"));
    // The date moving backwards or forwards leaves mach time exactly where it was.
    EXPECT_EQ(mach_absolute_time(), before);
    machine->clock().SetUtcFileTime(*sim::ParseUtcText("2013-05-01T10:30:00Z"));
    EXPECT_EQ(mach_absolute_time(), before);
}

TEST_F(MacTime, GregorianDatesConvertBothWays) {
    struct Case {
        CFAbsoluteTime at;
        SInt32 year;
        int month, day, hour, minute;
        double second;
        SInt32 weekday;
    } cases[] = {
        {0, 2001, 1, 1, 0, 0, 0, 1},                                   // a Monday
        {-12622780800.0, 1601, 1, 1, 0, 0, 0, 1},                      // the first instant the library takes
        {252423993599.999, 9999, 12, 31, 23, 59, 59.999, 5},           // and the last
        {-31622400.0 + 59 * 86400.0, 2000, 2, 29, 0, 0, 0, 2},         // a leap day
        {-13197600000.0, 1582, 10, 15, 0, 0, 0, 5},                    // the calendar runs on before 1601
        {357561000.5, 2012, 5, 1, 10, 30, 0.5, 2},
    };
    // Each case is checked both ways: instant to fields, then fields back to the same instant. The
    // 1e-4 tolerance absorbs rounding in the fractional seconds.
    for (const Case& c : cases) {
        CFGregorianDate date = CFAbsoluteTimeGetGregorianDate(c.at, nullptr);
        EXPECT_EQ(date.year, c.year) << c.at;
        EXPECT_EQ(date.month, c.month) << c.at;
        EXPECT_EQ(date.day, c.day) << c.at;
        EXPECT_EQ(date.hour, c.hour) << c.at;
        EXPECT_EQ(date.minute, c.minute) << c.at;
        EXPECT_NEAR(date.second, c.second, 1e-4) << c.at;
        EXPECT_EQ(CFAbsoluteTimeGetDayOfWeek(c.at, nullptr), c.weekday) << c.at;
        EXPECT_NEAR(CFGregorianDateGetAbsoluteTime(date, nullptr), c.at, 1e-4) << c.at;
    }
    CFGregorianDate thirteenth{2000, 13, 1, 0, 0, 0};
    // Out-of-range months carry into the year instead of failing, so this date lands on the epoch
    // itself.
    EXPECT_EQ(CFGregorianDateGetAbsoluteTime(thirteenth, nullptr), 0.0) << "month 13 is January of the next year";
}

TEST_F(MacTime, TheDefaultZoneIsTheMachines) {
    // The default zone is read from the machine's setting, so changing the setting here is what
    // changes the zone returned below.
    ASSERT_TRUE(sim::SetMacTimeZone(*machine, "Australia/Sydney"));
    CFTimeZoneRef zone = CFTimeZoneCopyDefault();
    EXPECT_EQ(hostmac::Utf8(CFTimeZoneGetName(zone)), "Australia/Sydney");
    EXPECT_EQ(CFTimeZoneGetSecondsFromGMT(zone, 357561000.0), 36000) << "May is winter there";
    CFGregorianDate local = CFAbsoluteTimeGetGregorianDate(357561000.0, zone);
    // 36000 s is 10 hours ahead of UTC, so the local hour is UTC's hour plus 10, giving 20.
    EXPECT_EQ(local.hour, 20);
    EXPECT_EQ(CFGregorianDateGetAbsoluteTime(local, zone), 357561000.0);
    CFRelease(zone);

    // An unknown zone name yields null, not a fallback zone.
    EXPECT_EQ(CFTimeZoneCreateWithName(kCFAllocatorDefault, CFSTR("Mars/Olympus"), false), nullptr);
    // An offset one minute past 18 hours is refused with null.
    EXPECT_EQ(CFTimeZoneCreateWithTimeIntervalFromGMT(kCFAllocatorDefault, 18 * 3600 + 60), nullptr);
    // -(5 × 3600 + 30 × 60) = -19800 s; the name carries the sign and the hours and minutes,
    // giving GMT-0530.
    CFTimeZoneRef fixed = CFTimeZoneCreateWithTimeIntervalFromGMT(kCFAllocatorDefault, -(5 * 3600 + 30 * 60));
    EXPECT_EQ(hostmac::Utf8(CFTimeZoneGetName(fixed)), "GMT-0530");
    EXPECT_FALSE(CFTimeZoneIsDaylightSavingTime(fixed, 357561000.0));
    CFRelease(fixed);
    CFArrayRef names = CFTimeZoneCopyKnownNames();
    EXPECT_GE(CFArrayGetCount(names), 2);
    CFRelease(names);

    CFTimeZoneRef berlin = CFTimeZoneCreateWithName(kCFAllocatorDefault, CFSTR("Europe/Berlin"), false);
    // INFINITY is not a real instant, so only the standard offset of 3600 s is reported.
    EXPECT_EQ(CFTimeZoneGetSecondsFromGMT(berlin, INFINITY), 3600) << "no daylight at an instant that is not one";
    CFRelease(berlin);
}

// Offsets and daylight saving at four instants a year, against Python's zoneinfo.
TEST_F(MacTime, ZonesAgreeWithZoneinfo) {
    struct Zone {
        const char* name;
    } zones[] = {{"Europe/Berlin"}, {"Australia/Sydney"}, {"America/New_York"}, {"Asia/Kolkata"}};
    // Each instant as "unix-seconds:offset-seconds:daylight".
    const char* body = "    for month in (1, 4, 7, 10):\n"
                       "        for year in (2012, 2013):\n"
                       "            t = datetime(year, month, 15, 12, tzinfo=timezone.utc)\n"
                       "            local = t.astimezone(zone)\n"
                       "            out.append('%d:%d:%d' % (int(t.timestamp()), local.utcoffset().total_seconds(),\n"
                       "                                     1 if local.dst() else 0))\n";
    // The helper returns false when it cannot run Python; otherwise it calls the lambda once per
    // zone with the lines the snippet printed.
    bool ran = testsupport::VisitZoneinfoSeries(zones, body, [](const Zone& z, const testsupport::Words& items) {
        CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, z.name, kCFStringEncodingUTF8);
        CFTimeZoneRef zone = CFTimeZoneCreateWithName(kCFAllocatorDefault, name, false);
        // An ASSERT inside the lambda returns only from the lambda, so a failure skips the rest of
        // this zone but not the other zones.
        ASSERT_NE(zone, nullptr) << z.name;
        ASSERT_EQ(items.size(), 8u) << z.name;
        for (const std::string& item : items) {
            // The first colon ends the Unix seconds and the last colon begins the daylight flag;
            // the offset lies between them.
            size_t first = item.find(':'), second = item.rfind(':');
            // Subtracting the seconds between 1970 and the CFAbsoluteTime epoch turns Unix seconds
            // into absolute time.
            CFAbsoluteTime at = std::stod(item.substr(0, first)) - kCFAbsoluteTimeIntervalSince1970;
            EXPECT_EQ(CFTimeZoneGetSecondsFromGMT(zone, at), std::stod(item.substr(first + 1, second - first - 1)))
                << z.name << " " << item;
            EXPECT_EQ(CFTimeZoneIsDaylightSavingTime(zone, at) != 0, item.back() == '1') << z.name << " " << item;
        }
        CFRelease(zone);
        CFRelease(name);
    });
    // A skip rather than a pass when the reference cannot run, so a missing Python is visible in
    // the results.
    if (!ran) GTEST_SKIP() << "python3 with zoneinfo is not available";
}

}  // namespace
