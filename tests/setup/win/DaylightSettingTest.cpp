// The Windows binding's answer to "did the user switch off the automatic daylight-saving
// adjustment", read from the simulated registry: only a REG_DWORD of 1 says so; anything else,
// and any failure to read it, leaves the adjustment on.
#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "host/win/types.h"
#include "setup/router/PcTimeSettings.h"
#include "setup/win/WinSetupPlatform.h"

namespace {

TEST(WinDaylightSetting, OnlyADwordOfOneSwitchesTheAdjustmentOff) {
    const std::string key = R"("HKLM\\SYSTEM\\ControlSet001\\Control\\TimeZoneInformation")";
    const struct {
        const char* name;
        std::string registry;      // the scenario's "registry" section
        const char* failure;       // a registry call that fails, or null
        bool disabled;
    } cases[] = {
        {"no key", "{}", nullptr, false},
        {"no value", "{" + key + ": {\"Bias\": 0}}", nullptr, false},
        {"one", "{" + key + ": {\"DisableAutoDaylightTimeSet\": 1}}", nullptr, true},
        {"zero", "{" + key + ": {\"DisableAutoDaylightTimeSet\": 0}}", nullptr, false},
        {"two", "{" + key + ": {\"DisableAutoDaylightTimeSet\": 2}}", nullptr, false},
        {"a string", "{" + key + ": {\"DisableAutoDaylightTimeSet\": \"1\"}}", nullptr, false},
        {"four bytes of binary", "{" + key + ": {\"DisableAutoDaylightTimeSet\": {\"binary\": \"01 00 00 00\"}}}",
         nullptr, false},
        {"a key closed to readers", "{" + key + ": {\"DisableAutoDaylightTimeSet\": 1, \"(access)\": \"denyRead\"}}",
         nullptr, false},
        // Opened for reading only, so a key closed to writers is still read.
        {"a key closed to writers", "{" + key + ": {\"DisableAutoDaylightTimeSet\": 1, \"(access)\": \"denyWrite\"}}",
         nullptr, true},
        {"the key cannot be opened", "{" + key + ": {\"DisableAutoDaylightTimeSet\": 1}}", "RegOpenKeyExW", false},
        {"the value cannot be read", "{" + key + ": {\"DisableAutoDaylightTimeSet\": 1}}", "RegQueryValueExW", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::ScopedMachine machine;
        sim::ApplyScenarioText(*machine, "{\"registry\": " + c.registry + "}");
        if (c.failure) machine->failures().Fail(c.failure, ERROR_ACCESS_DENIED, 1);
        EXPECT_EQ(WinSetupPlatform::Instance().IsDaylightAdjustmentDisabled(), c.disabled);
    }
}

TEST(WinDaylightSetting, TheRouterObjectAsksTheInstalledPlatform) {
    sim::ScopedMachine machine;
    sim::ApplyScenarioText(*machine, R"({"registry": {"HKLM\\SYSTEM\\ControlSet001\\Control\\TimeZoneInformation":
                                         {"DisableAutoDaylightTimeSet": 1}}})");
    EXPECT_FALSE(PcTimeSettings::Instance().IsDaylightAdjustmentDisabled()) << "no platform installed";
    SetupPlatform::Install(&WinSetupPlatform::Instance());
    EXPECT_TRUE(PcTimeSettings::Instance().IsDaylightAdjustmentDisabled());
    SetupPlatform::Install(nullptr);
}

}  // namespace
