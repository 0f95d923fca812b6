#include "setup/win/WinSetupPlatform.h"

#include "setup/win/WinInternetCheck.h"
#include "setup/win/WinPPPoEConfig.h"

WinSetupPlatform& WinSetupPlatform::Instance() {
    static WinSetupPlatform platform;
    return platform;
}

std::unique_ptr<PPPoEConfig> WinSetupPlatform::CreatePPPoEConfig() { return std::make_unique<WinPPPoEConfig>(); }

int32_t WinSetupPlatform::HasInternetConnection() { return CheckInternetConnection(); }
