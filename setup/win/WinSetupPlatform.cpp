#include "setup/win/WinSetupPlatform.h"

#include "setup/engine/InternetCheck.h"
#include "setup/win/WinPPPoEConfig.h"
#include "sxi/win/system/Registry.h"

namespace {

// Where the system keeps the user's "automatically adjust clock for daylight saving time" switch,
// inverted: 1 means switched off.
constexpr char16_t kTimeZoneKey[] = u"SYSTEM\\ControlSet001\\Control\\TimeZoneInformation";
constexpr char16_t kDaylightDisabledValue[] = u"DisableAutoDaylightTimeSet";

}  // namespace

WinSetupPlatform& WinSetupPlatform::Instance() {
    static WinSetupPlatform platform;
    return platform;
}

std::unique_ptr<PPPoEConfig> WinSetupPlatform::CreatePPPoEConfig() { return std::make_unique<WinPPPoEConfig>(); }

int32_t WinSetupPlatform::HasInternetConnection() { return CheckInternetConnection(); }

bool WinSetupPlatform::IsDaylightAdjustmentDisabled() {
    // Read-only; a missing key or value, a value of another type and any failure count as "on".
    return Sxi::Registry::ReadDword(HKEY_LOCAL_MACHINE, kTimeZoneKey, kDaylightDisabledValue, 0) == 1;
}
