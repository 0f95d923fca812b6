#pragma once
// The Mac program's platform services for the steps (SetupPlatform). The program installs it at
// start-up: SetupPlatform::Install(&MacSetupPlatform::Instance()).
//
// The wiring step's hang-up switches every enabled PPP service off and on again through the
// adapter classes (so through the daemon, DisconnectPppConnections); the internet check is the
// shared one, its DNS flush the daemon's. The Mac keeps no switch for daylight-saving adjustment.
#include "setup/engine/SetupPlatform.h"

class MacSetupPlatform : public SetupPlatform {
public:
    static MacSetupPlatform& Instance();

    std::unique_ptr<PPPoEConfig> CreatePPPoEConfig() override;
    int32_t HasInternetConnection() override;
};
