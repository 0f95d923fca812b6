// The shared order of power states, over the platform half's accessors.
#include "sxi/core/PowerSource.h"

#include <limits>

namespace Sxi {

namespace {

// What RemainingMilliseconds answers when there is no battery or no known time; it is the smallest
// int64_t.
constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();

}  // namespace

int PowerSource::Compare(const PowerSource& a, const PowerSource& b) {
    // For example, a laptop on battery sorts before one on mains, and both sort before a desktop
    // with no battery. Charge is compared as a number, so 255 (unknown) sorts after any real
    // percentage.
    if (a.HasBattery() != b.HasBattery()) return a.HasBattery() ? -1 : 1;
    if (a.IsOnBattery() != b.IsOnBattery()) return a.IsOnBattery() ? -1 : 1;
    if (a.BatteryPercent() != b.BatteryPercent()) return a.BatteryPercent() < b.BatteryPercent() ? -1 : 1;
    int64_t timeA = a.RemainingMilliseconds(), timeB = b.RemainingMilliseconds();
    // On mains both times are INT64_MAX, so two equal states come out as 0 here.
    if (timeA == timeB) return 0;
    if (timeA == kNoTime) return -1;
    if (timeB == kNoTime) return 1;
    return timeA < timeB ? -1 : 1;
}

}  // namespace Sxi
