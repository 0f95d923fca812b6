// The Mac half of the network adapter classes, not built yet: every operation answers with its
// quiet failure value (false, 0.0.0.0, an empty list, the empty configuration or network), as the
// empty adapter does. Nothing here touches the machine.
//
// When the Mac half is written, its operations move out of this file into their own files here.
#include "sxi/core/net/Adapter.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "sxi/core/net/WirelessIpAdapter.h"

namespace Sxi::Networking {

// ==== sxi/core/net/Adapter.h ========================================================================

Adapter Adapter::FromId(const String&) { return Adapter(); }
Array<Adapter> Adapter::EnumerateAdapters(AdapterType) { return {}; }
String Adapter::Name() const { return String(); }
bool Adapter::IsEnabled() const { return false; }
bool Adapter::SetEnabled(bool) { return false; }

// ==== sxi/core/net/IpNetworkAdapter.h ================================================================

IpConfiguration IpNetworkAdapter::GetIpConfiguration() const { return IpConfiguration(); }
IpConfiguration IpNetworkAdapter::GetIpConfigurationFromRegistry() const { return IpConfiguration(); }
bool IpNetworkAdapter::SetIpConfiguration(const Ip4Address&, const Ip4Address&, const Ip4Address&,
                                          const Array<Ip4Address>&) {
    return false;
}
bool IpNetworkAdapter::EnableDhcp() { return false; }
bool IpNetworkAdapter::RefreshDhcpLease() { return false; }
bool IpNetworkAdapter::IsDhcpEnabled() const { return false; }
bool IpNetworkAdapter::IsConnected() const { return false; }
MacAddress IpNetworkAdapter::GetMacAddress() const { return MacAddress(); }
MacAddress IpNetworkAdapter::GetGatewayMacAddress() const { return MacAddress(); }
String IpNetworkAdapter::GetConnectionName() const { return String(); }
Array<ArpEntry> IpNetworkAdapter::GetArpTable() { return {}; }
Array<ArpEntry> IpNetworkAdapter::GetArpTable(const Ip4Address&, const Ip4Address&) { return {}; }
bool IpNetworkAdapter::ClearArpTable() { return false; }
bool IpNetworkAdapter::ClearAdapterArpTable() const { return false; }
int IpNetworkAdapter::ClearArpTable(int32_t) { return -1; }
bool IpNetworkAdapter::Ping(TimeSpan) const { return false; }
bool IpNetworkAdapter::Ping(const Ip4Address&, const Ip4Address&, TimeSpan) { return false; }
bool IpNetworkAdapter::FlushDnsCache() { return false; }
Network IpNetworkAdapter::FindNetwork() const { return Network(); }
Network IpNetworkAdapter::WaitForIdentifiedNetwork(TimeSpan) const { return Network(); }

// ==== sxi/core/net/WirelessIpAdapter.h ==============================================================

// No back end yet: every wireless operation answers the null back end's values.
WifiProxy* EnsureWifiProxy(AdapterData&, const String&) { return nullptr; }

}  // namespace Sxi::Networking
