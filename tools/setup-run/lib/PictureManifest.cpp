#include "tools/setup-run/lib/PictureManifest.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/setup-run/lib/OutputFolder.h"

namespace setuprun {

namespace {

// The longest name a file of the folder can have (NAME_MAX on Linux and macOS).
constexpr size_t kPictureManifestMostNameBytes = 255;
// A new file's name is the picture's, the process's and a count; one left by another process of the
// same number is passed over.
std::atomic<uint64_t> pictureManifestNewFiles{0};
constexpr int kPictureManifestNewFileAttempts = 100;

}  // namespace

bool IsPlainPictureName(std::string_view name) {
    return name.size() <= kPictureManifestMostNameBytes && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos && IsEntryPictureName(std::string(name));
}

std::vector<std::string> ParsePictureManifest(std::string_view text) {
    std::vector<std::string> names;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
        const std::string_view line = text.substr(start, end - start);
        const std::string_view name = line.substr(0, line.find('\t'));
        if (IsPlainPictureName(name)) names.emplace_back(name);
    }
    return names;
}

std::string WriteFolderPicture(const std::string& folder, const std::string& file,
                               const std::function<bool(const std::string& path)>& write) {
    const std::string path = (std::filesystem::path(folder) / file).string();
    if (!IsPlainPictureName(file)) return "cannot write '" + path + "': not a picture's name in the folder";
    // A new file of the folder's own, made here (so nothing else has a name of it), with the
    // permissions any new file of the person's gets.
    std::string written;
    for (int attempt = 0;; ++attempt) {
        written = (std::filesystem::path(folder) / ("." + file + "." + std::to_string(getpid()) + "-" +
                                                    std::to_string(++pictureManifestNewFiles)))
                      .string();
        const int made = open(written.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (made >= 0) {
            close(made);
            break;
        }
        if (errno != EEXIST || attempt == kPictureManifestNewFileAttempts)
            return "cannot write '" + path + "': " + std::generic_category().message(errno);
    }
    if (!write(written)) {
        unlink(written.c_str());
        return "cannot write '" + path + "'";
    }
    if (std::rename(written.c_str(), path.c_str()) != 0) {
        const std::string reason = std::generic_category().message(errno);
        unlink(written.c_str());
        return "cannot write '" + path + "': " + reason;
    }
    return {};
}

PictureList::PictureList(const std::string& folder, const std::string& name) : folder_(folder) {
    manifest_.open(std::filesystem::path(folder) / name, std::ios::app);
}

std::string PictureList::Write(const std::string& file, const std::function<bool(const std::string& path)>& write,
                               std::string& error) {
    error = WriteFolderPicture(folder_, file, write);
    if (!error.empty()) return {};
    manifest_ << file << '\n' << std::flush;
    return (std::filesystem::path(folder_) / file).string();
}

}  // namespace setuprun
