/*
 * Routes every change to a wireless adapter through the installed privileged commands when there
 * are any, and otherwise to the WirelessIpAdapter, IpNetworkAdapter or Adapter base. Each override
 * checks PrivilegedAdapterCommands::Installed() on every call and treats a command result of 0 as
 * success. Joining a network first adds its SSID to a process-wide captive-network list, kept
 * under a mutex. Each addition of a new SSID hands the whole list to the commands again. The list
 * is only filled while commands are installed, so without them it stays empty and uncreated.
 */
#include "setup/router/CorvaneConnectWifiAdapter.h"

#include "setup/router/DebugSwitches.h"
#include "setup/router/FactoryResetScan.h"
#include "setup/router/PrivilegedAdapterCommands.h"

#include <mutex>
#include <vector>

using Sxi::Networking::WLanBeacon;
using Sxi::Networking::WLanConnectionProfile;

namespace {

// The captive-network list: created by the first addition, each network once, in the order added.
struct CaptiveNetworkList {
    // Guards both fields: additions, clearing and reads may come from different threads.
    std::mutex mutex;
    // Tells clearing whether the system was ever handed a list; it stays true after clearing until
    // the testing reset.
    bool created = false;
    std::vector<Sxi::String> ssids;
};

// A function-local static: one list per process, built on first use.
CaptiveNetworkList& CaptiveNetworks() {
    static CaptiveNetworkList list;
    return list;
}

// Copies in order, so the system receives the SSIDs in the order they were added.
Sxi::Array<Sxi::String> CaptiveNetworkArray(const std::vector<Sxi::String>& ssids) {
    Sxi::Array<Sxi::String> array;
    for (const Sxi::String& ssid : ssids) array.Append(ssid);
    return array;
}

// The privileged commands report 0 for success and any other code for failure.
bool WifiCommandSucceeded(int32_t code) { return code == 0; }

}  // namespace

void AddCaptiveNetworkSsid(const Sxi::String& ssid) {
    PrivilegedAdapterCommands* commands = PrivilegedAdapterCommands::Installed();
    // Without commands nothing is recorded and the list is not marked created.
    if (!commands) return;
    CaptiveNetworkList& list = CaptiveNetworks();
    std::lock_guard lock(list.mutex);
    // Set before the duplicate check, so adding an already listed SSID still counts as creation.
    list.created = true;
    for (const Sxi::String& known : list.ssids)
        if (known == ssid) return;
    list.ssids.push_back(ssid);
    // The whole list is sent each time, not only the new SSID.
    commands->SetCaptiveNetworkSsids(CaptiveNetworkArray(list.ssids));
}

void ClearCaptiveNetworkSsids() {
    PrivilegedAdapterCommands* commands = PrivilegedAdapterCommands::Installed();
    CaptiveNetworkList& list = CaptiveNetworks();
    std::lock_guard lock(list.mutex);
    // Nothing was ever handed over, so there is nothing to clear on the system's side.
    if (!list.created) return;
    list.ssids.clear();
    if (commands) commands->SetCaptiveNetworkSsids(Sxi::Array<Sxi::String>());
}

std::vector<Sxi::String> CaptiveNetworkSsids() {
    CaptiveNetworkList& list = CaptiveNetworks();
    std::lock_guard lock(list.mutex);
    // Returns a copy taken under the lock, so the caller's vector does not change with later
    // additions.
    return list.ssids;
}

void ForgetCaptiveNetworkSsidsForTesting() {
    CaptiveNetworkList& list = CaptiveNetworks();
    std::lock_guard lock(list.mutex);
    list.created = false;
    list.ssids.clear();
}

bool CorvaneConnectWifiAdapter::SetAutosave(bool enable) {
    // Every override below follows this pattern: the privileged command when one is installed,
    // otherwise the base class's own call.
    if (PrivilegedAdapterCommands* commands = PrivilegedAdapterCommands::Installed())
        return WifiCommandSucceeded(commands->SetAutosave(Id(), enable));
    return WirelessIpAdapter::SetAutosave(enable);
}

bool CorvaneConnectWifiAdapter::ConnectAndSave(const WLanConnectionProfile& profile) {
    // Added before joining and whatever the join's outcome, so the system leaves the network to
    // the program from the first moment.
    AddCaptiveNetworkSsid(profile.GetSsid());
    if (PrivilegedAdapterCommands* commands = PrivilegedAdapterCommands::Installed())
        return WifiCommandSucceeded(commands->Connect(Id(), profile.GetSsid(), profile.GetKey(), profile.GetSecurity().authentication,
                                           profile.GetSecurity().unicastEncryption, /*save=*/true));
    return WirelessIpAdapter::ConnectAndSave(profile);
}

bool CorvaneConnectWifiAdapter::Connect(const WLanConnectionProfile& profile) {
    AddCaptiveNetworkSsid(profile.GetSsid());
    if (PrivilegedAdapterCommands* commands = PrivilegedAdapterCommands::Installed())
        return WifiCommandSucceeded(commands->Connect(Id(), profile.GetSsid(), profile.GetKey(), profile.GetSecurity().authentication,
                                           profile.GetSecurity().unicastEncryption, /*save=*/false));
    return WirelessIpAdapter::Connect(profile);
}

bool CorvaneConnectWifiAdapter::Disconnect() {
    if (PrivilegedAdapterCommands* commands = PrivilegedAdapterCommands::Installed())
        return WifiCommandSucceeded(commands->Disconnect(Id()));
    return WirelessIpAdapter::Disconnect();
}

bool CorvaneConnectWifiAdapter::DeleteProfile(const WLanConnectionProfile& profile) {
    // Without commands the base class handles the call, including an empty profile; the empty
    // check below applies only to the privileged route.
    if (!PrivilegedAdapterCommands::Installed()) return WirelessIpAdapter::DeleteProfile(profile);
    if (profile.IsEmpty()) return false;
    return DeleteProfiles(profile.GetSsid());
}

bool CorvaneConnectWifiAdapter::DeleteProfileAt(int index) {
    if (!PrivilegedAdapterCommands::Installed()) return WirelessIpAdapter::DeleteProfileAt(index);
    // Read here, deleted by the helper.
    return DeleteProfile(GetProfileAt(index));
}

bool CorvaneConnectWifiAdapter::DeleteProfiles(const Sxi::String& ssid) {
    if (PrivilegedAdapterCommands* commands = PrivilegedAdapterCommands::Installed())
        return WifiCommandSucceeded(commands->DeleteProfile(Id(), ssid));
    return WirelessIpAdapter::DeleteProfiles(ssid);
}

bool CorvaneConnectWifiAdapter::SaveProfile(const WLanConnectionProfile& profile, int index) {
    if (PrivilegedAdapterCommands* commands = PrivilegedAdapterCommands::Installed())
        return WifiCommandSucceeded(commands->SaveProfile(Id(), profile.GetSsid(), profile.GetKey(), profile.GetSecurity().authentication,
                                               profile.GetSecurity().unicastEncryption, index));
    return WirelessIpAdapter::SaveProfile(profile, index);
}

bool CorvaneConnectWifiAdapter::SetPower(bool on) {
    if (PrivilegedAdapterCommands* commands = PrivilegedAdapterCommands::Installed())
        return WifiCommandSucceeded(commands->Power(Id(), on));
    return WirelessIpAdapter::SetPower(on);
}

bool CorvaneConnectWifiAdapter::SetEnabled(bool enable) {
    if (PrivilegedAdapterCommands* commands = PrivilegedAdapterCommands::Installed())
        return WifiCommandSucceeded(commands->Enable(Id(), enable));
    // The enable switch belongs to the Adapter base, not to the wireless class.
    return Adapter::SetEnabled(enable);
}

bool CorvaneConnectWifiAdapter::EnableDhcp() {
    if (PrivilegedAdapterCommands* commands = PrivilegedAdapterCommands::Installed())
        return WifiCommandSucceeded(commands->EnableDhcp(Id()));
    return IpNetworkAdapter::EnableDhcp();
}

bool CorvaneConnectWifiAdapter::RefreshDhcpLease() {
    if (PrivilegedAdapterCommands* commands = PrivilegedAdapterCommands::Installed())
        return WifiCommandSucceeded(commands->RefreshDhcp(Id()));
    return IpNetworkAdapter::RefreshDhcpLease();
}

bool CorvaneConnectWifiAdapter::FlushDnsCache() {
    if (PrivilegedAdapterCommands* commands = PrivilegedAdapterCommands::Installed())
        return WifiCommandSucceeded(commands->FlushDnsCache(Id()));
    return IpNetworkAdapter::FlushDnsCache();
}

Sxi::Array<WLanBeacon> CorvaneConnectWifiAdapter::ScanAll() const {
    // An empty SSID and an empty BSSID, with cachedOnly false, ask for a new scan of all networks
    // rather than the cached results.
    return Scan(Sxi::String(), Sxi::Bssid(), /*cachedOnly=*/false);
}

Sxi::Array<WLanBeacon> CorvaneConnectWifiAdapter::CountFactoryResetHotspots() const {
    // A developer's setting pins the serial the factory network must carry.
    return FindFactoryResetBeacons(ScanAll(), DebugSwitches::Text("SimulateSerialNumber"));
}
