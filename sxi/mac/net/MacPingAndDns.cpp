// Waking a subnet with the system's ping tool, and flushing the DNS cache with dscacheutil (root
// only). The Mac has no network list and no connection indexes: those answer their null values.
#include "sxi/core/System.h"
#include "sxi/core/Task.h"
#include "sxi/core/Trace.h"
#include "sxi/core/net/IpNetworkAdapter.h"

namespace Sxi::Networking {

namespace {

// Started and ended with 0.
bool RanCleanly(Io::Task& task) { return task.RunAndWait() != 0 && task.ExitCode() == 0; }

}  // namespace

bool IpNetworkAdapter::Ping(TimeSpan timeout) const { return Ping(GetGateway(), GetSubnetMask(), timeout); }

bool IpNetworkAdapter::Ping(const Ip4Address& address, const Ip4Address& mask, TimeSpan timeout) {
    if (address.IsNull() || mask.IsInvalidSubnetMask() || timeout.Milliseconds() <= 0) return false;
    int64_t seconds = (timeout.Milliseconds() + 999) / 1000;
    uint8_t broadcast[4];
    for (int i = 0; i < 4; ++i)
        broadcast[i] = static_cast<uint8_t>((address.Bytes()[i] & mask.Bytes()[i]) | static_cast<uint8_t>(~mask.Bytes()[i]));
    Array<String> arguments;
    arguments.Append(String("-t"));
    arguments.Append(String::Number(seconds));
    arguments.Append(Ip4Address(broadcast).ToString());
    Io::Task task(String("/sbin/ping"), arguments);
    return RanCleanly(task);
}

bool IpNetworkAdapter::FlushDnsCache() {
    // Root rights: the effective user and group are both root.
    if (!System::IsElevatedAdmin()) {
        Trace(0, "Permission Denied when attempting to call FlushDnsCache!");
        return false;
    }
    Array<String> arguments;
    arguments.Append(String("-flushcache"));
    Io::Task task(String("/usr/bin/dscacheutil"), arguments);
    return RanCleanly(task);
}

String IpNetworkAdapter::GetConnectionName() const { return String(); }
int IpNetworkAdapter::ClearArpTable(int32_t) { return -1; }
Network IpNetworkAdapter::FindNetwork() const { return Network(); }
Network IpNetworkAdapter::WaitForIdentifiedNetwork(TimeSpan) const { return Network(); }

}  // namespace Sxi::Networking
