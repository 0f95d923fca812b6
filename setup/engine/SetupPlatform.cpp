// The installed platform services of the steps and their null stand-in.
#include "setup/engine/SetupPlatform.h"

#include <atomic>

#include "setup/engine/SetupLog.h"

namespace {

constexpr int32_t kNotImplemented = static_cast<int32_t>(0x80004001u);  // E_NOTIMPL

// One flag per operation of the null platform: its error line is written once, so that a step
// that asks again and again does not fill the log.
enum NullOperation { PPPoEInitialize, PPPoEHangUp, InternetCheck, kNullOperationCount };
std::atomic<bool> g_reported[kNullOperationCount];

int32_t NotAvailable(NullOperation operation, const char* name) {
    if (!g_reported[operation].exchange(true))
        SetupLog(LogError, "SetupPlatform: %1 is not available: no platform services are installed.", name);
    return kNotImplemented;
}

class NullPPPoEConfig : public PPPoEConfig {
public:
    int32_t Initialize() override { return NotAvailable(PPPoEInitialize, "PPPoEConfig::Initialize"); }
    int32_t HangUpConnection() override { return NotAvailable(PPPoEHangUp, "PPPoEConfig::HangUpConnection"); }
};

class NullPlatform : public SetupPlatform {
public:
    std::unique_ptr<PPPoEConfig> CreatePPPoEConfig() override { return std::make_unique<NullPPPoEConfig>(); }
    int32_t HasInternetConnection() override {
        (void)NotAvailable(InternetCheck, "HasInternetConnection");
        return 1;
    }
};

NullPlatform g_nullPlatform;
std::atomic<SetupPlatform*> g_platform{nullptr};

}  // namespace

SetupPlatform& SetupPlatform::Instance() {
    SetupPlatform* platform = g_platform.load();
    return platform ? *platform : g_nullPlatform;
}

void SetupPlatform::Install(SetupPlatform* platform) {
    g_platform.store(platform);
    // A new installation starts a new account of what is missing.
    for (auto& reported : g_reported) reported.store(false);
}
