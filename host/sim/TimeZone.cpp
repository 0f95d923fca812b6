/*
 * Converts between tick counts of 100 ns since 1601-01-01 and calendar dates, reads POSIX
 * time-zone rules into a TimeZoneRecord with biases in minutes west of UTC, decides whether
 * daylight saving applies at a UTC instant, and parses ISO-style UTC text. FromPosix drives
 * RuleReader; IsDaylightAtUtc finds the year with CivilFromFileTime, then places both transitions
 * through ZoneMomentInYear, which builds on DaysFromCivil and FileTimeFromCivil. Every function
 * returns nullopt or false on bad input rather than throwing.
 */
#include "host/sim/TimeZone.h"

#include <cctype>

namespace sim {

namespace {

// A tick is 100 ns, so one millisecond is 10000 ticks and a day is 864000000000 ticks.
constexpr uint64_t kTicksPerMs = 10000;
constexpr uint64_t kTicksPerDay = 86400ULL * 1000 * kTicksPerMs;

bool IsLeap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Reads the text of a POSIX rule from left to right.
class RuleReader {
public:
    explicit RuleReader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    bool Accept(char c) {
        if (Peek() != c) return false;
        ++pos_;
        return true;
    }

    // A zone name: three or more letters, or anything between '<' and '>'.
    std::optional<std::string> Name() {
        if (Accept('<')) {
            size_t end = text_.find('>', pos_);
            if (end == std::string_view::npos || end == pos_) return std::nullopt;
            std::string name(text_.substr(pos_, end - pos_));
            pos_ = end + 1;
            return name;
        }
        size_t start = pos_;
        while (!AtEnd() && std::isalpha(static_cast<unsigned char>(Peek()))) ++pos_;
        // Unquoted names stop at the first non-letter and need at least three letters, so "CET" is
        // accepted while "UT" or "+03" must be quoted as "<+03>".
        if (pos_ - start < 3) return std::nullopt;
        return std::string(text_.substr(start, pos_ - start));
    }

    std::optional<int> Number(int maxDigits) {
        size_t start = pos_;
        int value = 0;
        // At most maxDigits digits are taken, so "123" read with 2 yields 12 and leaves "3" for
        // the next step.
        while (!AtEnd() && pos_ - start < static_cast<size_t>(maxDigits) && std::isdigit(static_cast<unsigned char>(Peek())))
            value = value * 10 + (text_[pos_++] - '0');
        if (pos_ == start) return std::nullopt;
        return value;
    }

    // [+-]hh[:mm[:ss]] in seconds.
    std::optional<int> Time(bool allowSign, int maxHours) {
        int sign = 1;
        if (allowSign) {
            if (Accept('-'))
                sign = -1;
            else
                Accept('+');
        }
        auto hours = Number(2);
        // The hour limit is the caller's: 24 for zone offsets, 23 for transition times.
        if (!hours || *hours > maxHours) return std::nullopt;
        int seconds = *hours * 3600;
        if (Accept(':')) {
            auto minutes = Number(2);
            if (!minutes || *minutes > 59) return std::nullopt;
            seconds += *minutes * 60;
            if (Accept(':')) {
                auto secs = Number(2);
                if (!secs || *secs > 59) return std::nullopt;
                seconds += *secs;
            }
        }
        return sign * seconds;
    }

    // Mm.w.d[/time]
    std::optional<ZoneMoment> Transition() {
        if (!Accept('M')) return std::nullopt;
        auto month = Number(2);
        if (!month || *month < 1 || *month > 12 || !Accept('.')) return std::nullopt;
        auto week = Number(1);
        if (!week || *week < 1 || *week > 5 || !Accept('.')) return std::nullopt;
        auto weekday = Number(1);
        if (!weekday || *weekday > 6) return std::nullopt;
        // Without "/time" a transition happens at 02:00.
        int seconds = 2 * 3600;
        if (Accept('/')) {
            auto time = Time(false, 23);
            if (!time) return std::nullopt;
            seconds = *time;
        }
        ZoneMoment moment;
        moment.month = static_cast<uint16_t>(*month);
        // The day field carries the week number 1 to 5, where 5 means the last such weekday of the
        // month, as ZoneMomentInYear reads it.
        moment.day = static_cast<uint16_t>(*week);
        moment.dayOfWeek = static_cast<uint16_t>(*weekday);
        moment.hour = static_cast<uint16_t>(seconds / 3600);
        moment.minute = static_cast<uint16_t>(seconds / 60 % 60);
        moment.second = static_cast<uint16_t>(seconds % 60);
        return moment;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace

int64_t DaysFromCivil(int64_t year, uint32_t month, uint32_t day) {
    // Days since 0000-03-01 in the proleptic calendar, shifted to 1601-01-01.
    int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t mp = (static_cast<int64_t>(month) + 9) % 12;
    int64_t doy = (153 * mp + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    int64_t days = era * 146097 + doe;  // since 0000-03-01
    constexpr int64_t k1601 = 584694;   // 1601-01-01 counted the same way
    return days - k1601;
}

uint32_t DaysInMonth(int64_t year, uint32_t month) {
    static constexpr uint32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

CivilTime CivilFromFileTime(uint64_t fileTime) {
    CivilTime civil;
    int64_t days = static_cast<int64_t>(fileTime / kTicksPerDay);
    uint64_t rest = fileTime % kTicksPerDay / kTicksPerMs;
    civil.milliseconds = static_cast<uint32_t>(rest % 1000);
    civil.second = static_cast<uint32_t>(rest / 1000 % 60);
    civil.minute = static_cast<uint32_t>(rest / 60000 % 60);
    civil.hour = static_cast<uint32_t>(rest / 3600000);
    // The result numbers weekdays with Sunday as 0, so tick 0 gives 1 for Monday.
    civil.dayOfWeek = static_cast<uint32_t>((days + 1) % 7);  // 1601-01-01 was a Monday
    // Inverse of DaysFromCivil.
    int64_t z = days + 584694;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    civil.day = static_cast<uint32_t>(doy - (153 * mp + 2) / 5 + 1);
    civil.month = static_cast<uint32_t>(mp < 10 ? mp + 3 : mp - 9);
    civil.year = static_cast<int32_t>(yoe + era * 400 + (civil.month <= 2 ? 1 : 0));
    return civil;
}

std::optional<uint64_t> FileTimeFromCivil(const CivilTime& c) {
    // Dates before 1601 are refused because they have no tick count; dayOfWeek is not read or
    // checked.
    if (c.year < 1601 || c.month < 1 || c.month > 12 || c.day < 1 || c.day > DaysInMonth(c.year, c.month) ||
        c.hour > 23 || c.minute > 59 || c.second > 59 || c.milliseconds > 999)
        return std::nullopt;
    uint64_t days = static_cast<uint64_t>(DaysFromCivil(c.year, c.month, c.day));
    uint64_t ms = ((static_cast<uint64_t>(c.hour) * 60 + c.minute) * 60 + c.second) * 1000 + c.milliseconds;
    return days * kTicksPerDay + ms * kTicksPerMs;
}

std::optional<uint64_t> ZoneMomentInYear(const ZoneMoment& m, int32_t year) {
    if (m.month < 1 || m.month > 12) return std::nullopt;
    CivilTime civil;
    // A record with a year is a fixed date; without one, the moment recurs every year as the n-th
    // weekday of its month.
    civil.year = m.year ? m.year : year;
    civil.month = m.month;
    civil.hour = m.hour;
    civil.minute = m.minute;
    civil.second = m.second;
    civil.milliseconds = m.milliseconds;
    if (m.year) {
        civil.day = m.day;
    } else {
        if (m.day < 1 || m.day > 5 || m.dayOfWeek > 6) return std::nullopt;
        // Weekday of the first of the month, then the day-th such weekday, or the last one.
        int64_t first = DaysFromCivil(year, m.month, 1);
        uint32_t firstWeekday = static_cast<uint32_t>((first + 1) % 7);
        // Worked example for M3.5.0 in 2012: March 1 is a Thursday (4), so day = 1 + 3 + 28 = 32,
        // which is past 31 and drops to 25, the last Sunday.
        uint32_t day = 1 + (m.dayOfWeek + 7 - firstWeekday) % 7 + 7 * (m.day - 1u);
        while (day > DaysInMonth(year, m.month)) day -= 7;
        civil.day = day;
    }
    // A fixed date with an impossible day, such as February 30, is refused here by
    // FileTimeFromCivil.
    return FileTimeFromCivil(civil);
}

std::optional<TimeZoneRecord> TimeZoneRecord::FromPosix(std::string_view rule) {
    RuleReader reader(rule);
    TimeZoneRecord zone;
    auto standardName = reader.Name();
    if (!standardName) return std::nullopt;
    // POSIX counts west as positive, so "CET-1" gives -3600 seconds and a bias of -60 minutes;
    // offsets that are not whole minutes are refused.
    auto standardOffset = reader.Time(true, 24);  // seconds west of UTC
    if (!standardOffset || *standardOffset % 60) return std::nullopt;
    zone.bias = *standardOffset / 60;
    zone.standardName = *standardName;
    zone.daylightName = *standardName;
    // A rule with a single name has no daylight dates, and both names are the same.
    if (reader.AtEnd()) return zone;

    auto daylightName = reader.Name();
    if (!daylightName) return std::nullopt;
    // Without an explicit daylight offset, daylight time is one hour ahead of standard time.
    int daylightOffset = *standardOffset - 3600;
    if (reader.Peek() != ',' && !reader.AtEnd()) {
        auto offset = reader.Time(true, 24);
        if (!offset || *offset % 60) return std::nullopt;
        daylightOffset = *offset;
    }
    // A daylight name needs both transitions; "CETCEST" alone is refused.
    if (!reader.Accept(',')) return std::nullopt;
    auto start = reader.Transition();
    if (!start || !reader.Accept(',')) return std::nullopt;
    auto end = reader.Transition();
    if (!end || !reader.AtEnd()) return std::nullopt;
    zone.daylightName = *daylightName;
    zone.daylightDate = *start;
    zone.standardDate = *end;
    // For "CET-1CEST,M3.5.0,M10.5.0/3" this gives a daylight bias of (-7200 + 3600) / 60 = -60,
    // daylight from the last Sunday of March at 02:00 to the last Sunday of October at 03:00.
    zone.daylightBias = (daylightOffset - *standardOffset) / 60;
    return zone;
}

bool TimeZoneRecord::IsDaylightAtUtc(uint64_t utc) const {
    if (!HasDaylightSaving()) return false;
    // The year as the zone's standard clock reads it.
    int64_t standardLocal = static_cast<int64_t>(utc) - static_cast<int64_t>(bias + standardBias) * 60 * 10000000LL;
    // Instants whose standard reading falls before 1601 have no year to look up and count as
    // standard time.
    if (standardLocal < 0) return false;
    int32_t year = CivilFromFileTime(static_cast<uint64_t>(standardLocal)).year;
    auto start = ZoneMomentInYear(daylightDate, year);
    auto end = ZoneMomentInYear(standardDate, year);
    if (!start || !end) return false;
    // Daylight begins at a standard-clock reading and ends at a daylight-clock reading.
    int64_t startUtc = static_cast<int64_t>(*start) + static_cast<int64_t>(bias + standardBias) * 600000000LL;
    // For CET in 2012 the start, 03-25 02:00 standard, is 01:00 UTC, and the end, 10-28 03:00
    // daylight, is also 01:00 UTC because the daylight bias adds another -60.
    int64_t endUtc = static_cast<int64_t>(*end) + static_cast<int64_t>(bias + daylightBias) * 600000000LL;
    int64_t t = static_cast<int64_t>(utc);
    if (startUtc < endUtc) return t >= startUtc && t < endUtc;
    return t < endUtc || t >= startUtc;  // southern hemisphere: daylight spans the new year
}

std::optional<uint64_t> ParseUtcText(std::string_view text) {
    auto digits = [&](size_t pos, size_t count) -> std::optional<uint32_t> {
        if (pos + count > text.size()) return std::nullopt;
        uint32_t value = 0;
        for (size_t i = pos; i < pos + count; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
            value = value * 10 + static_cast<uint32_t>(text[i] - '0');
        }
        return value;
    };
    // A trailing Z is dropped first, so the accepted lengths are 10, 16, 19 and 23: date, then
    // hours and minutes, then seconds, then milliseconds.
    if (!text.empty() && text.back() == 'Z') text.remove_suffix(1);
    CivilTime civil;
    auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    // digits(8, 2) has already proved the text holds at least 10 characters, so reading positions
    // 4 and 7 stays in range.
    if (!year || !month || !day || text[4] != '-' || text[7] != '-') return std::nullopt;
    civil.year = static_cast<int32_t>(*year);
    civil.month = *month;
    civil.day = *day;
    if (text.size() > 10) {
        auto hour = digits(11, 2), minute = digits(14, 2);
        if ((text[10] != 'T' && text[10] != ' ') || !hour || !minute || text[13] != ':') return std::nullopt;
        civil.hour = *hour;
        civil.minute = *minute;
        if (text.size() > 16) {
            auto second = digits(17, 2);
            if (text[16] != ':' || !second) return std::nullopt;
            civil.second = *second;
            if (text.size() > 19) {
                auto ms = digits(20, 3);
                if (text[19] != '.' || !ms || text.size() != 23) return std::nullopt;
                civil.milliseconds = *ms;
            }
        } else if (text.size() != 16) {
            return std::nullopt;
        }
    } else if (text.size() != 10) {
        return std::nullopt;
    }
    // The field parsers check only digits and separators; FileTimeFromCivil refuses ranges such as
    // month 13 or hour 24.
    return FileTimeFromCivil(civil);
}

}  // namespace sim
