#include "host/mac/CFDate.h"

#include <cmath>

#include "host/mac/CFTimeZone.h"
#include "host/mac/world.h"
#include "host/sim/TimeZone.h"

namespace {

constexpr double kSecondsFrom1601To2001 = 12622780800.0;
constexpr int64_t kDaysPer400Years = 146097;
const int64_t kDays1601To2001 = sim::DaysFromCivil(2001, 1, 1);

double OffsetSeconds(CFTimeZoneRef zone, CFAbsoluteTime at) { return zone ? CFTimeZoneGetSecondsFromGMT(zone, at) : 0; }

}  // namespace

namespace hostmac {

CFAbsoluteTime AbsoluteFromFileTime(uint64_t fileTime) {
    // Counted from 2001 in whole ticks first: today's tick count is past what a double holds to the
    // tick (steps of 1.6 us), and run-loop timers compare these times to a microsecond.
    const auto from2001 = static_cast<int64_t>(fileTime) - static_cast<int64_t>(kSecondsFrom1601To2001) * 10000000;
    return static_cast<double>(from2001) / 1e7;
}

bool FileTimeFromAbsolute(CFAbsoluteTime at, uint64_t& fileTime) {
    double seconds = at + kSecondsFrom1601To2001;
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 1.8e12) return false;
    fileTime = static_cast<uint64_t>(seconds * 1e7);
    return true;
}

}  // namespace hostmac

bool NSDate::isEqual(const NSObject* other) const {
    auto* date = dynamic_cast<const NSDate*>(other);
    return date && date->at_ == at_;
}

CFAbsoluteTime CFAbsoluteTimeGetCurrent() {
    return hostmac::AbsoluteFromFileTime(hostmac::CurrentMachine().clock().UtcFileTime());
}

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at) { return NSDate::Make(at); }

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef date) {
    if (!date) hostmac::Crash("CFDateGetAbsoluteTime(NULL)");
    return date->At();
}

CFTypeID CFDateGetTypeID() { return hostmac::kTypeDate; }

CFGregorianDate CFAbsoluteTimeGetGregorianDate(CFAbsoluteTime at, CFTimeZoneRef zone) {
    double local = at + OffsetSeconds(zone, at);
    double days = std::floor(local / 86400.0);
    double seconds = local - days * 86400.0;
    if (seconds >= 86400.0) {  // rounding at the very end of a day
        days += 1;
        seconds -= 86400.0;
    }
    // The calendar repeats every 400 years: move the day into the range the calendar helpers
    // count from (1601 on), and the year back afterwards.
    int64_t day = static_cast<int64_t>(days) + kDays1601To2001;
    int64_t cycles = day < 0 ? (-day + kDaysPer400Years - 1) / kDaysPer400Years : 0;
    day += cycles * kDaysPer400Years;
    sim::CivilTime civil = sim::CivilFromFileTime(static_cast<uint64_t>(day) * 864000000000ULL);
    CFGregorianDate date;
    date.year = static_cast<SInt32>(civil.year - cycles * 400);
    date.month = static_cast<SInt8>(civil.month);
    date.day = static_cast<SInt8>(civil.day);
    int whole = static_cast<int>(std::floor(seconds));
    date.hour = static_cast<SInt8>(whole / 3600);
    date.minute = static_cast<SInt8>(whole / 60 % 60);
    date.second = seconds - (whole / 60) * 60;
    return date;
}

CFAbsoluteTime CFGregorianDateGetAbsoluteTime(CFGregorianDate date, CFTimeZoneRef zone) {
    int64_t months = static_cast<int64_t>(date.year) * 12 + (date.month - 1);
    int64_t year = months >= 0 ? months / 12 : -((-months + 11) / 12);
    uint32_t month = static_cast<uint32_t>(months - year * 12 + 1);
    int64_t days = sim::DaysFromCivil(year, month, 1) - kDays1601To2001 + (date.day - 1);
    double local = static_cast<double>(days) * 86400.0 + date.hour * 3600.0 + date.minute * 60.0 + date.second;
    // The zone's offset at the instant the local time names (asked at the guess first).
    double guess = local - OffsetSeconds(zone, local);
    return local - OffsetSeconds(zone, guess);
}

SInt32 CFAbsoluteTimeGetDayOfWeek(CFAbsoluteTime at, CFTimeZoneRef zone) {
    int64_t days = static_cast<int64_t>(std::floor((at + OffsetSeconds(zone, at)) / 86400.0));
    return static_cast<SInt32>(((days % 7) + 7) % 7 + 1);  // 2001-01-01 was a Monday
}
