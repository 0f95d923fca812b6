// What an IP adapter reads of the system on Windows: its IPv4 configuration from IP Helper and
// from the stored TCP/IP settings, its DHCP flag, link state, hardware address and connection name.
#include <vector>

#include "host/win/registry.h"
#include "sxi/win/net/IpHelperLibrary.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "sxi/win/system/Registry.h"
#include "sxi/core/System.h"

namespace Sxi::Networking {

namespace {

// IP Helper keeps each address as dotted text in a fixed char array, read here as seven-bit text
// and parsed.
Ip4Address AddressOf(const IP_ADDRESS_STRING& text) { return Ip4Address(String::FromAscii(text.String)); }

// Registry access that reaches the 64-bit view from a 32-bit program on a 64-bit system.
REGSAM ReadAccess() { return KEY_READ | (System::IsWow64() ? KEY_WOW64_64KEY : 0); }

// The DNS servers IP Helper lists for an interface, usable ones only.
Array<Ip4Address> DnsServersOf(DWORD index) {
    Array<Ip4Address> servers;
    IpHelperLibrary library = IpHelperLibrary::Instance();
    ULONG size = 0;
    // The size comes from a first call without a buffer; a size of 0 means nothing to read, and a
    // failed second call also gives an empty list.
    library.GetPerAdapterInfo(index, nullptr, &size);
    if (size == 0) return servers;
    // Counted in whole IP_ADDR_STRING elements with two to spare, so the record is aligned: with
    // 40-byte elements, a 100-byte answer gives 2 + 2 = 4 elements, 160 bytes.
    std::vector<IP_ADDR_STRING> buffer(size / sizeof(IP_ADDR_STRING) + 2);
    auto* info = reinterpret_cast<IP_PER_ADAPTER_INFO*>(buffer.data());
    if (library.GetPerAdapterInfo(index, info, &size) < 0) return servers;
    // The first server sits in the record itself and the rest hang off its Next chain; entries
    // that are not usable are dropped.
    for (const IP_ADDR_STRING* entry = &info->DnsServerList; entry; entry = entry->Next) {
        Ip4Address server = AddressOf(entry->IpAddress);
        if (server.IsUsable()) servers.Append(server);
    }
    return servers;
}

}  // namespace

// Only the head entry of each IP Helper list is read, so a second address or gateway is not seen;
// an empty or unknown adapter gives a default configuration.
IpConfiguration IpNetworkAdapter::GetIpConfiguration() const {
    IP_ADAPTER_INFO info;
    if (IsEmpty() || !FindAdapterInfo(Id(), &info)) return {};
    Ip4Address address = AddressOf(info.IpAddressList.IpAddress);
    Ip4Address mask = AddressOf(info.IpAddressList.IpMask);
    Ip4Address gateway = AddressOf(info.GatewayList.IpAddress);
    // Without a usable gateway the adapter has no network to ask, whatever servers are configured.
    Array<Ip4Address> dns = gateway.IsUsable() ? DnsServersOf(info.Index) : Array<Ip4Address>();
    return IpConfiguration(address, mask, gateway, dns);
}

IpConfiguration IpNetworkAdapter::GetIpConfigurationFromRegistry() const {
    IpConfiguration configuration;
    if (IsEmpty()) return configuration;
    // A missing key leaves the default configuration; each value below is applied only when it
    // passes its own check, so a partial setting fills only its fields.
    Registry::KeyHandle key = Registry::Open(
        HKEY_LOCAL_MACHINE, String::Format("SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\%1", Id()),
        ReadAccess(), false);
    if (key.IsNull()) return configuration;
    auto first = [&](const char* name) {
        Array<String> values = Registry::ReadMultiString(key, String(name));
        return values.IsEmpty() ? Ip4Address() : Ip4Address(values[0]);
    };
    if (Ip4Address gateway = first("DefaultGateway"); !gateway.IsNull()) configuration.SetGateway(gateway);
    if (Ip4Address mask = first("SubnetMask"); !mask.IsInvalidSubnetMask()) configuration.SetSubnetMask(mask);
    if (Ip4Address address = first("IPAddress"); !address.IsNull()) configuration.SetAddress(address);
    Array<Ip4Address> servers;
    for (const String& part : Registry::ReadString(key, String("NameServer")).Split(u',', SplitFlag::Trim | SplitFlag::SkipEmpty)) {
        Ip4Address server(part);
        if (!server.IsNull()) servers.Append(server);
    }
    if (!servers.IsEmpty()) configuration.SetDnsServers(servers);
    return configuration;
}

bool IpNetworkAdapter::IsDhcpEnabled() const {
    IP_ADAPTER_INFO info;
    return !IsEmpty() && FindAdapterInfo(Id(), &info) && info.DhcpEnabled != 0;
}

bool IpNetworkAdapter::IsConnected() const {
    MIB_IFROW row{};
    if (IsEmpty() || !GetIfEntryByName(Id(), &row)) return false;
    // An interface still connecting counts as connected; any other status, or no row found, gives
    // false.
    return row.dwOperStatus == IF_OPER_STATUS_CONNECTING || row.dwOperStatus == IF_OPER_STATUS_CONNECTED ||
           row.dwOperStatus == IF_OPER_STATUS_OPERATIONAL;
}

MacAddress IpNetworkAdapter::GetMacAddress() const {
    IP_ADAPTER_INFO info;
    if (IsEmpty() || !FindAdapterInfo(Id(), &info)) return {};
    return MacAddress(info.Address);
}

String IpNetworkAdapter::GetConnectionName() const {
    if (IsEmpty()) return {};
    Registry::KeyHandle key = Registry::Open(
        HKEY_LOCAL_MACHINE,
        String::Format("SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\%1\\Connection", Id()),
        ReadAccess(), false);
    // This display name is what IpAdapterChanges.cpp hands to netsh.
    return Registry::ReadString(key, String("Name"));
}

}  // namespace Sxi::Networking
