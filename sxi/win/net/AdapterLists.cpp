// The typed adapter lists, views over Adapter::EnumerateAdapters. Portable code, built with the
// Windows half until the Mac half has its EnumerateAdapters.
#include "sxi/win/net/IpNetworkAdapter.h"
#include "sxi/win/net/WiredIpAdapter.h"

namespace Sxi::Networking {

namespace {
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
    return ViewsOf<WiredIpAdapter>(EnumerateAdapters(kAdapterWiredIp));
}

}  // namespace Sxi::Networking
