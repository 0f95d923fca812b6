// The Mac half of Sxi::PowerSource: the description dictionary of the first power source that the
// system lists (none on a computer without a battery).
#include "sxi/core/PowerSource.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

#include "host/mac/IOPowerSources.h"
#include "sxi/core/SharedRecord.h"
#include "sxi/mac/system/PlatformAccess.h"

namespace Sxi {

namespace {

// 255 lies outside the 0..100 range BatteryPercent otherwise returns.
constexpr uint8_t kPercentUnknown = 255;
// The int64_t minimum means "no estimate" and the maximum means "not draining";
// RemainingMilliseconds returns these apart from real durations.
constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();
constexpr int64_t kUnlimited = std::numeric_limits<int64_t>::max();

// A value of the description when it has the given type, else null.
CFTypeRef PowerSourceValueOf(CFDictionaryRef description, const char* key, CFTypeID type) {
    if (!description) return nullptr;
    // The key string is created and released on each call; the value found follows the Get rule
    // and is not retained.
    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
    CFTypeRef value = CFDictionaryGetValue(description, name);
    CFRelease(name);
    // A value of the wrong type counts as absent, so callers can cast without another check.
    return value && CFGetTypeID(value) == type ? value : nullptr;
}

bool ReadDouble(CFDictionaryRef description, const char* key, double& value) {
    auto number = static_cast<CFNumberRef>(PowerSourceValueOf(description, key, CFNumberGetTypeID()));
    return number && CFNumberGetValue(number, kCFNumberFloat64Type, &value);
}

}  // namespace

// Copies of a PowerSource share one Record; `refs` counts them, and the last Release frees the
// description and the record.
struct PowerSource::Record {
    CFDictionaryRef description;  // owned, possibly null
    std::atomic<int32_t> refs;
};

PowerSource PlatformAccess::AdoptPowerDescription(CFDictionaryRef description) {
    // The count starts at 1 for the single PowerSource returned.
    return PowerSource(new PowerSource::Record{description, {1}});
}

CFDictionaryRef PlatformAccess::PowerDescription(const PowerSource& source) {
    return source.record_ ? source.record_->description : nullptr;
}

PowerSource::PowerSource(const PowerSource& other) noexcept : record_(ShareRecord(other.record_)) {}

PowerSource& PowerSource::operator=(const PowerSource& other) noexcept {
    // The lambda releases whatever record this object held before taking the other's.
    AssignRecord(record_, other.record_, [this] { Release(); });
    return *this;
}

PowerSource::~PowerSource() { Release(); }

void PowerSource::Release() noexcept {
    ReleaseRecord(record_, [](Record* record) {
        if (record->description) CFRelease(record->description);
        delete record;
    });
}

PowerSource PowerSource::Current() {
    CFTypeRef info = IOPSCopyPowerSourcesInfo();
    if (!info) return PlatformAccess::AdoptPowerDescription(nullptr);
    CFDictionaryRef description = nullptr;
    if (CFArrayRef list = IOPSCopyPowerSourcesList(info)) {
        if (CFArrayGetCount(list) > 0) {
            // The description follows the Get rule and belongs to `info`, so it is retained before
            // `info` is released below.
            description = IOPSGetPowerSourceDescription(info, CFArrayGetValueAtIndex(list, 0));
            if (description) CFRetain(description);
        }
        CFRelease(list);
    }
    CFRelease(info);
    // With no power source, the description is null and every query answers as if there were no
    // battery.
    return PlatformAccess::AdoptPowerDescription(description);
}

bool PowerSource::HasBattery() const {
    auto present = static_cast<CFBooleanRef>(
        PowerSourceValueOf(PlatformAccess::PowerDescription(*this), kIOPSIsPresentKey, CFBooleanGetTypeID()));
    // A missing or non-boolean value counts as no battery.
    return present && CFBooleanGetValue(present);
}

bool PowerSource::IsOnBattery() const {
    if (!HasBattery()) return false;
    auto state = static_cast<CFStringRef>(
        PowerSourceValueOf(PlatformAccess::PowerDescription(*this), kIOPSPowerSourceStateKey, CFStringGetTypeID()));
    // A missing state string counts as not on battery.
    if (!state) return false;
    CFStringRef battery = CFStringCreateWithCString(kCFAllocatorDefault, kIOPSBatteryPowerValue, kCFStringEncodingUTF8);
    bool equal = CFEqual(state, battery);
    CFRelease(battery);
    return equal;
}

uint8_t PowerSource::BatteryPercent() const {
    if (!HasBattery()) return kPercentUnknown;
    CFDictionaryRef description = PlatformAccess::PowerDescription(*this);
    double maximum = 0, current = 0;
    if (!ReadDouble(description, kIOPSMaxCapacityKey, maximum) ||
        !ReadDouble(description, kIOPSCurrentCapacityKey, current))
        return kPercentUnknown;
    // An empty maximum says nothing of the charge, whatever the current capacity claims.
    if (maximum == 0) return kPercentUnknown;
    // A current capacity above the maximum is capped at 100.
    if (current > maximum) return 100;
    // For example, current 42 with maximum 80 gives 52.5, which std::round takes to 53.
    double percent = std::round(current / maximum * 100.0);
    // A negative ratio becomes 0; NaN fails the >= comparison too and also becomes 0.
    if (!(percent >= 0)) percent = 0;  // also NaN
    if (percent > static_cast<double>(UINT32_MAX)) percent = static_cast<double>(UINT32_MAX);
    return static_cast<uint8_t>(static_cast<uint32_t>(percent) & 0xFFu);
}

int64_t PowerSource::RemainingMilliseconds() const {
    if (!HasBattery()) return kNoTime;
    if (!IsOnBattery()) return kUnlimited;
    auto minutes = static_cast<CFNumberRef>(
        PowerSourceValueOf(PlatformAccess::PowerDescription(*this), kIOPSTimeToEmptyKey, CFNumberGetTypeID()));
    int32_t value = -1;
    // A missing, unconvertible or negative time to empty gives kNoTime.
    if (!minutes || !CFNumberGetValue(minutes, kCFNumberSInt32Type, &value) || value < 0) return kNoTime;
    // Minutes become milliseconds: 95 minutes gives 5,700,000.
    return static_cast<int64_t>(value) * 60000;
}

}  // namespace Sxi
