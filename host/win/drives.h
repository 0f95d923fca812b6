#pragma once
// Logical drives of the Windows stand-in: the drive letters the simulated machine's disk maps
// (host/sim/Disk.h) and their kinds (host/sim/Drives.h), and the device-change events that the
// system sends to top-level windows with WM_DEVICECHANGE (host/win/windows.h, host/win/sysevents.h).
// Failure switches: "GetLogicalDrives".
#include "host/win/types.h"

// Bit 0 for A:, bit 1 for B: ... bit 25 for Z:; 0 on failure.
DWORD GetLogicalDrives();

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

// The kind of the drive of a root ("E:\", "E:" or "E:/"; null: the current directory's drive).
// DRIVE_NO_ROOT_DIR for a letter that is not mapped or a text that is not a drive root.
UINT GetDriveTypeW(LPCWSTR rootPathName);

// Events of WM_DEVICECHANGE (wParam).
constexpr WPARAM DBT_DEVNODES_CHANGED = 0x0007;
constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
