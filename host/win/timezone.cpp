/*
 * Serves the Windows time-zone calls from the machine's sim::TimeZoneRecord and converts it to and
 * from TIME_ZONE_INFORMATION: names pass between UTF-8 and UTF-16, and rule dates are copied field
 * by field. GetTimeZoneInformation and SetTimeZoneInformation read and replace machine.timeZone.
 * The two Tz-specific conversions take the caller's record or the machine's and apply the bias in
 * force at the moment being converted. They rely on SystemTimeToFileTime and FileTimeToSystemTime
 * for the calendar work and its range checks.
 */
#include "host/win/timezone.h"

#include <cstring>

#include "host/sim/Machine.h"
#include "host/win/inject.h"
#include "host/win/time.h"
#include "host/win/wide.h"

namespace {

SYSTEMTIME FromMoment(const sim::ZoneMoment& m) {
    return SYSTEMTIME{m.year, m.month, m.dayOfWeek, m.day, m.hour, m.minute, m.second, m.milliseconds};
}

sim::ZoneMoment ToMoment(const SYSTEMTIME& s) {
    return sim::ZoneMoment{s.wYear, s.wMonth, s.wDayOfWeek, s.wDay, s.wHour, s.wMinute, s.wSecond, s.wMilliseconds};
}

// A name is cut to its first 31 UTF-16 units and the rest of the array is zeroed, so the 32-unit
// field always keeps a terminator.
void CopyName(const std::string& name, WCHAR (&target)[32]) {
    std::u16string wide = hostwin::FromUtf8(name);
    std::memset(target, 0, sizeof target);
    std::memcpy(target, wide.data(), std::min<size_t>(wide.size(), 31) * sizeof(WCHAR));
}

TIME_ZONE_INFORMATION ToRecord(const sim::TimeZoneRecord& zone) {
    TIME_ZONE_INFORMATION info{};
    info.Bias = zone.bias;
    CopyName(zone.standardName, info.StandardName);
    info.StandardDate = FromMoment(zone.standardDate);
    info.StandardBias = zone.standardBias;
    CopyName(zone.daylightName, info.DaylightName);
    info.DaylightDate = FromMoment(zone.daylightDate);
    info.DaylightBias = zone.daylightBias;
    return info;
}

sim::TimeZoneRecord FromRecord(const TIME_ZONE_INFORMATION& info) {
    sim::TimeZoneRecord zone;
    zone.bias = info.Bias;
    // Only the units before WideLength's end are turned into the UTF-8 name.
    zone.standardName = hostwin::ToUtf8(std::u16string_view(info.StandardName, hostwin::WideLength(info.StandardName)));
    zone.standardDate = ToMoment(info.StandardDate);
    zone.standardBias = info.StandardBias;
    zone.daylightName = hostwin::ToUtf8(std::u16string_view(info.DaylightName, hostwin::WideLength(info.DaylightName)));
    zone.daylightDate = ToMoment(info.DaylightDate);
    zone.daylightBias = info.DaylightBias;
    return zone;
}

// The same joining of high and low halves as in time.cpp.
uint64_t TimezoneTicks(const FILETIME& ft) { return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

// The zone biases are in minutes; this turns a minute into 100 ns FILETIME ticks.
constexpr int64_t kTicksPerMinute = 60LL * 10000000;

}  // namespace

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION timeZoneInformation) {
    // The "GetTimeZoneInformation" failure switch returns TIME_ZONE_ID_INVALID before the caller's
    // record is written.
    if (hostwin::Injected("GetTimeZoneInformation")) return TIME_ZONE_ID_INVALID;
    sim::Machine& machine = sim::Machine::Current();
    *timeZoneInformation = ToRecord(machine.timeZone);
    // A zone without daylight saving still fills the record but reports TIME_ZONE_ID_UNKNOWN.
    if (!machine.timeZone.HasDaylightSaving()) return TIME_ZONE_ID_UNKNOWN;
    // Which half of the year is in force is judged at the clock's current UTC time.
    return machine.timeZone.IsDaylightAtUtc(machine.clock().UtcFileTime()) ? TIME_ZONE_ID_DAYLIGHT
                                                                            : TIME_ZONE_ID_STANDARD;
}

BOOL SetTimeZoneInformation(const TIME_ZONE_INFORMATION* timeZoneInformation) {
    if (hostwin::Injected("SetTimeZoneInformation")) return FALSE;
    if (!timeZoneInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Replaces the whole machine zone without checking its fields; from then on, the local-time
    // calls in time.cpp use the new bias.
    sim::Machine::Current().timeZone = FromRecord(*timeZoneInformation);
    return TRUE;
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* timeZone, const SYSTEMTIME* universalTime,
                                     SYSTEMTIME* localTime) {
    sim::TimeZoneRecord zone = timeZone ? FromRecord(*timeZone) : sim::Machine::Current().timeZone;
    FILETIME utc;
    if (!SystemTimeToFileTime(universalTime, &utc)) return FALSE;
    // Unlike FileTimeToLocalFileTime, this judges daylight at the given UTC moment, not at the
    // present.
    int32_t bias = zone.bias + (zone.IsDaylightAtUtc(TimezoneTicks(utc)) ? zone.daylightBias : zone.standardBias);
    // For example, a bias of 300 with a standard bias of 0 turns 17:00 UTC into 12:00 local. The
    // int32 bias is widened to int64 by the multiplication.
    int64_t local = static_cast<int64_t>(TimezoneTicks(utc)) - bias * kTicksPerMinute;
    if (local < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FILETIME ft{static_cast<DWORD>(local & 0xFFFFFFFF), static_cast<DWORD>(static_cast<uint64_t>(local) >> 32)};
    return FileTimeToSystemTime(&ft, localTime);
}

BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* timeZone, const SYSTEMTIME* localTime,
                                     SYSTEMTIME* universalTime) {
    sim::TimeZoneRecord zone = timeZone ? FromRecord(*timeZone) : sim::Machine::Current().timeZone;
    FILETIME local;
    if (!SystemTimeToFileTime(localTime, &local)) return FALSE;
    // Standard time is assumed first; a reading that falls into daylight time under that
    // assumption is taken as a daylight reading.
    int64_t asStandard = static_cast<int64_t>(TimezoneTicks(local)) + (zone.bias + zone.standardBias) * kTicksPerMinute;
    int64_t utc = asStandard;
    // For example, with a bias of 300 and a daylight bias of −60, a summer local time of 12:00 is
    // first read as 17:00 UTC. That falls in daylight time, so 16:00 UTC is used instead.
    if (zone.IsDaylightAtUtc(static_cast<uint64_t>(asStandard)))
        utc = static_cast<int64_t>(TimezoneTicks(local)) + (zone.bias + zone.daylightBias) * kTicksPerMinute;
    // A moment before the start of FILETIME is refused; the later range check is left to
    // FileTimeToSystemTime.
    if (utc < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FILETIME ft{static_cast<DWORD>(utc & 0xFFFFFFFF), static_cast<DWORD>(static_cast<uint64_t>(utc) >> 32)};
    return FileTimeToSystemTime(&ft, universalTime);
}
