// The setup-run program: what its help tells, and the routers' request logs it prints after a run
// (its routers serve on port 80 of their own addresses, so the test runs as root, as CI does).
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "tests/support/Command.h"

namespace {

const std::string kTool = SETUP_RUN_PATH;
const std::string kScenario = SXI_SOURCE_DIR "/tests/tools/setup-run/requests.json";

TEST(SetupRunTool, HelpNamesTheExitCodesAndTheScenarioFormat) {
    int status = -1;
    const std::string help = testsupport::RunCommand(kTool + " --help 2>&1", &status);
    EXPECT_EQ(status, 0);
    for (const char* said : {"Exit codes:", "  0  the run succeeded", "  1  the run ended on the error page",
                             "  2  bad arguments, or a bad scenario", "tools/setup-run/lib/SetupScenario.h",
                             "docs/setup-run.md", "--requests"})
        EXPECT_NE(help.find(said), std::string::npos) << said << " in:\n" << help;

    const char* bad[] = {"", "--requests", "a.json b.json", "--frobnicate a.json"};
    for (const char* arguments : bad) {
        testsupport::RunCommand(kTool + " " + arguments + " 2>&1", &status);
        EXPECT_EQ(status, 2) << arguments;
    }
}

// Every round trip the report counts is in the log, in the order of the machine's clock, with its
// action and result, and no secret.
TEST(SetupRunTool, RequestsPrintEachRoutersLog) {
    int status = -1;
    const std::string output = testsupport::RunCommand(kTool + " " + kScenario + " --requests 2>&1", &status);
    ASSERT_EQ(status, 0) << output;

    std::smatch found;
    ASSERT_TRUE(std::regex_search(output, found, std::regex(R"(, (\d+) ORLA round trips\n)"))) << output;
    const int roundTrips = std::stoi(found[1]);
    ASSERT_TRUE(std::regex_search(output, found, std::regex(R"(\nrequests of router cv \((\d+)\):\n)"))) << output;
    EXPECT_EQ(std::stoi(found[1]), roundTrips);
    EXPECT_GT(roundTrips, 3);

    std::istringstream lines(found.suffix().str());
    const std::regex entry(R"(  at (\d+) ms: ([A-Za-z]+) -> ([A-Za-z0-9_ ]+?)( \(not authorized\))?)");
    int logged = 0;
    long long previous = -1;
    bool askedForDeviceInfo = false;
    for (std::string line; std::getline(lines, line) && line.rfind("  ", 0) == 0; ++logged) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, entry)) << line;
        EXPECT_GE(std::stoll(parts[1]), previous) << line;
        previous = std::stoll(parts[1]);
        askedForDeviceInfo = askedForDeviceInfo || parts[2] == "GetDeviceInfo";
    }
    EXPECT_EQ(logged, roundTrips);
    EXPECT_TRUE(askedForDeviceInfo) << output;
    EXPECT_EQ(output.find("Chosen-1"), std::string::npos) << "the administrator password in the output";
}

}  // namespace
