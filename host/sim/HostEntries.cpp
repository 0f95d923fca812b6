/*
 * Scans a host folder once with opendir and readdir, comparing each raw entry name through the
 * caller's predicate and copying only the matches.
 */
#include "host/sim/HostEntries.h"

#include <dirent.h>

#include <cstring>

namespace sim {

std::optional<std::string> FindHostEntry(const std::filesystem::path& folder, std::string_view name,
                                         bool (*same)(std::string_view, std::string_view)) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view candidate(entry->d_name, std::strlen(entry->d_name));
        if (candidate == "." || candidate == ".." || !same(candidate, name)) continue;
        // Keeps the smallest match in byte order, so e.g. "README" wins over "readme" whatever
        // order readdir gives.
        if (!found || candidate < std::string_view(*found)) found = std::string(candidate);
    }
    ::closedir(listing);
    return found;
}

}  // namespace sim
