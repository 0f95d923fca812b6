#include "setup/router/CorvaneConnectWifiAdapter.h"

#include "setup/router/DebugSwitches.h"
#include "setup/router/FactoryResetScan.h"

using Sxi::Networking::WLanBeacon;
using Sxi::Networking::WLanConnectionProfile;

void AddCaptiveNetworkSsid(const Sxi::String&) {}

void ClearCaptiveNetworkSsids() {}

bool CorvaneConnectWifiAdapter::SetAutosave(bool enable) { return WirelessIpAdapter::SetAutosave(enable); }

bool CorvaneConnectWifiAdapter::ConnectAndSave(const WLanConnectionProfile& profile) {
    AddCaptiveNetworkSsid(profile.GetSsid());
    return WirelessIpAdapter::ConnectAndSave(profile);
}

bool CorvaneConnectWifiAdapter::Connect(const WLanConnectionProfile& profile) {
    AddCaptiveNetworkSsid(profile.GetSsid());
    return WirelessIpAdapter::Connect(profile);
}

bool CorvaneConnectWifiAdapter::Disconnect() { return WirelessIpAdapter::Disconnect(); }

bool CorvaneConnectWifiAdapter::DeleteProfile(const WLanConnectionProfile& profile) {
    return WirelessIpAdapter::DeleteProfile(profile);
}

bool CorvaneConnectWifiAdapter::DeleteProfileAt(int index) { return WirelessIpAdapter::DeleteProfileAt(index); }

bool CorvaneConnectWifiAdapter::DeleteProfiles(const Sxi::String& ssid) { return WirelessIpAdapter::DeleteProfiles(ssid); }

bool CorvaneConnectWifiAdapter::SaveProfile(const WLanConnectionProfile& profile, int index) {
    return WirelessIpAdapter::SaveProfile(profile, index);
}

bool CorvaneConnectWifiAdapter::SetPower(bool on) { return WirelessIpAdapter::SetPower(on); }

bool CorvaneConnectWifiAdapter::SetEnabled(bool enable) { return Adapter::SetEnabled(enable); }

bool CorvaneConnectWifiAdapter::EnableDhcp() { return IpNetworkAdapter::EnableDhcp(); }

bool CorvaneConnectWifiAdapter::RefreshDhcpLease() { return IpNetworkAdapter::RefreshDhcpLease(); }

bool CorvaneConnectWifiAdapter::FlushDnsCache() { return IpNetworkAdapter::FlushDnsCache(); }

Sxi::Array<WLanBeacon> CorvaneConnectWifiAdapter::ScanAll() const {
    return Scan(Sxi::String(), Sxi::Bssid(), /*cachedOnly=*/false);
}

Sxi::Array<WLanBeacon> CorvaneConnectWifiAdapter::CountFactoryResetHotspots() const {
    // A developer's setting pins the serial the factory network must carry.
    return FindFactoryResetBeacons(ScanAll(), DebugSwitches::Text("SimulateSerialNumber"));
}
