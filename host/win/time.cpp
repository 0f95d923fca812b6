/*
 * Answers the Windows time calls from the simulated machine's clock. Calendar time comes from
 * Clock::UtcFileTime in 100 ns FILETIME ticks, and elapsed time comes from TickCountMs in
 * milliseconds. SYSTEMTIME conversions go through sim's civil-time helpers. Local time is UTC
 * minus the bias that CurrentBiasTicks reads from the machine's time zone at the present moment.
 * The tick counts and the performance counter all come from the same millisecond count, so the
 * performance counter moves in whole milliseconds.
 */
#include "host/win/time.h"

#include "host/sim/Machine.h"
#include "host/win/inject.h"
#include "host/win/timezone.h"

namespace {

// The largest FILETIME that FileTimeToSystemTime accepts: the top bit is clear, so the tick count
// still fits a signed 64-bit value.
constexpr uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFULL;

// Joins the two 32-bit halves as high << 32 | low; for example, high 1 and low 5 give 0x100000005.
uint64_t Ticks(const FILETIME& ft) { return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

FILETIME ToFileTime(uint64_t ticks) {
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
}

// Each CivilTime field is narrowed to WORD in SYSTEMTIME's member order: year, month, day of week,
// day, then the time fields.
SYSTEMTIME ToSystemTime(uint64_t ticks) {
    sim::CivilTime c = sim::CivilFromFileTime(ticks);
    return SYSTEMTIME{static_cast<WORD>(c.year), static_cast<WORD>(c.month), static_cast<WORD>(c.dayOfWeek),
                      static_cast<WORD>(c.day), static_cast<WORD>(c.hour), static_cast<WORD>(c.minute),
                      static_cast<WORD>(c.second), static_cast<WORD>(c.milliseconds)};
}

// The current offset of local time: bias plus the daylight or standard bias in force now.
int64_t CurrentBiasTicks() {
    sim::Machine& machine = sim::Machine::Current();
    const sim::TimeZoneRecord& zone = machine.timeZone;
    int32_t bias = zone.bias + (zone.IsDaylightAtUtc(machine.clock().UtcFileTime()) ? zone.daylightBias
                                                                                        : zone.standardBias);
    // Converts minutes to 100 ns ticks (60 s × 10,000,000). For example, a total bias of 300
    // minutes gives 180,000,000,000 ticks.
    return static_cast<int64_t>(bias) * 60 * 10000000;
}

}  // namespace

void GetSystemTimeAsFileTime(FILETIME* systemTimeAsFileTime) {
    *systemTimeAsFileTime = ToFileTime(sim::Machine::Current().clock().UtcFileTime());
}

void GetSystemTime(SYSTEMTIME* systemTime) { *systemTime = ToSystemTime(sim::Machine::Current().clock().UtcFileTime()); }

void GetLocalTime(SYSTEMTIME* localTime) {
    // Kept signed, so a negative bias (local ahead of UTC) adds ticks: local = UTC − bias, and a
    // bias of −60 adds an hour.
    int64_t utc = static_cast<int64_t>(sim::Machine::Current().clock().UtcFileTime());
    *localTime = ToSystemTime(static_cast<uint64_t>(utc - CurrentBiasTicks()));
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
    // Only the upper bound is checked; any value up to kMaxFileTime goes on to CivilFromFileTime.
    if (!fileTime || !systemTime || Ticks(*fileTime) > kMaxFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *systemTime = ToSystemTime(Ticks(*fileTime));
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime) {
    // Only the year is bounded here; the other fields are checked by FileTimeFromCivil, whose
    // empty result is the second failure path. wDayOfWeek is never copied.
    if (!systemTime || !fileTime || systemTime->wYear > 30827) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    sim::CivilTime civil;
    civil.year = systemTime->wYear;
    civil.month = systemTime->wMonth;
    civil.day = systemTime->wDay;
    civil.hour = systemTime->wHour;
    civil.minute = systemTime->wMinute;
    civil.second = systemTime->wSecond;
    civil.milliseconds = systemTime->wMilliseconds;
    auto ticks = sim::FileTimeFromCivil(civil);
    if (!ticks) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *fileTime = ToFileTime(*ticks);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime) {
    // A result below zero would lie before the start of FILETIME, so it is refused rather than
    // wrapped to a huge unsigned value.
    int64_t local = static_cast<int64_t>(Ticks(*fileTime)) - CurrentBiasTicks();
    if (local < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *localFileTime = ToFileTime(static_cast<uint64_t>(local));
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime) {
    // The inverse step, UTC = local + bias, uses the same bias taken now, so a round trip gives
    // back the input only while the bias in force stays the same.
    int64_t utc = static_cast<int64_t>(Ticks(*localFileTime)) + CurrentBiasTicks();
    if (utc < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *fileTime = ToFileTime(static_cast<uint64_t>(utc));
    return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
    uint64_t x = Ticks(*a), y = Ticks(*b);
    // Compares whole 64-bit values, so the high half decides before the low half.
    return x < y ? -1 : x > y ? 1 : 0;
}

// Keeps only the low 32 bits, so the value wraps to 0 every 2^32 ms (about 49.7 days) while
// GetTickCount64 keeps counting.
DWORD GetTickCount() { return static_cast<DWORD>(sim::Machine::Current().clock().TickCountMs() & 0xFFFFFFFFu); }

ULONGLONG GetTickCount64() { return sim::Machine::Current().clock().TickCountMs(); }

void Sleep(DWORD milliseconds) {
    // INFINITE becomes the clock's own kInfinite; any other value is a count of simulated
    // milliseconds.
    sim::Machine::Current().clock().Sleep(milliseconds == INFINITE ? sim::Clock::kInfinite : milliseconds);
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    // Ticks of 100 ns from the machine's start, at the frequency below.
    count->QuadPart = static_cast<LONGLONG>(sim::Machine::Current().clock().TickCountMs() * 10000);
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    // Ten million counts per second, the same 100 ns unit as FILETIME.
    frequency->QuadPart = 10000000;
    return TRUE;
}
