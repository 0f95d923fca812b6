#pragma once
// Simulated routers in the simulated machine's world (tests and tools only): each router is a
// routersim::Router served by a RouterServer on its own loopback LAN address, and
//   - its radios (and its guest network while enabled) are access points of the machine's air,
//     read live from its state: SSID, BSSID, channel (automatic is 6 or 36), security, key;
//   - its LAN is a segment of the machine's network: the gateway is its LAN address, the
//     gateway's MAC its LAN MAC, its DHCP server hands out its client range;
//   - a restart (a reply announcing DeviceRestart: a restart, a factory reset, a firmware update)
//     takes its radios off the air and closes its port for the restart time, on the machine's
//     clock; any reply with side effects makes the machine's wireless service look at the air
//     again, so a new SSID, security or key drops the associations with the old one at once;
//     whoever moves the machine's clock finds the port closed during the restart and open after it;
//   - the computer reaches it only over a link to its LAN segment (an adapter cabled to it or a
//     Wi-Fi card associated with one of its networks): an ORLA request while it has none fails
//     with the connection reset, as over a link that is gone.
// The machine's scenario places routers with the section "routers" (RouterScenario.cpp lists its
// fields); the routers live until the machine ends.
//
// The simulated internet (StartInternet, or the scenario section "internet") answers only while the
// computer reaches it: a router the computer is linked to (an adapter of the computer on the
// router's LAN segment) is up and its WAN connected. The section also points the program's
// internet check at it (the debug key's "InternetCheckHostOverride").
//
// Hooks for what later needs of the router-machine link: Changed (after a test changed a router's
// state directly), Restart, SetOnAir (a router off the air while it stays up).
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/sim/Network.h"
#include "tools/routersim/lib/InternetServer.h"
#include "tools/routersim/lib/Router.h"
#include "tools/routersim/lib/RouterServer.h"

namespace sim {
class Machine;
}

namespace routersim {

struct WorldRouter {
    std::string id;         // also the name of its LAN segment
    std::string address;    // its LAN address, 127.1.0.0/16 or above
    int port = 80;          // 0: a free port (tests)
    std::optional<sim::Mac> lanMac;  // none: the router's own
    int signal = 80;        // how strong its radios are (0..100)
    std::map<std::string, int> signalByAdapter;  // by upper-case adapter id
    uint32_t associationMs = 2000;
    RouterConfig config;    // model, serial, keys...; its clocks become the machine's
};

class RouterWorld {
public:
    explicit RouterWorld(sim::Machine& machine);
    ~RouterWorld();
    RouterWorld(const RouterWorld&) = delete;
    RouterWorld& operator=(const RouterWorld&) = delete;

    // Starts a router; false (and *error) when its address is not one for a simulated host, the
    // id is taken or the address cannot be bound.
    bool Add(WorldRouter spec, std::string* error);

    std::vector<std::string> Ids() const;
    Router* FindRouter(const std::string& id);
    RouterServer* FindServer(const std::string& id);
    // Its LAN MAC (the gateway MAC the computer sees).
    std::optional<sim::Mac> LanMac(const std::string& id) const;

    // The router restarts now, as after a reply announcing DeviceRestart.
    bool Restart(const std::string& id);
    bool IsRestarting(const std::string& id) const;
    // A router that stays up with its radios off the air (or back on it).
    bool SetOnAir(const std::string& id, bool onAir);
    // After a test changed a router's state by Router::Update: the air and the LAN follow.
    void Changed(const std::string& id);
    // The user plugs the router's WAN cable in (it detects the line again) or pulls it out.
    bool SetWanCable(const std::string& id, bool plugged);

    // Starts the simulated internet (one per world); false (and *error) when it runs already or
    // its address is not one for a simulated host or cannot be bound.
    bool StartInternet(InternetConfig config, std::string* error);
    // The running simulated internet, or null.
    InternetServer* Internet();
    // Whether the computer reaches the internet now.
    bool InternetReachable() const;

    // Routers loaded from scenarios listen on this port instead of theirs, while set (tests that
    // load a shipped scenario use 0 so that they never collide on port 80).
    static void OverrideScenarioPort(std::optional<int> port);
    static std::optional<int> ScenarioPortOverride();

private:
    // What the air's source and the routers' listeners reach; shared, so that neither outlives it.
    struct Core;
    class RestartAgent;

    sim::Machine& machine_;
    std::shared_ptr<Core> core_;
    std::shared_ptr<RestartAgent> restartAgent_;
    int source_ = 0;
    std::unique_ptr<InternetServer> internet_;
};

}  // namespace routersim
