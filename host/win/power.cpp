// Power status and power-setting notifications of the Windows stand-in.
#include "host/win/power.h"

#include <cstddef>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Power.h"
#include "host/win/inject.h"
#include "host/win/windows.h"

namespace hostwin {

namespace {

// One window's request for updates of one power setting.
struct PowerRegistration {
    HWND window;
    GUID setting;
};

// One machine's power-setting registrations, and the settings records handed to windows (kept
// for the machine's life: the windows read them whenever they handle the posted message).
struct PowerSettings {
    std::mutex mutex;
    std::map<uintptr_t, PowerRegistration> registrations;
    // Each registration takes the current value, and the counter then moves on by 8, so live
    // handles are distinct and nonzero until the counter wraps.
    uintptr_t nextHandle = 0x00C0FF10;
    // A deque keeps existing records in place as more are added, so pointers already posted in
    // lParam stay valid. Each notification adds one record per matching registration.
    std::deque<std::vector<BYTE>> records;
};

// One set of registrations per simulated machine.
PowerSettings& Settings() { return sim::Machine::Current().State<PowerSettings>(); }

// GUIDs are compared byte for byte.
bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

}  // namespace

// The records are built under the lock but posted after it is released, so the lock is not held
// while messages are posted.
void NotifyBatteryPercentage() {
    DWORD percent = sim::Machine::Current().State<sim::Power>().Status().batteryPercent;
    PowerSettings& settings = Settings();
    std::vector<std::pair<HWND, LPARAM>> targets;
    {
        std::lock_guard lock(settings.mutex);
        for (auto& [handle, registration] : settings.registrations) {
            if (!SameGuid(registration.setting, GUID_BATTERY_PERCENTAGE_REMAINING)) continue;
            std::vector<BYTE>& record =
                settings.records.emplace_back(offsetof(POWERBROADCAST_SETTING, Data) + sizeof(DWORD));
            auto* setting = reinterpret_cast<POWERBROADCAST_SETTING*>(record.data());
            setting->PowerSetting = GUID_BATTERY_PERCENTAGE_REMAINING;
            setting->DataLength = sizeof(DWORD);
            // Data is a byte array, so the value is copied in rather than stored through a DWORD
            // pointer.
            std::memcpy(setting->Data, &percent, sizeof percent);
            targets.emplace_back(registration.window, reinterpret_cast<LPARAM>(setting));
        }
    }
    // Each window receives its own record, never one shared with another registration.
    for (auto& [window, setting] : targets) PostFromSystem(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, setting);
}

// The number of live registrations, across all settings and windows.
size_t PowerSettingRegistrations() {
    PowerSettings& settings = Settings();
    std::lock_guard lock(settings.mutex);
    return settings.registrations.size();
}

}  // namespace hostwin

using namespace hostwin;

BOOL GetSystemPowerStatus(LPSYSTEM_POWER_STATUS status) {
    if (!status) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Injected("GetSystemPowerStatus")) return FALSE;
    sim::PowerStatus power = sim::Machine::Current().State<sim::Power>().Status();
    status->ACLineStatus = power.acLine;
    status->BatteryFlag = power.batteryFlag;
    status->BatteryLifePercent = power.batteryPercent;
    status->SystemStatusFlag = 0;
    status->BatteryLifeTime = power.batteryLifeSeconds;
    status->BatteryFullLifeTime = power.batteryFullLifeSeconds;
    return TRUE;
}

HPOWERNOTIFY RegisterPowerSettingNotification(HANDLE recipient, LPCGUID powerSetting, DWORD flags) {
    // Only window recipients are accepted, so any other flag value fails here.
    if (!powerSetting || flags != DEVICE_NOTIFY_WINDOW_HANDLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (Injected("RegisterPowerSettingNotification")) return nullptr;
    HWND window = static_cast<HWND>(recipient);
    // The window must exist at registration; a window that is destroyed later keeps its entry
    // until it is unregistered.
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    PowerSettings& settings = Settings();
    std::lock_guard lock(settings.mutex);
    uintptr_t handle = settings.nextHandle;
    settings.nextHandle += 8;
    settings.registrations.emplace(handle, PowerRegistration{window, *powerSetting});
    return reinterpret_cast<HPOWERNOTIFY>(handle);
}

BOOL UnregisterPowerSettingNotification(HPOWERNOTIFY handle) {
    if (Injected("UnregisterPowerSettingNotification")) return FALSE;
    PowerSettings& settings = Settings();
    std::lock_guard lock(settings.mutex);
    // erase counts what it removed, so an unknown or already unregistered handle fails with
    // ERROR_INVALID_HANDLE.
    if (!settings.registrations.erase(reinterpret_cast<uintptr_t>(handle))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
