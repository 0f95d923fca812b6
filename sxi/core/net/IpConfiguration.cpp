/*
 * Implements the IPv4 configuration record. The four-argument constructor makes the record at
 * once. The getters answer fixed defaults while no record exists. Every setter goes through Made,
 * so the first setter on an empty configuration creates the record. From then on, copies that
 * share that record see each other's changes. IsValid reads the record as it stands and never
 * creates one.
 */
#include "sxi/core/net/IpConfiguration.h"

namespace Sxi::Networking {

IpConfiguration::IpConfiguration(const Ip4Address& address, const Ip4Address& subnetMask, const Ip4Address& gateway,
                                 const Array<Ip4Address>& dnsServers) {
    record_.MakeNew();
    record_->address = address;
    record_->subnetMask = subnetMask;
    record_->gateway = gateway;
    record_->dnsServers = dnsServers;
}

IpConfiguration::Record& IpConfiguration::Made() {
    if (record_.IsNull()) {
        record_.MakeNew();
        record_->subnetMask = Ip4Address::Broadcast();
    }
    return *record_;
}

Ip4Address IpConfiguration::GetAddress() const { return IsEmpty() ? Ip4Address() : record_->address; }
Ip4Address IpConfiguration::GetSubnetMask() const {
    return IsEmpty() ? Ip4Address::Broadcast() : record_->subnetMask;
}
Ip4Address IpConfiguration::GetGateway() const { return IsEmpty() ? Ip4Address() : record_->gateway; }
Array<Ip4Address> IpConfiguration::GetDnsServers() const {
    return IsEmpty() ? Array<Ip4Address>() : record_->dnsServers;
}

void IpConfiguration::SetAddress(const Ip4Address& address) { Made().address = address; }
void IpConfiguration::SetSubnetMask(const Ip4Address& mask) { Made().subnetMask = mask; }
void IpConfiguration::SetGateway(const Ip4Address& gateway) { Made().gateway = gateway; }
void IpConfiguration::SetDnsServers(const Array<Ip4Address>& servers) { Made().dnsServers = servers; }

// An empty configuration is never valid; no record is made here.
bool IpConfiguration::IsValid() const {
    if (IsEmpty()) return false;
    const Record& r = *record_;
    // The checks of the address, gateway and mask all rest on SameSubnet, applied to the three
    // stored values.
    if (!Ip4Address::SameSubnet(r.address, r.subnetMask, r.gateway)) return false;
    // A configuration whose addresses pass still fails with no DNS server; with servers, a single
    // unusable one fails the whole configuration.
    if (r.dnsServers.IsEmpty()) return false;
    for (const Ip4Address& server : r.dnsServers)
        if (!server.IsUsable()) return false;
    return true;
}

}  // namespace Sxi::Networking
