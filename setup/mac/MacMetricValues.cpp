/*
 * Computes the Mac's own metric values from Gestalt. MacMetricGestalt turns a failing Gestalt call
 * into 0, so a failed version lookup yields "osx0.0" and "0" rather than an error; only the
 * architecture lookup reports failure.
 */
#include "setup/mac/MacMetricValues.h"

#include "host/mac/Gestalt.h"

namespace macsetup {

namespace {

SInt32 MacMetricGestalt(OSType selector) {
    SInt32 value = 0;
    return Gestalt(selector, &value) == noErr ? value : 0;
}

}  // namespace

Sxi::String GetBuildTypeMetric() { return Sxi::String("shp"); }

bool GetProcessorMetric(Sxi::String& value) {
    SInt32 architecture = 0;
    if (Gestalt(gestaltSysArchitecture, &architecture) != noErr) return false;
    if (architecture == gestaltIntel) value = Sxi::String("intel");
    else if (architecture == gestaltPowerPC) value = Sxi::String("ppc");
    return true;
}

Sxi::String OsMajorVersionMetricFor(int32_t major, int32_t minor) {
    static const char* const kNames[] = {"tiger", "leopard", "snowleopard", "lion", "mountainlion"};
    // Example: 10.6 takes kNames[6 - 4], which is "snowleopard", while 10.9 falls through to
    // "osx10.9".
    if (major == 10 && minor >= 4 && minor <= 8) return Sxi::String(kNames[minor - 4]);
    return Sxi::String("osx") + Sxi::String::Number(major) + "." + Sxi::String::Number(minor);
}

Sxi::String GetOsMajorVersionMetric() {
    return OsMajorVersionMetricFor(MacMetricGestalt(gestaltSystemVersionMajor), MacMetricGestalt(gestaltSystemVersionMinor));
}

Sxi::String GetOsMinorVersionMetric() { return Sxi::String::Number(MacMetricGestalt(gestaltSystemVersionBugFix)); }

}  // namespace macsetup
