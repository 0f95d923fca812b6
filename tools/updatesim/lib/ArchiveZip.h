#pragma once
// The update archive's zip bytes, made with minizip: the same entries always give the same bytes.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace updatesim {

// One entry of an archive. A Unix mode (type and permission bits) is kept in the entry as zip
// tools on Unix keep it; an entry without one carries no system's attributes.
struct ArchiveEntry {
    std::string name;
    std::string content;
    uint32_t unixMode = 0;
    // Stored as it is rather than deflated (quick to make in great numbers).
    bool stored = false;
};

constexpr uint32_t kRegularFileMode = 0100000;
constexpr uint32_t kSymbolicLinkMode = 0120000;

// A zip archive of the entries, in order, each dated 2012-05-01 12:00:00 and deflated unless stored; empty when
// minizip fails.
std::string MakeZip(const std::vector<ArchiveEntry>& entries);

// Regular files below the folder, at their paths below it with '/' separators, sorted by name;
// symbolic links (to files or folders) are neither followed nor taken. False when the folder cannot
// be read.
bool ReadFolderEntries(const std::filesystem::path& folder, std::vector<ArchiveEntry>& entries);

}  // namespace updatesim
