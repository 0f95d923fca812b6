#include "tools/setup-run/lib/OutputFolder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace setuprun {

std::string PrepareOutputFolder(const std::string& folder) {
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
    return {};
}

}  // namespace setuprun
