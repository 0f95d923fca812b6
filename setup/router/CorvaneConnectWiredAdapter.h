#pragma once
// CorvaneConnectWiredAdapter: the setup's own view of a wired adapter. Every change the setup makes
// to a wired adapter (switching it, DHCP, the DNS flush) goes through this class, so that a platform
// which needs a privileged helper for them can route them there (PrivilegedAdapterCommands.h); on
// Windows they pass straight to the adapter classes. Like its base it is a value sharing the adapter's record.
#include "sxi/core/String.h"
#include "sxi/core/net/WiredIpAdapter.h"

class CorvaneConnectWiredAdapter : public Sxi::Networking::WiredIpAdapter {
public:
    CorvaneConnectWiredAdapter() = default;
    // A view of an IP adapter (the router adapter, a listed adapter); shares its record.
    CorvaneConnectWiredAdapter(const Sxi::Networking::IpNetworkAdapter& adapter)  // NOLINT: a view
        : WiredIpAdapter(adapter) {}
    CorvaneConnectWiredAdapter(Sxi::Networking::AdapterType type, const Sxi::String& id) : WiredIpAdapter(type, id) {}
    // The wired adapter of this id (type 0x41).
    explicit CorvaneConnectWiredAdapter(const Sxi::String& id) : WiredIpAdapter(WiredIpAdapter::FromId(id)) {}
    CorvaneConnectWiredAdapter(const CorvaneConnectWiredAdapter&) = default;
    CorvaneConnectWiredAdapter& operator=(const CorvaneConnectWiredAdapter&) = default;
    ~CorvaneConnectWiredAdapter() override = default;

    bool SetEnabled(bool enable);
    bool EnableDhcp();
    bool RefreshDhcpLease();
    // The system's DNS resolver cache (one for every adapter).
    bool FlushDnsCache();
};
