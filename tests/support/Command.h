#pragma once
// Running the reference tools of the tests (python3, xmllint, base64, the project's own programs):
// a shell command with its output and exit status, and a temporary file to hand a text to one.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {

// Runs a shell command and answers its standard output; `status`, when given, receives its exit
// status (-1 when it could not be run or did not exit normally).
inline std::string RunCommand(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (status) *status = -1;
        return output;
    }
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    int result = pclose(pipe);
    if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

// Where each thread of a running process stands (gdb's backtraces), for the message of a test
// whose program stopped answering; a note instead where gdb is not installed.
inline std::string ThreadStacksOf(pid_t pid) {
    if (RunCommand("command -v gdb").empty()) return "(no gdb here to show the program's threads)";
    return RunCommand("timeout 60 gdb -p " + std::to_string(pid) + " -batch -ex 'thread apply all bt' 2>&1");
}

// A file in the test's temporary folder (TMPDIR, the process's own) holding a text, removed again
// with the object. `suffix` ends the name, for tools that go by it. Path() is empty when the file
// could not be made.
class TempFile {
public:
    explicit TempFile(const std::string& text, const std::string& suffix = "") {
        const char* folder = std::getenv("TMPDIR");
        std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/corvane-test-XXXXXX" + suffix;
        int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
        if (fd < 0) return;
        bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fd);
        if (written) {
            path_ = pattern;
        } else {
            unlink(pattern.c_str());
        }
    }
    ~TempFile() {
        if (!path_.empty()) unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace testsupport
