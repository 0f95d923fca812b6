/*
 * Serves PcTimeSettings::Instance(): the installed answer if one is set, otherwise a built-in one
 * that reads the local zone through Sxi::TimeZone and the daylight switch from SetupPlatform. The
 * pointer is atomic, so installing and looking up may happen on different threads.
 */
#include "setup/router/PcTimeSettings.h"

#include <atomic>

#include "setup/engine/SetupPlatform.h"
#include "sxi/core/TimeZone.h"

namespace {

class LocalZoneSettings : public PcTimeSettings {
public:
    bool StandardOffsetMinutes(int32_t& minutes) override {
        const Sxi::TimeZone zone = Sxi::TimeZone::Local();
        if (zone.IsNull()) return false;
        minutes = zone.StandardOffset();
        return true;
    }
    bool IsDaylightAdjustmentDisabled() override { return SetupPlatform::Instance().IsDaylightAdjustmentDisabled(); }
};

LocalZoneSettings g_localZone;
std::atomic<PcTimeSettings*> g_installed{nullptr};

}  // namespace

PcTimeSettings& PcTimeSettings::Instance() {
    PcTimeSettings* installed = g_installed.load();
    return installed ? *installed : g_localZone;
}

void PcTimeSettings::Install(PcTimeSettings* settings) { g_installed.store(settings); }
