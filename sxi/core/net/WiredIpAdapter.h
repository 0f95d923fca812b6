#pragma once
// Sxi::Networking::WiredIpAdapter: an Ethernet adapter (type 0x41). It adds no operation of its own;
// the setup engine derives its wired adapter class from it.
#include "sxi/core/net/IpNetworkAdapter.h"

namespace Sxi::Networking {

class WiredIpAdapter : public IpNetworkAdapter {
public:
    WiredIpAdapter() = default;
    WiredIpAdapter(AdapterType type, const String& id) : IpNetworkAdapter(type, id) {}
    // A view of any IP adapter (shares its record; the type is not checked).
    WiredIpAdapter(const IpNetworkAdapter& adapter) : IpNetworkAdapter(adapter) {}  // NOLINT: a view
    // The adapter of this id as a wired IP adapter (type 0x41), without classification.
    static WiredIpAdapter FromId(const String& id) { return WiredIpAdapter(kAdapterWiredIp, id); }
    // The present wired IP adapters (mask 0x41), in the system's order.
    static Array<WiredIpAdapter> EnumerateWiredAdapters();
};

}  // namespace Sxi::Networking
