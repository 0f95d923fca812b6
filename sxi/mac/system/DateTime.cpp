// The Mac half of Sxi::DateTime: the instant as the system's absolute time (seconds since
// 2001-01-01 UTC in a double, positive infinity when invalid); the calendar is CoreFoundation's.
#include "sxi/core/DateTime.h"

#include <cmath>

#include "host/mac/CoreFoundation.h"

namespace Sxi {

namespace {

constexpr double kMinSeconds = -12622780800.0;     // 1601-01-01 00:00:00 UTC
constexpr double kMaxSeconds = 252423993599.999;   // 9999-12-31 23:59:59.999 UTC
constexpr int64_t kSecondsFrom1601 = 12622780800;  // 1601-01-01 to 2001-01-01
constexpr uint64_t kTicksPerSecond = 10000000;

}  // namespace

DateTime DateTime::FromAbsoluteTime(double seconds) {
    DateTime result;
    if (seconds >= kMinSeconds && seconds <= kMaxSeconds) result.seconds_ = seconds;  // NaN fails both
    return result;
}

DateTime DateTime::Now() { return FromAbsoluteTime(CFAbsoluteTimeGetCurrent()); }

DateTime DateTime::Min() { return FromAbsoluteTime(kMinSeconds); }

DateTime DateTime::Max() { return FromAbsoluteTime(kMaxSeconds); }

bool DateTime::IsInvalid() const { return std::isinf(seconds_); }

DateTime DateTime::FromTicks(uint64_t ticks) {
    if (ticks > kMaxTicks) return {};
    // Whole seconds and the fraction apart, so the fraction keeps its precision.
    const double whole = static_cast<double>(static_cast<int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601);
    return FromAbsoluteTime(whole + static_cast<double>(ticks % kTicksPerSecond) / 1e7);
}

uint64_t DateTime::Ticks() const {
    if (IsInvalid()) return kInvalidTicks;
    const double whole = std::floor(seconds_);
    // The fraction is rounded to the decimal step the double still carries at this distance from
    // 2001 (one tick for today's instants, 100 us near the year 9999), so whole milliseconds come
    // back whole.
    const double ulpTicks = (std::nextafter(std::fabs(seconds_), INFINITY) - std::fabs(seconds_)) * 1e7;
    double step = 1;
    while (step < ulpTicks) step *= 10;
    const auto fraction = static_cast<uint64_t>(std::llround((seconds_ - whole) * 1e7 / step) * step);
    const uint64_t ticks = static_cast<uint64_t>(static_cast<int64_t>(whole) + kSecondsFrom1601) * kTicksPerSecond + fraction;
    return ticks > kMaxTicks ? kMaxTicks : ticks;
}

uint64_t DateTime::TotalMilliseconds() const {
    // Milliseconds since 2001 (the callers use instants after it).
    if (IsInvalid()) return 0;
    return static_cast<uint64_t>(static_cast<int64_t>(seconds_ * 1000.0));
}

DateTime DateTime::FromParts(const DateTimeParts& parts) {
    if (parts.IsNull()) return {};
    CFGregorianDate date{static_cast<SInt32>(parts.Year()),    static_cast<SInt8>(parts.Month()),
                         static_cast<SInt8>(parts.Day()),      static_cast<SInt8>(parts.Hour()),
                         static_cast<SInt8>(parts.Minute()),   parts.Second() + parts.Millisecond() / 1000.0};
    return FromAbsoluteTime(CFGregorianDateGetAbsoluteTime(date, nullptr));
}

DateTimeParts DateTime::ToParts() const {
    if (IsInvalid()) return {};
    CFGregorianDate date = CFAbsoluteTimeGetGregorianDate(seconds_, nullptr);
    // Milliseconds of the minute, rounded, but never into the next minute.
    double ms = date.second * 1000.0 + 0.5;
    if (ms < 0) ms = 0;
    if (ms > 4294967295.0) ms = 4294967295.0;
    auto milliseconds = static_cast<uint32_t>(ms);
    if (milliseconds >= 60000) milliseconds = 59999;
    if (date.year < 0) return {};
    return DateTimeParts(static_cast<uint32_t>(date.year), static_cast<uint8_t>(date.month),
                         static_cast<uint8_t>(date.day), static_cast<uint8_t>(date.hour),
                         static_cast<uint8_t>(date.minute), static_cast<uint8_t>(milliseconds / 1000),
                         static_cast<uint16_t>(milliseconds % 1000));
}

int DateTime::DayOfWeek() const {
    if (IsInvalid()) return 0;
    return static_cast<int>(CFAbsoluteTimeGetDayOfWeek(seconds_, nullptr));
}

DateTime DateTime::AddMilliseconds(int64_t milliseconds) const {
    if (IsInvalid()) return {};
    return FromAbsoluteTime(seconds_ + static_cast<double>(milliseconds) / 1000.0);
}

int64_t DateTime::MillisecondsBetween(const DateTime& from, const DateTime& to) {
    if (from.IsInvalid() && to.IsInvalid()) return 0;
    if (from.IsInvalid()) return INT64_MAX;
    if (to.IsInvalid()) return INT64_MIN;
    return static_cast<int64_t>((to.seconds_ - from.seconds_) * 1000.0);
}

int DateTime::Compare(const DateTime& a, const DateTime& b) {
    if (a.seconds_ < b.seconds_) return -1;
    if (b.seconds_ < a.seconds_) return 1;
    return 0;
}

}  // namespace Sxi
