#include "tools/setup-run/lib/OutputFolder.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace setuprun {

namespace {

// Removes the earlier run's files from the folder; empty, or the line naming the file it could not.
std::string RemoveEarlierPictures(const std::string& folder, const std::vector<std::string>& ownFiles) {
    std::error_code error;
    std::vector<std::filesystem::path> earlier;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::error_code ignored;
        // A folder or anything else that only bears such a name is not the entry's.
        if (!entry->is_regular_file(ignored) && !entry->is_symlink(ignored)) continue;
        if (IsEntryPictureName(name) || std::find(ownFiles.begin(), ownFiles.end(), name) != ownFiles.end())
            earlier.push_back(entry->path());
    }
    if (error) return "cannot list the folder '" + folder + "': " + error.message();
    for (const std::filesystem::path& file : earlier)
        if (!std::filesystem::remove(file, error) && error)
            return "cannot remove the earlier run's '" + file.string() + "': " + error.message();
    return {};
}

}  // namespace

bool IsEntryPictureName(const std::string& name) {
    const size_t dash = name.find('-');
    if (dash == 0 || dash == std::string::npos) return false;
    for (size_t i = 0; i < dash; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    const std::string suffix = ".png";
    return name.size() > dash + 1 + suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string PrepareOutputFolder(const std::string& folder, const std::vector<std::string>& ownFiles) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::error_code ignored;
    if (!error && !std::filesystem::is_directory(folder, ignored)) error = std::make_error_code(std::errc::not_a_directory);
    if (error) return "cannot make the folder '" + folder + "': " + error.message();
    // A folder that exists may still refuse new files (its permissions, a read-only file system).
    const std::string probe = (std::filesystem::path(folder) / ".write-check-XXXXXX").string();
    std::vector<char> name(probe.begin(), probe.end());
    name.push_back('\0');
    const int file = mkstemp(name.data());
    if (file < 0) return "cannot write in the folder '" + folder + "': " + std::generic_category().message(errno);
    close(file);
    unlink(name.data());
    return RemoveEarlierPictures(folder, ownFiles);
}

}  // namespace setuprun
