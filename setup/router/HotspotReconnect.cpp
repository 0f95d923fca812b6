// Bringing the computer back onto the router after a change, and undoing a run. The decisions that
// need no network adapter live here; the adapter work (joining the router's network, waiting for an
// address, the factory reset's wait and reconnection) joins in ReconnectToHotspotAfterReboot and
// FactoryResetAndWait, which answer kHotspotNotImplemented until then, so that no caller takes a
// reconnection that did not happen for one that did.
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/SetupLog.h"
#include "setup/router/Hotspot.h"

namespace {

// A restart or an interruption of the LAN side drops the computer's link to the router; a WAN
// interruption alone does not.
constexpr uint32_t kLinkDroppingEffects = SideEffect::DeviceRestart | SideEffect::DhcpRestart |
                                          SideEffect::WiredInterruption | SideEffect::WirelessInterruption;

}  // namespace

int32_t Hotspot::ReconnectToHotspotAfterReboot(const Sxi::String&, const Sxi::String&, bool) {
    const int32_t result = kHotspotNotImplemented;
    SetupLog(LogError, "ReconnectToHotspotAfterReboot: failed with %1", ErrorCodeName(result));
    return result;
}

int32_t Hotspot::ReconnectToHotspotAfterSideEffects() {
    if ((sideEffects_ & kLinkDroppingEffects) == 0) {
        SetupLog(LogInfo, "ReconnectToHotspotAfterSideEffects: no side effects, so no reconnect needed");
        return 0;
    }
    const int32_t result = ReconnectToHotspotAfterReboot(ssid_, passphrase_, true);
    if (result >= 0) {
        SetupLog(LogInfo, "ReconnectToHotspotAfterSideEffects: succeeded!");
    } else {
        SetupLog(LogError, "ReconnectToHotspotAfterSideEffects: failed with %1", ErrorCodeName(result));
    }
    return result;
}

int32_t Hotspot::FactoryResetAndWait(bool) {
    const int32_t result = kHotspotNotImplemented;
    SetupLog(LogError, "FactoryResetAndWait: failed with %1", ErrorCodeName(result));
    return result;
}

int32_t Hotspot::UndoChanges() { return modified_ ? FactoryResetAndWait(false) : 0; }

int32_t Hotspot::UndoChangesAndReconnect() { return modified_ ? FactoryResetAndWait(true) : 0; }

void Hotspot::DeleteWirelessProfile(const Sxi::String&) {
    // The computer keeps Wi-Fi profiles only on a wireless router adapter, and none is known yet.
}

void Hotspot::DeleteFactoryProfile() {
    if (hasDeviceInfo_) DeleteWirelessProfile(factorySsid_);
}
