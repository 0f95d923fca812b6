/*
 * Walks a buffer of routing messages one length-prefixed message at a time. From each it reads the
 * neighbour's IPv4 address, then the hardware address that lies past the padded neighbour address
 * and the link-layer header with its interface name. Every offset is checked against the message's
 * end before it is read.
 */
#include "sxi/mac/net/ArpRecords.h"

#include <cstring>

#include "host/mac/posix_route.h"

namespace Sxi::Networking {

namespace {

// Address lengths are padded to 4 bytes, and a zero length still takes 4: 0 gives 4, 5 gives 8 and
// 16 gives 16.
size_t RoundUp4(size_t length) { return length == 0 ? 4 : (length + 3) & ~size_t(3); }

bool AllZero(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (bytes[i]) return false;
    return true;
}

constexpr size_t kHardwareBytes = 6;
// The link-layer address's header, up to its data.
constexpr size_t kLinkHeader = offsetof(posix::sockaddr_dl, sdl_data);
// Of the neighbour's address: length, family, port and the address itself.
constexpr size_t kInetNeeded = offsetof(posix::sockaddr_inarp, sin_addr) + sizeof(in_addr);

}  // namespace

Array<ArpEntry> ReadArpRecords(const uint8_t* buffer, size_t length, const Ip4Address* filterAddress,
                               const Ip4Address* filterMask) {
    Array<ArpEntry> table;
    if (!buffer) return table;
    for (size_t at = 0; length - at >= sizeof(uint16_t);) {
        uint16_t messageLength;
        // memcpy reads the length, and later the header, without assuming the buffer is aligned.
        std::memcpy(&messageLength, buffer + at, sizeof messageLength);
        if (messageLength == 0 || messageLength > length - at) break;
        const uint8_t* message = buffer + at;
        const size_t end = messageLength;
        // The cursor moves on before the checks, so a message skipped with continue does not stop
        // the walk over the ones after it.
        at += messageLength;

        const size_t inet = sizeof(posix::rt_msghdr);
        if (inet + kInetNeeded > end) break;
        const size_t link = inet + RoundUp4(message[inet]);  // the neighbour address's own length
        if (link + kLinkHeader > end) break;
        posix::sockaddr_dl header;
        std::memcpy(&header, message + link, kLinkHeader);
        if (header.sdl_alen == 0) continue;  // not resolved yet
        const size_t hardware = link + kLinkHeader + header.sdl_nlen;
        if (hardware + kHardwareBytes > end) break;
        if (AllZero(message + hardware, kHardwareBytes)) continue;
        Ip4Address address(message + inet + offsetof(posix::sockaddr_inarp, sin_addr));
        if (address.IsNull()) continue;
        if (filterAddress && filterMask && !Ip4Address::SameSubnet(address, *filterMask, *filterAddress)) continue;
        ArpEntry entry{address, MacAddress(message + hardware)};
        // An entry equal to one already kept is not appended again; each lookup scans the whole
        // table.
        if (table.Find(entry) == table.End()) table.Append(entry);
    }
    return table;
}

}  // namespace Sxi::Networking
