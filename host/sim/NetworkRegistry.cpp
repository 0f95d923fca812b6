// The registry values the system keeps about a network adapter, written again after every change
// of the adapter: the driver key of its device, its connection key and its TCP/IP interface key.
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Network.h"
#include "host/sim/Registry.h"

namespace sim {

namespace {

using Root = Registry::Root;

// A zero address gives an empty list, so an unset gateway is written as no entry rather than
// 0.0.0.0.
std::vector<std::string> AddressList(Ipv4 address) {
    return address ? std::vector<std::string>{Ipv4Text(address)} : std::vector<std::string>{};
}

// Separators go only between entries: {a, b} with ',' gives "a,b", and an empty list gives an
// empty string.
std::string Joined(const std::vector<Ipv4>& addresses, char separator) {
    std::string text;
    for (Ipv4 address : addresses) {
        if (!text.empty()) text.push_back(separator);
        text += Ipv4Text(address);
    }
    return text;
}

}  // namespace

void Network::WriteRegistryLocked(const SimAdapter& adapter) {
    // Every value is written again on each call, so the keys follow the adapter's current
    // settings.
    Registry& registry = machine_.State<Registry>();
    const std::string classKey = "SYSTEM\\CurrentControlSet\\Control\\Class\\" + std::string(kNetClassGuid);
    const std::string driver = classKey + "\\" + adapter.driverKey;
    registry.SetString(Root::LocalMachine, driver, "NetCfgInstanceId", adapter.id);
    registry.SetString(Root::LocalMachine, driver, "MatchingDeviceId", adapter.hardwareId);
    registry.SetString(Root::LocalMachine, driver, "DriverDesc", adapter.description);

    const std::string connection = "SYSTEM\\CurrentControlSet\\Control\\Network\\" + std::string(kNetClassGuid) + "\\" +
                                   adapter.id + "\\Connection";
    registry.SetString(Root::LocalMachine, connection, "Name", adapter.connection);
    registry.SetString(Root::LocalMachine, connection, "PnpInstanceID", AsciiUpper(adapter.hardwareId) + "\\" + adapter.driverKey);
    // MediaSubType is deleted when the adapter has none, so a value from an earlier write does not
    // linger.
    if (adapter.mediaSubType)
        registry.SetDword(Root::LocalMachine, connection, "MediaSubType", *adapter.mediaSubType);
    else
        registry.DeleteValue(Root::LocalMachine, connection, "MediaSubType");

    const std::string tcpip = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\" + adapter.id;
    registry.SetDword(Root::LocalMachine, tcpip, "EnableDHCP", adapter.dhcp ? 1 : 0);
    if (adapter.dhcp) {
        registry.SetMultiString(Root::LocalMachine, tcpip, "IPAddress", {"0.0.0.0"});
        registry.SetMultiString(Root::LocalMachine, tcpip, "SubnetMask", {"0.0.0.0"});
        registry.SetMultiString(Root::LocalMachine, tcpip, "DefaultGateway", {});
    } else {
        registry.SetMultiString(Root::LocalMachine, tcpip, "IPAddress", {Ipv4Text(adapter.staticAddress)});
        registry.SetMultiString(Root::LocalMachine, tcpip, "SubnetMask", {Ipv4Text(adapter.staticMask)});
        registry.SetMultiString(Root::LocalMachine, tcpip, "DefaultGateway", AddressList(adapter.staticGateway));
    }
    // Static DNS servers are written in either mode, separated by commas.
    registry.SetString(Root::LocalMachine, tcpip, "NameServer", Joined(adapter.staticDns, ','));
    // Lease values count only with DHCP on and a nonzero server. Otherwise each Dhcp address holds
    // the text of address 0, and the gateway list and name servers are empty.
    const bool leased = adapter.dhcp && adapter.dhcpServer;
    registry.SetString(Root::LocalMachine, tcpip, "DhcpIPAddress", Ipv4Text(leased ? adapter.address : 0));
    registry.SetString(Root::LocalMachine, tcpip, "DhcpSubnetMask", Ipv4Text(leased ? adapter.mask : 0));
    registry.SetMultiString(Root::LocalMachine, tcpip, "DhcpDefaultGateway", AddressList(leased ? adapter.gateway : 0));
    // Unlike NameServer, the leased servers are separated by spaces.
    registry.SetString(Root::LocalMachine, tcpip, "DhcpNameServer", leased ? Joined(adapter.dhcpDns, ' ') : "");
    registry.SetString(Root::LocalMachine, tcpip, "DhcpServer", Ipv4Text(leased ? adapter.dhcpServer : 0));
}

}  // namespace sim
