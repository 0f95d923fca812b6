#include <gtest/gtest.h>

#include <string>

#include "tests/support/Command.h"

namespace {

const std::string kTool = std::string(SXI_NET_PATH) + " --router-port 0 --scenario " SXI_SCENARIOS "/windows7-wifi.json";

TEST(SxiNet, ARouterOfTheScenarioRestartsOnRequest) {
    int status = -1;
    std::string output = testsupport::RunCommand(kTool + " router reboot cv 2>&1", &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("$ router reboot cv\n  ok"), std::string::npos) << output;
    output = testsupport::RunCommand(kTool + " router reboot nothing 2>&1", &status);
    EXPECT_NE(output.find("$ router reboot nothing\n  failed"), std::string::npos) << output;
    output = testsupport::RunCommand(kTool + " router restart cv 2>&1", &status);
    EXPECT_EQ(status, 64) << "not a command: " << output;
}

TEST(SxiNet, ServingKeepsTheRoutersUpUntilInterrupted) {
    // The tool serves in the background; its router answers over HTTP until the tool is ended.
    const std::string script =
        "out=$(mktemp); " + kTool + " --serve adapters > $out 2>&1 & tool=$!; "
        "for i in $(seq 200); do grep -q '^serving' $out && break; sleep 0.05; done; "
        "port=$(sed -n 's/.*router cv serves 127.1.0.1:\\([0-9]*\\).*/\\1/p' $out); "
        "curl -s --max-time 5 http://127.1.0.1:$port/sim/state | head -1; "
        "kill -TERM $tool; wait $tool; echo exit $?; rm -f $out";
    testsupport::TempFile file(script, ".sh");
    std::string output = testsupport::RunCommand("bash " + file.Path());
    EXPECT_EQ(output, "model: CVR1900\nexit 0\n");
}

}  // namespace
