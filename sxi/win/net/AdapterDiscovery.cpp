// Adapter discovery on Windows: enumeration of the network devices, the classification of a device
// into an adapter kind, the display name and the enabled state.
#include <algorithm>
#include <iterator>

#include "host/win/devio.h"
#include "host/win/files.h"
#include "sxi/core/Guid.h"
#include "sxi/core/Trace.h"
#include "sxi/core/net/Adapter.h"
#include "sxi/win/net/AdapterDevices.h"
#include "sxi/win/net/IpHelperLibrary.h"
#include "sxi/win/system/Registry.h"
#include "sxi/win/system/Conversions.h"

namespace Sxi::Networking {

namespace {

// 260 UTF-16 units.
constexpr size_t kHardwareIdBufferBytes = 520;
// 257 UTF-16 units.
constexpr size_t kDescriptionBufferBytes = 514;

// NDIS physical media.
constexpr DWORD kMediumUnspecified = 0, kMediumWirelessLan = 1, kMedium1394 = 7, kMediumNative80211 = 9,
                kMediumBluetooth = 10, kMedium8023 = 14;

// Step 2: the physical medium the driver reports; the type stays when the device does not open.
void ClassifyByMedium(const String& id, AdapterType& type, bool& final) {
    // The device path `\\.\` followed by the id, opened with no read or write access, only for the
    // query below.
    String path = String("\\\\.\\") + id;
    HANDLE device = CreateFileW(path.Units(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) return;
    DWORD oid = OID_GEN_PHYSICAL_MEDIUM, medium = 0, returned = 0;
    // A call that succeeds but returns no bytes counts as failure, leaving `type` as it was.
    if (DeviceIoControl(device, IOCTL_NDIS_QUERY_GLOBAL_STATS, &oid, sizeof oid, &medium, sizeof medium, &returned,
                        nullptr) &&
        returned > 0) {
        switch (medium) {
            // Sets 0 but not final, so the later steps still run.
            case kMediumUnspecified:
                Trace(1, "Device I/O info for '%1' returned NdisPhysicalMediumUnspecified, continue trying to ID adapter.", id);
                type = 0;
                break;
            case kMediumWirelessLan:
            // Not final, but _GetAdapterType skips the interface step for wired and wireless
            // types.
            case kMediumNative80211: type = kAdapterWirelessIp; break;
            // Final: no later step runs.
            case kMedium1394: type = kAdapterIeee1394, final = true; break;
            case kMediumBluetooth: type = kAdapterBluetooth, final = true; break;
            case kMedium8023: type = kAdapterWiredIp; break;
            // Any other medium gives 0 without ending the classification.
            default: type = 0; break;
        }
    } else {
        Trace(1, "Couldn't get Device I/O info for '%1', continue trying to ID adapter.", id);
    }
    CloseHandle(device);
}

// Step 3: the interface type IP Helper reports.
void ClassifyByInterface(const String& id, AdapterType& type, bool& final) {
    MIB_IFROW row{};
    // An interface that IP Helper does not know leaves `type` unchanged.
    if (!GetIfEntryByName(id, &row)) return;
    switch (row.dwType) {
        // Wired is not final, so the hardware-id step can still overrule it.
        case MIB_IF_TYPE_ETHERNET: type = kAdapterWiredIp; break;
        case IF_TYPE_IEEE80211: type = kAdapterWirelessIp; break;
        case IF_TYPE_IEEE1394: type = kAdapterIeee1394, final = true; break;
        default: type = 0; break;
    }
}

bool EndsWith(const String& text, const char* end) { return text.EndsWith(String(end)); }

// Step 6: the driver's matching hardware id.
void ClassifyByHardwareId(const String& id, HDEVINFO set, SP_DEVINFO_DATA& device, AdapterType& type, bool& final) {
    String hardwareId;
    if (!ReadDriverValue(set, device, u"MatchingDeviceId", kHardwareIdBufferBytes, hardwareId)) return;
    hardwareId = hardwareId.ToLowerAscii();
    int32_t slash = hardwareId.IndexOf(u'\\', -1, true);
    // The prefix tests come before the bus test, so a "bth…" id counts as Bluetooth even if it
    // also contains '&'.
    if (hardwareId.StartsWith(String("v1394"))) {
        type = kAdapterIeee1394, final = true;
    } else if (hardwareId.StartsWith(String("bth"))) {
        type = kAdapterBluetooth, final = true;
    } else if (EndsWith(hardwareId, "vwifimp") || hardwareId == String("sun_vboxnetadp") ||
               hardwareId.StartsWith(String("ms_"))) {
        // Final 0, whatever the earlier steps found.
        type = 0, final = true;  // virtual adapters
    } else if (slash >= 0 && hardwareId.IndexOf(u'&', slash) >= 0) {
        // A bus-enumerated device naming a vendor and device: a physical device.
        if (type == kAdapterUnknown) type = 0;
    } else {
        // Final 0 for any id without '&' at or after the slash, e.g. one with no backslash at all.
        type = 0, final = true;  // software-enumerated
    }
    Trace(3, "_GetAdapterType(\"%1\").DeviceId == \"%2\" (%3)", id, hardwareId, AdapterTypeToString(type));
}

// Step 7: what a disabled or unconfigured device still tells.
void ClassifyByProblem(const String& id, ULONG status, ULONG problem, const GUID& classGuid, AdapterType& type) {
    // Only devices with a problem are considered; the others keep their type.
    if (!(status & DN_HAS_PROBLEM)) return;
    if (problem == CM_PROB_NOT_CONFIGURED) {
        type = 0;
    } else if (problem == CM_PROB_DISABLED) {
        String key = String::Format("System\\CurrentControlSet\\Control\\Network\\%1\\%2\\Connection",
                                    GuidFromGUID(classGuid).ToString(1), id);
        // A MediaSubType of 2 means wireless. Any other value, or a missing one read as the
        // default 0, means wired. Problems other than "not configured" and "disabled" leave `type`
        // as it is.
        type = Registry::ReadDword(HKEY_LOCAL_MACHINE, key, String("MediaSubType"), 0) == 2 ? kAdapterWirelessIp
                                                                                           : kAdapterWiredIp;
    }
}

}  // namespace

// Runs the steps in order (medium, interface, hardware id, problem), each able to set `final` and
// end the chain. A type that is still kAdapterUnknown at the end is returned as it stands.
AdapterType _GetAdapterType(const String& id) {
    AdapterType type = kAdapterUnknown;
    bool final = false;
    ClassifyByMedium(id, type, final);
    // The interface step runs only when the medium step neither ended the chain nor found wired or
    // wireless.
    if (!final && type != kAdapterWirelessIp && type != kAdapterWiredIp) ClassifyByInterface(id, type, final);
    HDEVINFO set = INVALID_HANDLE_VALUE;
    SP_DEVINFO_DATA device{};
    GUID classGuid{};
    // Each lookup walks all network devices anew. The holder destroys the handed-over set on every
    // path out of this block.
    if (!final && _GetAdapterContext(id, &set, &device, &classGuid)) {
        DeviceSetHolder holder(set);
        ULONG status = 0, problem = 0;
        if (CM_Get_DevNode_Status(&status, &problem, device.DevInst, 0) != CR_SUCCESS) {
            Trace(0, "Sxi::Adapter::_GetAdapterType - CM_Get_DevNode_Status failed");
        } else {
            ClassifyByHardwareId(id, set, device, type, final);
            // The problem step only refines a type that is still 0 or kAdapterUnknown.
            if (!final && (type == 0 || type == kAdapterUnknown)) ClassifyByProblem(id, status, problem, classGuid, type);
        }
    }
    Trace(3, "_GetAdapterType(\"%1\") final type == %2", id, AdapterTypeToString(type));
    return type;
}

// False when the device cannot be found or its status cannot be read. Among devices with a
// problem, only "disabled" counts as not enabled.
bool _GetIsAdapterEnabled(const String& id) {
    HDEVINFO set = INVALID_HANDLE_VALUE;
    SP_DEVINFO_DATA device{};
    GUID classGuid{};
    if (!_GetAdapterContext(id, &set, &device, &classGuid)) return false;
    DeviceSetHolder holder(set);
    ULONG status = 0, problem = 0;
    if (CM_Get_DevNode_Status(&status, &problem, device.DevInst, 0) != CR_SUCCESS) {
        Trace(0, "Sxi::Adapter::_GetIsAdapterEnabled - CM_Get_DevNode_Status failed");
        return false;
    }
    return !((status & DN_HAS_PROBLEM) && problem == CM_PROB_DISABLED);
}

Adapter Adapter::FromId(const String& id) { return Create(id, _GetAdapterType(id)); }

// The visitor always returns false, so every device is visited and each set is destroyed by the
// walk. Each FromId then runs its own walk to classify the device.
Array<Adapter> Adapter::EnumerateAdapters(AdapterType mask) {
    Array<Adapter> adapters;
    WalkNetDevices("Sxi::Adapter::EnumerateAdapters", [&](HDEVINFO, const SP_DEVINFO_DATA&, const String& id) {
        Adapter adapter = FromId(id);
        if (adapter.IsEmpty()) return false;
        AdapterType type = adapter.Type();
        // A mask of 0 or kAllAdapters takes every adapter. Otherwise every bit of the mask must be
        // in a nonzero type, so a wired-only mask takes only adapters whose type includes the
        // wired bit.
        if (mask == 0 || mask == kAllAdapters || ((type & mask) == mask && type != 0)) adapters.Append(adapter);
        return false;
    });
    return adapters;
}

String Adapter::Name() const {
    if (IsEmpty()) return {};
    MIB_IFROW row{};
    String name;
    // dwDescrLen counts the trailing NUL, so a length of 1 means an empty description. The text is
    // read as at most MAXLEN_IFDESCR bytes of UTF-8.
    if (GetIfEntryByName(Id(), &row) && row.dwDescrLen > 1) {
        DWORD length = std::min<DWORD>(row.dwDescrLen - 1, MAXLEN_IFDESCR);
        name = String::FromUtf8(reinterpret_cast<const char*>(row.bDescr), static_cast<int32_t>(length));
    }
    if (!name.IsEmpty()) return name;
    HDEVINFO set = INVALID_HANDLE_VALUE;
    SP_DEVINFO_DATA device{};
    GUID classGuid{};
    // Falls back to the setup device description when IP Helper gives no name.
    if (!_GetAdapterContext(Id(), &set, &device, &classGuid)) return {};
    DeviceSetHolder holder(set);
    char16_t buffer[kDescriptionBufferBytes / sizeof(char16_t)] = {};
    if (!SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_DEVICEDESC, nullptr, reinterpret_cast<BYTE*>(buffer),
                                           sizeof buffer, nullptr))
        return {};
    // The last unit is forced to zero so the string always ends inside the buffer, even when the
    // description fills it.
    buffer[std::size(buffer) - 1] = 0;
    return String(buffer);
}

bool Adapter::IsEnabled() const { return !IsEmpty() && _GetIsAdapterEnabled(Id()); }

}  // namespace Sxi::Networking
