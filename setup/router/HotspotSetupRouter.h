/*
 * Adapts Hotspot to the SetupRouter interface that the setup engine calls. Every override forwards
 * its arguments unchanged to the wrapped Hotspot and returns its answer, so behaviour, result
 * codes and out-parameters are Hotspot's own. The adapter holds no state besides one reference.
 * Several adapters around the same Hotspot therefore act as one, and which one is installed only
 * matters for the Hotspot it wraps.
 */
#pragma once
// The router object as the setup run and the wizard see it (SetupRouter). Whoever starts a run
// installs one: SetupRouter::Install(&HotspotSetupRouter::ForInstance()).
#include "setup/engine/SetupRouter.h"
#include "setup/router/Hotspot.h"

class HotspotSetupRouter : public SetupRouter {
public:
    // Stores only a reference, so the Hotspot must outlive this object; ForInstance pairs it with
    // the process's Hotspot::Instance().
    explicit HotspotSetupRouter(Hotspot& hotspot) : hotspot_(hotspot) {}

    // The one that serves the process's router object (Hotspot::Instance).
    static HotspotSetupRouter& ForInstance();

    void SetSetupThread(ThreadInterface* thread) override { hotspot_.SetSetupThread(thread); }
    void DeleteFactoryProfile() override { hotspot_.DeleteFactoryProfile(); }
    int32_t UndoChanges() override { return hotspot_.UndoChanges(); }
    int32_t UndoChangesAndReconnect() override { return hotspot_.UndoChangesAndReconnect(); }
    void DeleteDevice() override { hotspot_.DeleteDevice(); }
    bool HasDeviceInfo() override { return hotspot_.HasDeviceInfo(); }
    bool IsAdminPasswordAccepted() override { return hotspot_.IsAdminPasswordAccepted(); }
    Sxi::String GetModelNumber() override { return hotspot_.GetModelNumber(); }
    Sxi::String GetSerialNumber() override { return hotspot_.GetSerialNumber(); }
    Sxi::String GetFirmwareVersion() override { return hotspot_.GetFirmwareVersion(); }
    Sxi::String GetSsid() override { return hotspot_.GetSsid(); }
    Sxi::String GetPassphrase() override { return hotspot_.GetPassphrase(); }
    // Hotspot writes the three outputs only when its status query succeeds (or a simulation switch
    // is set), so callers should initialize them before the call.
    int32_t GetWanStatus(bool& detecting, int32_t& wanStatus, int32_t& wanType) override {
        return hotspot_.GetWanStatus(detecting, wanStatus, wanType);
    }
    int32_t DiscoverDevice() override { return hotspot_.DiscoverDevice(); }
    bool FlushDnsCache() override { return hotspot_.FlushDnsCache(); }
    int32_t ReconnectToHotspotAfterReboot(const Sxi::String& ssid, const Sxi::String& passphrase,
                                          bool saveProfile) override {
        return hotspot_.ReconnectToHotspotAfterReboot(ssid, passphrase, saveProfile);
    }

private:
    // Non-owning, and never reseated after construction.
    Hotspot& hotspot_;
};
