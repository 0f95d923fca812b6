// The kernel's ARP dump as the routing sysctl hands it over: any bytes are walked without reading
// outside them, and what comes back are distinct entries with an address and a hardware address,
// the filtered table a part of the whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzCheck.h"
#include "sxi/mac/net/ArpRecords.h"

namespace {

using fuzzsupport::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Sxi::Networking;
    // The input is copied so that a read past its end is one past an allocation of exactly its size.
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(buffer, data, size);
    Sxi::Array<ArpEntry> table = ReadArpRecords(buffer, size);
    for (size_t i = 0; i < table.Count(); ++i) {
        Check(!table[i].address.IsNull() && !table[i].hardwareAddress.IsZero());
        for (size_t j = i + 1; j < table.Count(); ++j) Check(!(table[i] == table[j]));
    }
    Ip4Address address(Sxi::String("127.1.9.100")), mask(Sxi::String("255.255.255.0"));
    Sxi::Array<ArpEntry> subnet = ReadArpRecords(buffer, size, &address, &mask);
    for (const ArpEntry& entry : subnet) Check(table.Find(entry) != table.End());
    std::free(buffer);
    return 0;
}
