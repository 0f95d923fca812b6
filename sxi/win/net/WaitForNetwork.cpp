// Waiting until the system has identified the network behind an adapter (Windows Vista and later).
#include <algorithm>

#include "host/win/time.h"
#include "sxi/core/Trace.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "sxi/core/System.h"

namespace Sxi::Networking {

// Polls until the adapter is connected with a usable IP address and its network's class is
// identified or unidentified, then returns that network; otherwise the null network.
Network IpNetworkAdapter::WaitForIdentifiedNetwork(TimeSpan timeout) const {
    // A negative timeout, an empty adapter or a system before Vista gives the null network without
    // waiting.
    if (IsEmpty() || System::OsKind() < System::kOsWindowsVista || timeout.Milliseconds() < 0) return {};
    // The tick count, not the clock: a change of the clock must neither end nor stretch the wait.
    const uint64_t start = GetTickCount64();
    // The poll interval; a zero timeout checks once and then returns.
    int64_t slice = 500;
    for (;;) {
        if (IsConnected() && GetIpAddress().IsUsable()) {
            Trace(2, "WaitForIdentifiedNetwork: Adapter (%1) connected", Id());
            Network network = FindNetwork();
            if (!network.IsNull()) {
                Trace(2, "WaitForIdentifiedNetwork: INetwork (%2) found for adapter %1", Id(), network.Id().ToString());
                int networkClass = network.GetNetworkClass();
                if (networkClass == kNetworkClassIdentified || networkClass == kNetworkClassUnidentified) {
                    Trace(2, "WaitForIdentifiedNetwork: INetwork (%1) state ready (%2)", network.Id().ToString(),
                          networkClass);
                    return network;
                }
                Trace(2, "WaitForIdentifiedNetwork: INetwork (%1) state not ready (%2)", network.Id().ToString(),
                      networkClass);
            } else {
                Trace(2, "WaitForIdentifiedNetwork: INetwork not found for adapter %1", Id());
            }
        } else {
            Trace(2, "WaitForIdentifiedNetwork: Adapter (%1) not yet connected", Id());
        }
        // Unsigned subtraction of tick counts gives the elapsed milliseconds.
        const int64_t elapsed = static_cast<int64_t>(GetTickCount64() - start);
        if (elapsed >= timeout.Milliseconds()) {
            Trace(2, "WaitForIdentifiedNetwork: Timed out");
            return {};
        }
        // The last sleep is cut to the time left: timeout 1200, elapsed 1000 sleeps 200.
        slice = std::min(slice, timeout.Milliseconds() - elapsed);
        Sleep(static_cast<DWORD>(slice));
    }
}

}  // namespace Sxi::Networking
