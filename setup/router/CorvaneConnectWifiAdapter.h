#pragma once
// CorvaneConnectWifiAdapter: the engine's Wi-Fi adapter class. The engine changes a wireless
// adapter only through it, so that a platform that needs a privileged process can route the
// changes there; on Windows its overrides call straight back into WirelessIpAdapter.
#include "sxi/win/net/WirelessIpAdapter.h"

class CorvaneConnectWifiAdapter : public Sxi::Networking::WirelessIpAdapter {
public:
    CorvaneConnectWifiAdapter() = default;
    // A view of the adapter (shares its record), with this class's overrides.
    CorvaneConnectWifiAdapter(const Sxi::Networking::WirelessIpAdapter& adapter)  // NOLINT: a view
        : WirelessIpAdapter(adapter) {}
    // A new record of the other adapter's type and id: the copy opens its own client handle and
    // gets its own back end on first use (the empty adapter for an empty id).
    CorvaneConnectWifiAdapter(const CorvaneConnectWifiAdapter& other) : WirelessIpAdapter(other.Type(), other.Id()) {}
    // Takes the other adapter's record.
    CorvaneConnectWifiAdapter& operator=(const CorvaneConnectWifiAdapter& other) = default;
    ~CorvaneConnectWifiAdapter() override = default;

    bool SetAutosave(bool enable) override;
};
