#pragma once
// Sxi::Networking::WinWifiProxy: the base of the Windows Wi-Fi back ends, which work over the
// adapter's WLAN client handle (kept in the adapter's record, not owned here); and the Windows part
// of an adapter's record, which owns that handle. Windows-only.
#include <memory>

#include "sxi/core/net/Adapter.h"
#include "sxi/core/net/WifiProxy.h"
#include "sxi/win/net/WLanClientHandle.h"

namespace Sxi::Networking {

// What a Windows adapter's record keeps beside its back end: the client handle the back end was
// chosen for. Deleted after the back end.
struct AdapterPlatformData {
    std::unique_ptr<WLanClientHandle> clientHandle;
};

class WinWifiProxy : public WifiProxy {
public:
    WinWifiProxy(const String& adapterId, WLanClientHandle* clientHandle)
        : WifiProxy(adapterId), clientHandle_(clientHandle) {}

    WLanClientHandle* ClientHandle() const { return clientHandle_; }

private:
    WLanClientHandle* const clientHandle_;
};

// The record's client handle, made (closed) on first use.
WLanClientHandle& ClientHandleOf(AdapterData& data);

}  // namespace Sxi::Networking
