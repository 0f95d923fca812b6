#pragma once
// The Mac's network state as the system publishes it: the dynamic store's values, live views of
// the machine's adapters (host/sim/Network.h) through the network services of the stored
// preferences (host/sim/MacNetworkPreferences.h) that name them by BSD name; and what applying the
// preferences does to those adapters.
//
// Live keys ("<id>" a service id, "<bsd>" a BSD name):
//   State:/Network/Service/<id>/IPv4    while the service's adapter has an address: Addresses and
//                                       SubnetMasks (one-element arrays), Router, InterfaceName and
//                                       NetworkSignature ("IPv4.Router=A;IPv4.RouterHardwareAddress=M")
//   State:/Network/Service/<id>/DNS     while it has an address and DNS servers: ServerAddresses
//   State:/Network/Interface/<bsd>/Link while an adapter has that BSD name: Active (the link is up)
//   State:/Network/Global/IPv4          the first service in service order that has an address:
//                                       PrimaryService, PrimaryInterface, Router, NetworkSignature
// A test or scenario may put a value in place of a key's live one, or make a key absent.
//
// Attach it with machine.State<sim::MacDynamicStore>().
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "host/sim/Network.h"
#include "host/sim/PropertyList.h"

namespace sim {

class Machine;

// The machine's adapter with that BSD name (present or not), if any.
std::optional<SimAdapter> AdapterOfBsdName(Machine& machine, std::string_view bsdName);
// The adapter a stored network service's interface names, if any.
std::optional<SimAdapter> AdapterOfService(Machine& machine, std::string_view serviceId);

// Brings the adapters in line with the stored preferences, as the system does when changes are
// applied: a service's enabled flag switches its adapter on or off; an IPv4 entity with the
// "Manual" method gives it that address, mask and router, "DHCP" puts it on DHCP; the DNS
// entity's "ServerAddresses" become its DNS servers (none: those of the lease). Services without an
// adapter, and entities that already agree, change nothing.
void ApplyMacNetworkPreferences(Machine& machine);

class MacDynamicStore {
public:
    explicit MacDynamicStore(Machine& machine);
    MacDynamicStore(const MacDynamicStore&) = delete;
    MacDynamicStore& operator=(const MacDynamicStore&) = delete;

    // The key's value: the one put in place, else the live one; nothing when absent.
    std::optional<PlistValue> Value(std::string_view key);
    // Puts a value in place of the live one (nothing: the key is absent), or goes back to the
    // live value.
    void Set(std::string key, std::optional<PlistValue> value);
    void Unset(std::string_view key);

private:
    std::optional<PlistValue> Live(std::string_view key);

    Machine& machine_;
    std::mutex mutex_;
    std::map<std::string, std::optional<PlistValue>, std::less<>> overrides_;
};

}  // namespace sim
