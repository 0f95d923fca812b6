/*
 * Runs sxi-net as a program on a Windows 7 Wi-Fi scenario, chaining several commands in each
 * invocation and checking the output of each command by substring. Per-command results show as
 * "ok" or "failed" lines in the output, while an unknown command makes the tool exit 2. Two tests
 * start the tool in the background with --serve from a bash script, wait for its "serving" line,
 * read the router's port from its output, query the router, and then end the tool with SIGTERM,
 * expecting exit 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Command.h"

namespace {

// --router-port 0 is passed on every run; the serving tests take the port from the tool's output
// rather than assuming one.
const std::string kSxiNetTool = std::string(SXI_NET_PATH) + " --router-port 0 --scenario " SXI_SCENARIOS "/windows7-wifi.json";

// A known router reboots with "ok" and an unknown name gets "failed", while the unknown verb
// "restart" makes the whole run exit 2.
TEST(SxiNet, ARouterOfTheScenarioRestartsOnRequest) {
    int status = -1;
    std::string output = testsupport::RunCommand(kSxiNetTool + " router reboot cv 2>&1", &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("$ router reboot cv\n  ok"), std::string::npos) << output;
    output = testsupport::RunCommand(kSxiNetTool + " router reboot nothing 2>&1", &status);
    EXPECT_NE(output.find("$ router reboot nothing\n  failed"), std::string::npos) << output;
    output = testsupport::RunCommand(kSxiNetTool + " router restart cv 2>&1", &status);
    EXPECT_EQ(status, 2) << "not a command: " << output;
}

TEST(SxiNet, ServingKeepsTheRoutersUpUntilInterrupted) {
    // The tool serves in the background; its router answers over HTTP until the tool is ended.
    const std::string script =
        "out=$(mktemp); " + kSxiNetTool + " --serve adapters > $out 2>&1 & tool=$!; "
        "for i in $(seq 200); do grep -q '^serving' $out && break; sleep 0.05; done; "
        "port=$(sed -n 's/.*router cv serves 127.1.0.1:\\([0-9]*\\).*/\\1/p' $out); "
        "curl -s --max-time 5 http://127.1.0.1:$port/sim/state | head -1; "
        "kill -TERM $tool; wait $tool; echo exit $?; rm -f $out";
    // The script is written to a temporary .sh file that bash runs.
    testsupport::TempFile file(script, ".sh");
    std::string output = testsupport::RunCommand("bash " + file.Path());
    EXPECT_EQ(output, "model: CVR1900\nexit 0\n");
}

const std::string kCard = " {8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}";

// What the tool printed for one command: from its "$ " line to the next command's.
std::string Section(const std::string& output, const std::string& command) {
    // The first occurrence of the command's "$ " line starts the section, so for a command run
    // twice this gives the earlier one.
    size_t at = output.find("$ " + command);
    // A missing command yields a marker naming it, which then shows in the failing assertion's
    // output.
    if (at == std::string::npos) return "(no section " + command + ")";
    // The section ends at the next line that begins with "$ ", or at the end of the output after
    // the last command.
    size_t end = output.find("\n$ ", at + 1);
    return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

bool SxiNetHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The key reaches the tool only as the name of an environment variable, and even with tracing on
// its value must not appear anywhere in the output.
TEST(SxiNet, TheFactoryNetworkIsJoinedWithTheLabelKeyWhichIsNeverPrinted) {
    int status = -1;
    std::string output = testsupport::RunCommand(
        "LABEL_KEY=corvane-label-5678 " + kSxiNetTool + " --trace wifi scan" + kCard + " wifi connect" + kCard +
            " Corvane45678 --key-env LABEL_KEY --save wifi profiles" + kCard + " wifi delete" + kCard +
            " Corvane45678 wifi profiles" + kCard + " 2>&1",
        &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_FALSE(SxiNetHas(output, "corvane-label-5678")) << output;
    EXPECT_TRUE(SxiNetHas(Section(output, "wifi scan"), "\"Corvane45678\"")) << output;
    std::string connect = Section(output, "wifi connect");
    EXPECT_TRUE(SxiNetHas(connect, "--key-env LABEL_KEY --save\n  security {5,3,3}\n")) << connect;
    EXPECT_TRUE(SxiNetHas(connect, "\n  ok\n")) << connect;
    // The router leases the address and is gateway and DNS server; its LAN MAC is the gateway's.
    EXPECT_TRUE(SxiNetHas(connect, "gateway 127.1.0.1  DNS 127.1.0.1  gateway MAC 58:6D:8F:00:00:01")) << connect;
    // The first profiles section, taken after the save, lists the new network at index 0.
    EXPECT_TRUE(SxiNetHas(Section(output, "wifi profiles"), "  0. \"Corvane45678\" {5,3,3} automatic")) << output;
    EXPECT_TRUE(SxiNetHas(Section(output, "wifi delete"), "\n  ok")) << output;
    // Only the network the card remembered before is left.
    std::string left = output.substr(output.rfind("$ wifi profiles"));
    EXPECT_TRUE(SxiNetHas(left, "  0. \"Holiday Flat\" {5,3,3} automatic\n")) << output;
    EXPECT_FALSE(SxiNetHas(left, "Corvane45678")) << output;
}

// In one run, a wrong key fails, an unset variable fails with a message naming it, and a scan
// after the radio is switched off finds nothing; these failures still leave exit status 0.
TEST(SxiNet, AWrongKeyOrAMissingVariableFailsAndARadioSwitchedOffHearsNothing) {
    int status = -1;
    std::string output = testsupport::RunCommand("WRONG=not-the-label-key " + kSxiNetTool + " --trace wifi connect" + kCard +
                                                     " Corvane45678 --key-env WRONG wifi connect" + kCard +
                                                     " Corvane45678 --key-env UNSET_VARIABLE_42 wifi power" + kCard +
                                                     " off wifi scan" + kCard + " wifi status" + kCard + " 2>&1",
                                                 &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_FALSE(SxiNetHas(output, "not-the-label-key")) << output;
    // Including the quoted network name and the variable in the command picks the wrong-key
    // connect rather than the one that names the unset variable.
    EXPECT_TRUE(SxiNetHas(Section(output, "wifi connect" + kCard + " \"Corvane45678\" --key-env WRONG"), "\n  failed")) << output;
    EXPECT_TRUE(SxiNetHas(output, "the environment has no UNSET_VARIABLE_42\n  failed")) << output;
    EXPECT_TRUE(SxiNetHas(Section(output, "wifi power"), "\n  ok")) << output;
    EXPECT_TRUE(SxiNetHas(Section(output, "wifi scan"), "(no networks)")) << output;
    EXPECT_TRUE(SxiNetHas(Section(output, "wifi status"), "radio off")) << output;
    // An unknown wifi verb makes the run exit 2.
    output = testsupport::RunCommand(kSxiNetTool + " wifi jump" + kCard + " 2>&1", &status);
    EXPECT_EQ(status, 2) << output;
}

// Another scenario and card: the joined network is saved in the platform's own list, ahead of the
// one it already had.
TEST(SxiNet, OnTheMakersPlatformTheFactoryNetworkIsStoredInThePlatform) {
    const std::string card = " {D1E2F3A4-B5C6-4D7E-8F90-A1B2C3D4E502}";
    int status = -1;
    std::string output = testsupport::RunCommand(
        "LABEL_KEY=corvane-label-5678 " + std::string(SXI_NET_PATH) + " --router-port 0 --scenario " SXI_SCENARIOS
        "/windowsxp-zelm.json wifi connect" + card + " Corvane45678 --key-env LABEL_KEY --save wifi profiles" + card + " 2>&1",
        &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_FALSE(SxiNetHas(output, "corvane-label-5678")) << output;
    std::string connect = Section(output, "wifi connect");
    EXPECT_TRUE(SxiNetHas(connect, "\n  ok\n")) << connect;
    EXPECT_TRUE(SxiNetHas(connect, "gateway 127.1.0.1  DNS 127.1.0.1  gateway MAC 58:6D:8F:00:00:01")) << connect;
    // The platform's own list: the new network first, then the neighbour's it had.
    std::string profiles = Section(output, "wifi profiles");
    EXPECT_TRUE(SxiNetHas(profiles, "  0. \"Corvane45678\"")) << profiles;
    EXPECT_TRUE(SxiNetHas(profiles, "  1. \"Schmidt\" {2,2,2} automatic")) << profiles;
}

TEST(SxiNet, AfterJoiningTheFactoryNetworkTheGatewayAnswersOrlaWhileServed) {
    // The tool joins, prints the gateway and serves; the router behind that gateway answers.
    const std::string script =
        "out=$(mktemp); LABEL_KEY=corvane-label-5678 " + kSxiNetTool + " --serve wifi connect" + kCard +
        " Corvane45678 --key-env LABEL_KEY > $out 2>&1 & tool=$!; "
        "for i in $(seq 400); do grep -q '^serving' $out && break; sleep 0.05; done; "
        "gateway=$(sed -n 's/.*  gateway \\([0-9.]*\\)  DNS.*/\\1/p' $out | head -1); "
        "port=$(sed -n 's/.*router cv serves [0-9.]*:\\([0-9]*\\).*/\\1/p' $out); "
        "echo gateway $gateway; " ORLA_CALL_PATH " --address $gateway --port $port GetDeviceInfo > /dev/null; echo orla $?; "
        "kill -TERM $tool; wait $tool; echo exit $?; rm -f $out";
    // The expected output pins the gateway address, the call's exit status and the tool's own exit
    // status after SIGTERM.
    testsupport::TempFile file(script, ".sh");
    std::string output = testsupport::RunCommand("bash " + file.Path());
    EXPECT_EQ(output, "gateway 127.1.0.1\norla 0\nexit 0\n");
}

}  // namespace
