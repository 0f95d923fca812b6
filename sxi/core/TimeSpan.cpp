/*
 * Converts a duration in milliseconds to and from its ISO 8601 and clock texts. Both writers pass
 * the value through SplitValue, which clamps it and splits its magnitude into days, hours,
 * minutes, seconds and milliseconds, with the sign kept apart. Both readers check the text
 * strictly, gather the same parts, join them with TimeSpanTotal and hand the sum to Finish for the
 * sign and the saturation to the markers.
 */
#include "sxi/core/TimeSpan.h"

namespace Sxi {

namespace {

constexpr int64_t kMsPerSecond = 1000, kMsPerMinute = 60000, kMsPerHour = 3600000, kMsPerDay = 86400000;

struct Split {
    bool negative;
    int64_t days, hours, minutes, seconds, milliseconds;
};

// Clamping comes first because kMinimum is -kMaximum, so negating a clamped value cannot overflow,
// even for INT64_MIN. Example: 90061001 gives 1 day, 1 hour, 1 minute, 1 second and 1 millisecond.
Split SplitValue(int64_t value) {
    if (value > TimeSpan::kMaximum) value = TimeSpan::kMaximum;
    if (value < TimeSpan::kMinimum) value = TimeSpan::kMinimum;
    Split s{value < 0, 0, 0, 0, 0, 0};
    int64_t m = value < 0 ? -value : value;
    s.days = m / kMsPerDay;
    s.hours = m / kMsPerHour % 24;
    s.minutes = m / kMsPerMinute % 60;
    s.seconds = m / kMsPerSecond % 60;
    s.milliseconds = m % kMsPerSecond;
    return s;
}

// The narrowing to 32 bits holds because a clamped day count stays below 2^31; digits is the least
// number of digits written, so Num(5, 3) writes 005.
String Num(int64_t value, int32_t digits = 1) { return String::Number(static_cast<int32_t>(value), digits); }

// Sign, then saturation at the ends of the range.
TimeSpan Finish(bool negative, int64_t magnitude) {
    int64_t value = negative ? -magnitude : magnitude;
    // A sum exactly at kMaximum or kMinimum also becomes a marker, so the readers never answer the
    // range ends themselves.
    if (value >= TimeSpan::kMaximum) return TimeSpan(INT64_MAX);
    if (value <= TimeSpan::kMinimum) return TimeSpan(INT64_MIN);
    return TimeSpan(value);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Combines the parts, capping the day count so that nothing overflows (the result saturates).
int64_t TimeSpanTotal(int64_t days, int64_t hours, int64_t minutes, int64_t seconds, int64_t milliseconds) {
    // kMaximum / kMsPerDay + 1 is 2^31 days, one day past the range, so a larger count still
    // saturates in Finish while every product stays far below INT64_MAX.
    if (days > TimeSpan::kMaximum / kMsPerDay + 1) days = TimeSpan::kMaximum / kMsPerDay + 1;
    return days * kMsPerDay + hours * kMsPerHour + minutes * kMsPerMinute + seconds * kMsPerSecond + milliseconds;
}

}  // namespace

// The time part is left out only for whole days (86400000 gives P1D) and zero gives PT0S; once
// days appear, hours and minutes are written even when zero, so 86400001 gives P1DT0H0M0.001S.
String TimeSpan::ToIso8601() const {
    Split s = SplitValue(milliseconds_);
    String text = String(s.negative ? u"-P" : u"P");
    if (s.days > 0) text += Num(s.days) + u'D';
    if (s.days == 0 || s.hours || s.minutes || s.seconds || s.milliseconds) {
        text += u'T';
        if (s.hours || s.days) text += Num(s.hours) + u'H';
        if (s.minutes || s.hours || s.days) text += Num(s.minutes) + u'M';
        text += Num(s.seconds);
        if (s.milliseconds > 0) text += String(u".") + Num(s.milliseconds, 3);
        text += u'S';
    }
    return text;
}

// Leading parts appear only from the first nonzero one, each later part with two digits: 90061001
// gives 1.01:01:01.001 and 1005 gives 01.005.
String TimeSpan::ToString() const {
    Split s = SplitValue(milliseconds_);
    String text = s.negative ? String(u"-") : String();
    if (s.days > 0) text += Num(s.days) + u'.';
    if (s.hours || s.days) text += Num(s.hours, 2) + u':';
    if (s.minutes || s.hours || s.days) text += Num(s.minutes, 2) + u':';
    text += Num(s.seconds, 2);
    if (s.milliseconds > 0) text += String(u".") + Num(s.milliseconds, 3);
    return text;
}

TimeSpan TimeSpan::ParseIso8601(const String& text) {
    const TimeSpan none(INT64_MIN);
    const int32_t n = text.Length();
    int32_t i = 0;
    bool negative = false;
    if (i < n && text.At(i) == u'-') {
        negative = true;
        ++i;
    }
    if (i >= n || text.At(i++) != u'P') return none;
    // A number without a leading zero (at most 18 digits, so it cannot overflow).
    auto number = [&](int64_t& value) {
        int32_t start = i;
        value = 0;
        while (i < n && IsDigit(text.At(i)) && i - start < 18) value = value * 10 + (text.At(i++) - u'0');
        if (i == start || (i < n && IsDigit(text.At(i)))) return false;
        return !(i - start > 1 && text.At(start) == u'0');
    };
    int64_t days = 0, hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
    bool any = false;
    if (i < n && IsDigit(text.At(i))) {
        if (!number(days) || i >= n || text.At(i++) != u'D') return none;
        any = true;
    }
    if (i < n && text.At(i) == u'T') {
        ++i;
        int stage = 0;  // 1 after hours, 2 after minutes, 3 after seconds
        // The stage lets H, M and S each appear at most once and only in that order; after the
        // seconds the loop ends and any remaining text fails the final check.
        while (i < n && stage < 3) {
            int64_t value = 0;
            if (!number(value) || i >= n) return none;
            char16_t designator = text.At(i++);
            if (designator == u'H' && stage < 1) {
                if (value > 23) return none;
                hours = value;
                stage = 1;
            } else if (designator == u'M' && stage < 2) {
                if (value >= 60) return none;
                minutes = value;
                stage = 2;
            } else if (designator == u'S' || designator == u'.') {
                if (value >= 60) return none;
                seconds = value;
                if (designator == u'.') {
                    // A fraction needs exactly three digits and then 'S': PT1.500S gives 1500 ms,
                    // while PT1.5S fails.
                    if (i + 4 > n || !IsDigit(text.At(i)) || !IsDigit(text.At(i + 1)) || !IsDigit(text.At(i + 2)) ||
                        text.At(i + 3) != u'S')
                        return none;
                    milliseconds = (text.At(i) - u'0') * 100 + (text.At(i + 1) - u'0') * 10 + (text.At(i + 2) - u'0');
                    i += 4;
                }
                stage = 3;
            } else {
                return none;
            }
        }
        if (stage == 0) return none;
        any = true;
    }
    if (!any || i != n) return none;
    return Finish(negative, TimeSpanTotal(days, hours, minutes, seconds, milliseconds));
}

TimeSpan TimeSpan::Parse(const String& text) {
    const TimeSpan none(INT64_MIN);
    const int32_t n = text.Length();
    int32_t start = 0;
    bool negative = false;
    if (n > 0 && text.At(0) == u'-') {
        negative = true;
        start = 1;
    }
    if (n - start < 2) return none;
    auto two = [&](int32_t at) -> int64_t {
        if (at < start || at + 1 >= n || !IsDigit(text.At(at)) || !IsDigit(text.At(at + 1))) return -1;
        return (text.At(at) - u'0') * 10 + (text.At(at + 1) - u'0');
    };
    // Read from the end: [days.]hh:mm:ss[.mmm], each leading part optional.
    int32_t end = n;
    int64_t milliseconds = 0;
    // A digit three places from the end can only belong to a fraction, since in hh:mm:ss that
    // place holds ':'; the fraction then needs exactly ".ddd". Example: 01:02:03.004 gives 4 ms
    // and leaves 01:02:03.
    if (end - start >= 3 && IsDigit(text.At(end - 3))) {
        if (end - start < 6 || text.At(end - 4) != u'.' || !IsDigit(text.At(end - 2)) || !IsDigit(text.At(end - 1)))
            return none;
        milliseconds = (text.At(end - 3) - u'0') * 100 + (text.At(end - 2) - u'0') * 10 + (text.At(end - 1) - u'0');
        end -= 4;
    }
    int64_t seconds = two(end - 2);
    if (seconds < 0 || seconds >= 60) return none;
    end -= 2;
    int64_t minutes = 0, hours = 0, days = 0;
    if (end > start) {
        if (text.At(end - 1) != u':' || (minutes = two(end - 3)) < 0 || minutes >= 60) return none;
        end -= 3;
    }
    if (end > start) {
        if (text.At(end - 1) != u':' || (hours = two(end - 3)) < 0 || hours > 23) return none;
        end -= 3;
    }
    // What is left before the hours must be 1 to 10 digits with no leading zero, followed by '.';
    // so 1.01:01:01.001 gives 90061001 ms and 01.01:01:01 fails.
    if (end > start) {
        if (text.At(end - 1) != u'.') return none;
        int32_t digits = end - 1 - start;
        if (digits < 1 || digits > 10 || text.At(start) == u'0') return none;
        for (int32_t k = start; k < end - 1; ++k) {
            if (!IsDigit(text.At(k))) return none;
            days = days * 10 + (text.At(k) - u'0');
        }
    }
    return Finish(negative, TimeSpanTotal(days, hours, minutes, seconds, milliseconds));
}

}  // namespace Sxi
