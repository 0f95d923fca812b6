#include "setup/router/CorvaneConnectWifiAdapter.h"

bool CorvaneConnectWifiAdapter::SetAutosave(bool enable) { return WirelessIpAdapter::SetAutosave(enable); }
