// sxi-net-mac run as a program on the shipped Mac scenarios: the services in order, changes seen by
// the next command, the tools' arguments, root's rights, and the Wi-Fi back end by release.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/Command.h"

namespace {

// Every test runs the tool on the same scenario file, and each command is appended after it.
const std::string kTool = std::string(SXI_NET_MAC_PATH) + " --scenario " SXI_SCENARIOS "/mac106-lan.json";
// The service identifiers begin with a space, so they can be concatenated straight into argument
// strings.
const std::string kEthernet = " C7D3A1F0-5B2E-4A89-9C61-1E0F2D3B4A50";
const std::string kAirPort = " 0F6E9B2A-7C41-4D85-A3E2-6B9C0D1E2F71";

// Merges the tool's error output into what it returns, and checks the exit status, which is 0
// unless the caller says otherwise.
std::string RunTool(const std::string& arguments, int expectedStatus = 0) {
    int status = -1;
    std::string output = testsupport::RunCommand(kTool + " " + arguments + " 2>&1", &status);
    EXPECT_EQ(status, expectedStatus) << output;
    return output;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(SxiNetMac, ListsTheSixServicesInServiceOrder) {
    std::string output = RunTool("adapters");
    const char* kOrder[] = {"0x41 \"Ethernet\"", "0x81 \"AirPort\"", "0x04 \"FireWire\"", "0x08 \"PPPoE\"",
                            "0x02 \"Bluetooth\"", "0x00 \"Internal Modem\""};
    size_t at = 0;
    // Each search starts at the previous match, so the services must appear in this order.
    for (const char* service : kOrder) {
        size_t found = output.find(service, at);
        ASSERT_NE(found, std::string::npos) << service << " after " << at << " in\n" << output;
        at = found;
    }
    EXPECT_TRUE(Has(output, "enabled  en0   127.1.9.100     link up")) << output;
    EXPECT_TRUE(Has(output, "disabled -")) << output;
}

// One run chains the commands; the adapters listing after static shows the manual address, and
// tools-log at the end lists each external program run before it, with its arguments and uid.
TEST(SxiNetMac, ChangesReachTheMachineAndEveryToolRunIsLogged) {
    std::string output = RunTool("static" + kEthernet + " 127.1.9.60 255.255.255.0 127.1.9.1 127.1.9.1 adapters dhcp" + kEthernet +
                             " ping" + kEthernet + " clear-arp" + kEthernet + " clear-arp flushdns tools-log");
    EXPECT_TRUE(Has(output, "127.1.9.60      link up\n      manual")) << output;
    EXPECT_TRUE(Has(output, "$ ping" + kEthernet + "\n  ok\n  127.1.9.1        00:11:22:33:44:55")) << output;
    EXPECT_TRUE(Has(output, "  /sbin/ping [-t] [1] [127.1.9.255]  (uid 0)\n"
                            "  /usr/sbin/arp [-d] [-i] [en0] [-a]  (uid 0)\n"
                            "  /usr/sbin/arp [-d] [-a]  (uid 0)\n"
                            "  /usr/bin/dscacheutil [-flushcache]  (uid 0)\n"))
        << output;
}

// The user's flushdns fails with the permission line and runs no program, so the log has no
// dscacheutil entry; an unknown user name makes the tool exit 1.
TEST(SxiNetMac, AUserGetsThePermissionLineAndNoTool) {
    std::string output = RunTool("--as-user anna flushdns tools-log");
    EXPECT_TRUE(Has(output, "$ flushdns\n    trace 0: Permission Denied when attempting to call FlushDnsCache!\n  failed")) << output;
    EXPECT_TRUE(Has(output, "$ tools-log\n")) << output;
    EXPECT_FALSE(Has(output, "dscacheutil")) << output;
    RunTool("--as-user nobody-here adapters", 1);
}

// --also adds a JSON fragment to the scenario; each case expects the Wi-Fi back end reported for
// the AirPort service under that fragment.
TEST(SxiNetMac, TheBackEndByRelease) {
    const struct {
        const char* also;
        const char* backEnd;
    } kCases[] = {
        {"{\"os\": {\"kind\": \"mac\", \"version\": \"10.5.8\"}}", "back end: Mac10_5WifiProxy"},
        {"{}", "back end: MacCoreWLan1Proxy"},
        {"{\"coreWlan\": {\"versionSymbol\": false}}", "version 108 (100 + the patch level)\n  back end: MacCoreWLan1Proxy"},
        {"{\"os\": {\"kind\": \"mac\", \"version\": \"10.7.5\"}}", "version 200 from CoreWLANFrameworkVersionNumber\n  back end: MacCoreWLan2Proxy"},
        {"{\"coreWlan\": {\"version\": 300.0}}", "back end: NullWifiProxy"},
    };
    for (const auto& c : kCases) {
        std::string output = RunTool("--also '" + std::string(c.also) + "' backend" + kAirPort);
        EXPECT_TRUE(Has(output, c.backEnd)) << c.also << "\n" << output;
    }
}

// On release 10.5.8, clearing one interface fails and runs no program, so the log holds only the
// arp call for all interfaces.
TEST(SxiNetMac, OneInterfaceIsClearedOnlyFrom10_6) {
    std::string output = RunTool("--also '{\"os\": {\"kind\": \"mac\", \"version\": \"10.5.8\"}}' clear-arp" + kEthernet +
                             " clear-arp tools-log");
    EXPECT_TRUE(Has(output, "only supported on Mac's 10.6 or newer\n  failed")) << output;
    EXPECT_TRUE(Has(output, "$ tools-log\n  /usr/sbin/arp [-d] [-a]  (uid 0)\n")) << output;
}

}  // namespace
