// The shared part of Sxi::TimeZone: transition rules, offset texts and readers, and the daylight
// arithmetic over the rules; the platform half holds the record behind them.
#include "sxi/core/TimeZone.h"

namespace Sxi {

namespace {

constexpr int64_t kTimeZoneMsPerMinute = 60000;
constexpr int64_t kTimeZoneMsPerDay = 86400000;

bool TimeZoneIsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// --- TimeZoneTransitionRule ---------------------------------------------------------------------

bool TimeZoneTransitionRule::IsValid() const {
    return month_ >= 1 && month_ <= 12 && dayOfWeek_ >= 1 && dayOfWeek_ <= 7 && week_ >= 1 && week_ <= 5 &&
           hour_ <= 23 && minute_ <= 59;
}

DateTime TimeZoneTransitionRule::InYear(uint32_t year) const {
    if (!IsValid()) return {};
    int32_t day;
    // Week 5 counts back from the month's last day, and w is compared with dayOfWeek_ directly.
    // Example: a 31-day month ending on a Wednesday (3) with a Sunday rule (7) gives 31 + 7 - 3 -
    // 7 = 28.
    if (week_ >= 5) {
        // The last such weekday of the month.
        int32_t last = static_cast<int32_t>(DaysInMonth(year, month_));
        int32_t w = DateTime::FromParts(DateTimeParts(year, month_, static_cast<uint8_t>(last))).DayOfWeek();
        if (last == 0 || w == 0) return {};
        day = w < dayOfWeek_ ? last + dayOfWeek_ - w - 7 : last + dayOfWeek_ - w;
    } else {
        int32_t w = DateTime::FromParts(DateTimeParts(year, month_, 1)).DayOfWeek();
        if (w == 0) return {};
        // The first matching weekday is 1 + (dayOfWeek_ - w) mod 7, then week - 1 weeks later.
        // Example: a month starting on Friday (5) with the second Sunday (7, week 2) gives 14 - 6
        // + 2 = 10.
        day = 7 * week_ - 6 + (dayOfWeek_ - w) + (dayOfWeek_ < w ? 7 : 0);
    }
    if (day < 1 || day > 31) return {};
    return DateTime::FromParts(DateTimeParts(year, month_, static_cast<uint8_t>(day), hour_, minute_));
}

DateTime TimeZoneTransitionRule::ThisYear() const {
    DateTimeParts now = DateTime::Now().ToParts();
    return now.IsNull() ? DateTime() : InYear(now.Year());
}

// The order follows the current year's dates of both rules, so it can change from one year to the
// next.
bool operator<(const TimeZoneTransitionRule& a, const TimeZoneTransitionRule& b) { return a.ThisYear() < b.ThisYear(); }

String TimeZoneTransitionRule::ToString() const {
    if (!IsValid()) return {};
    // Sunday, held as 7, is written as 0 by the % 7, and the seconds are always ":00"; the last
    // Sunday of March at 02:00 gives M3.5.0/02:00:00.
    return String(u"M") + String::Number(month_) + u'.' + String::Number(week_) + u'.' + String::Number(dayOfWeek_ % 7) +
           u'/' + String::Number(hour_, 2) + u':' + String::Number(minute_, 2) + String(u":00");
}

// Six characters is the shortest form, as in M1.1.0. The month takes one or two digits, and week
// and weekday one each. Example: M10.5.0/03:00 gives the last Sunday of October at 03:00.
TimeZoneTransitionRule TimeZoneTransitionRule::Parse(const String& text) {
    const int32_t n = text.Length();
    int32_t i = 0;
    auto digit = [&](int32_t at) { return at < n && TimeZoneIsDigit(text.At(at)) ? text.At(at) - u'0' : -1; };
    if (n < 6 || text.At(0) != u'M') return {};
    i = 1;
    int32_t month = digit(i);
    if (month < 0) return {};
    ++i;
    if (digit(i) >= 0) month = month * 10 + digit(i++);
    if (month < 1 || month > 12 || i >= n || text.At(i++) != u'.') return {};
    int32_t week = digit(i++);
    if (week < 1 || week > 5 || i >= n || text.At(i++) != u'.') return {};
    int32_t weekday = digit(i++);
    if (weekday < 0 || weekday > 6) return {};
    int32_t hour = 2, minute = 0;
    if (i < n) {
        if (text.At(i) != u'/' || i + 6 > n || digit(i + 1) < 0 || digit(i + 2) < 0 || text.At(i + 3) != u':' ||
            digit(i + 4) < 0 || digit(i + 5) < 0)
            return {};
        hour = digit(i + 1) * 10 + digit(i + 2);
        minute = digit(i + 4) * 10 + digit(i + 5);
        if (hour > 23 || minute > 59) return {};
        i += 6;
        if (i < n) {
            // Seconds are read and ignored.
            if (i + 3 != n || text.At(i) != u':' || digit(i + 1) < 0 || digit(i + 2) < 0) return {};
            i = n;
        }
    }
    // The text's Sunday, 0, becomes the rule's 7.
    return TimeZoneTransitionRule(static_cast<uint8_t>(minute), static_cast<uint8_t>(hour), weekday ? weekday : 7,
                                  week, static_cast<uint8_t>(month));
}

// --- TimeZone -----------------------------------------------------------------------------------

TimeZone TimeZone::Utc() { return Create(0, TransitionRule(), TransitionRule(), 0); }

TimeZone TimeZone::ParseOffset(const String& text) { return ParseOffset(text, TransitionRule(), TransitionRule(), 0); }

TimeZone TimeZone::ParseOffset(const String& text, const TransitionRule& daylightStart,
                               const TransitionRule& standardStart, int16_t daylightDeltaMinutes) {
    const int32_t n = text.Length();
    if (n == 1 && text.At(0) == u'Z') return Utc();
    if (n < 2 || (text.At(0) != u'+' && text.At(0) != u'-')) return {};
    int32_t i = 1;
    if (!TimeZoneIsDigit(text.At(i))) return {};
    int32_t hours = text.At(i++) - u'0';
    // Hours take one or two digits; a larger value such as 99 is caught by the range check.
    if (i < n && TimeZoneIsDigit(text.At(i))) hours = hours * 10 + (text.At(i++) - u'0');
    int32_t minutes = 0;
    if (i < n) {
        // Anything after the hours must start with ':', so +0530 fails; minutes, when present, are
        // exactly two digits and end the text.
        if (text.At(i) != u':') return {};
        ++i;
        if (i < n) {
            if (i + 2 != n || !TimeZoneIsDigit(text.At(i)) || !TimeZoneIsDigit(text.At(i + 1))) return {};
            minutes = (text.At(i) - u'0') * 10 + (text.At(i + 1) - u'0');
        }
    }
    if (minutes >= 60) return {};
    int32_t total = hours * 60 + minutes;
    if (text.At(0) == u'-') total = -total;
    // The offset may be at most 1080 minutes (18 hours) either side; -05:30 gives -330.
    if (total < -1080 || total > 1080) return {};
    return Create(static_cast<int16_t>(total), daylightStart, standardStart, daylightDeltaMinutes);
}

TimeZone TimeZone::Parse(const String& text) { return Parse(text, TransitionRule(), TransitionRule(), 0); }

TimeZone TimeZone::Parse(const String& text, const TransitionRule& daylightStart, const TransitionRule& standardStart,
                         int16_t daylightDeltaMinutes) {
    // Only "UTC" alone or "UTC" plus exactly six units passes: UTC+01:00 is read, while UTC+1 and
    // UTCZ fail on the length.
    if (!text.StartsWith(String("UTC"))) return {};
    if (text.Length() == 3) return Utc();
    if (text.Length() != 9) return {};
    return ParseOffset(text.Mid(3), daylightStart, standardStart, daylightDeltaMinutes);
}

bool TimeZone::IsDaylight(const DateTime& utc) const {
    if (IsNull() || utc.IsInvalid()) return false;
    // A zone without rules leaves the answer to the platform half.
    if (!HasDaylightSaving()) return SystemIsDaylight(utc);
    const int64_t standard = StandardOffset() * kTimeZoneMsPerMinute, delta = DaylightDelta() * kTimeZoneMsPerMinute;
    // The year as the zone's standard clock reads it.
    DateTime local = utc.AddMilliseconds(standard);
    DateTimeParts parts = (local.IsInvalid() ? utc : local).ToParts();
    if (parts.IsNull()) return false;
    // Daylight time begins at a reading of the standard clock and ends at one of the daylight clock.
    DateTime start = DaylightStartRule().InYear(parts.Year()).AddMilliseconds(-standard);
    DateTime end = StandardStartRule().InYear(parts.Year()).AddMilliseconds(-standard - delta);
    if (start.IsInvalid() || end.IsInvalid() || start == end) return false;
    if (start < end) return start <= utc && utc < end;  // northern pattern
    // With the start after the end in the year, daylight time runs from the start across the new
    // year to the end.
    return utc < end || start <= utc;                   // southern: daylight spans the new year
}

int16_t TimeZone::OffsetAt(const DateTime& utc) const {
    if (!HasDaylightSaving()) return IsNull() ? 0 : SystemOffsetAt(utc);
    return static_cast<int16_t>(StandardOffset() + (IsDaylight(utc) ? DaylightDelta() : 0));
}

int16_t TimeZone::OffsetAtLocal(const DateTime& local) const {
    // Here a zone without rules answers its standard offset, not the platform's.
    if (!HasDaylightSaving()) return StandardOffset();
    // Taken as a standard reading first: a repeated hour stays standard, a skipped one is daylight.
    DateTime asStandard = local.AddMilliseconds(-StandardOffset() * kTimeZoneMsPerMinute);
    return static_cast<int16_t>(StandardOffset() + (IsDaylight(asStandard) ? DaylightDelta() : 0));
}

String TimeZone::OffsetText(uint32_t flags) const {
    if (IsNull()) return {};
    int32_t m = StandardOffset();
    if (flags & DateTimeFlag::OffsetWithDaylight) m += DaylightDelta();
    // The sum decides: with the daylight flag, a zone of -60 with delta 60 writes Z.
    if (m == 0) return String(u"Z");
    int32_t magnitude = m < 0 ? -m : m;
    String text = String(m < 0 ? u"-" : u"+") + String::Number(magnitude / 60, 2);
    // Minutes are written when asked for or when the hours are not whole: -330 gives -05:30, while
    // 60 gives +01, or +01:00 with OffsetWithMinutes.
    if ((flags & DateTimeFlag::OffsetWithMinutes) || magnitude % 60)
        text += String(u":") + String::Number(magnitude % 60, 2);
    return text;
}

String TimeZone::Name(bool includeDaylight) const {
    if (IsNull()) return {};
    // A zero standard offset is named "UTC" even when the daylight delta was asked for.
    if (StandardOffset() == 0) return String(u"UTC");
    uint32_t flags = DateTimeFlag::OffsetWithMinutes | (includeDaylight ? DateTimeFlag::OffsetWithDaylight : 0);
    return String(u"UTC") + OffsetText(flags);
}

DateTime TimeZone::DayAfterDaylightStart() const {
    if (!HasDaylightSaving()) return {};
    return DaylightStartRule().ThisYear().AddMilliseconds(kTimeZoneMsPerDay);
}

DateTime TimeZone::DayAfterStandardStart() const {
    if (IsNull()) return {};
    if (!HasDaylightSaving()) return DateTime::Now();
    return StandardStartRule().ThisYear().AddMilliseconds(kTimeZoneMsPerDay);
}

bool operator==(const TimeZone& a, const TimeZone& b) {
    if (a.IsNull()) return b.IsNull();
    return a.StandardOffset() == b.StandardOffset() && a.DaylightStartRule() == b.DaylightStartRule() &&
           a.StandardStartRule() == b.StandardStartRule() && a.DaylightDelta() == b.DaylightDelta();
}

}  // namespace Sxi
