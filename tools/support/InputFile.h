#pragma once
// A file a command line names (a scenario, a plan, a key), read whole; when it cannot be, the reason
// comes with it ("No such file or directory", "a folder, not a file"), so that the one line a tool
// prints says why and not only which.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace toolsupport {

// True with the file's bytes in `content`; false with the reason in `why`.
inline bool ReadInputFile(const std::string& path, std::string& content, std::string& why) {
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
    content.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(file, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            close(file);
            return false;
        }
        content.append(buffer, static_cast<size_t>(got));
    }
    close(file);
    return true;
}

// "cannot read PATH: WHY", the one line for a file that cannot be read.
inline std::string CannotRead(const std::string& path, const std::string& why) {
    return "cannot read " + path + ": " + why;
}

// Reads the file with `parse` (text -> value); a file that cannot be read, or an Error `parse`
// throws, comes back as an Error that starts with the file's path, so that the one line a tool
// prints says which of the files it was given is at fault.
template <class Error, class Parse>
auto ParseInputFile(const std::string& path, Parse parse) -> decltype(parse(std::string())) {
    std::string text, why;
    if (!ReadInputFile(path, text, why)) throw Error(CannotRead(path, why));
    try {
        return parse(text);
    } catch (const Error& error) {
        throw Error(path + ": " + error.what());
    }
}

}  // namespace toolsupport
