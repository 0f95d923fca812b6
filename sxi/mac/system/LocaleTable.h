#pragma once
// The Mac build's fixed table of locale identifiers and their Windows locale identifiers (LCIDs).
#include <cstddef>
#include <cstdint>

namespace Sxi::MacOsX {

struct LocaleTableRow {
    const char* identifier;
    uint32_t lcid;
};

// The 228 rows in key order.
const LocaleTableRow* LocaleTableRows(size_t& count);

}  // namespace Sxi::MacOsX
