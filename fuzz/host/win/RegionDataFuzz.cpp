// Any bytes as a region record for ExtCreateRegion: a region whose data reads back within the
// same bounds, or a refusal; never a read past the record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "host/sim/Machine.h"
#include "host/win/gdi.regions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine machine;
    // The record in memory of exactly its size, so that a read past it is noticed.
    std::vector<uint8_t> record(data, data + size);
    HRGN region = ExtCreateRegion(nullptr, static_cast<DWORD>(size), reinterpret_cast<const RGNDATA*>(record.data()));
    if (!region) return 0;
    DWORD needed = GetRegionData(region, 0, nullptr);
    std::vector<uint8_t> back(needed);
    fuzzsupport::Check(GetRegionData(region, needed, reinterpret_cast<RGNDATA*>(back.data())) == needed);
    RGNDATAHEADER header;
    std::memcpy(&header, back.data(), sizeof header);
    fuzzsupport::Check(header.nCount * sizeof(RECT) + sizeof header == needed);
    DeleteObject(region);
    return 0;
}
