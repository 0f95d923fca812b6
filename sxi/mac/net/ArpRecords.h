#pragma once
// The walk over the kernel's ARP table as the routing sysctl dumps it: one routing message per
// neighbour (its length first), the neighbour's IPv4 address after the message header and its
// link-layer address after that. The buffer is outside input: the walk stops at the first message
// that does not fit (a length of 0, or a length, address length or name length that reaches past
// the buffer or the message), and the entries read so far are the answer. Mac-only.
#include <cstddef>
#include <cstdint>

#include "sxi/core/Array.h"
#include "sxi/core/Ip4Address.h"
#include "sxi/core/net/IpConfiguration.h"

namespace Sxi::Networking {

// The neighbours of the dump, in its order, each once: messages without a hardware address, with
// an all-zero one or with the address 0.0.0.0 are left out. With a filter (address and mask) only
// the neighbours in the address's subnet are kept (Ip4Address::SameSubnet).
Array<ArpEntry> ReadArpRecords(const uint8_t* buffer, size_t length, const Ip4Address* filterAddress = nullptr,
                               const Ip4Address* filterMask = nullptr);

}  // namespace Sxi::Networking
