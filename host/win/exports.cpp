// The system libraries the stand-in can load and the functions they export by name, each with the
// release that introduced it. Areas add the functions that the product binds at run time
// (GetProcAddress) here.
#include "host/win/cursors.h"
#include "host/win/dnsapi.h"
#include "host/win/iphlpapi.h"
#include "host/win/library.h"
#include "host/win/librarysearch.h"
#include "host/win/mitigations.h"
#include "host/win/nls.h"
#include "host/win/power.h"
#include "host/win/richedit.h"
#include "host/win/session.h"
#include "host/win/sysinfo.h"
#include "host/win/user.screen.h"
#include "host/win/uxtheme.h"
#include "host/win/wow64.h"

namespace hostwin {

namespace {
// Each entry gives a library, an exported name, the function, and the first release that has it.
// Entries with a null name and function only make the library loadable, without listing any named
// exports for it here. A library may appear in many entries, such as one per function.
const LibraryExport kExports[] = {
    {"kernel32.dll", "IsWow64Process", ExportOf(&IsWow64Process), kEveryRelease},
    {"kernel32.dll", "Wow64DisableWow64FsRedirection", ExportOf(&Wow64DisableWow64FsRedirection), kEveryRelease},
    {"kernel32.dll", "Wow64RevertWow64FsRedirection", ExportOf(&Wow64RevertWow64FsRedirection), kEveryRelease},
    {"ntdll.dll", nullptr, nullptr, kEveryRelease},
    {"user32.dll", nullptr, nullptr, kEveryRelease},
    {"advapi32.dll", nullptr, nullptr, kEveryRelease},
    {"shell32.dll", nullptr, nullptr, kEveryRelease},
    {"ole32.dll", nullptr, nullptr, kEveryRelease},
    {"oleaut32.dll", nullptr, nullptr, kEveryRelease},
    {"version.dll", nullptr, nullptr, kEveryRelease},
    {"psapi.dll", nullptr, nullptr, kEveryRelease},
    {"netapi32.dll", nullptr, nullptr, kEveryRelease},
    {"iphlpapi.dll", nullptr, nullptr, kEveryRelease},
    {"dnsapi.dll", nullptr, nullptr, kEveryRelease},
    {"wlanapi.dll", nullptr, nullptr, kEveryRelease},
    {"wtsapi32.dll", nullptr, nullptr, kEveryRelease},
    {"setupapi.dll", nullptr, nullptr, kEveryRelease},
    {"shlwapi.dll", nullptr, nullptr, kEveryRelease},
    {"kernel32.dll", "LocaleNameToLCID", ExportOf(&LocaleNameToLCID), kVista},
    {"user32.dll", "RegisterPowerSettingNotification", ExportOf(&RegisterPowerSettingNotification), kVista},
    {"user32.dll", "UnregisterPowerSettingNotification", ExportOf(&UnregisterPowerSettingNotification), kVista},
    {"iphlpapi.dll", "GetAdaptersInfo", ExportOf(&GetAdaptersInfo), kEveryRelease},
    {"iphlpapi.dll", "GetInterfaceInfo", ExportOf(&GetInterfaceInfo), kEveryRelease},
    {"iphlpapi.dll", "GetIfEntry", ExportOf(&GetIfEntry), kEveryRelease},
    {"iphlpapi.dll", "GetPerAdapterInfo", ExportOf(&GetPerAdapterInfo), kEveryRelease},
    {"iphlpapi.dll", "GetIpNetTable", ExportOf(&GetIpNetTable), kEveryRelease},
    {"iphlpapi.dll", "FlushIpNetTable", ExportOf(&FlushIpNetTable), kEveryRelease},
    {"iphlpapi.dll", "SendARP", ExportOf(&SendARP), kEveryRelease},
    {"iphlpapi.dll", "IpReleaseAddress", ExportOf(&IpReleaseAddress), kEveryRelease},
    {"iphlpapi.dll", "IpRenewAddress", ExportOf(&IpRenewAddress), kEveryRelease},
    {"iphlpapi.dll", "IcmpCreateFile", ExportOf(&IcmpCreateFile), kEveryRelease},
    {"iphlpapi.dll", "IcmpSendEcho", ExportOf(&IcmpSendEcho), kEveryRelease},
    {"iphlpapi.dll", "IcmpCloseHandle", ExportOf(&IcmpCloseHandle), kEveryRelease},
    {"dnsapi.dll", "DnsFlushResolverCache", ExportOf(&DnsFlushResolverCache), kEveryRelease},
    {"user32.dll", "UpdateLayeredWindow", ExportOf(&UpdateLayeredWindow), kEveryRelease},
    {"user32.dll", "SetLayeredWindowAttributes", ExportOf(&SetLayeredWindowAttributes), kEveryRelease},
    {"comctl32.dll", "LoadIconWithScaleDown", ExportOf(&LoadIconWithScaleDown), kVista},
    {"uxtheme.dll", "IsAppThemed", ExportOf(&IsAppThemed), kEveryRelease},
    {"uxtheme.dll", "IsThemeActive", ExportOf(&IsThemeActive), kEveryRelease},
    {"uxtheme.dll", "OpenThemeData", ExportOf(&OpenThemeData), kEveryRelease},
    {"uxtheme.dll", "CloseThemeData", ExportOf(&CloseThemeData), kEveryRelease},
    {"uxtheme.dll", "DrawThemeBackground", ExportOf(&DrawThemeBackground), kEveryRelease},
    {"uxtheme.dll", "DrawThemeParentBackground", ExportOf(&DrawThemeParentBackground), kEveryRelease},
    {"uxtheme.dll", "GetThemePartSize", ExportOf(&GetThemePartSize), kEveryRelease},
    {"uxtheme.dll", "GetThemeInt", ExportOf(&GetThemeInt), kEveryRelease},
    {"uxtheme.dll", "GetThemeMargins", ExportOf(&GetThemeMargins), kEveryRelease},
    {"uxtheme.dll", "GetThemeColor", ExportOf(&GetThemeColor), kEveryRelease},
    {"riched20.dll", "CreateTextServices", ExportOf(&CreateTextServices), kEveryRelease},
    {"msftedit.dll", nullptr, nullptr, kEveryRelease},
    {"kernel32.dll", "SetProcessDEPPolicy", ExportOf(&SetProcessDEPPolicy), kEveryRelease},
    {"kernel32.dll", "HeapSetInformation", ExportOf(&HeapSetInformation), kEveryRelease},
    {"kernel32.dll", "SetDefaultDllDirectories", ExportOf(&SetDefaultDllDirectories), kWindows8},
    {"kernel32.dll", "SetDllDirectoryW", ExportOf(&SetDllDirectoryW), kEveryRelease},  // XP from Service Pack 1
    {"wtsapi32.dll", "WTSRegisterSessionNotification", ExportOf(&WTSRegisterSessionNotification), kEveryRelease},
    {"wtsapi32.dll", "WTSUnRegisterSessionNotification", ExportOf(&WTSUnRegisterSessionNotification), kEveryRelease},
};

// Lists exports that an earlier release gains through a named update. Here
// SetDefaultDllDirectories, which kExports lists from kWindows8, is also made available from
// kVista under the given update identifier.
const UpdatedExport kUpdatedExports[] = {
    {"kernel32.dll", "SetDefaultDllDirectories", kVista, "KB2533623"},
};

// Maps an export ordinal of a library to a function name. Ordinal 4 of riched20.dll names
// CreateTextServices, which kExports also lists by name for that library.
const LibraryOrdinal kOrdinals[] = {
    {"riched20.dll", 4, "CreateTextServices"},
};
}  // namespace

// count is set to the array's element count through the sizeof ratio. The returned pointer is to a
// static array that lives as long as the program.
const LibraryExport* Exports(size_t& count) {
    count = sizeof kExports / sizeof kExports[0];
    return kExports;
}

// Same convention as Exports, over the updated exports.
const UpdatedExport* UpdatedExports(size_t& count) {
    count = sizeof kUpdatedExports / sizeof kUpdatedExports[0];
    return kUpdatedExports;
}

// Same convention as Exports, over the ordinals.
const LibraryOrdinal* Ordinals(size_t& count) {
    count = sizeof kOrdinals / sizeof kOrdinals[0];
    return kOrdinals;
}

}  // namespace hostwin
