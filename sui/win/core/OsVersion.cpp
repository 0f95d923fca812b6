#include "sui/win/core/OsVersion.h"

#include "sui/core/FrameworkLifetime.h"
#include "sui/win/core/SuiRuntime.h"

namespace {

// The Windows 9x platform id (the stand-in's header has only the NT one).
constexpr DWORD kPlatformWin9x = 1;

struct VersionCache {
    OSVERSIONINFOW info{};
    VersionCache() {
        info.dwOSVersionInfoSize = sizeof info;
        if (!GetVersionExW(&info)) info = OSVERSIONINFOW{sizeof info, 0, 0, 0, 0, {}};
    }
};

VersionCache* g_version = nullptr;

}  // namespace

const OSVERSIONINFOW& GetOsVersion() {
    if (VersionCache* cache = ObtainFrameworkSingleton(g_version)) return cache->info;
    // Without a running framework nothing is kept: each call asks the system.
    thread_local VersionCache uncached;
    uncached = VersionCache();
    return uncached.info;
}

bool IsWin2000OrLater() { return GetOsVersion().dwMajorVersion > 4; }

bool IsXpOrLater() {
    const OSVERSIONINFOW& v = GetOsVersion();
    return v.dwMajorVersion > 5 || (v.dwMajorVersion == 5 && v.dwMinorVersion >= 1);
}

bool IsVistaOrLater() { return GetOsVersion().dwMajorVersion > 5; }

bool IsWin9x() { return GetOsVersion().dwPlatformId == kPlatformWin9x; }

bool IsWin98() {
    const OSVERSIONINFOW& v = GetOsVersion();
    return IsWin9x() && v.dwMajorVersion == 4 && v.dwMinorVersion == 10;
}

bool IsWindowsMe() {
    const OSVERSIONINFOW& v = GetOsVersion();
    return IsWin9x() && v.dwMajorVersion == 4 && v.dwMinorVersion == 90;
}
