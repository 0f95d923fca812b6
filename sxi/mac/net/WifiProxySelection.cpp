// The Mac's Wi-Fi back end of a wireless adapter: chosen on the adapter's first wireless call by
// the CoreWLAN framework it loads (on 10.6 and later), kept in the adapter's record.
#include <cmath>

#include "sxi/core/System.h"
#include "sxi/core/Trace.h"
#include "sxi/core/net/WirelessIpAdapter.h"
#include "sxi/mac/net/MacAdapterData.h"
#include "sxi/mac/net/Mac10_5WifiProxy.h"
#include "sxi/mac/net/MacCoreWLan1Proxy.h"
#include "sxi/mac/net/MacCoreWLan2Proxy.h"
#include "sxi/mac/net/WifiBackEnd.h"

namespace Sxi::Networking {

namespace {

constexpr int kReleaseMac10_5 = 5;

void DeleteProxy(WifiProxy* proxy) { delete proxy; }
void DeletePlatformData(AdapterPlatformData* data) { delete data; }

}  // namespace

const char* MacWifiBackEndName(MacWifiBackEnd backEnd) {
    switch (backEnd) {
    case MacWifiBackEnd::CoreWlan2: return "MacCoreWLan2Proxy";
    case MacWifiBackEnd::CoreWlan1: return "MacCoreWLan1Proxy";
    case MacWifiBackEnd::MacOs10_5: return "Mac10_5WifiProxy";
    case MacWifiBackEnd::None: break;
    }
    return "NullWifiProxy";
}

MacWifiBackEnd ChooseWifiBackEnd(const String& adapterId, const CoreWlanLibrary* library, int osRelease) {
    if (adapterId.IsEmpty() || !library) return MacWifiBackEnd::None;
    const double version = library->version;
    const double generation = std::trunc(version / 100.0) * 100.0;
    if (generation == 200.0) return MacWifiBackEnd::CoreWlan2;
    if (generation == 100.0) return MacWifiBackEnd::CoreWlan1;
    if (version == 0.0 && osRelease == kReleaseMac10_5) return MacWifiBackEnd::MacOs10_5;
    return MacWifiBackEnd::None;
}

WifiProxy* SelectWifiProxy(const String& adapterId, CoreWlanLibrary* library) {
    MacWifiBackEnd choice = ChooseWifiBackEnd(adapterId, library, System::OsKind());
    if (choice == MacWifiBackEnd::CoreWlan2) return new MacCoreWLan2Proxy(adapterId, library);
    if (choice == MacWifiBackEnd::CoreWlan1) return new MacCoreWLan1Proxy(adapterId, library);
    if (choice == MacWifiBackEnd::MacOs10_5) return new Mac10_5WifiProxy(adapterId, library);
    Trace(1, "No Wireless API proxy found!  All WirelessIpAdapter calls will return the default failure/false values!");
    return NullWifiProxy::Instance();
}

CoreWlanLibrary& CoreWlanLibraryOf(AdapterData& data) {
    if (!data.platform) data.platform = {new AdapterPlatformData(), &DeletePlatformData};
    return data.platform->library;
}

WifiProxy* EnsureWifiProxy(AdapterData& data, const String& adapterId) {
    CoreWlanLibrary& library = CoreWlanLibraryOf(data);
    const bool coreWlanRelease = System::OsKind() > kReleaseMac10_5;
    // While the framework is not loaded every call tries again; a load replaces the back end,
    // which is then chosen anew for the version found.
    if (coreWlanRelease && !library.handle && LoadCoreWlanVersion(library)) data.wifiProxy.reset();
    if ((!coreWlanRelease || library.handle) && !data.wifiProxy) {
        WifiProxy* proxy = SelectWifiProxy(adapterId, &library);
        data.wifiProxy = {proxy, proxy == NullWifiProxy::Instance() ? &NullWifiProxy::NoDelete : &DeleteProxy};
    }
    if (!data.wifiProxy) Trace(0, "Failed to EnsureWifiProxy!!!");
    return data.wifiProxy.get();
}

}  // namespace Sxi::Networking
