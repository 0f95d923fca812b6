#pragma once
// The wireless part of an adapter's scenario entry ("adapters[i].wlan"), read by the adapters
// section once the adapter exists (host/sim/WlanScenario.cpp lists the fields).
#include <string>

#include <nlohmann/json.hpp>

namespace sim {

class Machine;

void LoadAdapterWlan(Machine& machine, const std::string& adapterId, const nlohmann::json& spec, const std::string& field);

}  // namespace sim
