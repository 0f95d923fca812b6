/*
 * Routes the wired adapter's switching, DHCP and DNS-flush calls to the installed privileged
 * commands, where a result of 0 means success. Without installed commands, each call falls back to
 * the Adapter or IpNetworkAdapter base.
 */
#include "setup/router/CorvaneConnectWiredAdapter.h"

#include "setup/router/PrivilegedAdapterCommands.h"

// Installed() is checked on every call, so commands installed after this object was made still
// take the call.
bool CorvaneConnectWiredAdapter::SetEnabled(bool enable) {
    if (PrivilegedAdapterCommands* commands = PrivilegedAdapterCommands::Installed())
        return commands->Enable(Id(), enable) == 0;
    return Adapter::SetEnabled(enable);
}

bool CorvaneConnectWiredAdapter::EnableDhcp() {
    if (PrivilegedAdapterCommands* commands = PrivilegedAdapterCommands::Installed()) return commands->EnableDhcp(Id()) == 0;
    return IpNetworkAdapter::EnableDhcp();
}

bool CorvaneConnectWiredAdapter::RefreshDhcpLease() {
    if (PrivilegedAdapterCommands* commands = PrivilegedAdapterCommands::Installed()) return commands->RefreshDhcp(Id()) == 0;
    return IpNetworkAdapter::RefreshDhcpLease();
}

bool CorvaneConnectWiredAdapter::FlushDnsCache() {
    if (PrivilegedAdapterCommands* commands = PrivilegedAdapterCommands::Installed())
        return commands->FlushDnsCache(Id()) == 0;
    return IpNetworkAdapter::FlushDnsCache();
}
