// The Windows half of Sxi::DateTime: the instant as the system's file-time count.
#include "sxi/core/DateTime.h"

#include "host/win/datetimeformat.h"
#include "host/win/time.h"
#include "sxi/win/system/Conversions.h"

namespace Sxi {

namespace {

// Ticks are file-time units, ten thousand to the millisecond, so a day is 86400000 of those
// milliseconds times 10000.
constexpr uint64_t kTicksPerMs = 10000;
constexpr uint64_t kTicksPerDay = 86400000ULL * kTicksPerMs;
// Beyond this many milliseconds either way no valid DateTime can be reached from another.
constexpr int64_t kSpanMs = static_cast<int64_t>(DateTime::kMaxTicks / kTicksPerMs) + 1;

}  // namespace

SYSTEMTIME ToSystemTime(const DateTimeParts& parts) {
    return SYSTEMTIME{static_cast<WORD>(parts.Year()), parts.Month(),  0,           parts.Day(),
                      parts.Hour(),                    parts.Minute(), parts.Second(), parts.Millisecond()};
}

DateTimeParts DateTimePartsFromSystemTime(const SYSTEMTIME& t) {
    // The month, day, hour, minute and second are narrowed to uint8_t below, so any above 255
    // gives the null parts instead of a wrapped value; the year and milliseconds keep their full
    // word.
    if (t.wMonth > 255 || t.wDay > 255 || t.wHour > 255 || t.wMinute > 255 || t.wSecond > 255) return {};
    return DateTimeParts(t.wYear, static_cast<uint8_t>(t.wMonth), static_cast<uint8_t>(t.wDay),
                         static_cast<uint8_t>(t.wHour), static_cast<uint8_t>(t.wMinute),
                         static_cast<uint8_t>(t.wSecond), t.wMilliseconds);
}

DateTime DateTime::Now() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return DateTimeFromFileTime(now);
}

// Ticks count from the file-time origin, so Min is tick 0 and Max is kMaxTicks.
DateTime DateTime::Min() { return FromTicks(0); }

DateTime DateTime::Max() { return FromTicks(kMaxTicks); }

// The invalid value has both 32-bit halves all ones, so its Ticks() is UINT64_MAX.
bool DateTime::IsInvalid() const { return low_ == UINT32_MAX && high_ == UINT32_MAX; }

uint64_t DateTime::Ticks() const { return (static_cast<uint64_t>(high_) << 32) | low_; }

uint64_t DateTime::TotalMilliseconds() const { return Ticks() / kTicksPerMs; }

DateTime DateTime::FromTicks(uint64_t ticks) {
    DateTime result;
    // A count above kMaxTicks returns the default DateTime with no tick copied, and
    // DateTimeFromFileTime inherits this check for every system file time.
    if (ticks > kMaxTicks) return result;
    result.low_ = static_cast<uint32_t>(ticks & 0xFFFFFFFF);
    result.high_ = static_cast<uint32_t>(ticks >> 32);
    return result;
}

DateTime DateTimeFromFileTime(const FILETIME& time) {
    return DateTime::FromTicks((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

FILETIME ToFileTime(const DateTime& time) {
    uint64_t ticks = time.Ticks();
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
}

DateTime DateTime::FromParts(const DateTimeParts& parts) {
    if (parts.IsNull()) return {};
    SYSTEMTIME system = ToSystemTime(parts);
    FILETIME file;
    // SystemTimeToFileTime refuses fields out of range, such as a month of 13, and that failure
    // gives the default DateTime.
    if (!SystemTimeToFileTime(&system, &file)) return {};
    return DateTimeFromFileTime(file);
}

DateTimeParts DateTime::ToParts() const {
    if (IsInvalid()) return {};
    FILETIME file = ToFileTime(*this);
    SYSTEMTIME system;
    if (!FileTimeToSystemTime(&file, &system)) return {};
    return DateTimePartsFromSystemTime(system);
}

int DateTime::DayOfWeek() const {
    if (IsInvalid()) return 0;
    // An invalid value gives 0, outside the 1 to 7 range; e.g. Ticks of 8 days gives 8 % 7 = 1, so
    // the result is 2.
    return static_cast<int>((Ticks() / kTicksPerDay) % 7) + 1;  // 1601-01-01 was a Monday
}

DateTime DateTime::AddMilliseconds(int64_t milliseconds) const {
    if (IsInvalid()) return {};
    // A step larger than the whole range can only leave it (and would overflow the tick count).
    if (milliseconds >= kSpanMs || milliseconds <= -kSpanMs) return {};
    // A negative step is converted to uint64_t and added, so the modular sum subtracts; a result
    // that would fall below zero wraps to a huge count for FromTicks to turn away when it exceeds
    // kMaxTicks.
    return FromTicks(Ticks() + static_cast<uint64_t>(milliseconds) * kTicksPerMs);
}

int64_t DateTime::MillisecondsBetween(const DateTime& from, const DateTime& to) {
    // Invalid ends sort as the largest instant: two invalid ends are equal, an invalid start gives
    // INT64_MAX and an invalid end gives INT64_MIN.
    if (from.IsInvalid() && to.IsInvalid()) return 0;
    if (from.IsInvalid()) return INT64_MAX;
    if (to.IsInvalid()) return INT64_MIN;
    uint64_t a = from.Ticks(), b = to.Ticks();
    // The unsigned difference is divided before the sign is applied, so the result truncates
    // toward zero: a = 25000 and b = 10000 gives -(15000 / 10000) = -1.
    if (b >= a) return static_cast<int64_t>((b - a) / kTicksPerMs);
    return -static_cast<int64_t>((a - b) / kTicksPerMs);
}

int DateTime::Compare(const DateTime& a, const DateTime& b) {
    // There is no IsInvalid check here; an invalid value's UINT64_MAX ticks sort it after every
    // valid one.
    uint64_t x = a.Ticks(), y = b.Ticks();
    return x < y ? -1 : x > y ? 1 : 0;
}

String DateTime::ToLocalizedString(Locale locale, uint32_t dateFlags, uint32_t timeFlags) const {
    using namespace LocalizedFlag;
    // Both parts omitted leaves nothing to format.
    if (IsInvalid() || locale.IsNull() || (dateFlags & Omit && timeFlags & Omit)) return {};
    DateTimeParts parts = ToParts();
    if (parts.IsNull()) return {};
    SYSTEMTIME system = ToSystemTime(parts);
    // Each part is asked for its length, then filled; a changed length gives nothing.
    auto part = [&](bool date, uint32_t flags) -> String {
        if (flags & Omit) return {};
        // A date uses the short or long date form; a short time drops the seconds, and a long time
        // passes no flags.
        DWORD systemFlags = date ? ((flags & Short) ? DATE_SHORTDATE : DATE_LONGDATE) : ((flags & Short) ? TIME_NOSECONDS : 0);
        auto call = [&](LPWSTR buffer, int size) {
            return date ? GetDateFormatW(locale.Lcid(), systemFlags, &system, nullptr, buffer, size)
                        : GetTimeFormatW(locale.Lcid(), systemFlags, &system, nullptr, buffer, size);
        };
        int length = call(nullptr, 0);
        // The reported length counts the terminating NUL, so 1 or less means an empty or failed
        // format.
        if (length <= 1) return {};
        std::u16string buffer(static_cast<size_t>(length), u'\0');
        if (call(buffer.data(), length) != length) return {};
        // The NUL the system wrote is left out of the String.
        return String(buffer.c_str(), length - 1);
    };
    String time = part(false, timeFlags);
    String date = part(true, dateFlags);
    if (time.IsEmpty()) return date;
    if (date.IsEmpty()) return time;
    // The time comes first, then the date, with one space between them.
    return time + u' ' + date;
}

}  // namespace Sxi
