#pragma once
// The Mac program's platform services for the steps (SetupPlatform). The program installs it at
// start-up: SetupPlatform::Install(&MacSetupPlatform::Instance()).
//
// The wiring step's hang-up switches every enabled PPP service off and on again through the
// adapter classes (so through the daemon, DisconnectPppConnections); the internet check is the
// shared one, its DNS flush the daemon's; the shortcut is the program's web-location file. The Mac
// keeps no switch for daylight-saving adjustment.
#include <functional>

#include "setup/engine/SetupPlatform.h"

class MacSetupPlatform : public SetupPlatform {
public:
    static MacSetupPlatform& Instance();

    std::unique_ptr<PPPoEConfig> CreatePPPoEConfig() override;
    int32_t HasInternetConnection() override;
    // The program's web-location shortcut (set by the program); true once it ran, false without one.
    bool CreateOwnShortcut() override;
    // "bt", "osv1", "osv2" and "osarch" (MacMetricValues.h).
    bool OwnMetricValue(int32_t key, bool& present, Sxi::String& text) override;

    std::function<void()> createShortcut;
};
