/*
 * Builds the answer to the routing sysctl that lists the ARP table. RouteSysctl checks the
 * six-part name and the buffers, then calls Dump. Dump walks the simulated network's ARP rows in
 * table order and asks Message to encode each one as an rt_msghdr followed by a sockaddr_inarp and
 * a sockaddr_dl. A size query takes the same path as a read but never touches the failure
 * switches. Only a real read can have its output broken on purpose.
 */
#include "host/mac/posix_route.h"

#include <cstring>
#include <string>
#include <vector>

#include "host/mac/world.h"
#include "host/sim/Network.h"

namespace posix {

namespace {

// Pads an address length to the next multiple of 4, which is how the messages lay out their
// addresses. For example, 17 becomes 20 and 20 stays 20; a zero length still takes 4 bytes.
size_t RoundUp4(size_t length) { return length == 0 ? 4 : (length + 3) & ~size_t(3); }

void Append(std::vector<uint8_t>& out, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

// One message of the dump for an ARP row.
std::vector<uint8_t> Message(const sim::ArpRow& row, const std::string& interfaceName) {
    sockaddr_inarp address{};
    address.sin_len = sizeof address;
    address.sin_family = AF_INET;
    // row.address is in host order, and the sockaddr wants it in network order.
    address.sin_addr.s_addr = htonl(row.address);

    bool complete = row.type != 2;  // an invalid row is an entry still being resolved
    std::string name = interfaceName.substr(0, 16);
    // The link block is built in place: room for the fixed fields up to sdl_data, then the name
    // cut to 16 bytes, then the 6-byte hardware address only for a complete entry.
    std::vector<uint8_t> link(offsetof(sockaddr_dl, sdl_data));
    Append(link, name.data(), name.size());
    if (complete) Append(link, row.mac.data(), row.mac.size());
    // Short blocks grow to the struct's full 20 bytes. For example, "en0" with a hardware address
    // is 8+3+6 = 17 bytes and is padded to 20, while "bridge100" gives 23 and stays 23.
    if (link.size() < sizeof(sockaddr_dl)) link.resize(sizeof(sockaddr_dl));
    sockaddr_dl header{};
    header.sdl_len = static_cast<uint8_t>(link.size());
    header.sdl_family = AF_LINK;
    header.sdl_index = static_cast<uint16_t>(row.index);
    header.sdl_type = 6;  // Ethernet
    header.sdl_nlen = static_cast<uint8_t>(name.size());
    header.sdl_alen = complete ? 6 : 0;
    // Only the fixed fields are copied over, so the name and hardware address already appended
    // stay in place. sdl_len was taken before the rounding below, so for "bridge100" the block
    // records 23 but 24 bytes are emitted.
    std::memcpy(link.data(), &header, offsetof(sockaddr_dl, sdl_data));
    link.resize(RoundUp4(link.size()));

    rt_msghdr message{};
    message.rtm_version = RTM_VERSION;
    message.rtm_type = RTM_GET;
    message.rtm_index = static_cast<uint16_t>(row.index);
    message.rtm_flags = RTF_LLINFO | 0x1 /* up */ | 0x4 /* host */;
    message.rtm_addrs = 0x1 | 0x2;  // destination and gateway
    // rtm_msglen counts the header, the padded inet address and the padded link block, exactly the
    // bytes appended below.
    message.rtm_msglen = static_cast<uint16_t>(sizeof message + RoundUp4(sizeof address) + link.size());
    std::vector<uint8_t> out;
    Append(out, &message, sizeof message);
    Append(out, &address, sizeof address);
    // This pads the inet address out to its 4-byte boundary so the link block starts where
    // rtm_msglen expects it.
    out.resize(sizeof message + RoundUp4(sizeof address));
    Append(out, link.data(), link.size());
    return out;
}

// The dump; the switches that break it act on reads only.
std::vector<uint8_t> Dump(sim::Machine& machine, bool reading) {
    sim::Network& network = machine.State<sim::Network>();
    std::vector<std::vector<uint8_t>> messages;
    for (const sim::ArpRow& row : network.ArpTable()) {
        auto adapter = network.FindByIndex(row.index);
        // An adapter with no BSD name, or a row with no adapter, is named "en" followed by its
        // index; index 3 gives "en3".
        std::string name = adapter && !adapter->bsdName.empty() ? adapter->bsdName : "en" + std::to_string(row.index);
        messages.push_back(Message(row, name));
    }
    // The switch is only consulted on a read with at least one message, so neither a size query
    // nor an empty table calls Take.
    if (reading && !messages.empty() && machine.failures().Take("sysctl:route-zero-length")) {
        std::vector<uint8_t>& broken = messages[messages.size() > 1 ? 1 : 0];
        // This zeroes the 2-byte rtm_msglen at the front of the second message, or of the only one
        // when there is just one.
        broken[0] = broken[1] = 0;
    }
    std::vector<uint8_t> dump;
    for (const auto& message : messages) dump.insert(dump.end(), message.begin(), message.end());
    // The dump loses the back half of its last message; a 128-byte last message shortens it by 64
    // bytes.
    if (reading && !messages.empty() && machine.failures().Take("sysctl:route-cut")) dump.resize(dump.size() - messages.back().size() / 2);
    return dump;
}

}  // namespace

int RouteSysctl(int* name, unsigned int length, void* old, size_t* oldLength, void* replacement) {
    // Only the ARP dump is served, and name[0] is not checked here; any other shape of name
    // answers ENOENT.
    if (length != 6 || name[1] != PF_ROUTE || name[2] != 0 || name[3] != AF_INET || name[4] != NET_RT_FLAGS ||
        name[5] != RTF_LLINFO)
        return hostmac::FailWith(ENOENT);
    if (replacement) return hostmac::FailWith(EPERM);
    if (!oldLength) return hostmac::FailWith(EFAULT);
    sim::Machine& machine = hostmac::CurrentMachine();
    // A null buffer is a size query: no switches are taken, and the answered size may be smaller
    // than a later read needs.
    if (!old) {
        // The size of the table as it is now; it may have grown by the time it is read.
        *oldLength = Dump(machine, false).size();
        return 0;
    }
    // This switch refuses the read before anything is built, as if the table had grown past the
    // size answered earlier.
    if (machine.failures().Take("sysctl:route-grown")) return hostmac::FailWith(ENOMEM);
    std::vector<uint8_t> dump = Dump(machine, true);
    // A buffer that is too short gets ENOMEM with nothing copied and *oldLength left as the caller
    // set it.
    if (*oldLength < dump.size()) return hostmac::FailWith(ENOMEM);
    std::memcpy(old, dump.data(), dump.size());
    *oldLength = dump.size();
    return 0;
}

}  // namespace posix
