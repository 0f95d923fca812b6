#pragma once
// The simulated machine's power supply: mains or battery, the battery's charge and the time it
// has left, as the system reports them (GetSystemPowerStatus on Windows). A new machine is a
// desktop on mains without a battery.
//
// Attach it with machine.State<sim::Power>(). Change, Suspend and Resume announce what happened
// through the machine's SystemEvents (host/sim/SystemEvents.h), so running programs hear of it.
//
// Scenario section "power": {"acLine": true | false | null (unknown),
//                            "battery": "none" | {"percent": 80, "lifeSeconds": 5400,
//                                                 "fullLifeSeconds": 7200, "charging": false}}
#include <cstdint>
#include <mutex>

namespace sim {

class Machine;

struct PowerStatus {
    static constexpr uint8_t kAcOffline = 0, kAcOnline = 1, kAcUnknown = 255;
    // Battery flags as the system combines them.
    static constexpr uint8_t kBatteryHigh = 1, kBatteryLow = 2, kBatteryCritical = 4, kBatteryCharging = 8,
                             kNoBattery = 128, kBatteryUnknown = 255;
    static constexpr uint8_t kPercentUnknown = 255;
    static constexpr uint32_t kTimeUnknown = 0xFFFFFFFFu;

    uint8_t acLine = kAcOnline;
    uint8_t batteryFlag = kNoBattery;
    uint8_t batteryPercent = kPercentUnknown;
    uint32_t batteryLifeSeconds = kTimeUnknown;      // remaining time; unknown while on mains
    uint32_t batteryFullLifeSeconds = kTimeUnknown;

    // A computer without a battery, on mains.
    static PowerStatus Desktop() { return {}; }
    // A computer with a battery of the given charge: on mains (charging when below 100 %) or on
    // the battery with the given remaining time. The flag follows the system's thresholds: high
    // above 66 %, low below 33 %, critical below 5 %.
    static PowerStatus Laptop(uint8_t percent, bool onMains, uint32_t lifeSeconds = kTimeUnknown);

    friend bool operator==(const PowerStatus&, const PowerStatus&) = default;
};

class Power {
public:
    explicit Power(Machine& machine) : machine_(machine) {}

    PowerStatus Status() const;
    // Sets the status quietly (the situation at start).
    void SetStatus(const PowerStatus& status);
    // Sets the status and announces PowerStatusChanged when it differs, then BatteryPercentChanged
    // when the charge differs.
    void Change(const PowerStatus& status);
    // The computer goes to sleep, or wakes up: announced as Suspend or Resume.
    void Suspend();
    void Resume();

private:
    Machine& machine_;
    mutable std::mutex mutex_;
    PowerStatus status_;
};

}  // namespace sim
