// The orla-call tool: numeric options are checked strictly, and a base URL with a query reaches
// the router's ORLA path with the query behind it, never in the verbose log.
#include <gtest/gtest.h>

#include <string>

#include "tests/quill/client/RawHttpServer.h"
#include "tests/support/Command.h"

namespace {

using quilltest::RawHttpServer;

struct ToolRun {
    int exitCode = -1;
    std::string output;  // standard output and standard error
};

ToolRun RunOrlaCall(const std::string& arguments) {
    ToolRun run;
    run.output = testsupport::RunCommand(std::string(SXI_BINARY_DIR) + "/tools/orla-call/orla-call " + arguments +
                                         " 2>&1", &run.exitCode);
    return run;
}

TEST(OrlaCall, NumericOptionsTakeWholeNumbersInRangeOnly) {
    const struct {
        const char* arguments;
        const char* complaint;
    } bad[] = {
        {"--timeout 0", "--timeout takes a whole number from 1 to 86400, not '0'"},
        {"--timeout -1", "not '-1'"},
        {"--timeout abc", "not 'abc'"},
        {"--timeout 5s", "not '5s'"},
        {"--timeout ''", "not ''"},
        {"--port abc", "--port takes a whole number from 1 to 65535, not 'abc'"},
        {"--port 0", "not '0'"},
        {"--port 65536", "not '65536'"},
        {"--port 99999999999999999999", "not '99999999999999999999'"},
    };
    for (const auto& c : bad) {
        ToolRun run = RunOrlaCall(std::string(c.arguments) + " GetDeviceInfo");
        EXPECT_EQ(run.exitCode, 2) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.complaint), std::string::npos) << c.arguments << "\n" << run.output;
    }
    // Good values pass the options; the unknown action is the next thing that stops the call.
    ToolRun good = RunOrlaCall("--port 8080 --timeout 30 NoSuchAction");
    EXPECT_EQ(good.exitCode, 2);
    EXPECT_NE(good.output.find("unknown action 'NoSuchAction'"), std::string::npos) << good.output;
}

TEST(OrlaCall, AUrlWithAQueryKeepsItBehindThePathAndOutOfTheLog) {
    RawHttpServer router;
    ASSERT_TRUE(router.ok());
    router.Reply(RawHttpServer::Response(200, "{\"result\": \"OK\"}"));
    ToolRun run = RunOrlaCall("--url '" + router.Url() + "/?token=T0KEN' --verbose CheckAdminPassword");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(router.LastRequest().rfind("POST /ORLA/?token=T0KEN HTTP/1.1\r\n", 0), 0u) << router.LastRequest();
    EXPECT_EQ(run.output.find("T0KEN"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("?***"), std::string::npos) << run.output;
}

}  // namespace
