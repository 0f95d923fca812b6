// A whole run on a computer whose clock does not adjust itself for daylight saving time: the router
// gets the computer's zone with its daylight-saving flag off, although the zone observes it; the
// same computer with the adjustment on gives the flag on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/setup-run/lib/ScenarioRun.h"

namespace {

std::string RouterZone(const setuprun::RunReport& report) {
    if (report.routers.size() != 1) return "routers: " + std::to_string(report.routers.size());
    const std::string& state = report.routers[0].state;
    const size_t start = state.find("time zone: ");
    return start == std::string::npos ? "no time zone" : state.substr(start, state.find('\n', start) - start);
}

TEST(DaylightSwitchRun, TheRouterFollowsTheComputersDaylightSwitch) {
    const auto file = std::filesystem::path(SXI_SOURCE_DIR) / "tools" / "setup-run" / "scenarios" /
                      "daylight-saving-switched-off.json";
    setuprun::Scenario scenario = setuprun::LoadScenario(file);
    ASSERT_EQ(scenario.machine["registry"].dump(),
              R"({"HKLM\\SYSTEM\\ControlSet001\\Control\\TimeZoneInformation":{"DisableAutoDaylightTimeSet":1}})");
    const setuprun::RunReport switchedOff = setuprun::RunScenario(scenario);
    EXPECT_EQ(switchedOff.resultName, "S_OK");
    EXPECT_EQ(RouterZone(switchedOff), "time zone: CET-1CEST");

    scenario.machine["registry"] = nlohmann::json::parse(
        R"({"HKLM\\SYSTEM\\ControlSet001\\Control\\TimeZoneInformation": {"DisableAutoDaylightTimeSet": 0}})");
    const setuprun::RunReport switchedOn = setuprun::RunScenario(scenario);
    EXPECT_EQ(switchedOn.resultName, "S_OK");
    EXPECT_EQ(RouterZone(switchedOn), "time zone: CET-1CEST (DST)");
}

}  // namespace
