#include "setup/router/CorvaneConnectWiredAdapter.h"

bool CorvaneConnectWiredAdapter::SetEnabled(bool enable) { return Adapter::SetEnabled(enable); }

bool CorvaneConnectWiredAdapter::EnableDhcp() { return IpNetworkAdapter::EnableDhcp(); }

bool CorvaneConnectWiredAdapter::RefreshDhcpLease() { return IpNetworkAdapter::RefreshDhcpLease(); }

bool CorvaneConnectWiredAdapter::FlushDnsCache() { return IpNetworkAdapter::FlushDnsCache(); }
