// SetupMac presented on X11: the same scripted run as the demo's, its windows mirrored on a virtual
// X server (skipped where Xvfb is not installed).
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/VirtualXServer.h"

namespace {

std::string MacEntryPresentRun(const testsupport::VirtualXServer& server, const std::string& arguments, int* status) {
    const std::string command = "DISPLAY=" + server.DisplayName() +
                                " unshare -rn bash -c 'ip link set lo up && exec \"$@\"' -- " SETUP_MAC_PROGRAM " " + arguments +
                                " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
    *status = pclose(pipe);
    return output;
}

TEST(SetupMacPresented, TheScriptedRunEndsAsHeadlessWithItsWindowsOnX11) {
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
    // The whole program (its daemon, routers and setup thread) runs here in the address-sanitizer
    // build; the thread-sanitizer phase keeps to the code the test programs run themselves.
    GTEST_SKIP() << "the whole program's run is the address-sanitizer build's";
#endif
#endif
    if (!testsupport::VirtualXServer::Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    if (std::system("unshare -rn true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no network namespace can be made here";
    testsupport::VirtualXServer server;
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    const std::string scenarios = std::string(SXI_SOURCE_DIR) + "/apps/mac/scenarios/";
    int status = -1;
    const std::string output = MacEntryPresentRun(
        server, "--scenario " + scenarios + "fresh-router-107.json --user " + scenarios + "fresh-router-107.user.json --present", &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("headless"), std::string::npos) << "the presenter did not reach the server:\n" << output;
    EXPECT_NE(output.find("router cv (configured)"), std::string::npos) << output;
    EXPECT_NE(output.find("daemon job gone, socket gone, files gone, process gone"), std::string::npos) << output;
}

}  // namespace
