#pragma once
// Calendar values of the library: Sxi::DateTime, an instant or clock reading, and
// Sxi::DateTimeParts, its broken-down form. Each platform keeps the instant in its system's own
// count (Windows: 100-ns ticks since 1601-01-01, the file-time count); the calendar arithmetic,
// the text forms and the zone conversions are shared (DateTime.cpp here), the rest is each
// platform half's. A DateTime carries no zone: Now is a UTC reading, and
// the zone conversions (Sxi::TimeZone) give the reading of another clock as a new DateTime.
//
// Plain values: nothing traces, throws or locks; a failed operation gives the invalid DateTime
// (all 64 bits set), the null DateTimeParts (year 0) or the empty String.
#include <cstdint>

#include "sxi/core/Locale.h"
#include "sxi/core/String.h"

namespace Sxi {

class TimeZone;
class TimeZoneTransitionRule;

// Gregorian rules over 1601..9999: false, or 0 days, outside those years (or months 1..12).
bool IsLeapYear(uint32_t year);
uint32_t DaysInMonth(uint32_t year, uint32_t month);

class DateTimeParts {
public:
    // The null parts (all zero).
    DateTimeParts() = default;
    // All fields are checked together (year 1601..9999, a day of that month, 23:59:59.999 at
    // most); one out of range makes the whole value null.
    DateTimeParts(uint32_t year, uint8_t month, uint8_t day = 1, uint8_t hour = 0, uint8_t minute = 0,
                  uint8_t second = 0, uint16_t millisecond = 0);

    uint32_t Year() const { return year_; }
    uint8_t Month() const { return month_; }
    uint8_t Day() const { return day_; }
    uint8_t Hour() const { return hour_; }
    uint8_t Minute() const { return minute_; }
    uint8_t Second() const { return second_; }
    uint16_t Millisecond() const { return millisecond_; }
    bool IsNull() const { return year_ == 0; }

    // 1 January of a year at 00:00:00.000.
    static DateTimeParts StartOfYear(uint32_t year) { return DateTimeParts(year, 1); }

    friend bool operator==(const DateTimeParts& a, const DateTimeParts& b) {
        return a.year_ == b.year_ && a.month_ == b.month_ && a.day_ == b.day_ && a.hour_ == b.hour_ &&
               a.minute_ == b.minute_ && a.second_ == b.second_ && a.millisecond_ == b.millisecond_;
    }
    friend bool operator!=(const DateTimeParts& a, const DateTimeParts& b) { return !(a == b); }

private:
    uint32_t year_ = 0;
    uint8_t month_ = 0;
    uint8_t day_ = 0;
    uint8_t hour_ = 0;
    uint8_t minute_ = 0;
    uint8_t second_ = 0;
    uint16_t millisecond_ = 0;
};

// Flags of DateTime::ToString.
namespace DateTimeFlag {
constexpr uint32_t NoDate = 0x01;
constexpr uint32_t NoTime = 0x02;
constexpr uint32_t NoMilliseconds = 0x04;
constexpr uint32_t OffsetWithMinutes = 0x08;
constexpr uint32_t OffsetWithDaylight = 0x10;
constexpr uint32_t NoOffset = 0x20;
constexpr uint32_t SpaceSeparator = 0x40;
}  // namespace DateTimeFlag

// Flags of DateTime::ToLocalizedString, for the date part and the time part each.
namespace LocalizedFlag {
constexpr uint32_t Short = 0x01;
constexpr uint32_t Omit = 0x02;
}  // namespace LocalizedFlag

class DateTime {
public:
    static constexpr uint64_t kInvalidTicks = UINT64_MAX;
    static constexpr uint64_t kMaxTicks = 2650467743999990000ULL;  // 9999-12-31 23:59:59.999

    // The invalid DateTime.
    DateTime() = default;

    // The current UTC time.
    static DateTime Now();
    // 100-ns ticks since 1601-01-01 UTC; ticks above the maximum give the invalid value (no
    // wrap-around, no clamping).
    static DateTime FromTicks(uint64_t ticks);
    static DateTime Min();
    static DateTime Max();
    static DateTime FromParts(const DateTimeParts& parts);

    bool IsInvalid() const;
    // 100-ns ticks since 1601-01-01 UTC (meaningful for valid values only).
    uint64_t Ticks() const;
    DateTimeParts ToParts() const;
    // 1..7, Monday 1 ... Sunday 7; 0 for the invalid value.
    int DayOfWeek() const;

    // Millisecond arithmetic on the tick count; a result outside Min..Max is invalid.
    DateTime AddMilliseconds(int64_t milliseconds) const;
    DateTime SubtractMilliseconds(int64_t milliseconds) const;
    // Milliseconds since the platform's epoch (meaningful for valid values only).
    uint64_t TotalMilliseconds() const;
    static int64_t NowMilliseconds();
    // to - from in milliseconds, truncated; both invalid 0, only `from` invalid INT64_MAX, only
    // `to` invalid INT64_MIN.
    static int64_t MillisecondsBetween(const DateTime& from, const DateTime& to);

    // -1, 0 or 1 by the instants (the invalid value sorts after every valid one).
    static int Compare(const DateTime& a, const DateTime& b);
    friend bool operator==(const DateTime& a, const DateTime& b) { return Compare(a, b) == 0; }
    friend bool operator!=(const DateTime& a, const DateTime& b) { return Compare(a, b) != 0; }
    friend bool operator<(const DateTime& a, const DateTime& b) { return Compare(a, b) < 0; }
    friend bool operator<=(const DateTime& a, const DateTime& b) { return Compare(a, b) <= 0; }
    friend bool operator>(const DateTime& a, const DateTime& b) { return Compare(a, b) > 0; }
    friend bool operator>=(const DateTime& a, const DateTime& b) { return Compare(a, b) >= 0; }

    DateTime StartOfDay() const;
    DateTime EndOfDay() const;
    DateTime StartOfMonth() const;
    DateTime EndOfMonth() const;
    DateTime StartOfYear() const;
    DateTime EndOfYear() const;

    // ISO 8601 text of the reading as it is (DateTimeFlag); the zone only supplies the offset
    // suffix. Empty for the invalid value, a null zone, or both NoDate and NoTime.
    String ToString(uint32_t flags, const TimeZone& zone) const;
    // The ISO 8601 reader: year, then optionally -month, -day, Thh:mm, :ss, a fraction and a zone
    // suffix after the minutes, seconds or fraction. zoneOut is the suffix's zone (UTC without
    // one), or null when the text is not valid; the reading is returned as written.
    static DateTime Parse(const String& text, TimeZone& zoneOut);
    static DateTime Parse(const String& text);
    // The locale's time and date texts ("time date"), each part by LocalizedFlag.
    String ToLocalizedString(Locale locale, uint32_t dateFlags, uint32_t timeFlags) const;

    // The yearly rule this date matches (minute, hour, weekday, week of the month, month).
    TimeZoneTransitionRule ToTransitionRule() const;
    // The same moment on another zone's clock: this reading is taken on the `from` clock.
    DateTime ConvertZone(const TimeZone& from, const TimeZone& to) const;
    static DateTime NowInZone(const TimeZone& zone);
    static DateTime NowLocal();

#if SXI_PLATFORM_MAC
    // The system's absolute time: seconds since 2001-01-01 00:00:00 UTC, with fractions. A value
    // outside Min..Max (or not finite) gives the invalid DateTime.
    static DateTime FromAbsoluteTime(double seconds);
    // Positive infinity for the invalid value.
    double AbsoluteTime() const { return seconds_; }
#endif

private:
#if SXI_PLATFORM_MAC
    // Seconds since 2001-01-01 UTC; positive infinity is the invalid value.
    double seconds_ = __builtin_huge_val();
#else
    // The platform half's count.
    uint32_t low_ = UINT32_MAX;
    uint32_t high_ = UINT32_MAX;
#endif
};

}  // namespace Sxi
