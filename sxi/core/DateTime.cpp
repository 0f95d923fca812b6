// The calendar arithmetic, text forms and zone conversions of Sxi::DateTime, shared by both
// platforms: they reach the instant only through the platform half's operations.
#include "sxi/core/DateTime.h"

#include "sxi/core/TimeZone.h"

namespace Sxi {

namespace {

// Two decimal digits (or more for a wider field) with leading zeros.
String Digits(uint32_t value, int32_t count) { return String::Number(static_cast<int32_t>(value), count); }

// The value of `count` decimal digits at `start`; -1 when any of them is not a digit.
int32_t ReadDigits(const String& text, int32_t start, int32_t count) {
    // Callers check the text's length before each read, so every index is inside the text. At most
    // four digits are read, so the value cannot overflow.
    int32_t value = 0;
    for (int32_t i = start; i < start + count; ++i) {
        char16_t c = text.At(i);
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

}  // namespace

bool IsLeapYear(uint32_t year) {
    // Years outside the supported range are never leap years. For example, 1900 is divisible by
    // 100 but not by 400, so it is false, while 2000 is true.
    if (year < 1601 || year > 9999) return false;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

uint32_t DaysInMonth(uint32_t year, uint32_t month) {
    static constexpr uint32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1601 || year > 9999 || month < 1 || month > 12) return 0;
    // Only February varies: February 2024 gives 29, and February 2023 gives kDays[1], which is 28.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

DateTimeParts::DateTimeParts(uint32_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second,
                             uint16_t millisecond) {
    // If any field fails, the members keep their zero defaults and the value stays null. For
    // example, 2023-02-29 fails because DaysInMonth gives 28.
    if (year < 1601 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59 || millisecond > 999)
        return;
    year_ = year;
    month_ = month;
    day_ = day;
    hour_ = hour;
    minute_ = minute;
    second_ = second;
    millisecond_ = millisecond;
}

DateTime DateTime::SubtractMilliseconds(int64_t milliseconds) const {
    // Negating INT64_MIN would overflow, so that one amount gives the invalid value instead.
    if (milliseconds == INT64_MIN) return {};
    return AddMilliseconds(-milliseconds);
}

int64_t DateTime::NowMilliseconds() { return static_cast<int64_t>(Now().TotalMilliseconds()); }

DateTime DateTime::StartOfDay() const {
    DateTimeParts p = ToParts();
    // The parts constructor's defaults supply 00:00:00.000 for the day the reading falls on.
    return p.IsNull() ? DateTime() : FromParts(DateTimeParts(p.Year(), p.Month(), p.Day()));
}

DateTime DateTime::EndOfDay() const {
    DateTimeParts p = ToParts();
    return p.IsNull() ? DateTime() : FromParts(DateTimeParts(p.Year(), p.Month(), p.Day(), 23, 59, 59, 999));
}

DateTime DateTime::StartOfMonth() const {
    DateTimeParts p = ToParts();
    return p.IsNull() ? DateTime() : FromParts(DateTimeParts(p.Year(), p.Month()));
}

DateTime DateTime::EndOfMonth() const {
    DateTimeParts p = ToParts();
    if (p.IsNull()) return {};
    // The last day comes from the calendar, for example 29 in February 2024 and 30 in April.
    auto last = static_cast<uint8_t>(Sxi::DaysInMonth(p.Year(), p.Month()));
    return FromParts(DateTimeParts(p.Year(), p.Month(), last, 23, 59, 59, 999));
}

DateTime DateTime::StartOfYear() const {
    DateTimeParts p = ToParts();
    return p.IsNull() ? DateTime() : FromParts(DateTimeParts(p.Year(), 1));
}

DateTime DateTime::EndOfYear() const {
    DateTimeParts p = ToParts();
    return p.IsNull() ? DateTime() : FromParts(DateTimeParts(p.Year(), 12, 31, 23, 59, 59, 999));
}

String DateTime::ToString(uint32_t flags, const TimeZone& zone) const {
    using namespace DateTimeFlag;
    // If both parts are suppressed there is nothing to write, so the result is empty rather than a
    // bare separator.
    if (IsInvalid() || (flags & NoDate && flags & NoTime) || zone.IsNull()) return {};
    DateTimeParts p = ToParts();
    if (p.IsNull() || p.Year() > 9999 || p.Month() > 12 || p.Day() > 31 || p.Hour() > 23 || p.Minute() > 59 ||
        p.Second() > 59 || p.Millisecond() > 999)
        return {};
    String text;
    if (!(flags & NoDate)) text = Digits(p.Year(), 4) + u'-' + Digits(p.Month(), 2) + u'-' + Digits(p.Day(), 2);
    if (!(flags & NoDate) && !(flags & NoTime)) text += (flags & SpaceSeparator) ? u' ' : u'T';
    if (!(flags & NoTime)) {
        text += Digits(p.Hour(), 2) + u':' + Digits(p.Minute(), 2) + u':' + Digits(p.Second(), 2);
        // Milliseconds are padded to three digits, so 7 ms is written as ".007".
        if (!(flags & NoMilliseconds)) text += String(u".") + Digits(p.Millisecond(), 3);
        // The offset belongs to the time part, so a date-only text never carries a zone suffix.
        if (!(flags & NoOffset)) text += zone.OffsetText(flags);
    }
    return text;
}

DateTime DateTime::Parse(const String& text) {
    TimeZone ignored;
    // The zone found in any suffix is discarded; only the reading as written is returned.
    return Parse(text, ignored);
}

// Fixed positions: YYYY-MM-DDThh:mm:ss.fff then a zone suffix, each part optional from the end.
DateTime DateTime::Parse(const String& text, TimeZone& zoneOut) {
    // zoneOut is nulled first so that every early return leaves it null. It is set only when
    // parsing succeeds.
    zoneOut = TimeZone();
    const int32_t n = text.Length();
    // A bare year such as "2024" is enough; the rest defaults to 01-01 00:00:00.000 UTC.
    if (n < 4) return {};
    int32_t year = ReadDigits(text, 0, 4), month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
    int32_t roundUp = 0;
    int32_t suffix = -1;  // where a zone suffix starts
    if (n > 4) {
        if (n < 7 || text.At(4) != u'-') return {};
        month = ReadDigits(text, 5, 2);
        if (n > 7) {
            if (n < 10 || text.At(7) != u'-') return {};
            day = ReadDigits(text, 8, 2);
            if (n > 10) {
                // Hours and minutes come together: "2024-05-06T07:08" is the shortest form with a
                // time, at 16 characters.
                if (n < 16 || text.At(10) != u'T' || text.At(13) != u':') return {};
                hour = ReadDigits(text, 11, 2);
                minute = ReadDigits(text, 14, 2);
                // Seconds are optional. Any other character at index 16 starts the zone suffix
                // instead.
                if (n > 16 && text.At(16) == u':') {
                    if (n < 19) return {};
                    second = ReadDigits(text, 17, 2);
                    if (n > 19) {
                        if (text.At(19) == u'.' || text.At(19) == u',') {
                            int32_t i = 20;
                            int32_t scale = 100;
                            // A separator must be followed by at least one digit.
                            if (i >= n || text.At(i) < u'0' || text.At(i) > u'9') return {};
                            for (; i < n && text.At(i) >= u'0' && text.At(i) <= u'9'; ++i) {
                                int32_t digit = text.At(i) - u'0';
                                // Digits at 20, 21 and 22 weigh 100, 10 and 1 ms. The digit at 23
                                // only decides rounding, and later digits are skipped. For
                                // example, ".1236" gives 123 ms and roundUp 1.
                                if (i < 23) {
                                    millisecond += digit * scale;
                                    scale /= 10;
                                } else if (i == 23) {
                                    roundUp = digit > 4 ? 1 : 0;
                                }
                            }
                            // The first character after the fraction's digits starts the zone
                            // suffix.
                            if (i < n) suffix = i;
                        } else {
                            suffix = 19;
                        }
                    }
                } else if (n > 16) {
                    suffix = 16;
                }
            }
        }
    }
    // A character that is not a digit where digits belong makes the text invalid.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return {};
    if (year < 1601 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 59)
        return {};
    TimeZone zone = TimeZone::Utc();
    if (suffix >= 0) {
        // The suffix must be a complete offset; anything it cannot read makes the whole text
        // invalid.
        zone = TimeZone::ParseOffset(text.Mid(suffix));
        if (zone.IsNull()) return {};
    }
    DateTimeParts parts(static_cast<uint32_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day),
                        static_cast<uint8_t>(hour), static_cast<uint8_t>(minute), static_cast<uint8_t>(second),
                        static_cast<uint16_t>(millisecond));
    // The rounding millisecond is added after building, so a carry moves into the next second,
    // minute or day. For example, 23:59:59.9995 becomes 00:00:00.000 the next day.
    DateTime result = FromParts(parts).AddMilliseconds(roundUp);
    // This also catches a rounding step past Max.
    if (result.IsInvalid()) return {};
    zoneOut = zone;
    return result;
}

TimeZoneTransitionRule DateTime::ToTransitionRule() const {
    DateTimeParts p = ToParts();
    if (p.IsNull()) return {};
    // The week of the month counts seven-day blocks from the 1st: days 1–7 give 1, day 15 gives 3,
    // and days 29–31 give 5.
    return TimeZoneTransitionRule(p.Minute(), p.Hour(), DayOfWeek(), (p.Day() - 1) / 7 + 1, p.Month());
}

DateTime DateTime::ConvertZone(const TimeZone& from, const TimeZone& to) const {
    if (IsInvalid() || from.IsNull() || to.IsNull()) return {};
    // The reading is on the `from` clock: find the instant, then read it on the `to` clock.
    int64_t c = from.OffsetAtLocal(*this);
    // The offsets are in minutes, hence the factor of 60000. Subtracting the `from` offset gives
    // the UTC instant.
    DateTime utc = AddMilliseconds(-c * 60000);
    if (utc.IsInvalid()) return {};
    // The `to` offset is taken at the instant, so daylight rules apply to the actual moment.
    int64_t d = to.OffsetAt(utc);
    // Adding (d - c) to the reading equals utc plus d. For example, 12:00 read at +60 with a `to`
    // offset of -300 gives 11:00 UTC and then 06:00.
    return AddMilliseconds((d - c) * 60000);
}

// Now is a UTC reading, so UTC is the clock it is converted from.
DateTime DateTime::NowInZone(const TimeZone& zone) { return Now().ConvertZone(TimeZone::Utc(), zone); }

DateTime DateTime::NowLocal() { return NowInZone(TimeZone::Local()); }

}  // namespace Sxi
