#pragma once
// The simulated machine's time zone, kept in the shape of the system's own zone record: a bias
// (UTC = local + bias, in minutes), and for each of standard and daylight time a name, an extra
// bias and the yearly moment it begins. A moment with year 0 is a rule: the day-th (1..5, 5 =
// last) given weekday (0 = Sunday) of the month, at a local time; a month of 0 means no
// daylight saving.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

struct ZoneMoment {
    uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0;
    uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;

    bool operator==(const ZoneMoment&) const = default;
};

struct TimeZoneRecord {
    int32_t bias = 0;
    std::string standardName = "Coordinated Universal Time";
    ZoneMoment standardDate;  // when standard time returns (a reading of the daylight clock)
    int32_t standardBias = 0;
    std::string daylightName = "Coordinated Universal Time";
    ZoneMoment daylightDate;  // when daylight time begins (a reading of the standard clock)
    int32_t daylightBias = 0;

    bool HasDaylightSaving() const { return standardDate.month != 0 && daylightDate.month != 0; }

    // A zone from a POSIX TZ rule text with "Mm.w.d[/time]" transitions, for example
    // "CET-1CEST,M3.5.0,M10.5.0/3" or "<-03>3" (names in angle brackets, offsets west-positive).
    // Nothing for a text outside that form or with a time outside 0..23:59:59.
    static std::optional<TimeZoneRecord> FromPosix(std::string_view rule);

    // Whether daylight time is in force at a UTC moment (100-ns ticks since 1601), as the system
    // decides it for GetTimeZoneInformation's answer.
    bool IsDaylightAtUtc(uint64_t utcFileTime) const;
};

// Calendar helpers over 100-ns ticks since 1601-01-01 (proleptic Gregorian calendar).
struct CivilTime {
    int32_t year = 1601;
    uint32_t month = 1, day = 1, hour = 0, minute = 0, second = 0, milliseconds = 0;
    uint32_t dayOfWeek = 1;  // 0 = Sunday (filled by FromFileTime)
};
CivilTime CivilFromFileTime(uint64_t fileTime);
// Nothing for fields out of range or a moment before 1601.
std::optional<uint64_t> FileTimeFromCivil(const CivilTime& civil);
// Days since 1601-01-01 of a date (no range check) and back.
int64_t DaysFromCivil(int64_t year, uint32_t month, uint32_t day);
uint32_t DaysInMonth(int64_t year, uint32_t month);
// The local (zone-clock) moment of a rule or absolute date in a year, as 100-ns ticks.
std::optional<uint64_t> ZoneMomentInYear(const ZoneMoment& moment, int32_t year);
// "2012-05-01T10:30:00Z" (seconds and fraction optional, "Z" optional) to ticks.
std::optional<uint64_t> ParseUtcText(std::string_view text);

}  // namespace sim
