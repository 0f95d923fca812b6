#pragma once
// Two small IP records of the adapters: an ARP table entry and an IPv4 configuration.
#include "sxi/core/Array.h"
#include "sxi/core/Ip4Address.h"
#include "sxi/core/MacAddress.h"
#include "sxi/core/RefCounted.h"

namespace Sxi::Networking {

struct ArpEntry {
    Ip4Address address;
    MacAddress hardwareAddress;

    friend bool operator==(const ArpEntry& a, const ArpEntry& b) {
        return a.address == b.address && a.hardwareAddress == b.hardwareAddress;
    }
    friend bool operator!=(const ArpEntry& a, const ArpEntry& b) { return !(a == b); }
};

// Address, subnet mask, gateway and DNS servers in one shared record: copies share it, and a
// setter on an empty configuration makes the record first.
class IpConfiguration {
public:
    IpConfiguration() = default;
    IpConfiguration(const Ip4Address& address, const Ip4Address& subnetMask, const Ip4Address& gateway,
                    const Array<Ip4Address>& dnsServers);

    bool IsEmpty() const { return record_.IsNull(); }

    // On an empty configuration: 0.0.0.0, 255.255.255.255, 0.0.0.0 and no servers.
    Ip4Address GetAddress() const;
    Ip4Address GetSubnetMask() const;
    Ip4Address GetGateway() const;
    Array<Ip4Address> GetDnsServers() const;
    void SetAddress(const Ip4Address& address);
    void SetSubnetMask(const Ip4Address& mask);
    void SetGateway(const Ip4Address& gateway);
    void SetDnsServers(const Array<Ip4Address>& servers);

    // Address and gateway usable and in one subnet under a valid mask, and at least one DNS
    // server, every one of them usable.
    bool IsValid() const;

private:
    struct Record {
        Ip4Address address;
        Ip4Address subnetMask;
        Ip4Address gateway;
        Array<Ip4Address> dnsServers;
    };
    Record& Made();

    RefCounted<Record> record_;
};

}  // namespace Sxi::Networking
