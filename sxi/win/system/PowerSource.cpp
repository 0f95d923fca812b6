#include "sxi/win/system/PowerSource.h"

#include <limits>

namespace Sxi {

namespace {

constexpr BYTE kNoSystemBattery = 128;
constexpr BYTE kOnMains = 1;
constexpr BYTE kPercentUnknown = 255;
constexpr DWORD kTimeUnknown = 0xFFFFFFFFu;
constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();
constexpr int64_t kUnlimited = std::numeric_limits<int64_t>::max();

}  // namespace

PowerSource::PowerSource(const SYSTEM_POWER_STATUS& status) { holder_.MakeNew(status); }

PowerSource PowerSource::Current() {
    SYSTEM_POWER_STATUS status{};
    if (!GetSystemPowerStatus(&status)) return PowerSource();
    return PowerSource(status);
}

bool PowerSource::HasBattery() const { return Status() && Status()->BatteryFlag < kNoSystemBattery; }

bool PowerSource::IsOnBattery() const { return HasBattery() && Status()->ACLineStatus != kOnMains; }

uint8_t PowerSource::BatteryPercent() const {
    return HasBattery() && Status()->BatteryLifePercent <= 100 ? Status()->BatteryLifePercent : kPercentUnknown;
}

int64_t PowerSource::RemainingMilliseconds() const {
    if (!HasBattery()) return kNoTime;
    if (!IsOnBattery()) return kUnlimited;
    if (Status()->BatteryLifeTime == kTimeUnknown) return kNoTime;
    return static_cast<int64_t>(Status()->BatteryLifeTime) * 1000;
}

int PowerSource::Compare(const PowerSource& a, const PowerSource& b) {
    if (a.HasBattery() != b.HasBattery()) return a.HasBattery() ? -1 : 1;
    if (a.IsOnBattery() != b.IsOnBattery()) return a.IsOnBattery() ? -1 : 1;
    if (a.BatteryPercent() != b.BatteryPercent()) return a.BatteryPercent() < b.BatteryPercent() ? -1 : 1;
    int64_t timeA = a.RemainingMilliseconds(), timeB = b.RemainingMilliseconds();
    if (timeA == timeB) return 0;
    if (timeA == kNoTime) return -1;
    if (timeB == kNoTime) return 1;
    return timeA < timeB ? -1 : 1;
}

}  // namespace Sxi
