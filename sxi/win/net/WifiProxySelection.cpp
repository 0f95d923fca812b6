// Which Wi-Fi back end a wireless adapter gets on Windows: the one of the WLAN API version its
// client handle negotiated (1 on Windows XP SP3, 2 from Vista), else the null proxy.
#include "host/win/wlanapi.h"
#include "sxi/core/Trace.h"
#include "sxi/win/net/WLanClientHandle.h"
#include "sxi/win/net/WinWifiProxy.h"
#include "sxi/win/net/WinWLanAPI1PlatformProxy.h"
#include "sxi/win/net/WinWLanAPI2Proxy.h"
#include "sxi/core/net/WirelessIpAdapter.h"

namespace Sxi::Networking {

namespace {

void DeleteProxy(WifiProxy* proxy) { delete proxy; }
void DeletePlatformData(AdapterPlatformData* data) { delete data; }

// A handle from before the service stopped is no longer known to it: every call with it fails
// for good. Such a handle is given up (with its back end), so that the adapter opens a new one and
// works again as soon as the service runs.
bool IsStale(const WLanClientHandle& handle) {
    PWLAN_INTERFACE_INFO_LIST interfaces = nullptr;
    DWORD error = WlanEnumInterfaces(handle.Handle(), nullptr, &interfaces);
    if (interfaces) WlanFreeMemory(interfaces);
    return error == ERROR_INVALID_HANDLE || error == ERROR_SERVICE_NOT_ACTIVE;
}

}  // namespace

// A new back end for the handle's API version; the shared null proxy for any other version or
// without an id.
WifiProxy* SelectWifiProxy(const String& adapterId, WLanClientHandle* handle) {
    if (!adapterId.IsEmpty() && handle) {
        if (handle->Version() == 1) return new WinWLanAPI1PlatformProxy(adapterId, handle);
        if (handle->Version() == 2) return new WinWLanAPI2Proxy(adapterId, handle);
    }
    Trace(1, "No Wireless API proxy found!  All WirelessIpAdapter calls will return the default failure/false values!");
    return NullWifiProxy::Instance();
}

WLanClientHandle& ClientHandleOf(AdapterData& data) {
    if (!data.platform) data.platform = {new AdapterPlatformData(), &DeletePlatformData};
    if (!data.platform->clientHandle) data.platform->clientHandle = std::make_unique<WLanClientHandle>();
    return *data.platform->clientHandle;
}

WifiProxy* EnsureWifiProxy(AdapterData& data, const String& adapterId) {
    if (data.platform && data.platform->clientHandle && data.platform->clientHandle->IsOpen() &&
        IsStale(*data.platform->clientHandle)) {
        data.wifiProxy.reset();
        data.platform->clientHandle.reset();
    }
    WLanClientHandle& handle = ClientHandleOf(data);
    // A handle that is closed is opened again on every call, so that an adapter starts working as
    // soon as the wireless service comes up; a back end of an earlier handle goes with it.
    if (!handle.IsOpen() && handle.Open()) data.wifiProxy.reset();
    if (handle.IsOpen() && !data.wifiProxy) {
        WifiProxy* proxy = SelectWifiProxy(adapterId, &handle);
        data.wifiProxy = {proxy, proxy == NullWifiProxy::Instance() ? &NullWifiProxy::NoDelete : &DeleteProxy};
    }
    if (!data.wifiProxy) Trace(0, "Failed to EnsureWifiProxy!!!");
    return data.wifiProxy.get();
}

}  // namespace Sxi::Networking
