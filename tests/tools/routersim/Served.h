#pragma once
// The router simulator's tests: a router served over real HTTP on its own loopback address, with a
// QUILL device that talks to it.
#include <chrono>
#include <string>
#include <thread>

#include "quill/client/Client.h"
#include "quill/generated/Orla.h"
#include "tests/support/RealTime.h"
#include "tools/routersim/lib/Router.h"
#include "tools/routersim/lib/RouterServer.h"

namespace routertest {

// The client time-out of the tests' requests, in seconds.
constexpr int kTimeout = 5;

// Whether a condition becomes true within testsupport::kRealTimeLimit of real time.
template <class Condition>
bool Eventually(Condition condition) {
    return testsupport::WaitUntil(condition);
}

// A router served on a free port of its own loopback address, and a device that talks to it.
class Served {
public:
    Served(const std::string& address, routersim::RouterConfig config = routersim::RouterConfig())
        : router(std::move(config)), server(router) {
        started = server.Start(address, 0);
        QUILL::IPAddressValue host;
        host.Parse(address.c_str());
        device.SetHostAddress(host);
        device.SetPort(static_cast<uint16_t>(server.Port()));
        device.SetUsername("kelpo");
        device.SetPassword("kelpo");
    }

    // Waits (really, up to five seconds) until the port is open or closed as asked.
    bool WaitOnline(bool online) {
        return Eventually([&] { return server.IsOnline() == online; });
    }

    int DeviceInfo() {
        QUILL::Velmor_orla_core::GetDeviceInfoResponseStruct info;
        int result = -2;
        return QUILL::Velmor_orla_core::GetDeviceInfo(&device, &info, &result, kTimeout);
    }

    routersim::Router router;
    routersim::RouterServer server;
    QUILL::Device device;
    bool started = false;
};

}  // namespace routertest
