#pragma once
// Power of the Windows stand-in: the power status from the simulated machine's power supply
// (host/sim/Power.h), power-setting notifications, and the events of WM_POWERBROADCAST
// (host/win/windows.h) that the system sends to top-level windows (host/win/sysevents.h).
//
// Kept from the platform: a power-setting notification goes only to the window registered for that
// setting, with lParam pointing to a POWERBROADCAST_SETTING that holds the new value (for
// GUID_BATTERY_PERCENTAGE_REMAINING a DWORD percentage); registering needs a window.
// Simplified: only the battery percentage setting is ever notified; other settings can be
// registered and stay quiet. RegisterPowerSettingNotification and
// UnregisterPowerSettingNotification are user32.dll exports for binding by name.
// Failure switches: "GetSystemPowerStatus", "RegisterPowerSettingNotification",
// "UnregisterPowerSettingNotification".
#include "host/win/types.h"

struct SYSTEM_POWER_STATUS {
    BYTE ACLineStatus;        // 0 offline, 1 online, 255 unknown
    BYTE BatteryFlag;         // 1 high, 2 low, 4 critical, 8 charging, 128 no battery, 255 unknown
    BYTE BatteryLifePercent;  // 0..100, 255 unknown
    BYTE SystemStatusFlag;
    DWORD BatteryLifeTime;      // seconds, 0xFFFFFFFF unknown
    DWORD BatteryFullLifeTime;  // seconds, 0xFFFFFFFF unknown
};
using LPSYSTEM_POWER_STATUS = SYSTEM_POWER_STATUS*;

BOOL GetSystemPowerStatus(LPSYSTEM_POWER_STATUS status);

// Events of WM_POWERBROADCAST (wParam).
constexpr WPARAM PBT_APMQUERYSUSPEND = 0x0000;
constexpr WPARAM PBT_APMSUSPEND = 0x0004;
constexpr WPARAM PBT_APMRESUMESUSPEND = 0x0007;
constexpr WPARAM PBT_APMPOWERSTATUSCHANGE = 0x000A;
constexpr WPARAM PBT_APMRESUMEAUTOMATIC = 0x0012;
constexpr WPARAM PBT_POWERSETTINGCHANGE = 0x8013;

struct POWERBROADCAST_SETTING {
    GUID PowerSetting;
    DWORD DataLength;
    BYTE Data[1];  // DataLength bytes
};

using HPOWERNOTIFY = PVOID;
constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0;
constexpr DWORD DEVICE_NOTIFY_SERVICE_HANDLE = 1;

// {A7AD8041-B45A-4CAE-87A3-EECBB468A9E1}: the battery's remaining charge in percent.
constexpr GUID GUID_BATTERY_PERCENTAGE_REMAINING = {0xA7AD8041, 0xB45A, 0x4CAE,
                                                    {0x87, 0xA3, 0xEE, 0xCB, 0xB4, 0x68, 0xA9, 0xE1}};

// Notifications go to a window (flags DEVICE_NOTIFY_WINDOW_HANDLE); a service recipient is not
// offered (ERROR_INVALID_PARAMETER). A recipient that is not a window fails with
// ERROR_INVALID_WINDOW_HANDLE.
HPOWERNOTIFY RegisterPowerSettingNotification(HANDLE recipient, LPCGUID powerSetting, DWORD flags);
// ERROR_INVALID_HANDLE for a handle that is not registered.
BOOL UnregisterPowerSettingNotification(HPOWERNOTIFY handle);

namespace hostwin {

// For the system events: tells the windows registered for the battery percentage its new value.
void NotifyBatteryPercentage();
// The registrations that exist (tests check that a program undid its own).
size_t PowerSettingRegistrations();

}  // namespace hostwin
