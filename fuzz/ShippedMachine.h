#pragma once
// A shipped simulated machine (host/sim/scenarios) for a fuzz target, without its routers: they
// would listen on port 80, and the readers fuzzed here never speak to one. The sections are read
// once; each machine made from them is new.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"

namespace fuzzsupport {

struct ShippedSections {
    nlohmann::json sections;
    sim::ScenarioContext context;
};

inline ShippedSections ReadShippedSections(const std::string& name) {
    const std::filesystem::path file = sim::NamedScenarioFile(name);
    std::ifstream in(file, std::ios::binary);
    ShippedSections read{nlohmann::json::parse(in, nullptr, true, /*ignore_comments=*/true), {file.parent_path()}};
    read.sections.erase("routers");
    return read;
}

inline std::shared_ptr<sim::Machine> MakeMachine(const ShippedSections& shipped) {
    auto machine = std::make_shared<sim::Machine>();
    sim::ApplyScenario(*machine, shipped.sections, shipped.context);
    return machine;
}

}  // namespace fuzzsupport
