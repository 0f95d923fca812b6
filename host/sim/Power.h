#pragma once
// The simulated machine's power supply: mains or battery, the battery's charge and the time it
// has left, as the system reports them (GetSystemPowerStatus on Windows). A new machine is a
// desktop on mains without a battery.
//
// Attach it with machine.State<sim::Power>(). Change, Suspend and Resume announce what happened
// through the machine's SystemEvents (host/sim/SystemEvents.h), so running programs hear of it.
//
// A Mac reads the same supply as its first power source's raw figures: the battery's maximum and
// current capacity and the minutes it has left (MacBatteryFigures; "maxCapacity",
// "currentCapacity", "minutesToEmpty" in the scenario's battery; without them: 100, the percent and
// the remaining time in minutes, -1 while unknown). A computer without a battery lists no power
// source.
//
// A Mac's system sleep goes through its registrants (host/mac IORegisterForSystemPower): see
// RequestSleep.
//
// Scenario section "power": {"acLine": true | false | null (unknown),
//                            "battery": "none" | {"percent": 80, "lifeSeconds": 5400,
//                                                 "fullLifeSeconds": 7200, "charging": false,
//                                                 "maxCapacity": 5200, "currentCapacity": 4160,
//                                                 "minutesToEmpty": 90}}
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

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

    bool HasBattery() const { return batteryFlag != kNoBattery; }

    // A computer without a battery, on mains.
    static PowerStatus Desktop() { return {}; }
    // A computer with a battery of the given charge: on mains (charging when below 100 %) or on
    // the battery with the given remaining time. The flag follows the system's thresholds: high
    // above 66 %, low below 33 %, critical below 5 %.
    static PowerStatus Laptop(uint8_t percent, bool onMains, uint32_t lifeSeconds = kTimeUnknown);

    friend bool operator==(const PowerStatus&, const PowerStatus&) = default;
};

// A Mac's raw figures of its battery, where they are not the ones derived from the status.
struct MacBatteryFigures {
    std::optional<int32_t> maxCapacity;
    std::optional<int32_t> currentCapacity;
    std::optional<int32_t> minutesToEmpty;

    // Given, or derived from the status: 100, the percent, the remaining minutes (-1 unknown).
    int32_t MaxCapacity(const PowerStatus& status) const;
    int32_t CurrentCapacity(const PowerStatus& status) const;
    int32_t MinutesToEmpty(const PowerStatus& status) const;

    friend bool operator==(const MacBatteryFigures&, const MacBatteryFigures&) = default;
};

// What a Mac's system sleep tells each registrant, in order: whether the system may sleep (idle
// sleep only), that it will sleep, that it has powered on again.
enum class SleepNotice { CanSleep, WillSleep, HasPoweredOn };

class Power {
public:
    explicit Power(Machine& machine);
    ~Power();
    Power(const Power&) = delete;
    Power& operator=(const Power&) = delete;

    PowerStatus Status() const;
    // Sets the status quietly (the situation at start).
    void SetStatus(const PowerStatus& status);
    // Sets the status and announces PowerStatusChanged when it differs, then BatteryPercentChanged
    // when the charge differs.
    void Change(const PowerStatus& status);
    // A Mac's raw battery figures (set quietly; the status's own changes are announced).
    MacBatteryFigures MacFigures() const;
    void SetMacFigures(const MacBatteryFigures& figures);
    // The computer goes to sleep, or wakes up: announced as Suspend or Resume.
    void Suspend();
    void Resume();

    // ---- A Mac's system sleep ----
    // A registrant hears each notice with the number that acknowledges it (on the thread that
    // raised the sleep or moved the clock; it must not call back into Power from there).
    using SleepListener = std::function<void(SleepNotice notice, intptr_t notification)>;
    // Returns a token (never 0).
    int AddSleepRegistrant(SleepListener listener);
    void RemoveSleepRegistrant(int token);
    // Starts a sleep: an idle sleep first asks every registrant whether the system may sleep,
    // then (as a forced sleep does at once) tells each that it will sleep. Each notice waits until
    // every registrant told has acknowledged it, or 30 s of machine time; then the machine sleeps
    // (announced as Suspend). False while a sleep is under way or the machine sleeps.
    bool RequestSleep(bool idle);
    // A registrant's acknowledgement; false for a notice that waits for nothing from it.
    bool AllowPowerChange(int token, intptr_t notification);
    // Whether the machine sleeps now (a due time-out is noticed here, or when the clock is moved).
    bool Asleep();
    // Whether a sleep is under way (notices sent, not all acknowledged).
    bool SleepPending();
    // The machine wakes: announced as Resume, and every registrant is told it has powered on.
    void WakeUp();
    static constexpr uint64_t kSleepAnswerMs = 30000;

private:
    class Agent;
    struct Pending {
        SleepNotice notice;
        intptr_t notification;
        uint64_t deadlineMs;
        std::set<int> awaiting;
    };
    using Delivery = std::vector<std::pair<SleepListener, std::pair<SleepNotice, intptr_t>>>;

    // Moves the sleep on as far as the time and the acknowledgements allow; the caller holds
    // sleepMutex_ and delivers what comes back after letting go of it.
    void ProgressLocked(uint64_t nowMs, Delivery& deliver, bool& fellAsleep);
    void SendLocked(SleepNotice notice, uint64_t nowMs, Delivery& deliver);
    void Finish(Delivery& deliver, bool fellAsleep);
    void CatchUp(uint64_t tickMs);

    Machine& machine_;
    mutable std::mutex mutex_;
    PowerStatus status_;
    MacBatteryFigures macFigures_;

    std::mutex sleepMutex_;
    std::map<int, SleepListener> registrants_;
    int nextToken_ = 1;
    intptr_t nextNotification_ = 0x1000;
    std::optional<Pending> pending_;
    bool idleSleep_ = false;
    bool asleep_ = false;
    std::shared_ptr<Agent> agent_;
};

}  // namespace sim
