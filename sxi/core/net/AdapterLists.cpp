// The typed adapter lists, views over Adapter::EnumerateAdapters.
#include "sxi/core/net/IpNetworkAdapter.h"
#include "sxi/core/net/WiredIpAdapter.h"

namespace Sxi::Networking {

namespace {
// Wraps each adapter in a View that shares its record, without checking the type, and keeps the
// input order.
template <class View>
Array<View> ViewsOf(const Array<Adapter>& adapters) {
    Array<View> views;
    for (const Adapter& adapter : adapters) views.Append(View(adapter));
    return views;
}
}  // namespace

Array<IpNetworkAdapter> IpNetworkAdapter::EnumerateIpAdapters() {
    return ViewsOf<IpNetworkAdapter>(EnumerateAdapters(kAdapterIp));
}

Array<WiredIpAdapter> WiredIpAdapter::EnumerateWiredAdapters() {
    // Mask 0x41 needs both the IP and the wired bit, so a wireless IP adapter (0x81) is left out.
    return ViewsOf<WiredIpAdapter>(EnumerateAdapters(kAdapterWiredIp));
}

}  // namespace Sxi::Networking
