// Every Mac scenario shipped with setup-run, run in-process (the daemon as a second process of the
// simulated Mac) against its own "expect" and "expectMac". A scenario that names in "waitsFor" what
// the program does not do is reported skipped with what it waits for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/setup-run/mac/MacScenarioRun.h"

namespace {

std::filesystem::path MacScenarioFolder() {
    return std::filesystem::path(SXI_SOURCE_DIR) / "tools" / "setup-run" / "scenarios" / "mac";
}

std::vector<std::string> MacScenarios() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(MacScenarioFolder()))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The texts typed into password fields: none may show in the log or the report.
std::vector<std::string> TypedSecrets(const setuprun::Scenario& scenario) {
    std::vector<std::string> secrets;
    for (const auto& [page, answers] : scenario.user.answers)
        for (const headless::UserAnswer& answer : answers)
            for (const headless::UserAct& act : answer)
                if (act.kind == headless::UserAct::Type && act.element.find("Password") != std::string::npos &&
                    !act.text.empty())
                    secrets.push_back(act.text);
    return secrets;
}

class MacScenario : public ::testing::TestWithParam<std::string> {};

TEST_P(MacScenario, MeetsItsExpectations) {
    const setuprun::Scenario scenario = setuprun::LoadScenario(MacScenarioFolder() / (GetParam() + ".json"));
    if (!scenario.waitsFor.empty()) GTEST_SKIP() << "waits for the " << scenario.waitsFor;
    const setuprun::MacRunReport report = setuprun::RunMacScenario(scenario);
    const std::string text = setuprun::FormatMacReport(report);
    EXPECT_TRUE(report.run.mismatches.empty()) << text;
    EXPECT_EQ(report.ExitCode(), 0) << text;
    for (const std::string& secret : TypedSecrets(scenario)) {
        EXPECT_EQ(text.find(secret), std::string::npos) << "a typed password in the report";
        for (const std::string& line : report.run.log)
            EXPECT_EQ(line.find(secret), std::string::npos) << "a typed password in the log: " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, MacScenario, ::testing::ValuesIn(MacScenarios()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
