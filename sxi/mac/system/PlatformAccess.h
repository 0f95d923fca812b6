#pragma once
// The Mac half's way into the records of the shared classes (their friend): one declaration for
// every file of the Mac half that makes or reads such a record.
#include "host/mac/CoreFoundation.h"
#include "sxi/core/PowerSource.h"
#include "sxi/core/TimeZone.h"

namespace Sxi {

struct PlatformAccess {
    // A zone over a system zone, taking over the caller's reference (null gives the null zone).
    static TimeZone Adopt(CFTimeZoneRef base);
    // A power snapshot over a power source's description, taking over the caller's reference.
    static PowerSource AdoptPowerDescription(CFDictionaryRef description);
    // The snapshot's description (not retained), or null.
    static CFDictionaryRef PowerDescription(const PowerSource& source);
};

}  // namespace Sxi
