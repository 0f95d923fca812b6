#pragma once
// Time zones by their names in the zone database ("Europe/Berlin"), as the Mac system knows them,
// each with the POSIX rule of its current offsets and daylight-saving transitions (no history:
// every year follows today's rule).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct NamedZone {
    const char* name;
    const char* rule;  // "CET-1CEST,M3.5.0,M10.5.0/3"
};

// The known zones in the database's order (by name).
const std::vector<NamedZone>& NamedZones();
// The rule of a zone name (exact spelling), or nothing.
std::optional<std::string> NamedZoneRule(std::string_view name);

}  // namespace sim
