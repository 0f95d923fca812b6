#include "host/input/InputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hostinput {

bool ReadInputFile(const std::string& path, std::string& content, std::string& why, EmptyFile empty) {
    content.clear();
    // Opened once and asked about through that descriptor, so the folder test and the read are of
    // the same file. A folder opens for reading and fails only at the read (EISDIR), which the C++
    // streams turn into an exception: it is told apart before.
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (fstat(file, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(file);
        why = "a folder, not a file";
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(file, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            close(file);
            content.clear();
            return false;
        }
        content.append(buffer, static_cast<size_t>(got));
    }
    close(file);
    if (content.empty() && empty == EmptyFile::kRefused) {
        why = "the file is empty";
        return false;
    }
    return true;
}

bool CheckInputFolder(const std::string& path, std::string& why) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        why = "a file, not a folder";
        return false;
    }
    DIR* folder = opendir(path.c_str());
    if (!folder) {
        why = std::strerror(errno);
        return false;
    }
    closedir(folder);
    return true;
}

std::string CannotRead(const std::string& path, const std::string& why) { return "cannot read " + path + ": " + why; }

}  // namespace hostinput
