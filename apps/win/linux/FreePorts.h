#pragma once
// Where this process cannot have the usual web ports of the routers' loopback addresses (a person
// without privileges, outside a network namespace of their own), the simulated routers, the
// internet and the update service listen on free ports instead, and the program's HTTP clients
// are told where each address's usual port is served (quill/client/ConnectRedirects.h). The
// addresses the program is pointed at stay the same.
#include <string>

#include <nlohmann/json.hpp>

namespace sim {
class Machine;
}

namespace setupapp {

// The address to try the ports on: the scenario's first router's, else its internet's, else
// 127.1.0.1.
std::string EntryProbeAddress(const nlohmann::json& machineSections);
// Whether ports 80 and 443 of the address can be bound (each bound and let go at once).
bool EntryWebPortsInReach(const std::string& address);
// After the scenario's world has started on free ports: each router's and the internet's port 80
// is announced as served where it listens, and the program's debug settings name the internet by
// its address alone, as on port 80.
void EntryRedirectWorldPorts(sim::Machine& machine);

}  // namespace setupapp
