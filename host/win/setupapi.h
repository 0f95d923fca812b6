#pragma once
// Device setup and the configuration manager's device-node status in the Windows stand-in, over
// the simulated machine's network adapters (host/sim/Network.h): the "Net" setup class and its
// devices, their driver keys in the registry and their device descriptions.
//
// Kept from the platform: SetupDiClassGuidsFromNameW answers the required count and fails with
// ERROR_INSUFFICIENT_BUFFER when the list is too short; a device set is a snapshot taken when it
// is made, in the system's enumeration order, and DIGCF_PRESENT leaves absent devices out;
// SetupDiEnumDeviceInfo ends with ERROR_NO_MORE_ITEMS and insists on the record's size field;
// SetupDiOpenDevRegKey answers INVALID_HANDLE_VALUE (not null) on failure; the property call has
// the usual size protocol; CM_Get_DevNode_Status answers the hidden bit (0x40000000) and the
// problem bit (0x400) with the problem number (1 not configured, 22 disabled).
// Not kept: other setup classes have no devices; hardware profiles, device interfaces and
// installation are absent.
// Failure switches: each function's own name.
#include "host/win/registry.h"
#include "host/win/types.h"

using HDEVINFO = void*;

struct SP_DEVINFO_DATA {
    DWORD cbSize;
    GUID ClassGuid;
    DWORD DevInst;
    ULONG_PTR Reserved;
};

constexpr DWORD DIGCF_DEFAULT = 0x1;
constexpr DWORD DIGCF_PRESENT = 0x2;
constexpr DWORD DIGCF_ALLCLASSES = 0x4;
constexpr DWORD DICS_FLAG_GLOBAL = 0x1;
constexpr DWORD DIREG_DEV = 0x1;
constexpr DWORD DIREG_DRV = 0x2;
constexpr DWORD SPDRP_DEVICEDESC = 0x0;
constexpr DWORD SPDRP_HARDWAREID = 0x1;
constexpr DWORD ERROR_INVALID_USER_BUFFER = 1784;
constexpr DWORD ERROR_NO_SUCH_DEVINST = 0xE000020B;

BOOL SetupDiClassGuidsFromNameW(LPCWSTR className, GUID* classGuidList, DWORD classGuidListSize, DWORD* requiredSize);
HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, LPCWSTR enumerator, HWND parent, DWORD flags);
BOOL SetupDiEnumDeviceInfo(HDEVINFO deviceInfoSet, DWORD memberIndex, SP_DEVINFO_DATA* deviceInfoData);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO deviceInfoSet);
HKEY SetupDiOpenDevRegKey(HDEVINFO deviceInfoSet, SP_DEVINFO_DATA* deviceInfoData, DWORD scope, DWORD hwProfile,
                          DWORD keyType, REGSAM access);
BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO deviceInfoSet, SP_DEVINFO_DATA* deviceInfoData, DWORD property,
                                       DWORD* propertyRegDataType, BYTE* propertyBuffer, DWORD propertyBufferSize,
                                       DWORD* requiredSize);

// The configuration manager.
using CONFIGRET = DWORD;
using DEVINST = DWORD;
constexpr CONFIGRET CR_SUCCESS = 0x0;
constexpr CONFIGRET CR_INVALID_POINTER = 0x3;
constexpr CONFIGRET CR_NO_SUCH_DEVNODE = 0xD;
constexpr CONFIGRET CR_FAILURE = 0x13;
constexpr ULONG DN_HAS_PROBLEM = 0x00000400;
constexpr ULONG DN_NO_SHOW_IN_DM = 0x40000000;
constexpr ULONG CM_PROB_NOT_CONFIGURED = 1;
constexpr ULONG CM_PROB_DISABLED = 22;

CONFIGRET CM_Get_DevNode_Status(ULONG* status, ULONG* problemNumber, DEVINST devInst, ULONG flags);

namespace hostwin {
// The setup class of network adapters, {4D36E972-E325-11CE-BFC1-08002BE10318}.
extern const GUID kNetClassGuid;
}  // namespace hostwin
