#include "tools/setup-run/lib/OutputFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "tools/setup-run/lib/PictureManifest.h"

namespace setuprun {

namespace {

std::string OutputFolderErrno() { return std::generic_category().message(errno); }

// The earlier run's manifest, read into `text` (up to kMostManifestBytes); empty when it could be,
// otherwise the line naming it. A manifest that is not there, or a link (no run makes one), names
// nothing.
std::string ReadEarlierManifest(const std::string& path, std::string& text) {
    // Not blocking: whatever has the name (a named pipe) is opened only to be told apart.
    const int file = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0 && (errno == ENOENT || errno == ELOOP)) return {};
    if (file < 0) return "cannot read the manifest '" + path + "': " + OutputFolderErrno();
    struct stat status {};
    std::string fault;
    if (fstat(file, &status) != 0) {
        fault = "cannot read the manifest '" + path + "': " + OutputFolderErrno();
    } else if (!S_ISREG(status.st_mode)) {
        fault = "cannot replace the manifest '" + path + "': not a file";
    } else {
        text.resize(kMostManifestBytes);
        size_t got = 0;
        while (got < text.size()) {
            const ssize_t read = ::read(file, text.data() + got, text.size() - got);
            if (read < 0 && errno == EINTR) continue;
            if (read < 0) {
                fault = "cannot read the manifest '" + path + "': " + OutputFolderErrno();
                break;
            }
            if (read == 0) break;
            got += static_cast<size_t>(read);
        }
        text.resize(got);
    }
    close(file);
    return fault;
}

// Removes the earlier run's pictures its manifest names and replaces the manifest with an empty one;
// empty, or the line naming the file it could not.
std::string RemoveEarlierPictures(const std::string& folder, const std::string& manifest) {
    const std::filesystem::path manifestPath = std::filesystem::path(folder) / manifest;
    std::string text;
    if (std::string fault = ReadEarlierManifest(manifestPath.string(), text); !fault.empty()) return fault;
    std::error_code error;
    for (const std::string& name : ParsePictureManifest(text)) {
        const std::filesystem::path picture = std::filesystem::path(folder) / name;
        // What the run wrote is a file; a folder or a link of that name is not its picture.
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(picture, error))) continue;
        if (!std::filesystem::remove(picture, error) && error)
            return "cannot remove the earlier run's '" + picture.string() + "': " + error.message();
    }
    // The manifest goes last: a run that could not remove every picture leaves it for the next.
    if (unlink(manifestPath.c_str()) != 0 && errno != ENOENT)
        return "cannot replace the manifest '" + manifestPath.string() + "': " + OutputFolderErrno();
    const int made = open(manifestPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (made < 0) return "cannot write the manifest '" + manifestPath.string() + "': " + OutputFolderErrno();
    close(made);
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

std::string PrepareOutputFolder(const std::string& folder, const std::string& manifest) {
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
    if (file < 0) return "cannot write in the folder '" + folder + "': " + OutputFolderErrno();
    close(file);
    unlink(name.data());
    return RemoveEarlierPictures(folder, manifest);
}

}  // namespace setuprun
