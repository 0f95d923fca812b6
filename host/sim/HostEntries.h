#pragma once
// Finding a name in a folder of the host without regard to case, as both simulated file systems
// look up a name the host does not hold as it is spelled. One pass over the folder's raw entries
// that makes nothing for the names that do not match: a lookup costs little even in a folder of
// thousands of files (an unpacked update), where it happens for every new file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// The entry of the host folder that `same` takes for `name`; of several, the first in byte order,
// so that the answer never depends on the order in which the host lists them. None when the folder
// holds no such entry or cannot be read.
std::optional<std::string> FindHostEntry(const std::filesystem::path& folder, std::string_view name,
                                         bool (*same)(std::string_view, std::string_view));

}  // namespace sim
