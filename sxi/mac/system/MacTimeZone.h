#pragma once
// The Mac-only zone operations: zones of the system's database by name, and the names it knows.
#include "sxi/core/Array.h"
#include "sxi/core/String.h"
#include "sxi/core/TimeZone.h"

namespace Sxi::MacOsX {

// The named zone without rules (the system answers its daylight questions); null when the system
// does not know the name.
TimeZone TimeZoneFromName(const String& name);
// The system's zone names in its order, empty names left out.
Array<String> KnownTimeZoneNames();

}  // namespace Sxi::MacOsX
