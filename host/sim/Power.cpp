#include "host/sim/Power.h"

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "host/sim/SystemEvents.h"

namespace sim {

PowerStatus PowerStatus::Laptop(uint8_t percent, bool onMains, uint32_t lifeSeconds) {
    PowerStatus status;
    status.acLine = onMains ? kAcOnline : kAcOffline;
    status.batteryPercent = percent;
    status.batteryFlag = percent > 66 ? kBatteryHigh : percent < 5 ? kBatteryCritical
                                                    : percent < 33 ? kBatteryLow
                                                                   : 0;
    if (onMains && percent < 100) status.batteryFlag |= kBatteryCharging;
    status.batteryLifeSeconds = onMains ? kTimeUnknown : lifeSeconds;
    return status;
}

PowerStatus Power::Status() const {
    std::lock_guard lock(mutex_);
    return status_;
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
    if (!(previous == status)) events.Raise(SystemEvent::PowerStatusChanged);
    if (previous.batteryPercent != status.batteryPercent) events.Raise(SystemEvent::BatteryPercentChanged);
}

void Power::Suspend() { machine_.State<SystemEvents>().Raise(SystemEvent::Suspend); }

void Power::Resume() { machine_.State<SystemEvents>().Raise(SystemEvent::Resume); }

namespace {

void LoadPower(Machine& machine, const nlohmann::json& section, const ScenarioContext&) {
    if (!section.is_object()) throw ScenarioError("power must be an object");
    PowerStatus status;
    if (auto ac = section.find("acLine"); ac != section.end())
        status.acLine = ac->is_null() ? PowerStatus::kAcUnknown
                                      : ac->get<bool>() ? PowerStatus::kAcOnline : PowerStatus::kAcOffline;
    if (auto battery = section.find("battery"); battery != section.end() && !battery->is_string()) {
        if (!battery->is_object()) throw ScenarioError("power: battery must be \"none\" or an object");
        uint8_t percent = battery->value("percent", uint8_t{100});
        if (percent > 100) throw ScenarioError("power: battery percent above 100");
        bool onMains = status.acLine != PowerStatus::kAcOffline;
        uint32_t lifeSeconds = battery->value("lifeSeconds", PowerStatus::kTimeUnknown);
        PowerStatus laptop = PowerStatus::Laptop(percent, onMains, lifeSeconds);
        laptop.acLine = status.acLine;
        if (auto charging = battery->find("charging"); charging != battery->end()) {
            laptop.batteryFlag &= static_cast<uint8_t>(~PowerStatus::kBatteryCharging);
            if (charging->get<bool>()) laptop.batteryFlag |= PowerStatus::kBatteryCharging;
        }
        laptop.batteryFullLifeSeconds = battery->value("fullLifeSeconds", PowerStatus::kTimeUnknown);
        status = laptop;
    } else if (battery != section.end() && battery->get<std::string>() != "none") {
        throw ScenarioError("power: battery must be \"none\" or an object");
    }
    machine.State<Power>().SetStatus(status);
}

ScenarioSection powerSection("power", &LoadPower, SectionOrder::kDevices);

}  // namespace

}  // namespace sim
