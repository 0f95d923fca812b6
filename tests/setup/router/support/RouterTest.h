#pragma once
// What the router object's tests share: a setup thread whose sleeps run on the simulated machine's
// clock and that can be cancelled or sent back after a number of sleeps, a simulated router served
// in-process on port 80 of its own loopback address with the machine's clock, and a fixture that
// puts them together with a Hotspot of the test's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "setup/engine/SetupThread.h"
#include "setup/router/Hotspot.h"
#include "tests/setup/engine/support/TestApplication.h"
#include "tools/routersim/lib/Router.h"
#include "tests/support/Platform.h"
#include "tools/routersim/lib/RouterServer.h"

namespace routertest {

class TestThread : public ThreadInterface {
public:
    bool IsCancelled() override { return cancel; }
    bool IsBackRequested() override { return back; }
    bool IsCancelSuppressed() override { return false; }
    // Sleeps on the machine's clock; raises cancel or back at the given sleep.
    int32_t Sleep(int32_t milliseconds) override;

    bool cancel = false;
    bool back = false;
    int sleeps = 0;
    int cancelAtSleep = 0;
    int backAtSleep = 0;
};

// A router served on port 80 of one loopback address; its restarts and time stamps run on the
// current machine's clock.
class ServedRouter {
public:
    ServedRouter(const std::string& address, routersim::RouterConfig config);
    // Empty when the server listens, else the cause.
    const std::string& Error() const { return error_; }

    // The requests of one action (all for an empty name), in order.
    std::vector<routersim::RequestRecord> Requests(const std::string& action = std::string()) const;
    int Count(const std::string& action) const { return static_cast<int>(Requests(action).size()); }

    routersim::Router router;
    routersim::RouterServer server;

private:
    std::string error_;
};

class RouterTest : public ::testing::Test {
protected:
    RouterTest();

    // Serves a router at address (127.1.x.y, port 80), for a router object started afresh.
    ::testing::AssertionResult Serve(const std::string& address, routersim::RouterConfig config = {});
    // Discovers the served router and forgets the requests and log lines that took.
    ::testing::AssertionResult Connect();
    // The log lines written since the last Connect (or the start), each "<level> <text>".
    std::vector<std::string> NewLogLines();
    int CountLogLines(const std::string& part);
    Sxi::Networking::Ip4Address Address() const { return Sxi::Networking::Ip4Address(Sxi::String(address_.c_str())); }

    platform::ScopedMachine machine;
    setuptest::TestApplication app;
    TestThread thread;
    Hotspot hotspot;
    std::unique_ptr<ServedRouter> served;

private:
    std::string address_;
    size_t logMark_ = 0;
};

}  // namespace routertest
