#pragma once
// Sxi::PowerSource: the computer's power state at one moment (mains or battery, charge, remaining
// time), as the payload of power-state events. Copies share one status; a PowerSource without a
// status (the default, or a failed query) has no battery.
#include <cstdint>

namespace Sxi {

class PowerSource {
public:
    PowerSource() noexcept = default;
    PowerSource(const PowerSource& other) noexcept;
    PowerSource& operator=(const PowerSource& other) noexcept;
    ~PowerSource();
    // The system's power status now.
    static PowerSource Current();

    // A status exists and names a battery (its flag is neither "no battery" nor "unknown").
    bool HasBattery() const;
    // A battery, and the computer is not on mains.
    bool IsOnBattery() const;
    // 0..100, or 255 when there is no battery or its charge is unknown.
    uint8_t BatteryPercent() const;
    // INT64_MIN without a battery or a known time, INT64_MAX on mains, else the remaining time.
    int64_t RemainingMilliseconds() const;

    // -1, 0 or 1, by the first difference in: battery (having one is smaller), on battery (being
    // on battery is smaller), charge, remaining time (an unknown time is smallest).
    static int Compare(const PowerSource& a, const PowerSource& b);
    friend bool operator==(const PowerSource& a, const PowerSource& b) { return Compare(a, b) == 0; }
    friend bool operator<(const PowerSource& a, const PowerSource& b) { return Compare(a, b) < 0; }
    friend bool operator>(const PowerSource& a, const PowerSource& b) { return Compare(a, b) > 0; }

private:
    friend struct PlatformAccess;
    // The platform half's status with its reference count, defined in its PowerSource.cpp.
    struct Record;
    explicit PowerSource(Record* record) : record_(record) {}
    void Release() noexcept;

    Record* record_ = nullptr;
};

}  // namespace Sxi
