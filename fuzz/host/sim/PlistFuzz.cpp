// Any bytes as an XML property list: the reader answers a value or an error text, never both and
// never a crash; what it read writes out and reads back to the same tree.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "host/sim/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sim::PlistReadResult read = sim::ReadPlistXml(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzzsupport::Check(read.value.has_value() == read.error.empty());
    if (read.value) {
        sim::PlistReadResult again = sim::ReadPlistXml(sim::WritePlistXml(*read.value));
        fuzzsupport::Check(again.value && *again.value == *read.value);
    }
    return 0;
}
