/*
 * Opens the adapter's device by its "\\.\" path with no access rights, sends the OID through one
 * DeviceIoControl, and traces whichever step fails. Once the open succeeds, the handle is closed
 * on both the success and the failure path.
 */
#include "sxi/win/net/NdisQuery.h"

#include "host/win/devio.h"
#include "host/win/files.h"
#include "sxi/core/Trace.h"

namespace Sxi::WirelessIpAdapter::Helpers {

HRESULT SvInternal_QueryOid_GlobalStats(const String& adapterId, uint32_t oid, DWORD* returned, void* buffer,
                                        DWORD size) {
    String path = String("\\\\.\\") + adapterId;
    // Access 0 opens the device without read or write rights, which is enough for the query.
    HANDLE device = CreateFileW(path.Units(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        HRESULT result = HRESULT_FROM_WIN32(GetLastError());
        Trace(0, "Sxi::WirelessIpAdapter::Helpers::SvInternal_QueryOid_GlobalStats - ::CreateFile() on '%1' failed  with HRESULT 0x%2!\r\n",
              path, String::Hex(static_cast<uint32_t>(result), 8));
        return result;
    }
    DWORD objectId = oid;
    HRESULT result = S_OK;
    if (!DeviceIoControl(device, IOCTL_NDIS_QUERY_GLOBAL_STATS, &objectId, sizeof objectId, buffer, size, returned,
                         nullptr)) {
        result = HRESULT_FROM_WIN32(GetLastError());
        Trace(0, "Sxi::WirelessIpAdapter::Helpers::SvInternal_QueryOid_GlobalStats - ::DeviceIoControl() failed to query OID 0x%1 with HRESULT 0x%2!",
              String::Hex(oid, 8), String::Hex(static_cast<uint32_t>(result), 8));
    }
    // Reached after both outcomes of the query, so the handle never outlives the call.
    CloseHandle(device);
    return result;
}

}  // namespace Sxi::WirelessIpAdapter::Helpers
