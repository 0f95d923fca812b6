// The Windows half of Sxi::PowerSource: the system's power status.
#include "sxi/core/PowerSource.h"

#include <atomic>
#include <limits>

#include "host/win/power.h"
#include "sxi/core/SharedRecord.h"
#include "sxi/win/system/Conversions.h"

namespace Sxi {

namespace {

// HasBattery treats any BatteryFlag of 128 or above as no battery, including 255, the unknown
// status.
constexpr BYTE kNoSystemBattery = 128;
// Any ACLineStatus other than 1, including unknown, counts as running on battery when a battery
// exists.
constexpr BYTE kOnMains = 1;
constexpr BYTE kPercentUnknown = 255;
constexpr DWORD kTimeUnknown = 0xFFFFFFFFu;
// kNoTime marks an unknown remaining time. kUnlimited is returned while on mains power.
constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();
constexpr int64_t kUnlimited = std::numeric_limits<int64_t>::max();

}  // namespace

// Holds a copy of the status and a reference count, which MakePowerSource starts at 1. All copies
// of a PowerSource share one record, and the last release deletes it.
struct PowerSource::Record {
    SYSTEM_POWER_STATUS status;
    std::atomic<int32_t> refs;
};

PowerSource PlatformAccess::MakePowerSource(const SYSTEM_POWER_STATUS& status) {
    return PowerSource(new PowerSource::Record{status, {1}});
}

const SYSTEM_POWER_STATUS* PlatformAccess::PowerStatus(const PowerSource& source) {
    return source.record_ ? &source.record_->status : nullptr;
}

PowerSource PowerSourceFromStatus(const SYSTEM_POWER_STATUS& status) { return PlatformAccess::MakePowerSource(status); }

PowerSource::PowerSource(const PowerSource& other) noexcept : record_(ShareRecord(other.record_)) {}

PowerSource& PowerSource::operator=(const PowerSource& other) noexcept {
    AssignRecord(record_, other.record_, [this] { Release(); });
    return *this;
}

PowerSource::~PowerSource() { Release(); }

void PowerSource::Release() noexcept {
    ReleaseRecord(record_, [](Record* record) {
        delete record;
    });
}

// If the query fails, the result is a null source. Every query on it reports no battery.
PowerSource PowerSource::Current() {
    SYSTEM_POWER_STATUS status{};
    if (!GetSystemPowerStatus(&status)) return PowerSource();
    return PowerSourceFromStatus(status);
}

bool PowerSource::HasBattery() const { return record_ && record_->status.BatteryFlag < kNoSystemBattery; }

bool PowerSource::IsOnBattery() const { return HasBattery() && record_->status.ACLineStatus != kOnMains; }

// A percentage above 100 is reported as 255, the same as unknown.
uint8_t PowerSource::BatteryPercent() const {
    return HasBattery() && record_->status.BatteryLifePercent <= 100 ? record_->status.BatteryLifePercent : kPercentUnknown;
}

// Checks run in order: no battery gives kNoTime, and mains power gives kUnlimited even while
// charging. Seconds become milliseconds in 64 bits, so 5400 s gives 5,400,000 ms without
// overflowing a DWORD.
int64_t PowerSource::RemainingMilliseconds() const {
    if (!HasBattery()) return kNoTime;
    if (!IsOnBattery()) return kUnlimited;
    if (record_->status.BatteryLifeTime == kTimeUnknown) return kNoTime;
    return static_cast<int64_t>(record_->status.BatteryLifeTime) * 1000;
}

}  // namespace Sxi
