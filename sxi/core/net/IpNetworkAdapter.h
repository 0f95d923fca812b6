#pragma once
// Sxi::Networking::IpNetworkAdapter: an adapter that carries IPv4. It reads the adapter's current
// configuration, hardware address, DHCP and link state, switches it to DHCP or a static
// configuration, renews the lease, flushes the DNS resolver cache, reads and flushes the ARP cache,
// pings the subnet, finds the gateway's hardware address and waits until the system has identified
// the network behind the adapter. Declared for both platforms.
//
// Every query reads the system afresh; nothing is cached. Instance operations of the empty adapter
// answer false, 0.0.0.0, a zero hardware address, an empty list or the empty configuration.
// Configuration changes take effect in the system, not in the object.
#include <cstdint>

#include "sxi/core/Array.h"
#include "sxi/core/Ip4Address.h"
#include "sxi/core/MacAddress.h"
#include "sxi/core/String.h"
#include "sxi/core/net/Adapter.h"
#include "sxi/core/net/IpConfiguration.h"
#include "sxi/core/net/Network.h"
#include "sxi/core/TimeSpan.h"

namespace Sxi::Networking {

class IpNetworkAdapter : public Adapter {
public:
    IpNetworkAdapter() = default;
    IpNetworkAdapter(AdapterType type, const String& id) : Adapter(type, id) {}
    // A view of any adapter (shares its record; the type is not checked).
    IpNetworkAdapter(const Adapter& adapter) : Adapter(adapter) {}  // NOLINT: a view, implicit by design
    // The adapter of this id as an IP adapter (type 0x1), without classification.
    static IpNetworkAdapter FromId(const String& id) { return IpNetworkAdapter(kAdapterIp, id); }
    // The present IP adapters (mask 0x1), in the system's order.
    static Array<IpNetworkAdapter> EnumerateIpAdapters();

    // ---- Configuration ----
    IpConfiguration GetIpConfiguration() const;
    Ip4Address GetIpAddress() const { return GetIpConfiguration().GetAddress(); }
    Ip4Address GetSubnetMask() const { return GetIpConfiguration().GetSubnetMask(); }
    Ip4Address GetGateway() const { return GetIpConfiguration().GetGateway(); }
    Array<Ip4Address> GetDnsServers() const { return GetIpConfiguration().GetDnsServers(); }
    // What the system's stored TCP/IP settings say (a DHCP adapter has no stored address).
    IpConfiguration GetIpConfigurationFromRegistry() const;
    // A static configuration; false without running anything when it is not valid.
    bool SetIpConfiguration(const Ip4Address& address, const Ip4Address& mask, const Ip4Address& gateway,
                            const Array<Ip4Address>& dnsServers);
    // True when the adapter takes its address from DHCP afterwards.
    bool EnableDhcp();
    bool RefreshDhcpLease();
    bool IsDhcpEnabled() const;
    // The link is up: connecting, connected or operational.
    bool IsConnected() const;
    MacAddress GetMacAddress() const;
    // The default gateway's hardware address from the ARP cache; zero when not known.
    MacAddress GetGatewayMacAddress() const;
    // The connection's name as the connections folder shows it; empty when not found.
    String GetConnectionName() const;

    // ---- ARP, ping, DNS ----
    // Every valid entry of every interface, or (with an address and a mask) those of one subnet;
    // empty for the address 0.0.0.0 or an invalid mask.
    static Array<ArpEntry> GetArpTable();
    static Array<ArpEntry> GetArpTable(const Ip4Address& address, const Ip4Address& mask);
    // Every interface's ARP cache flushed: true when each flush succeeded.
    static bool ClearArpTable();
    // This adapter's ARP cache flushed. (C++ cannot overload the static form above with an
    // instance form without arguments, so this one carries the adapter in its name.)
    bool ClearAdapterArpTable() const;
    // One interface: -1 on error or for a negative index, 0 when flushed, 1 when the system does
    // not know the index.
    static int ClearArpTable(int32_t interfaceIndex);
    // An echo to the subnet's broadcast address, to wake its hosts (and fill the ARP cache). True
    // whenever the request could be sent, whether anybody answered or not.
    bool Ping(TimeSpan timeout) const;
    static bool Ping(const Ip4Address& address, const Ip4Address& mask, TimeSpan timeout);
    static bool FlushDnsCache();

    // ---- The network list ----
    // The network a connected connection of this adapter belongs to; the null network otherwise.
    Network FindNetwork() const;
    // The network once the system has finished identifying it (identified or unidentified); the
    // null network after the time-out. Sleeps at most 500 ms between looks; measures on the tick
    // count, so a change of the clock neither ends nor stretches the wait.
    Network WaitForIdentifiedNetwork(TimeSpan timeout) const;
};

}  // namespace Sxi::Networking
