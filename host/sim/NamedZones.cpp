/*
 * Keeps a fixed table that pairs zone-database names with POSIX rule strings. The table is built
 * once, on the first call, and shared by reference after that. NamedZoneRule walks it from the
 * start and returns a copy of the rule of the entry whose name matches exactly.
 */
#include "host/sim/NamedZones.h"

namespace sim {

const std::vector<NamedZone>& NamedZones() {
    // A function-local static is built once, even if several threads make the first call at the
    // same time, and it lives until the program ends, so the returned reference stays valid.
    static const std::vector<NamedZone> zones = {
        {"America/Chicago", "CST6CDT,M3.2.0,M11.1.0"},
        {"America/Denver", "MST7MDT,M3.2.0,M11.1.0"},
        {"America/Los_Angeles", "PST8PDT,M3.2.0,M11.1.0"},
        {"America/New_York", "EST5EDT,M3.2.0,M11.1.0"},
        {"America/Phoenix", "MST7"},
        {"America/Sao_Paulo", "<-03>3"},
        {"Asia/Kathmandu", "<+0545>-5:45"},
        {"Asia/Kolkata", "IST-5:30"},
        {"Asia/Shanghai", "CST-8"},
        {"Asia/Tokyo", "JST-9"},
        {"Australia/Adelaide", "ACST-9:30ACDT,M10.1.0,M4.1.0/3"},
        {"Australia/Brisbane", "AEST-10"},
        {"Australia/Sydney", "AEST-10AEDT,M10.1.0,M4.1.0/3"},
        {"Europe/Berlin", "CET-1CEST,M3.5.0,M10.5.0/3"},
        {"Europe/Helsinki", "EET-2EEST,M3.5.0/3,M10.5.0/4"},
        {"Europe/London", "GMT0BST,M3.5.0/1,M10.5.0"},
        {"Europe/Paris", "CET-1CEST,M3.5.0,M10.5.0/3"},
        {"Europe/Stockholm", "CET-1CEST,M3.5.0,M10.5.0/3"},
        {"GMT", "GMT0"},
        {"Pacific/Auckland", "NZST-12NZDT,M9.5.0,M4.1.0/3"},
        {"Pacific/Honolulu", "HST10"},
        {"UTC", "UTC0"},
    };
    return zones;
}

std::optional<std::string> NamedZoneRule(std::string_view name) {
    // The string_view comparison is case-sensitive and walks the whole table in order, so
    // "europe/berlin" matches nothing.
    for (const NamedZone& zone : NamedZones())
        if (name == zone.name) return std::string(zone.rule);
    // Unknown names, including the empty string, give no rule; callers must handle that case
    // themselves.
    return std::nullopt;
}

}  // namespace sim
