#pragma once
// The metrics parameters whose values are the Mac's own: "bt", "osarch", "osv1" and "osv2".
#include <cstdint>

#include "sxi/core/String.h"

namespace macsetup {

// "bt": the build type.
Sxi::String GetBuildTypeMetric();
// "osarch": Gestalt's system architecture ('sysa'): 10 gives "intel", 2 gives "ppc"; any other
// value leaves `value` as it was and still counts as available. False when Gestalt fails.
bool GetProcessorMetric(Sxi::String& value);
// "osv1" of a release: "tiger" .. "mountainlion" for 10.4 to 10.8, else "osx<major>.<minor>".
Sxi::String OsMajorVersionMetricFor(int32_t major, int32_t minor);
// "osv1" and "osv2" (the maintenance release in decimal) of the running system, from Gestalt.
Sxi::String GetOsMajorVersionMetric();
Sxi::String GetOsMinorVersionMetric();

}  // namespace macsetup
