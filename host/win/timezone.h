#pragma once
// The machine's time zone as the system's zone record (UTC = local + Bias; the standard and
// daylight dates are yearly rules when their year is 0) and the conversions that use it.
#include "host/win/types.h"

struct TIME_ZONE_INFORMATION {
    LONG Bias;
    WCHAR StandardName[32];
    SYSTEMTIME StandardDate;
    LONG StandardBias;
    WCHAR DaylightName[32];
    SYSTEMTIME DaylightDate;
    LONG DaylightBias;
};
using LPTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;
static_assert(sizeof(TIME_ZONE_INFORMATION) == 172, "the system's zone record is 172 bytes");

constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;   // the zone has no daylight saving
constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFFu;

// The zone record and which of its times is in force now.
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION timeZoneInformation);
BOOL SetTimeZoneInformation(const TIME_ZONE_INFORMATION* timeZoneInformation);
// Conversions at the given moment under a zone (null: the machine's zone).
BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* timeZone, const SYSTEMTIME* universalTime,
                                     SYSTEMTIME* localTime);
BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* timeZone, const SYSTEMTIME* localTime,
                                     SYSTEMTIME* universalTime);
