#pragma once
// Sxi::TimeZone: a fixed offset from UTC with optional yearly daylight-saving rules, held in the
// platform half's record (Windows: the system's time-zone record) in a shared, immutable block
// (copies share it). With it a DateTime is
// converted from one zone's clock to another's, offsets are written as ISO 8601 suffixes and
// zones are read from texts. Sxi::TimeZoneTransitionRule (TimeZone::TransitionRule) is one yearly
// rule: the week-th given weekday of a month at a time of day.
//
// Plain values: nothing traces or throws; failures give the null zone, the null rule, the invalid
// DateTime or the empty String.
#include <cstdint>

#include "sxi/core/DateTime.h"
#include "sxi/core/String.h"

namespace Sxi {

class TimeZoneTransitionRule {
public:
    // The null rule (all zero).
    TimeZoneTransitionRule() = default;
    // dayOfWeek 1..7 (Monday 1, Sunday 7); week 1..5 (5: the last such weekday of the month).
    TimeZoneTransitionRule(uint8_t minute, uint8_t hour, int32_t dayOfWeek, int32_t week, uint8_t month)
        : minute_(minute), hour_(hour), dayOfWeek_(dayOfWeek), week_(week), month_(month) {}

    uint8_t Minute() const { return minute_; }
    uint8_t Hour() const { return hour_; }
    int32_t DayOfWeek() const { return dayOfWeek_; }
    int32_t Week() const { return week_; }
    uint8_t Month() const { return month_; }

    bool IsNull() const { return !minute_ && !hour_ && !dayOfWeek_ && !week_ && !month_; }
    // Month 1..12, a weekday and a week, hour 23 and minute 59 at most.
    bool IsValid() const;
    // The transition moment in a year, on the zone's own clock; invalid for an invalid rule.
    DateTime InYear(uint32_t year) const;
    // InYear of the current UTC year.
    DateTime ThisYear() const;
    // By ThisYear of both.
    friend bool operator<(const TimeZoneTransitionRule& a, const TimeZoneTransitionRule& b);
    friend bool operator==(const TimeZoneTransitionRule& a, const TimeZoneTransitionRule& b) {
        return a.minute_ == b.minute_ && a.hour_ == b.hour_ && a.dayOfWeek_ == b.dayOfWeek_ && a.week_ == b.week_ &&
               a.month_ == b.month_;
    }
    friend bool operator!=(const TimeZoneTransitionRule& a, const TimeZoneTransitionRule& b) { return !(a == b); }

    // "M<month>.<week>.<weekday with Sunday 0>/hh:mm:00" (M3.5.0/02:00:00); empty for an invalid rule.
    String ToString() const;
    // The same form; the time part is optional (02:00 without it), seconds are read and ignored.
    static TimeZoneTransitionRule Parse(const String& text);

private:
    uint8_t minute_ = 0;
    uint8_t hour_ = 0;
    int32_t dayOfWeek_ = 0;
    int32_t week_ = 0;
    uint8_t month_ = 0;
};

class TimeZone {
public:
    using TransitionRule = TimeZoneTransitionRule;

    // The null zone.
    TimeZone() noexcept = default;
    TimeZone(const TimeZone& other) noexcept;
    TimeZone& operator=(const TimeZone& other) noexcept;
    ~TimeZone();

    // UTC: offset 0 without rules.
    static TimeZone Utc();
    // The computer's zone (on Windows with its names); null when the system fails.
    static TimeZone Local();
    // offsetMinutes east of UTC (at most 18 hours either way); both rules valid and a delta other
    // than 0 give daylight saving. One valid and one invalid rule, or the same valid rule twice,
    // give the null zone.
    static TimeZone Create(int16_t offsetMinutes, const TransitionRule& daylightStart,
                           const TransitionRule& standardStart, int16_t daylightDeltaMinutes);
    // "Z", or a sign, one or two hour digits, optionally ':' and two minute digits.
    static TimeZone ParseOffset(const String& text);
    static TimeZone ParseOffset(const String& text, const TransitionRule& daylightStart,
                                const TransitionRule& standardStart, int16_t daylightDeltaMinutes);
    // "UTC", or "UTC" followed by a six-unit offset (UTC+01:00).
    static TimeZone Parse(const String& text);
    static TimeZone Parse(const String& text, const TransitionRule& daylightStart, const TransitionRule& standardStart,
                          int16_t daylightDeltaMinutes);

    bool IsNull() const { return record_ == nullptr; }
    bool HasDaylightSaving() const;
    // Minutes east of UTC (0 for the null zone).
    int16_t StandardOffset() const;
    // Standard bias minus daylight bias with daylight saving (typically 60), else 0.
    int16_t DaylightDelta() const;
    TransitionRule DaylightStartRule() const;
    TransitionRule StandardStartRule() const;
    // Whether daylight time is in force in this zone at a UTC instant.
    bool IsDaylight(const DateTime& utc) const;
    // The offset in force at a UTC instant, in minutes east of UTC.
    int16_t OffsetAt(const DateTime& utc) const;
    // The offset in force at a reading of this zone's own clock (a reading in the hour that is
    // repeated at the end of daylight time counts as standard time, one in the skipped hour as
    // daylight time).
    int16_t OffsetAtLocal(const DateTime& local) const;

    // The ISO 8601 suffix: "Z" for offset 0, else +hh or +hh:mm (DateTimeFlag::OffsetWithMinutes
    // always adds the minutes, DateTimeFlag::OffsetWithDaylight adds the daylight delta).
    String OffsetText(uint32_t flags) const;
    // "UTC", or "UTC" and the offset with minutes (UTC+01:00), with the daylight delta when asked.
    String Name(bool includeDaylight) const;

    // This year's daylight-start transition plus one day; invalid without daylight saving.
    DateTime DayAfterDaylightStart() const;
    // This year's standard-start transition plus one day; Now without daylight saving; invalid for
    // the null zone.
    DateTime DayAfterStandardStart() const;

    // A null left side equals only a null zone; otherwise offsets, rules and delta are compared
    // (a null right side counts as offset 0 without rules).
    friend bool operator==(const TimeZone& a, const TimeZone& b);
    friend bool operator!=(const TimeZone& a, const TimeZone& b) { return !(a == b); }

private:
    friend struct PlatformAccess;
    // Each platform half defines the record (with its reference count) in its own TimeZone.cpp.
    struct Record;
    explicit TimeZone(Record* record) : record_(record) {}
    void Release() noexcept;
    // The platform's own answers for a zone without rules, whose system zone may still keep
    // daylight time (Mac: a named zone of the system; Windows: standard time throughout).
    bool SystemIsDaylight(const DateTime& utc) const;
    int16_t SystemOffsetAt(const DateTime& utc) const;

    Record* record_ = nullptr;
};

}  // namespace Sxi
