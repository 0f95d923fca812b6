#pragma once
// The query of a network driver's NDIS objects through the device I/O interface: the adapter's
// device "\\.\{GUID}" is opened without access rights and asked with IOCTL_NDIS_QUERY_GLOBAL_STATS.
// The adapter classification asks for the physical medium; the Wi-Fi code asks for the 802.11
// capabilities and scan list the same way. Windows-only.
#include <cstdint>

#include "host/win/types.h"
#include "sxi/core/String.h"

namespace Sxi::WirelessIpAdapter::Helpers {

// The object's bytes into the buffer and their count into *returned; 0 on success, otherwise the
// HRESULT of the failed open or query (each traced at level 0).
HRESULT SvInternal_QueryOid_GlobalStats(const String& adapterId, uint32_t oid, DWORD* returned, void* buffer,
                                        DWORD size);

}  // namespace Sxi::WirelessIpAdapter::Helpers
