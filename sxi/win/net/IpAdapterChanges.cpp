// What an IP adapter changes in the system on Windows: a static configuration or DHCP through
// the system's netsh tool, and the DHCP lease through IP Helper.
#include "sxi/win/net/IpHelperLibrary.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "sxi/win/net/SystemTools.h"

namespace Sxi::Networking {

namespace {

// netsh "interface" "ip" <words...>, each word one argument; nothing runs without a connection name.
bool RunNetsh(const String& connection, std::initializer_list<String> before, std::initializer_list<String> after) {
    if (connection.IsEmpty()) return false;
    Array<String> arguments(std::vector<String>{String("interface"), String("ip")});
    for (const String& word : before) arguments.Append(word);
    arguments.Append(connection);
    for (const String& word : after) arguments.Append(word);
    return RunSystemTool("netsh.exe", arguments);
}

// The first DNS server replaces the list, the others are added; stops at the first failure.
bool SetDnsServers(const String& connection, const Array<Ip4Address>& servers) {
    if (servers.IsEmpty()) return false;
    bool ok = RunNetsh(connection, {String("set"), String("dns")}, {String("static"), servers[0].ToString()});
    for (uint32_t i = 1; ok && i < servers.Count(); ++i)
        ok = RunNetsh(connection, {String("add"), String("dns")}, {servers[static_cast<int32_t>(i)].ToString()});
    return ok;
}

}  // namespace

bool IpNetworkAdapter::SetIpConfiguration(const Ip4Address& address, const Ip4Address& mask, const Ip4Address& gateway,
                                          const Array<Ip4Address>& dnsServers) {
    IpConfiguration configuration(address, mask, gateway, dnsServers);
    if (IsEmpty() || !configuration.IsValid()) return false;
    const String connection = GetConnectionName();
    bool ok = RunNetsh(connection, {String("set"), String("address")},
                       {String("static"), address.ToString(), mask.ToString(), gateway.ToString(), String("1")}) &&
              SetDnsServers(connection, dnsServers);
    return ok && !IsDhcpEnabled();
}

bool IpNetworkAdapter::EnableDhcp() {
    if (IsEmpty()) return false;
    if (IsDhcpEnabled()) return true;
    const String connection = GetConnectionName();
    if (RunNetsh(connection, {String("set"), String("address")}, {String("dhcp")}))
        RunNetsh(connection, {String("set"), String("dns")}, {String("dhcp")});
    RefreshDhcpLease();
    return IsDhcpEnabled();
}

bool IpNetworkAdapter::RefreshDhcpLease() {
    if (IsEmpty()) return false;
    IpHelperLibrary library = IpHelperLibrary::Instance();
    IP_ADAPTER_INDEX_MAP entry;
    if (FindInterfaceEntry(Id(), &entry)) library.IpReleaseAddress(&entry);
    return FindInterfaceEntry(Id(), &entry) && library.IpRenewAddress(&entry) >= 0;
}

}  // namespace Sxi::Networking
