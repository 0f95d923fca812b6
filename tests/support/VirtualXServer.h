#pragma once
// A virtual X server (Xvfb) for the tests that show windows through the X11 presenter, on a display
// number of the test process's own, so tests side by side never share one; the server names it on
// a pipe (-displayfd) once it accepts connections. DISPLAY names it while it runs, and it is
// stopped (and DISPLAY unset) when the object goes. Its output is kept for the message of a start
// that failed. Tests skip when Xvfb or the X tools they drive it with are not installed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/RealTime.h"

extern char** environ;

namespace testsupport {

class VirtualXServer {
public:
    VirtualXServer() = default;
    VirtualXServer(const VirtualXServer&) = delete;
    VirtualXServer& operator=(const VirtualXServer&) = delete;
    ~VirtualXServer() { Stop(); }

    // Whether a program is on the PATH.
    static bool Installed(const std::string& program) {
        return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
    }

    // Starts a 1280 x 800 screen and points DISPLAY at it once the server names its display (which
    // it does when it accepts connections). It waits for that or for the server's end, up to
    // kStartLimit: a server starting on a loaded machine takes its time, and only one that ended
    // or still has not answered after minutes fails. false (and *error, with the server's own
    // output) when it did not start.
    bool Start(std::string* error) {
        int numbers[2];
        if (pipe(numbers) != 0) return Failed(error, "no pipe for Xvfb's display number");
        // The server's output (its errors, why it ended), kept in an unnamed file for the message.
        if (output_ >= 0) close(output_);
        output_ = OutputFile();
        std::string fd = std::to_string(numbers[1]);
        // The display number is this process's own. Test programs may run in network namespaces
        // of their own, where X's abstract sockets do not meet, while its lock files in /tmp are
        // shared: two servers left to pick the first free number could both take one and
        // remove each other's files.
        const std::string display = ":" + std::to_string(1000 + getpid() % 50000);
        // -noreset: by default the server starts over when its last client leaves, and a connection
        // made while it does so fails (a probe's connection closing just before the presenter's).
        std::vector<std::string> args{"Xvfb", display, "-displayfd", fd, "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, numbers[0]);
        if (output_ >= 0) {
            posix_spawn_file_actions_adddup2(&actions, output_, 1);
            posix_spawn_file_actions_adddup2(&actions, output_, 2);
        }
        const int spawned = posix_spawnp(&server_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(numbers[1]);
        if (spawned != 0) {
            server_ = 0;
            close(numbers[0]);
            return Failed(error, "Xvfb cannot be started");
        }
        // The number arrives once the server listens; the pipe ends without one when it ends.
        std::string number;
        bool complete = false, closed = false;
        const auto until = std::chrono::steady_clock::now() + kStartLimit;
        while (!complete && !closed && std::chrono::steady_clock::now() < until) {
            pollfd wait{numbers[0], POLLIN, 0};
            const int ready = poll(&wait, 1, 100);
            if (ready < 0 && errno != EINTR) closed = true;
            if (ready <= 0) continue;
            char c = 0;
            const ssize_t got = read(numbers[0], &c, 1);
            if (got < 0 && errno == EINTR) continue;
            if (got != 1) closed = true;
            else if (c == '\n') complete = true;
            else number += c;
        }
        close(numbers[0]);
        if (!complete || number.empty()) {
            std::string why = "Xvfb did not start: ";
            int status = 0;
            // A closed pipe is the server ending: give it the moment its end takes to be seen.
            const bool ended = WaitUntil([&] { return waitpid(server_, &status, WNOHANG) == server_; },
                                         closed ? kStartLimit : std::chrono::milliseconds(0));
            if (ended) {
                server_ = 0;
                why += "it ended (" + EndText(status) + ") without naming its display";
            } else {
                why += closed ? std::string("it closed its display pipe without naming its display")
                              : "it did not name its display within " +
                                    std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kStartLimit).count()) + " s";
                End(SIGKILL);
            }
            return Failed(error, why + "; its output: " + Output());
        }
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        return true;
    }

    void Stop() {
        End(SIGTERM);
        if (!display_.empty()) unsetenv("DISPLAY");
        display_.clear();
        if (output_ >= 0) close(output_);
        output_ = -1;
    }

    // Ends the server at once, as a crash would; DISPLAY still names it.
    void Kill() { End(SIGKILL); }

    // ":N"; empty before the server runs.
    const std::string& DisplayName() const { return display_; }

    // Runs a shell command against this server; its exit status as std::system gives it.
    int Run(const std::string& command) const { return std::system(("DISPLAY=" + display_ + " " + command).c_str()); }

private:
    void End(int signal) {
        if (server_ <= 0) return;
        kill(server_, signal);
        waitpid(server_, nullptr, 0);
        server_ = 0;
    }

    static bool Failed(std::string* error, const std::string& why) {
        if (error) *error = why;
        return false;
    }

    // An unnamed file for the server's output (-1 when none can be made: the server then writes
    // where the test does).
    static int OutputFile() {
        std::string path = (std::filesystem::temp_directory_path() / "sxi-xvfb-XXXXXX").string();
        const int fd = mkostemp(path.data(), O_CLOEXEC);
        if (fd >= 0) unlink(path.c_str());
        return fd;
    }

    // What the server wrote (its last 4000 bytes), or a word that there is nothing.
    std::string Output() const {
        if (output_ < 0) return "(not kept)";
        std::string text;
        char buffer[4096];
        off_t at = 0;
        for (ssize_t got; (got = pread(output_, buffer, sizeof buffer, at)) > 0; at += got) text.append(buffer, static_cast<size_t>(got));
        if (text.size() > 4000) text = "..." + text.substr(text.size() - 4000);
        return text.empty() ? "(none)" : "\n" + text;
    }

    static std::string EndText(int status) {
        if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
        if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
        return "status " + std::to_string(status);
    }

    // How long Start waits for the server to name its display: far beyond what any load makes it
    // take (a start is well under a second on a quiet machine).
    static constexpr std::chrono::milliseconds kStartLimit = kRealTimeLimit;

    pid_t server_ = 0;
    int output_ = -1;
    std::string display_;
};

}  // namespace testsupport
