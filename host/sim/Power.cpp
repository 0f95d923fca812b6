/*
 * Holds the machine's power status and Mac battery figures under one mutex and runs a Mac-style
 * sleep handshake under a second. A sleep request sends a notice to every registrant and records
 * it in pending_. ProgressLocked moves it on once all tokens acknowledge or the 30 s machine-time
 * deadline passes, whether called from AllowPowerChange, RemoveSleepRegistrant, the queries or the
 * clock's Agent. Each entry point collects deliveries and the fell-asleep flag under sleepMutex_,
 * then calls Finish after unlocking, so listeners and SystemEvents run without the lock.
 */
#include "host/sim/Power.h"

#include <utility>

#include "host/sim/Clock.h"
#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "host/sim/SystemEvents.h"

namespace sim {

PowerStatus PowerStatus::Laptop(uint8_t percent, bool onMains, uint32_t lifeSeconds) {
    PowerStatus status;
    status.acLine = onMains ? kAcOnline : kAcOffline;
    status.batteryPercent = percent;
    // 80 gives high, 50 and 66 give no flag, 20 gives low and 3 gives critical.
    status.batteryFlag = percent > 66 ? kBatteryHigh : percent < 5 ? kBatteryCritical
                                                    : percent < 33 ? kBatteryLow
                                                                   : 0;
    if (onMains && percent < 100) status.batteryFlag |= kBatteryCharging;
    // On mains the remaining time is unknown whatever lifeSeconds says.
    status.batteryLifeSeconds = onMains ? kTimeUnknown : lifeSeconds;
    return status;
}

int32_t MacBatteryFigures::MaxCapacity(const PowerStatus&) const { return maxCapacity.value_or(100); }

int32_t MacBatteryFigures::CurrentCapacity(const PowerStatus& status) const {
    if (currentCapacity) return *currentCapacity;
    // An unknown percent reads as 0, not 255.
    return status.batteryPercent == PowerStatus::kPercentUnknown ? 0 : status.batteryPercent;
}

int32_t MacBatteryFigures::MinutesToEmpty(const PowerStatus& status) const {
    if (minutesToEmpty) return *minutesToEmpty;
    return status.batteryLifeSeconds == PowerStatus::kTimeUnknown ? -1
                                                                   : static_cast<int32_t>(status.batteryLifeSeconds / 60);
}

// Moves a pending sleep on when the clock is moved past its time-out, on the mover's thread.
class Power::Agent : public ClockAgent {
public:
    explicit Agent(Power& power) : power_(power) {}
    void CatchUp(uint64_t tickMs) override { power_.CatchUp(tickMs); }

private:
    Power& power_;
};

// The clock gets a shared copy of the agent, and the agent refers back to this Power.
Power::Power(Machine& machine) : machine_(machine), agent_(std::make_shared<Agent>(*this)) {
    machine_.clock().AddAgent(agent_);
}

Power::~Power() = default;

PowerStatus Power::Status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

MacBatteryFigures Power::MacFigures() const {
    std::lock_guard lock(mutex_);
    return macFigures_;
}

void Power::SetMacFigures(const MacBatteryFigures& figures) {
    std::lock_guard lock(mutex_);
    macFigures_ = figures;
}

void Power::SetStatus(const PowerStatus& status) {
    std::lock_guard lock(mutex_);
    status_ = status;
}

void Power::Change(const PowerStatus& status) {
    PowerStatus previous;
    {
        std::lock_guard lock(mutex_);
        previous = status_;
        status_ = status;
    }
    auto& events = machine_.State<SystemEvents>();
    // Any field change raises the first event. An unplug at the same percent raises only
    // PowerStatusChanged.
    if (!(previous == status)) events.Raise(SystemEvent::PowerStatusChanged);
    if (previous.batteryPercent != status.batteryPercent) events.Raise(SystemEvent::BatteryPercentChanged);
}

void Power::Suspend() { machine_.State<SystemEvents>().Raise(SystemEvent::Suspend); }

void Power::Resume() { machine_.State<SystemEvents>().Raise(SystemEvent::Resume); }

// ---- A Mac's system sleep ----

int Power::AddSleepRegistrant(SleepListener listener) {
    std::lock_guard lock(sleepMutex_);
    // Tokens start at 1 and only increase, so they are never 0 and never reused.
    int token = nextToken_++;
    registrants_.emplace(token, std::move(listener));
    return token;
}

void Power::RemoveSleepRegistrant(int token) {
    Delivery deliver;
    bool fellAsleep = false;
    {
        std::lock_guard lock(sleepMutex_);
        registrants_.erase(token);
        // Dropping the token lets a sleep that was waiting only on this registrant complete here.
        if (pending_) pending_->awaiting.erase(token);
        ProgressLocked(machine_.clock().TickCountMs(), deliver, fellAsleep);
    }
    Finish(deliver, fellAsleep);
}

bool Power::RequestSleep(bool idle) {
    Delivery deliver;
    bool fellAsleep = false;
    {
        std::lock_guard lock(sleepMutex_);
        uint64_t now = machine_.clock().TickCountMs();
        // Settles a sleep whose time-out is already due before checking, so that sleep completes
        // and this request returns false.
        ProgressLocked(now, deliver, fellAsleep);
        if (pending_ || asleep_) return false;
        // With no registrants nothing is awaited, so the following progress sleeps at once; an
        // idle sleep passes through WillSleep in the same call.
        SendLocked(idle ? SleepNotice::CanSleep : SleepNotice::WillSleep, now, deliver);
        ProgressLocked(now, deliver, fellAsleep);
    }
    Finish(deliver, fellAsleep);
    return true;
}

bool Power::AllowPowerChange(int token, intptr_t notification) {
    Delivery deliver;
    bool fellAsleep = false;
    {
        std::lock_guard lock(sleepMutex_);
        // Rejects a number from an earlier notice, a repeated acknowledgement, and a token that
        // was not told.
        if (!pending_ || pending_->notification != notification || !pending_->awaiting.erase(token)) return false;
        ProgressLocked(machine_.clock().TickCountMs(), deliver, fellAsleep);
    }
    Finish(deliver, fellAsleep);
    return true;
}

bool Power::Asleep() {
    // Catching up first notices a due time-out without any clock move, and it may deliver notices
    // and raise Suspend on this thread.
    CatchUp(machine_.clock().TickCountMs());
    std::lock_guard lock(sleepMutex_);
    return asleep_;
}

bool Power::SleepPending() {
    CatchUp(machine_.clock().TickCountMs());
    std::lock_guard lock(sleepMutex_);
    return pending_.has_value();
}

void Power::WakeUp() {
    Delivery deliver;
    {
        std::lock_guard lock(sleepMutex_);
        // Waking a machine that is not asleep does nothing and raises no Resume.
        if (!asleep_) return;
        asleep_ = false;
        for (auto& [token, listener] : registrants_)
            deliver.push_back({listener, {SleepNotice::HasPoweredOn, nextNotification_++}});
    }
    machine_.State<SystemEvents>().Raise(SystemEvent::Resume);
    Finish(deliver, false);
}

void Power::ProgressLocked(uint64_t nowMs, Delivery& deliver, bool& fellAsleep) {
    while (pending_) {
        bool answered = pending_->awaiting.empty();
        if (!answered && nowMs < pending_->deadlineMs) return;
        // A notice left unanswered starts the next one at its time-out.
        uint64_t start = answered ? nowMs : pending_->deadlineMs;
        if (pending_->notice == SleepNotice::CanSleep) {
            SendLocked(SleepNotice::WillSleep, start, deliver);
            // The loop goes on, so a WillSleep with nobody to wait for completes in the same pass.
            continue;
        }
        pending_.reset();
        asleep_ = true;
        fellAsleep = true;
    }
}

void Power::SendLocked(SleepNotice notice, uint64_t nowMs, Delivery& deliver) {
    // The deadline is 30000 ms after the notice's start.
    Pending pending{notice, nextNotification_++, nowMs + kSleepAnswerMs, {}};
    for (auto& [token, listener] : registrants_) {
        pending.awaiting.insert(token);
        deliver.push_back({listener, {notice, pending.notification}});
    }
    pending_ = std::move(pending);
}

void Power::Finish(Delivery& deliver, bool fellAsleep) {
    // Listeners run from the copies in deliver, so one removed meanwhile still hears what was
    // collected. Suspend follows all the listeners.
    for (auto& [listener, message] : deliver) listener(message.first, message.second);
    if (fellAsleep) machine_.State<SystemEvents>().Raise(SystemEvent::Suspend);
}

void Power::CatchUp(uint64_t tickMs) {
    Delivery deliver;
    bool fellAsleep = false;
    {
        std::lock_guard lock(sleepMutex_);
        ProgressLocked(tickMs, deliver, fellAsleep);
    }
    Finish(deliver, fellAsleep);
}

namespace {

void LoadPower(Machine& machine, const nlohmann::json& section, const ScenarioContext&) {
    if (!section.is_object()) throw ScenarioError("power must be an object");
    PowerStatus status;
    MacBatteryFigures figures;
    if (auto ac = section.find("acLine"); ac != section.end())
        status.acLine = ac->is_null() ? PowerStatus::kAcUnknown
                                      : ac->get<bool>() ? PowerStatus::kAcOnline : PowerStatus::kAcOffline;
    // A string battery skips this branch, so "none" keeps the default no-battery flag.
    if (auto battery = section.find("battery"); battery != section.end() && !battery->is_string()) {
        if (!battery->is_object()) throw ScenarioError("power: battery must be \"none\" or an object");
        uint8_t percent = battery->value("percent", uint8_t{100});
        if (percent > 100) throw ScenarioError("power: battery percent above 100");
        // An unknown mains state counts as on mains for charging and remaining time.
        bool onMains = status.acLine != PowerStatus::kAcOffline;
        uint32_t lifeSeconds = battery->value("lifeSeconds", PowerStatus::kTimeUnknown);
        PowerStatus laptop = PowerStatus::Laptop(percent, onMains, lifeSeconds);
        laptop.acLine = status.acLine;
        if (auto charging = battery->find("charging"); charging != battery->end()) {
            // An explicit "charging" overrides the flag Laptop derived.
            laptop.batteryFlag &= static_cast<uint8_t>(~PowerStatus::kBatteryCharging);
            if (charging->get<bool>()) laptop.batteryFlag |= PowerStatus::kBatteryCharging;
        }
        laptop.batteryFullLifeSeconds = battery->value("fullLifeSeconds", PowerStatus::kTimeUnknown);
        // An absent key gives nullopt, so the derived figure is used; a non-integer throws.
        auto raw = [&](const char* key) -> std::optional<int32_t> {
            auto found = battery->find(key);
            if (found == battery->end()) return std::nullopt;
            if (!found->is_number_integer()) throw ScenarioError(std::string("power: battery ") + key + " must be a whole number");
            return found->get<int32_t>();
        };
        figures = MacBatteryFigures{raw("maxCapacity"), raw("currentCapacity"), raw("minutesToEmpty")};
        status = laptop;
    } else if (battery != section.end() && battery->get<std::string>() != "none") {
        throw ScenarioError("power: battery must be \"none\" or an object");
    }
    // Set quietly: loading raises no events.
    machine.State<Power>().SetStatus(status);
    machine.State<Power>().SetMacFigures(figures);
}

ScenarioSection powerSection("power", &LoadPower, SectionOrder::kDevices);

}  // namespace

}  // namespace sim
