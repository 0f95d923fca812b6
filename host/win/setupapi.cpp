/*
 * Answers device setup calls from the simulated network's adapters. SetupDiGetClassDevsW snapshots
 * the adapters' device-node numbers into a DeviceSet behind a new handle, and
 * SetupDiEnumDeviceInfo hands them out by index as SP_DEVINFO_DATA records. The registry-key and
 * property calls take such a record and look its DevInst up again in CurrentNetwork(), so they
 * read the adapter as it is now, not as it was when the set was made. SetupDiDestroyDeviceInfoList
 * closes the set's handle, and CM_Get_DevNode_Status needs only a device-node number, with no set.
 */
#include "host/win/setupapi.h"

#include <cstring>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/handles.h"
#include "host/win/inject.h"
#include "host/win/netcommon.h"
#include "host/win/wide.h"

const GUID hostwin::kNetClassGuid = {0x4D36E972, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

namespace hostwin {
namespace {

// A device-information set: the devices of one class at the time it was made.
class DeviceSet : public KernelObject {
public:
    // The class asked for, or the Net class when the set was made with DIGCF_ALLCLASSES and no
    // class.
    GUID classGuid{};
    std::vector<DWORD> devices;  // device nodes, in enumeration order
};

// A handle that does not resolve to a DeviceSet gives null with ERROR_INVALID_HANDLE.
std::shared_ptr<DeviceSet> LookupSet(HDEVINFO set) {
    auto found = LookupHandleAs<DeviceSet>(set);
    if (!found) SetLastError(ERROR_INVALID_HANDLE);
    return found;
}

// The device behind a record of the set; null (with the error set) when the record is not one.
std::optional<sim::SimAdapter> DeviceOf(HDEVINFO set, const SP_DEVINFO_DATA* data) {
    auto devices = LookupSet(set);
    if (!devices) return std::nullopt;
    if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return std::nullopt;
    }
    // An adapter that has left the network since the set was made yields ERROR_NO_SUCH_DEVINST
    // here.
    auto adapter = CurrentNetwork().FindByDevInst(data->DevInst);
    if (!adapter) SetLastError(ERROR_NO_SUCH_DEVINST);
    return adapter;
}

BOOL SetupapiFail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace
}  // namespace hostwin

using namespace hostwin;

// The class name is matched without regard to case, so "net" also finds it. Another name succeeds
// with *requiredSize 0 and leaves the list untouched. For Net, *requiredSize is set to 1 before
// the size check, so a caller that passed no list can retry with one entry.
BOOL SetupDiClassGuidsFromNameW(LPCWSTR className, GUID* classGuidList, DWORD classGuidListSize, DWORD* requiredSize) {
    if (!className || !requiredSize) return SetupapiFail(ERROR_INVALID_PARAMETER);
    if (Injected("SetupDiClassGuidsFromNameW")) return FALSE;
    const bool net = sim::EqualsNoCase(ToUtf8(className), "Net");
    *requiredSize = net ? 1 : 0;
    if (!net) return TRUE;
    if (classGuidListSize < 1 || !classGuidList) return SetupapiFail(ERROR_INSUFFICIENT_BUFFER);
    classGuidList[0] = kNetClassGuid;
    return TRUE;
}

HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, LPCWSTR, HWND, DWORD flags) {
    // A null class is accepted only with DIGCF_ALLCLASSES.
    if (!classGuid && !(flags & DIGCF_ALLCLASSES)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (Injected("SetupDiGetClassDevsW")) return INVALID_HANDLE_VALUE;
    auto set = std::make_shared<DeviceSet>();
    set->classGuid = classGuid ? *classGuid : kNetClassGuid;
    // A class other than Net gives a valid but empty set; with adapters A present and B absent,
    // DIGCF_PRESENT yields [A] and flags 0 yield [A, B].
    if ((flags & DIGCF_ALLCLASSES) || IsEqualGUID(set->classGuid, kNetClassGuid))
        for (auto& adapter : CurrentNetwork().Adapters())
            if (adapter.present || !(flags & DIGCF_PRESENT)) set->devices.push_back(adapter.devInst);
    return InsertHandle(set);
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO deviceInfoSet, DWORD memberIndex, SP_DEVINFO_DATA* data) {
    auto set = LookupSet(deviceInfoSet);
    if (!set) return FALSE;
    if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) return SetupapiFail(ERROR_INVALID_USER_BUFFER);
    if (Injected("SetupDiEnumDeviceInfo")) return FALSE;
    // Enumeration runs from index 0 until this error.
    if (memberIndex >= set->devices.size()) return SetupapiFail(ERROR_NO_MORE_ITEMS);
    // Every record names the Net class, whatever class the set was made for.
    data->ClassGuid = kNetClassGuid;
    data->DevInst = set->devices[memberIndex];
    data->Reserved = 0;
    return TRUE;
}

// Closes the handle only after checking that it is a device set, so other handle kinds are not
// closed by this call.
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO deviceInfoSet) {
    if (!LookupSet(deviceInfoSet)) return FALSE;
    return CloseHandle(deviceInfoSet);
}

HKEY SetupDiOpenDevRegKey(HDEVINFO deviceInfoSet, SP_DEVINFO_DATA* data, DWORD scope, DWORD, DWORD keyType,
                          REGSAM access) {
    const HKEY failed = reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE);
    auto adapter = DeviceOf(deviceInfoSet, data);
    if (!adapter) return failed;
    if (scope != DICS_FLAG_GLOBAL || (keyType != DIREG_DRV && keyType != DIREG_DEV)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return failed;
    }
    if (Injected("SetupDiOpenDevRegKey")) return failed;
    // The hardware key of a device holds nothing the callers read; the driver key is the class's
    // instance key.
    if (keyType == DIREG_DEV) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return failed;
    }
    // With driverKey "0001", the key opened is
    // HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Class\<net class GUID text>\0001; a
    // registry error such as a missing key becomes the last error.
    std::u16string path = FromUtf8("SYSTEM\\CurrentControlSet\\Control\\Class\\" + std::string(sim::kNetClassGuid) + "\\" +
                                   adapter->driverKey);
    HKEY key = nullptr;
    LONG result = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key);
    if (result != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(result));
        return failed;
    }
    return key;
}

BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO deviceInfoSet, SP_DEVINFO_DATA* data, DWORD property, DWORD* type,
                                       BYTE* buffer, DWORD bufferSize, DWORD* requiredSize) {
    auto adapter = DeviceOf(deviceInfoSet, data);
    if (!adapter) return FALSE;
    if (Injected("SetupDiGetDeviceRegistryPropertyW")) return FALSE;
    std::u16string text;
    if (property == SPDRP_DEVICEDESC)
        text = FromUtf8(adapter->description);
    else if (property == SPDRP_HARDWAREID)
        text = FromUtf8(adapter->hardwareId) + u'\0';  // a multi-string
    else
        return SetupapiFail(ERROR_INVALID_DATA);
    // Units plus one NUL, in bytes: "Ethernet" needs (8+1)*2 = 18; a hardware id of five
    // characters with its added NUL needs (6+1)*2 = 14, ending in two NULs.
    DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
    // The size and type are filed even when the buffer then proves too small, so the caller can
    // allocate and call again.
    if (requiredSize) *requiredSize = needed;
    if (type) *type = property == SPDRP_HARDWAREID ? REG_MULTI_SZ : REG_SZ;
    if (!buffer || bufferSize < needed) return SetupapiFail(ERROR_INSUFFICIENT_BUFFER);
    // c_str() guarantees the terminating NUL, so text.size()+1 units can be read.
    std::memcpy(buffer, text.c_str(), needed);
    return TRUE;
}

CONFIGRET CM_Get_DevNode_Status(ULONG* status, ULONG* problemNumber, DEVINST devInst, ULONG flags) {
    if (!status || !problemNumber) return CR_INVALID_POINTER;
    if (flags) return CR_FAILURE;
    // A forced failure is answered as its CONFIGRET code unchanged.
    if (auto code = InjectedCode("CM_Get_DevNode_Status")) return *code;
    auto adapter = CurrentNetwork().FindByDevInst(devInst);
    if (!adapter || !adapter->present) return CR_NO_SUCH_DEVNODE;
    *status = adapter->problem ? DN_HAS_PROBLEM : sim::kDevNodeStarted;
    if (adapter->hidden) *status |= DN_NO_SHOW_IN_DM;
    *problemNumber = adapter->problem;
    return CR_SUCCESS;
}
