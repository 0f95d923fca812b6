// The Mac's ARP table: read through the routing sysctl, cleared with the system's arp tool (whole,
// or one interface from Mac OS X 10.6 on).
#include <cerrno>
#include <vector>

#include "host/mac/posix_process.h"
#include "host/mac/posix_route.h"
#include "sxi/core/System.h"
#include "sxi/core/Task.h"
#include "sxi/core/Trace.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "sxi/mac/net/ArpRecords.h"

namespace Sxi::Networking {

namespace {

// The table may grow between asking its size and reading it: each try asks again and leaves room.
constexpr int kReadTries = 4;

Array<ArpEntry> ReadTable(const Ip4Address* address, const Ip4Address* mask) {
    int name[6] = {posix::CTL_NET, posix::PF_ROUTE, 0, AF_INET, posix::NET_RT_FLAGS, posix::RTF_LLINFO};
    for (int attempt = 0; attempt < kReadTries; ++attempt) {
        size_t size = 0;
        if (posix::sysctl(name, 6, nullptr, &size, nullptr, 0) != 0) return {};
        size += attempt * (size / 2 + 512);
        std::vector<uint8_t> buffer(size);
        if (posix::sysctl(name, 6, buffer.data(), &size, nullptr, 0) == 0)
            return ReadArpRecords(buffer.data(), size, address, mask);
        if (errno != ENOMEM) return {};
    }
    return {};
}

// "arp -d [-i NAME] -a"; an empty name clears every interface.
bool ClearArp(const String& interfaceName) {
    if (!interfaceName.IsEmpty() && System::OsKind() <= System::kOsMac10_5) {
        Trace(0, "Clearing the ARP table for a specific adapter only supported on Mac's 10.6 or newer");
        return false;
    }
    Array<String> arguments;
    arguments.Append(String("-d"));
    if (!interfaceName.IsEmpty()) {
        arguments.Append(String("-i"));
        arguments.Append(interfaceName);
    }
    arguments.Append(String("-a"));
    Io::Task task(String("/usr/sbin/arp"), arguments);
    if (task.RunAndWait() == 0) {
        Trace(0, "/usr/sbin/arp never launched!");
        return false;
    }
    if (task.ExitCode() != 0) {
        Trace(0, "Clearing the ARP table exited with code: '%1'", task.ExitCode());
        return false;
    }
    if (!task.StandardError().IsEmpty()) {
        Trace(0, "Clearing the ARP table failed with error: '%1'", task.StandardError());
        return false;
    }
    return true;
}

}  // namespace

Array<ArpEntry> IpNetworkAdapter::GetArpTable() { return ReadTable(nullptr, nullptr); }

Array<ArpEntry> IpNetworkAdapter::GetArpTable(const Ip4Address& address, const Ip4Address& mask) {
    if (address.IsNull() || mask.IsInvalidSubnetMask()) return {};
    return ReadTable(&address, &mask);
}

bool IpNetworkAdapter::ClearArpTable() { return ClearArp(String()); }

bool IpNetworkAdapter::ClearAdapterArpTable() const {
    String name = GetBsdName(Id());
    if (name.IsEmpty()) return false;
    return ClearArp(name);
}

}  // namespace Sxi::Networking
