#pragma once
// Runs a python3 script and gives its standard output, so tests can compare against Python's own
// datetime and zoneinfo answers. Nothing when python3 cannot be run (the test then skips).
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <unistd.h>

namespace testsupport {

inline std::optional<std::string> RunPython(const std::string& script) {
    char path[] = "/tmp/corvane-python-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return std::nullopt;
    FILE* file = fdopen(fd, "w");
    std::fwrite(script.data(), 1, script.size(), file);
    std::fclose(file);
    std::string command = std::string("python3 ") + path + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        unlink(path);
        return std::nullopt;
    }
    std::string output;
    std::array<char, 4096> chunk;
    size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) output.append(chunk.data(), n);
    int status = pclose(pipe);
    unlink(path);
    if (status != 0) return std::nullopt;
    return output;
}

}  // namespace testsupport
