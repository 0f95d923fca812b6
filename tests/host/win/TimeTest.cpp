/*
 * Checks the Win32 time functions against the simulated machine: clock readings, conversions
 * between FILETIME and SYSTEMTIME, and time zone queries and conversions driven by the machine's
 * zone record. Each test that reads the clock opens a sim::ScopedMachine and switches its clock to
 * manual. SetUtcFileTime and Advance then fix the exact values the functions return.
 */
#include "host/win/time.h"

#include <gtest/gtest.h>

#include <chrono>

#include "host/sim/Machine.h"
#include "host/win/timezone.h"
#include "host/win/wide.h"

namespace {

constexpr uint64_t kTimeMay1 = 129803418150420000ULL;  // 2012-05-01 10:30:15.042 UTC (a Tuesday)

// Splits a 64-bit count of 100-nanosecond ticks into the low and high DWORDs of a FILETIME;
// TimeTicks joins them back, so Ft(TimeTicks(ft)) gives ft again.
FILETIME Ft(uint64_t t) { return FILETIME{static_cast<DWORD>(t & 0xFFFFFFFF), static_cast<DWORD>(t >> 32)}; }
uint64_t TimeTicks(const FILETIME& ft) { return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

TEST(WinTime, ReadingsComeFromTheMachineClock) {
    sim::ScopedMachine machine;
    machine->clock().UseManual();
    machine->clock().SetUtcFileTime(kTimeMay1);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    EXPECT_EQ(TimeTicks(now), kTimeMay1);
    SYSTEMTIME st;
    GetSystemTime(&st);
    EXPECT_EQ(st.wYear, 2012);
    EXPECT_EQ(st.wDayOfWeek, 2);
    EXPECT_EQ(st.wMilliseconds, 42);
    DWORD tick = GetTickCount();
    auto realStart = std::chrono::steady_clock::now();
    Sleep(0);
    // Sleep(0) did not move the manual clock, so all 90000 ms come from Advance; in FILETIME units
    // that is 90000 × 10000 ticks of 100 ns.
    machine->clock().Advance(90000);
    EXPECT_EQ(GetTickCount(), tick + 90000);
    EXPECT_EQ(GetTickCount64(), tick + 90000u);
    GetSystemTimeAsFileTime(&now);
    EXPECT_EQ(TimeTicks(now), kTimeMay1 + 90000ULL * 10000);
    // With advanceOnSleep, Sleep moves the clock by its 120000 ms instead of waiting. That gives
    // 90000 + 120000 = 210000 past the first reading, and the real-time check below shows no real
    // wait took place.
    machine->clock().UseManual(/*advanceOnSleep=*/true);
    Sleep(120000);
    EXPECT_EQ(GetTickCount(), tick + 210000);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(2));
}

TEST(WinTime, ConversionsCheckTheirFields) {
    SYSTEMTIME st;
    FILETIME ft = Ft(kTimeMay1);
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(st.wMonth, 5);
    EXPECT_EQ(st.wHour, 10);
    st.wDayOfWeek = 6;  // ignored on the way back
    FILETIME back;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &back));
    EXPECT_EQ(TimeTicks(back), kTimeMay1);
    // Only the top bit is set, a tick count beyond what FileTimeToSystemTime accepts, so it fails
    // and sets ERROR_INVALID_PARAMETER.
    FILETIME tooLarge = Ft(0x8000000000000000ULL);
    EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &st));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Fields run wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds, and each
    // case breaks one rule: 29 February in a non-leap year, a date before 1601, hour 24, 1000
    // milliseconds, and a year past the accepted range.
    for (SYSTEMTIME bad : {SYSTEMTIME{2011, 2, 0, 29, 0, 0, 0, 0}, SYSTEMTIME{1600, 12, 0, 31, 0, 0, 0, 0},
                           SYSTEMTIME{2012, 1, 0, 1, 24, 0, 0, 0}, SYSTEMTIME{2012, 1, 0, 1, 0, 0, 0, 1000},
                           SYSTEMTIME{30828, 1, 0, 1, 0, 0, 0, 0}}) {
        EXPECT_FALSE(SystemTimeToFileTime(&bad, &back)) << bad.wYear << "-" << bad.wMonth << "-" << bad.wDay;
    }
    FILETIME a = Ft(1), b = Ft(2);
    EXPECT_EQ(CompareFileTime(&a, &b), -1);
    EXPECT_EQ(CompareFileTime(&b, &a), 1);
    EXPECT_EQ(CompareFileTime(&a, &a), 0);
}

TEST(WinTimeZone, RecordAndCurrentStateOfTheMachinesZone) {
    sim::ScopedMachine machine;
    machine->clock().UseManual();
    // The POSIX rule gives UTC+1 standard time and one hour of summer time from the last Sunday of
    // March to the last Sunday of October at 03:00. The checks below read this as Bias -60,
    // DaylightBias -60, DaylightDate month 3 week 5, and StandardDate hour 3.
    machine->timeZone = *sim::TimeZoneRecord::FromPosix("CET-1CEST,M3.5.0,M10.5.0/3");
    machine->timeZone.standardName = "W. Europe Standard Time";
    machine->clock().SetUtcFileTime(kTimeMay1);
    TIME_ZONE_INFORMATION tz;
    EXPECT_EQ(GetTimeZoneInformation(&tz), TIME_ZONE_ID_DAYLIGHT);
    EXPECT_EQ(tz.Bias, -60);
    EXPECT_EQ(tz.DaylightBias, -60);
    EXPECT_EQ(std::u16string(tz.StandardName), u"W. Europe Standard Time");
    EXPECT_EQ(tz.DaylightDate.wMonth, 3);
    EXPECT_EQ(tz.DaylightDate.wDay, 5);
    EXPECT_EQ(tz.StandardDate.wHour, 3);
    SYSTEMTIME local;
    GetLocalTime(&local);
    EXPECT_EQ(local.wHour, 12) << "summer time in Berlin is UTC+2";

    // 120 days before 1 May 2012 is early January, outside summer time.
    machine->clock().SetUtcFileTime(kTimeMay1 - 120ULL * 86400 * 10000000);  // January
    EXPECT_EQ(GetTimeZoneInformation(&tz), TIME_ZONE_ID_STANDARD);
    // An empty record has no daylight rule, so the zone's state is unknown.
    machine->timeZone = sim::TimeZoneRecord{};
    EXPECT_EQ(GetTimeZoneInformation(&tz), TIME_ZONE_ID_UNKNOWN);
    machine->failures().Fail("GetTimeZoneInformation", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(GetTimeZoneInformation(&tz), TIME_ZONE_ID_INVALID);
}

TEST(WinTimeZone, ConversionsUseTheRulesAtTheConvertedMoment) {
    sim::ScopedMachine machine;
    machine->timeZone = *sim::TimeZoneRecord::FromPosix("AEST-10AEDT,M10.1.0,M4.1.0/3");  // southern
    SYSTEMTIME january{2012, 1, 0, 15, 12, 0, 0, 0}, july{2012, 7, 0, 1, 12, 0, 0, 0}, local, back;
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &january, &local));
    EXPECT_EQ(local.wHour, 23) << "January is summer: UTC+11";
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &back));
    EXPECT_EQ(back.wHour, 12);
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &july, &local));
    EXPECT_EQ(local.wHour, 22);
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &back));
    EXPECT_EQ(back.wHour, 12);

    // FileTimeToLocalFileTime uses the offset in force now, whatever the moment converted.
    machine->clock().UseManual();
    // With the clock in May, Sydney is on UTC+10. The January moment 12:00 UTC therefore becomes
    // 22:00 rather than the 23:00 its own date would give, and the reverse conversion uses the
    // same offset back to 12:00.
    machine->clock().SetUtcFileTime(kTimeMay1);  // May: standard time in Sydney
    FILETIME jan;
    SystemTimeToFileTime(&january, &jan);
    FILETIME localFt;
    ASSERT_TRUE(FileTimeToLocalFileTime(&jan, &localFt));
    FileTimeToSystemTime(&localFt, &local);
    EXPECT_EQ(local.wHour, 22);
    ASSERT_TRUE(LocalFileTimeToFileTime(&localFt, &jan));
    FileTimeToSystemTime(&jan, &back);
    EXPECT_EQ(back.wHour, 12);
}

}  // namespace
