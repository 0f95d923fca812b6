// The Mac half of the network adapter classes, not built yet: every operation answers with its
// quiet failure value (false, 0.0.0.0, an empty list, the empty configuration or network), as the
// empty adapter does. Nothing here touches the machine.
//
// When the Mac half is written, its operations move out of this file into their own files here.
#include <vector>

#include "sxi/win/net/Adapter.h"
#include "sxi/win/net/IpNetworkAdapter.h"
#include "sxi/win/net/WiredIpAdapter.h"
#include "sxi/win/net/WirelessIpAdapter.h"

namespace Sxi::Networking {

// ==== sxi/win/net/Adapter.h ========================================================================

Adapter Adapter::FromId(const String&) { return Adapter(); }
Array<Adapter> Adapter::EnumerateAdapters(AdapterType) { return {}; }
String Adapter::Name() const { return String(); }
bool Adapter::IsEnabled() const { return false; }
bool Adapter::SetEnabled(bool) { return false; }

// ==== sxi/win/net/IpNetworkAdapter.h and WiredIpAdapter.h ==========================================

Array<IpNetworkAdapter> IpNetworkAdapter::EnumerateIpAdapters() { return {}; }
Array<WiredIpAdapter> WiredIpAdapter::EnumerateWiredAdapters() { return {}; }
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

// ==== sxi/win/net/WirelessIpAdapter.h ==============================================================

Array<WirelessIpAdapter> WirelessIpAdapter::EnumerateWirelessAdapters() { return {}; }
bool WirelessIpAdapter::IsAutoConfigEnabled() const { return false; }
bool WirelessIpAdapter::IsPoweredOn() const { return false; }
WLanTypes WirelessIpAdapter::SupportedWLanTypes() const { return 0; }
Array<WLanSecurity> WirelessIpAdapter::SupportedSecurity() const { return {}; }
std::vector<WLanSecurity> WirelessIpAdapter::SupportedSecurityVector() const { return {}; }
bool WirelessIpAdapter::Supports24GHz() const { return false; }
bool WirelessIpAdapter::Supports5GHz() const { return false; }
bool WirelessIpAdapter::IsAutosaveEnabled() const { return false; }
bool WirelessIpAdapter::SetAutosave(bool) { return false; }
bool WirelessIpAdapter::ConnectAndSave(const WLanConnectionProfile&) { return false; }
bool WirelessIpAdapter::Connect(const WLanConnectionProfile&) { return false; }
bool WirelessIpAdapter::Disconnect() { return false; }
Array<WLanBeacon> WirelessIpAdapter::Scan(const String&, const Bssid&, bool) const { return {}; }
std::vector<WLanBeacon> WirelessIpAdapter::ScanVector(const String&, const Bssid&, bool) const { return {}; }
WLanBeacon WirelessIpAdapter::GetConnectedBeacon() const { return WLanBeacon(); }
int WirelessIpAdapter::GetProfileCount() const { return 0; }
Array<WLanConnectionProfile> WirelessIpAdapter::GetProfiles() const { return {}; }
std::vector<WLanConnectionProfile> WirelessIpAdapter::GetProfilesVector() const { return {}; }
WLanConnectionProfile WirelessIpAdapter::GetProfile(const String&) const { return WLanConnectionProfile(); }
WLanConnectionProfile WirelessIpAdapter::GetProfileAt(int) const { return WLanConnectionProfile(); }
bool WirelessIpAdapter::DeleteProfile(const WLanConnectionProfile&) { return false; }
bool WirelessIpAdapter::DeleteProfileAt(int) { return false; }
bool WirelessIpAdapter::DeleteProfiles(const String&) { return false; }
bool WirelessIpAdapter::SaveProfile(const WLanConnectionProfile&, int) { return false; }
int WirelessIpAdapter::IndexOfProfile(const WLanConnectionProfile&) const { return -1; }
bool WirelessIpAdapter::SetPower(bool) { return false; }
bool WirelessIpAdapter::SupportsSecurity(const WLanSecurity&) const { return false; }
bool WirelessIpAdapter::IsConnectedTo(const Bssid&, const String&) const { return false; }
WLanSecurity WirelessIpAdapter::BestCommonSecurity(const Array<WLanSecurity>&) const { return WLanSecurity::Unknown; }
WLanConnectionProfile WirelessIpAdapter::MakeProfile(const WLanBeacon&) const { return WLanConnectionProfile(); }

}  // namespace Sxi::Networking
