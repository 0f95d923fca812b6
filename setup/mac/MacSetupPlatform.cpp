/*
 * Provides the Mac's SetupPlatform services. These are a single function-local static instance, a
 * PPPoE config whose hang-up disconnects the PPP connections and returns 0, the shared internet
 * check, a shortcut hook that the program sets, and the four Mac metrics.
 */
#include "setup/mac/MacSetupPlatform.h"

#include "setup/engine/InternetCheck.h"
#include "setup/engine/SetupMetrics.h"
#include "setup/mac/MacMetricValues.h"
#include "setup/router/AutosaveSuspension.h"

namespace {

// The Mac has no dial-up connection of its own to find: the hang-up goes over every PPP service.
class MacPppConnections : public PPPoEConfig {
public:
    int32_t Initialize() override { return 0; }
    int32_t HangUpConnection() override {
        DisconnectPppConnections();
        return 0;
    }
};

}  // namespace

MacSetupPlatform& MacSetupPlatform::Instance() {
    static MacSetupPlatform platform;
    return platform;
}

std::unique_ptr<PPPoEConfig> MacSetupPlatform::CreatePPPoEConfig() { return std::make_unique<MacPppConnections>(); }

int32_t MacSetupPlatform::HasInternetConnection() { return CheckInternetConnection(); }

bool MacSetupPlatform::CreateOwnShortcut() {
    // Without a hook set nothing runs, and false tells the caller that no shortcut was made.
    if (!createShortcut) return false;
    createShortcut();
    return true;
}

// True means the key is one of the platform's own, and false hands every other key back to the
// caller. Only the architecture can come back absent, when Gestalt fails; the other three are
// always present.
bool MacSetupPlatform::OwnMetricValue(int32_t key, bool& present, Sxi::String& text) {
    switch (key) {
    case MetricKey::BuildType: text = macsetup::GetBuildTypeMetric(); present = true; return true;
    case MetricKey::OsMajorVersion: text = macsetup::GetOsMajorVersionMetric(); present = true; return true;
    case MetricKey::ServicePack: text = macsetup::GetOsMinorVersionMetric(); present = true; return true;
    case MetricKey::OsArchitecture: present = macsetup::GetProcessorMetric(text); return true;
    default: return false;
    }
}
