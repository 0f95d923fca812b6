/*
 * Checks whether this process can bind the routers' usual web ports by binding them briefly. The
 * address to probe is taken from the scenario's machine sections. Once the world is listening
 * elsewhere, each router address's and the internet address's port 80 is redirected to where it
 * really listens, and the program's debug settings name the internet host.
 */
#include "apps/win/linux/FreePorts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "quill/client/ConnectRedirects.h"
#include "tools/routersim/lib/InternetServer.h"
#include "tools/routersim/lib/RouterServer.h"
#include "tools/routersim/world/RouterWorld.h"

namespace setupapp {

namespace {

constexpr int kFreePortsHttp = 80;
constexpr int kFreePortsHttps = 443;
constexpr const char* kFreePortsDebugKey = "Software\\Corvane\\Corvane Connect Setup Debug";

// An address that inet_pton does not accept as dotted IPv4, or a socket that cannot be made,
// counts as not bindable, just like a refused bind.
bool FreePortsCanBind(const std::string& address, int port) {
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) return false;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    close(fd);
    return bound;
}

// A section gives an address only when it is an object with a string "address". Anything else
// gives an empty string, which callers read as no address.
std::string FreePortsAddressOf(const nlohmann::json& section) {
    if (section.is_object())
        if (auto address = section.find("address"); address != section.end() && address->is_string())
            return address->get<std::string>();
    return {};
}

}  // namespace

std::string EntryProbeAddress(const nlohmann::json& machineSections) {
    if (machineSections.is_object()) {
        if (auto routers = machineSections.find("routers"); routers != machineSections.end() && routers->is_array() &&
                                                             !routers->empty()) {
            // Only the first router is looked at. When it has no address, the search moves on to
            // the internet section.
            if (std::string address = FreePortsAddressOf(routers->front()); !address.empty()) return address;
        }
        if (auto internet = machineSections.find("internet"); internet != machineSections.end())
            if (std::string address = FreePortsAddressOf(*internet); !address.empty()) return address;
    }
    return "127.1.0.1";
}

bool EntryWebPortsInReach(const std::string& address) {
    // Both ports must bind. When port 80 fails, 443 is not tried.
    return FreePortsCanBind(address, kFreePortsHttp) && FreePortsCanBind(address, kFreePortsHttps);
}

void EntryRedirectWorldPorts(sim::Machine& machine) {
    routersim::RouterWorld& world = machine.State<routersim::RouterWorld>();
    for (const std::string& id : world.Ids())
        if (routersim::RouterServer* server = world.FindServer(id))
            QUILL_ConnectRedirects_Set(server->Address(), kFreePortsHttp, server->Port());
    if (routersim::InternetServer* internet = world.Internet()) {
        QUILL_ConnectRedirects_Set(internet->Address(), kFreePortsHttp, internet->Port());
        // The override holds the internet's address alone, with no port, so the program asks for
        // port 80 and the redirect above serves it.
        machine.State<sim::Registry>().SetString(sim::Registry::Root::LocalMachine, kFreePortsDebugKey,
                                                  "InternetCheckHostOverride", internet->Address());
    }
}

}  // namespace setupapp
