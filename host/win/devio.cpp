/*
 * Opens network adapter devices as handles and answers the NDIS statistics query on them.
 * OpenDevice stores only the adapter id in an AdapterDevice handle object. DeviceIoControl looks
 * the adapter up again by that id on every call, so an adapter disabled or removed after opening
 * fails with ERROR_DEVICE_NOT_CONNECTED. QueryObject supplies the object's bytes: the physical
 * medium comes from the adapter, and any other object comes from WirelessOidBytes. A handle that
 * is not a device but an open file goes to the file system's controls.
 */
#include "host/win/devio.h"

#include <cstring>
#include <optional>
#include <string>

#include "host/win/files.reparse.h"
#include "host/win/handles.h"
#include "host/win/inject.h"
#include "host/win/ndisoid.h"
#include "host/win/netcommon.h"
#include "host/win/wide.h"

namespace hostwin {
namespace {

// An open adapter device.
class AdapterDevice : public KernelObject {
public:
    explicit AdapterDevice(std::string id) : id(std::move(id)) {}
    const std::string id;
};

BOOL DevioFail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The bytes of an NDIS object of the adapter; nothing when the driver does not answer it.
std::optional<std::string> QueryObject(const sim::SimAdapter& adapter, DWORD oid) {
    // The medium is answered as its 4 raw bytes. An adapter without a medium falls through to the
    // wireless objects.
    if (oid == OID_GEN_PHYSICAL_MEDIUM && adapter.medium) {
        uint32_t medium = *adapter.medium;
        return std::string(reinterpret_cast<const char*>(&medium), sizeof medium);
    }
    return WirelessOidBytes(adapter, oid);
}

}  // namespace

// The access and share arguments are not used.
HANDLE OpenDevice(std::u16string_view name, DWORD, DWORD) {
    auto adapter = CurrentNetwork().FindById(ToUtf8(name));
    if (!adapter || !adapter->Enabled()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return InsertHandle(std::make_shared<AdapterDevice>(adapter->id));
}

}  // namespace hostwin

using namespace hostwin;

BOOL DeviceIoControl(HANDLE handle, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, DWORD* returned,
                     OVERLAPPED* overlapped) {
    auto device = LookupHandleAs<AdapterDevice>(handle);
    // The file system's own controls (files.reparse.h) go to the files stand-in.
    if (!device && !overlapped && ViewOpenFile(handle)) return FileSystemControl(handle, code, in, inSize, returned);
    if (!device) return DevioFail(ERROR_INVALID_HANDLE);
    if (overlapped) return DevioFail(ERROR_INVALID_PARAMETER);
    if (Injected("DeviceIoControl")) return FALSE;
    if (code != IOCTL_NDIS_QUERY_GLOBAL_STATS) return DevioFail(ERROR_INVALID_FUNCTION);
    // The output count is cleared as soon as the arguments pass, so every later failure leaves it
    // at 0.
    if (!in || inSize < sizeof(DWORD) || !returned) return DevioFail(ERROR_INVALID_PARAMETER);
    *returned = 0;
    auto adapter = CurrentNetwork().FindById(device->id);
    if (!adapter || !adapter->Enabled()) return DevioFail(ERROR_DEVICE_NOT_CONNECTED);
    DWORD oid;
    std::memcpy(&oid, in, sizeof oid);
    auto bytes = QueryObject(*adapter, oid);
    if (!bytes) return DevioFail(ERROR_NOT_SUPPORTED);
    // An object larger than outSize copies nothing.
    if (!out || outSize < bytes->size()) return DevioFail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(out, bytes->data(), bytes->size());
    *returned = static_cast<DWORD>(bytes->size());
    return TRUE;
}
