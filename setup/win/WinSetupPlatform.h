#pragma once
// The Windows program's platform services for the steps (SetupPlatform). The program installs it at
// start-up: SetupPlatform::Install(&WinSetupPlatform::Instance()).
#include "setup/engine/SetupPlatform.h"

class WinSetupPlatform : public SetupPlatform {
public:
    // The process's one Windows platform.
    static WinSetupPlatform& Instance();

    std::unique_ptr<PPPoEConfig> CreatePPPoEConfig() override;
    int32_t HasInternetConnection() override;
    // "DisableAutoDaylightTimeSet" of the local machine's time-zone key is 1.
    bool IsDaylightAdjustmentDisabled() override;
};
