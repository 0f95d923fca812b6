#pragma once
// The language table of the Mac framework: Windows language identifiers (LCIDs, by which the
// screens, string tables and language folders "lcid/N" are named) and the Mac locale identifiers
// they stand for. Its one table also gives the binding language's number and date functions their
// locales.
#include <cstdint>

class SableLCID {
public:
    // The table's locale identifier ("de_DE"), or null for an LCID outside the table.
    static const char* LocaleIdentifierForLcid(uint32_t lcid);
};
