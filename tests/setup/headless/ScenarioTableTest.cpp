// Every scenario shipped with setup-run, run in-process from the licence page to the end of the
// run on the machine's clock, against its own "expect". A scenario that waits for a part of the
// program not built yet is reported skipped with what it waits for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "setup/engine/Setup.h"
#include "tools/setup-run/lib/ScenarioRun.h"

namespace {

std::filesystem::path ScenarioFolder() {
    return std::filesystem::path(SXI_SOURCE_DIR) / "tools" / "setup-run" / "scenarios";
}

std::vector<std::string> ShippedScenarios() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ScenarioFolder()))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A password field's name ends with "Password"; the wrong-key page's SSID field only has the page's
// name in it, and an SSID is no secret.
bool EndsWithPassword(const std::string& element) {
    const std::string suffix = "Password";
    return element.size() >= suffix.size() && element.compare(element.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The texts the user typed into password fields: none may show in the log or the report.
std::vector<std::string> TypedSecrets(const setuprun::Scenario& scenario) {
    std::vector<std::string> secrets;
    for (const auto& [page, answers] : scenario.user.answers)
        for (const headless::UserAnswer& answer : answers)
            for (const headless::UserAct& act : answer)
                if (act.kind == headless::UserAct::Type && EndsWithPassword(act.element) &&
                    !act.text.empty())
                    secrets.push_back(act.text);
    return secrets;
}

class ShippedScenario : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedScenario, EndsAsItExpects) {
    const setuprun::Scenario scenario = setuprun::LoadScenario(ScenarioFolder() / (GetParam() + ".json"));
    if (!scenario.waitsFor.empty()) GTEST_SKIP() << "waits for the " << scenario.waitsFor;
    const setuprun::RunReport report = setuprun::RunScenario(scenario);
    EXPECT_FALSE(report.hung);
    EXPECT_TRUE(report.mismatches.empty());
    const std::string printed = setuprun::FormatReport(report);
    for (const std::string& secret : TypedSecrets(scenario)) {
        EXPECT_EQ(printed.find(secret), std::string::npos) << "a typed password in the report";
        for (const std::string& line : report.log)
            EXPECT_EQ(line.find(secret), std::string::npos) << "a typed password in the log: " << line;
    }
    if (HasFailure()) {
        std::cerr << printed;
        for (const std::string& line : report.log) std::cerr << line << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ShippedScenario, ::testing::ValuesIn(ShippedScenarios()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

struct BadCase {
    const char* name;
    const char* text;
    const char* names;  // what the message names
};

class BadScenario : public ::testing::TestWithParam<BadCase> {};

// The run's own sections are checked on reading, the machine's when the run loads them; either way
// nothing runs and the message names the section.
TEST_P(BadScenario, IsRefusedNamingTheSection) {
    const BadCase& c = GetParam();
    try {
        const setuprun::Scenario scenario = setuprun::ParseScenario(c.text);
        setuprun::RunScenario(scenario);
        ADD_FAILURE() << "accepted";
    } catch (const setuprun::BadScenario& error) {
        EXPECT_NE(std::string(error.what()).find(c.names), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadScenario,
    ::testing::Values(
        BadCase{"UnknownSection", R"({"wifi": {}})", "wifi"},
        BadCase{"UnknownPage", R"({"user": {"ConfigureWifiPage": ["next"]}})", "ConfigureWifiPage"},
        BadCase{"UnknownAct", R"({"user": {"ConfigureLanPage": [["jump"]]}})", "user.ConfigureLanPage[0][0]"},
        BadCase{"UnknownExpectKey", R"({"expect": {"result": "S_OK", "colour": "blue"}})", "colour"},
        BadCase{"UnknownExpectedPage", R"({"expect": {"pages": ["EulaPage", "LastPage"]}})", "LastPage"},
        BadCase{"EventWithoutTrigger", R"({"events": [{"do": "restart", "router": "cv"}]})", "events[0]"},
        BadCase{"DropWithoutDuration", R"({"events": [{"at": 5, "do": "drop-wifi", "router": "cv"}]})", "events[0]"},
        BadCase{"RouterSimRefusesTheFault",
                R"({"routers": [{"id": "cv", "address": "127.1.29.250", "port": 0, "faults": ["GetWANStatus:count=x"]}]})",
                "routers[0].faults[0]"},
        BadCase{"UnknownFirmwareStage",
                R"({"routers": [{"id": "cv", "address": "127.1.29.251", "port": 0, "firmwareFailure": "flash"}]})",
                "firmwareFailure"},
        BadCase{"EventOnAnUnknownRouter", R"({"events": [{"at": 5, "do": "restart", "router": "nowhere"}]})", "events"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

}  // namespace
