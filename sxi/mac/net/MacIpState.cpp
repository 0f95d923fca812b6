// What the Mac reads of an adapter's IP state: the service's IPv4 and DNS settings from the network
// preferences, and the addresses in use, the link and the gateway from the dynamic store.
#include "host/mac/CFNumber.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "sxi/mac/net/MacServices.h"

namespace Sxi::Networking {

using MacOsX::CFHolder;
using MacServices::Lookup;

namespace {

// The key of the network signature string inside the service's live IPv4 state.
const CFStringRef kNetworkSignature = CFSTR("NetworkSignature");

// Gives a default Ip4Address when the key is absent or has no strings; otherwise only the first
// string is used.
Ip4Address FirstAddress(CFDictionaryRef dictionary, CFStringRef key) {
    Array<String> texts = MacServices::StringsOf(dictionary, key);
    return texts.IsEmpty() ? Ip4Address() : Ip4Address(texts[0]);
}

Array<Ip4Address> Addresses(CFDictionaryRef dictionary, CFStringRef key) {
    Array<Ip4Address> addresses;
    for (const String& text : MacServices::StringsOf(dictionary, key)) addresses.Append(Ip4Address(text));
    return addresses;
}

bool IsDhcpMethod(CFDictionaryRef ipv4) {
    return MacServices::StringOf(ipv4, kSCPropNetIPv4ConfigMethod) == MacOsX::FromCFString(kSCValNetIPv4ConfigMethodDHCP);
}

// Reads the live state from the dynamic store, not the preferences; the result is empty when there
// is no state.
String IpStateSignature(const String& serviceId) {
    CFHolder state = MacServices::StoreValue(MacServices::ServiceStateKey(serviceId, kSCEntNetIPv4));
    return MacServices::StringOf(state.As<CFDictionaryRef>(), kNetworkSignature);
}

}  // namespace

// Reports the configured method from the preferences, not what the system is currently running.
bool IpNetworkAdapter::IsDhcpEnabled() const {
    if (IsEmpty()) return false;
    Lookup lookup(Id(), false);
    if (!lookup.Found()) return false;
    CFHolder ipv4 = MacServices::EntityOf(lookup.Session(), Id(), kSCEntNetIPv4);
    return !ipv4.IsNull() && IsDhcpMethod(ipv4.As<CFDictionaryRef>());
}

bool IpNetworkAdapter::IsConnected() const {
    if (IsEmpty()) return false;
    Lookup lookup(Id(), false);
    if (!lookup.Found()) return false;
    String bsdName = MacOsX::FromCFString(SCNetworkInterfaceGetBSDName(lookup.Interface()));
    if (bsdName.IsEmpty()) return false;
    CFHolder link = MacServices::StoreValue(String("State:/Network/Interface/") + bsdName + String("/Link"));
    // Gives true only when Active is a CFBoolean set to true; a missing link entry or a value of
    // another type gives false.
    CFTypeRef active = link.IsNull() ? nullptr : CFDictionaryGetValue(link.As<CFDictionaryRef>(), kSCPropNetLinkActive);
    return active && CFGetTypeID(active) == CFBooleanGetTypeID() && CFBooleanGetValue(static_cast<CFBooleanRef>(active));
}

MacAddress IpNetworkAdapter::GetMacAddress() const {
    if (IsEmpty()) return MacAddress();
    Lookup lookup(Id(), false);
    if (!lookup.Found()) return MacAddress();
    return MacAddress(MacOsX::FromCFString(SCNetworkInterfaceGetHardwareAddressString(lookup.Interface())));
}

MacAddress IpNetworkAdapter::GetGatewayMacAddress() const {
    if (IsEmpty()) return MacAddress();
    Lookup lookup(Id(), false);
    if (!lookup.Found()) return MacAddress();
    // The router's hardware address is taken from the IPv4.RouterHardwareAddress field of the
    // network signature.
    return MacAddress(MacServices::SignatureValue(IpStateSignature(Id()), String("IPv4.RouterHardwareAddress")));
}

IpConfiguration IpNetworkAdapter::GetIpConfiguration() const {
    IpConfiguration configuration;
    if (IsEmpty()) return configuration;
    Lookup lookup(Id(), false);
    if (!lookup.Found()) return configuration;
    // A service without an IPv4 method is on DHCP as far as its gateway goes.
    CFHolder settings = MacServices::EntityOf(lookup.Session(), Id(), kSCEntNetIPv4);
    // Treated as DHCP when there is no IPv4 entity or its method is empty, as well as when the
    // method is DHCP.
    bool dhcp = settings.IsNull() || MacServices::StringOf(settings.As<CFDictionaryRef>(), kSCPropNetIPv4ConfigMethod).IsEmpty() ||
                IsDhcpMethod(settings.As<CFDictionaryRef>());

    Ip4Address address;
    // Address, mask and gateway are the live values; without live IPv4 state all three stay unset.
    CFHolder state = MacServices::StoreValue(MacServices::ServiceStateKey(Id(), kSCEntNetIPv4));
    if (!state.IsNull()) {
        auto values = state.As<CFDictionaryRef>();
        address = FirstAddress(values, kSCPropNetIPv4Addresses);
        configuration.SetAddress(address);
        configuration.SetSubnetMask(FirstAddress(values, kSCPropNetIPv4SubnetMasks));
        // With a manual configuration the router the system found is in the network's signature.
        configuration.SetGateway(dhcp ? FirstAddress(values, kSCPropNetIPv4Router)
                                      : Ip4Address(MacServices::SignatureValue(
                                            MacServices::StringOf(values, kNetworkSignature), String("IPv4.Router"))));
    }
    CFHolder dns = MacServices::StoreValue(MacServices::ServiceStateKey(Id(), kSCEntNetDNS));
    // The live DNS servers are used first. When there are none, the configured servers stand in
    // only if a live address was found; otherwise DNS is left unset.
    if (!dns.IsNull()) {
        configuration.SetDnsServers(Addresses(dns.As<CFDictionaryRef>(), kSCPropNetDNSServerAddresses));
    } else if (!address.IsNull()) {
        CFHolder configured = MacServices::EntityOf(lookup.Session(), Id(), kSCEntNetDNS);
        if (!configured.IsNull()) configuration.SetDnsServers(Addresses(configured.As<CFDictionaryRef>(), kSCPropNetDNSServerAddresses));
    }
    return configuration;
}

// The manual settings the preferences keep (a DHCP service keeps none).
IpConfiguration IpNetworkAdapter::GetIpConfigurationFromRegistry() const {
    // Each value is set only when usable: a null gateway or address is skipped, an invalid mask is
    // skipped, null servers are dropped, and an empty server list leaves DNS unset.
    IpConfiguration configuration;
    if (IsEmpty()) return configuration;
    Lookup lookup(Id(), false);
    if (!lookup.Found()) return configuration;
    CFHolder settings = MacServices::EntityOf(lookup.Session(), Id(), kSCEntNetIPv4);
    if (!settings.IsNull()) {
        auto values = settings.As<CFDictionaryRef>();
        Ip4Address gateway(MacServices::StringOf(values, kSCPropNetIPv4Router));
        if (!gateway.IsNull()) configuration.SetGateway(gateway);
        Ip4Address address = FirstAddress(values, kSCPropNetIPv4Addresses);
        if (!address.IsNull()) configuration.SetAddress(address);
        Ip4Address mask = FirstAddress(values, kSCPropNetIPv4SubnetMasks);
        if (!mask.IsInvalidSubnetMask()) configuration.SetSubnetMask(mask);
    }
    CFHolder dns = MacServices::EntityOf(lookup.Session(), Id(), kSCEntNetDNS);
    if (!dns.IsNull()) {
        Array<Ip4Address> servers;
        for (const Ip4Address& server : Addresses(dns.As<CFDictionaryRef>(), kSCPropNetDNSServerAddresses))
            if (!server.IsNull()) servers.Append(server);
        if (!servers.IsEmpty()) configuration.SetDnsServers(servers);
    }
    return configuration;
}


}  // namespace Sxi::Networking
