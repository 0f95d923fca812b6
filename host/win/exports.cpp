// The system libraries the stand-in can load and the functions they export by name. Areas add
// the functions that the product binds at run time (GetProcAddress) here.
#include "host/win/cursors.h"
#include "host/win/dnsapi.h"
#include "host/win/iphlpapi.h"
#include "host/win/library.h"
#include "host/win/nls.h"
#include "host/win/power.h"
#include "host/win/sysinfo.h"
#include "host/win/user.screen.h"
#include "host/win/uxtheme.h"
#include "host/win/wow64.h"

namespace hostwin {

namespace {
const LibraryExport kExports[] = {
    {"kernel32.dll", "IsWow64Process", ExportOf(&IsWow64Process)},
    {"kernel32.dll", "Wow64DisableWow64FsRedirection", ExportOf(&Wow64DisableWow64FsRedirection)},
    {"kernel32.dll", "Wow64RevertWow64FsRedirection", ExportOf(&Wow64RevertWow64FsRedirection)},
    {"ntdll.dll", nullptr, nullptr},
    {"user32.dll", nullptr, nullptr},
    {"advapi32.dll", nullptr, nullptr},
    {"shell32.dll", nullptr, nullptr},
    {"ole32.dll", nullptr, nullptr},
    {"oleaut32.dll", nullptr, nullptr},
    {"version.dll", nullptr, nullptr},
    {"psapi.dll", nullptr, nullptr},
    {"netapi32.dll", nullptr, nullptr},
    {"iphlpapi.dll", nullptr, nullptr},
    {"dnsapi.dll", nullptr, nullptr},
    {"wlanapi.dll", nullptr, nullptr},
    {"wtsapi32.dll", nullptr, nullptr},
    {"setupapi.dll", nullptr, nullptr},
    {"shlwapi.dll", nullptr, nullptr},
    {"kernel32.dll", "LocaleNameToLCID", ExportOf(&LocaleNameToLCID)},
    {"user32.dll", "RegisterPowerSettingNotification", ExportOf(&RegisterPowerSettingNotification)},
    {"user32.dll", "UnregisterPowerSettingNotification", ExportOf(&UnregisterPowerSettingNotification)},
    {"iphlpapi.dll", "GetAdaptersInfo", ExportOf(&GetAdaptersInfo)},
    {"iphlpapi.dll", "GetInterfaceInfo", ExportOf(&GetInterfaceInfo)},
    {"iphlpapi.dll", "GetIfEntry", ExportOf(&GetIfEntry)},
    {"iphlpapi.dll", "GetPerAdapterInfo", ExportOf(&GetPerAdapterInfo)},
    {"iphlpapi.dll", "GetIpNetTable", ExportOf(&GetIpNetTable)},
    {"iphlpapi.dll", "FlushIpNetTable", ExportOf(&FlushIpNetTable)},
    {"iphlpapi.dll", "SendARP", ExportOf(&SendARP)},
    {"iphlpapi.dll", "IpReleaseAddress", ExportOf(&IpReleaseAddress)},
    {"iphlpapi.dll", "IpRenewAddress", ExportOf(&IpRenewAddress)},
    {"iphlpapi.dll", "IcmpCreateFile", ExportOf(&IcmpCreateFile)},
    {"iphlpapi.dll", "IcmpSendEcho", ExportOf(&IcmpSendEcho)},
    {"iphlpapi.dll", "IcmpCloseHandle", ExportOf(&IcmpCloseHandle)},
    {"dnsapi.dll", "DnsFlushResolverCache", ExportOf(&DnsFlushResolverCache)},
    {"user32.dll", "UpdateLayeredWindow", ExportOf(&UpdateLayeredWindow)},
    {"user32.dll", "SetLayeredWindowAttributes", ExportOf(&SetLayeredWindowAttributes)},
    {"comctl32.dll", "LoadIconWithScaleDown", ExportOf(&LoadIconWithScaleDown)},
    {"uxtheme.dll", "IsAppThemed", ExportOf(&IsAppThemed)},
    {"uxtheme.dll", "IsThemeActive", ExportOf(&IsThemeActive)},
    {"uxtheme.dll", "OpenThemeData", ExportOf(&OpenThemeData)},
    {"uxtheme.dll", "CloseThemeData", ExportOf(&CloseThemeData)},
    {"uxtheme.dll", "DrawThemeBackground", ExportOf(&DrawThemeBackground)},
    {"uxtheme.dll", "DrawThemeParentBackground", ExportOf(&DrawThemeParentBackground)},
    {"uxtheme.dll", "GetThemePartSize", ExportOf(&GetThemePartSize)},
    {"uxtheme.dll", "GetThemeInt", ExportOf(&GetThemeInt)},
    {"uxtheme.dll", "GetThemeMargins", ExportOf(&GetThemeMargins)},
    {"uxtheme.dll", "GetThemeColor", ExportOf(&GetThemeColor)},
};
}  // namespace

const LibraryExport* Exports(size_t& count) {
    count = sizeof kExports / sizeof kExports[0];
    return kExports;
}

}  // namespace hostwin
