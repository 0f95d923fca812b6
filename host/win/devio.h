#pragma once
// Device I/O of the Windows stand-in: the network adapters' devices "\\.\{GUID}" (opened through
// CreateFileW, which hands such paths here instead of to the disk) and the NDIS statistics query
// of DeviceIoControl.
//
// Kept from the platform: only a present, enabled device opens (a disabled or absent one, or a
// name that no device has, fails with ERROR_FILE_NOT_FOUND); device names match without regard to
// case; IOCTL_NDIS_QUERY_GLOBAL_STATS takes the 4-byte object identifier as input and answers the
// object's bytes, ERROR_INSUFFICIENT_BUFFER when they do not fit and ERROR_NOT_SUPPORTED for an
// object the driver does not answer (a driver without a physical medium answers none); a wireless
// adapter answers the 802.11 objects of host/win/ndisoid.h.
// Not kept: overlapped I/O; any other control code fails with ERROR_INVALID_FUNCTION. A handle of
// an open file or folder takes the file system's controls instead (host/win/files.reparse.h).
// Failure switches: "CreateFileW" (as for files) and "DeviceIoControl".
#include <string_view>

#include "host/win/files.h"
#include "host/win/types.h"

constexpr DWORD IOCTL_NDIS_QUERY_GLOBAL_STATS = 0x00170002;
constexpr DWORD OID_GEN_PHYSICAL_MEDIUM = 0x00010202;
constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;

BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize, LPVOID outBuffer,
                     DWORD outBufferSize, DWORD* bytesReturned, OVERLAPPED* overlapped);

namespace hostwin {
// Opens the device of a "\\.\NAME" path (NAME given); INVALID_HANDLE_VALUE and the error when
// there is no such device. CreateFileW calls it.
HANDLE OpenDevice(std::u16string_view name, DWORD access, DWORD shareMode);
}  // namespace hostwin
