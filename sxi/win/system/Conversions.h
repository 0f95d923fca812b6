#pragma once
// The Windows forms of the shared Sxi values: file times, system times, the time-zone record, GUIDs,
// the power status and the semaphore's handle. Only the Windows half and Windows programs include
// this header; the shared headers carry no Windows type.
#include "host/win/power.h"
#include "host/win/timezone.h"
#include "host/win/types.h"
#include "sxi/core/DateTime.h"
#include "sxi/core/Guid.h"
#include "sxi/core/PowerSource.h"
#include "sxi/core/Semaphore.h"
#include "sxi/core/TimeZone.h"

namespace Sxi {

// The file-time count is the DateTime's own tick count, so both directions copy it.
DateTime DateTimeFromFileTime(const FILETIME& time);
FILETIME ToFileTime(const DateTime& time);

// SYSTEMTIME fields one to one; the day-of-week word is written as 0. Fields out of range give the
// null parts.
SYSTEMTIME ToSystemTime(const DateTimeParts& parts);
DateTimeParts DateTimePartsFromSystemTime(const SYSTEMTIME& time);

// The zone record's rule form: month, weekday (Sunday 0), week in wDay (more than 5: no week).
TimeZoneTransitionRule TransitionRuleFromSystemTime(const SYSTEMTIME& time);
SYSTEMTIME ToSystemTime(const TimeZoneTransitionRule& rule);

// A zone holding a whole system record (names included), as the system's time-zone database stores
// them, and the record of a zone (all zero for the null zone).
TimeZone TimeZoneFromRecord(const TIME_ZONE_INFORMATION& record);
TIME_ZONE_INFORMATION ToZoneRecord(const TimeZone& zone);

// The Windows GUID: its first three fields are numbers, the Guid's bytes are in text order.
Guid GuidFromGUID(const GUID& guid);
// All zero for the null Guid.
GUID ToGUID(const Guid& guid);

PowerSource PowerSourceFromStatus(const SYSTEM_POWER_STATUS& status);

// The system semaphore behind a Sxi::Semaphore (null when it could not be made).
HANDLE SemaphoreHandle(const Semaphore& semaphore);

// The Windows half's way into the records of the shared classes (their friend).
struct PlatformAccess {
    static TimeZone MakeZone(const TIME_ZONE_INFORMATION& zone);
    static const TIME_ZONE_INFORMATION* ZoneRecord(const TimeZone& zone);
    static PowerSource MakePowerSource(const SYSTEM_POWER_STATUS& status);
    static const SYSTEM_POWER_STATUS* PowerStatus(const PowerSource& source);
    static HANDLE SemaphoreHandle(const Semaphore& semaphore);
};

inline HANDLE SemaphoreHandle(const Semaphore& semaphore) { return PlatformAccess::SemaphoreHandle(semaphore); }

}  // namespace Sxi
