/*
 * Lists network devices through SetupAPI. It takes the class GUIDs registered under the name "Net"
 * and lists each class's present devices. It skips devices the device manager hides, devices whose
 * status cannot be read, and devices whose driver key has no parseable NetCfgInstanceId. Each
 * remaining id goes to a visitor. A visitor that returns true stops the walk and takes over that
 * device set, which is how _GetAdapterContext hands an open set back to its caller.
 */
#include "sxi/win/net/AdapterDevices.h"

#include <vector>

#include "host/win/registry.h"
#include "sxi/core/Guid.h"
#include "sxi/core/Trace.h"

namespace Sxi {

namespace {
constexpr DWORD kMaxClasses = 64;  // room for 64 class GUIDs (1024 bytes)
constexpr size_t kIdBufferBytes = 128;
}  // namespace

bool ReadDriverValue(HDEVINFO set, SP_DEVINFO_DATA& device, const char16_t* name, size_t bufferBytes, String& value) {
    HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ);
    // A failed open gives INVALID_HANDLE_VALUE; null is refused as well.
    if (key == reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE) || !key) return false;
    // One unit more than the byte count holds. For example, 128 bytes give 65 units while `size`
    // lets the query fill only the first 64.
    std::vector<char16_t> buffer(bufferBytes / sizeof(char16_t) + 1, u'\0');
    DWORD size = static_cast<DWORD>(bufferBytes), type = 0;
    LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) return false;
    value = String(buffer.data());  // up to the first NUL; the extra unit always holds one
    return true;
}

bool WalkNetDevices(const char* caller, const NetDeviceVisitor& visit) {
    GUID classes[kMaxClasses];
    DWORD count = 0;
    // `count` may report more classes than the array holds, so the loop also stops at kMaxClasses.
    if (!SetupDiClassGuidsFromNameW(u"Net", classes, kMaxClasses, &count)) return false;
    for (DWORD c = 0; c < count && c < kMaxClasses; ++c) {
        HDEVINFO set = SetupDiGetClassDevsW(&classes[c], nullptr, nullptr, DIGCF_PRESENT);
        if (set == INVALID_HANDLE_VALUE) continue;
        bool handedOver = false;
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        // The same `device` record is refilled for each index; the loop ends at the first index
        // that has no device.
        for (DWORD i = 0; !handedOver && SetupDiEnumDeviceInfo(set, i, &device); ++i) {
            ULONG status = 0, problem = 0;
            if (CM_Get_DevNode_Status(&status, &problem, device.DevInst, 0) != CR_SUCCESS) {
                Trace(0, (std::string(caller) + " - CM_Get_DevNode_Status failed").c_str());
                continue;
            }
            // Devices the device manager hides are never offered to the visitor.
            if (status & DN_NO_SHOW_IN_DM) continue;
            String text;
            if (!ReadDriverValue(set, device, u"NetCfgInstanceId", kIdBufferBytes, text)) continue;
            Guid guid = Guid::Parse(text);
            if (guid.IsNull()) continue;
            // The visitor gets the id in the format _GetAdapterContext compares against, not the
            // registry text as read.
            handedOver = visit(set, device, guid.ToString(1));
        }
        // A handed-over set is left open for the visitor's owner; every other set is destroyed
        // before the next class.
        if (handedOver) return true;
        SetupDiDestroyDeviceInfoList(set);
    }
    return false;
}

bool _GetAdapterContext(const String& id, HDEVINFO* set, SP_DEVINFO_DATA* device, GUID* classGuid) {
    // Copies the matching device's set, record and class out and stops the walk; any other id lets
    // the walk go on.
    return WalkNetDevices("Sxi::_GetAdapterContext", [&](HDEVINFO found, const SP_DEVINFO_DATA& data, const String& text) {
        if (text != id) return false;
        *set = found;
        *device = data;
        *classGuid = data.ClassGuid;
        return true;
    });
}

}  // namespace Sxi
