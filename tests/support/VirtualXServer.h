#pragma once
// A virtual X server (Xvfb) for the tests that show windows through the X11 presenter: it picks a
// free display itself (-displayfd), so tests side by side never share one; DISPLAY names it while
// it runs, and it is stopped (and DISPLAY unset) when the object goes. Tests skip when Xvfb or the
// X tools they drive it with are not installed.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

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

    // Starts a 1280 x 800 screen and points DISPLAY at it; false (and *error) when it does not come
    // up within 10 seconds.
    bool Start(std::string* error) {
        int numbers[2];
        if (pipe(numbers) != 0) return Failed(error, "no pipe for Xvfb's display number");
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
        const int spawned = posix_spawnp(&server_, "Xvfb", nullptr, nullptr, argv.data(), environ);
        close(numbers[1]);
        if (spawned != 0) {
            server_ = 0;
            close(numbers[0]);
            return Failed(error, "Xvfb cannot be started");
        }
        // The number arrives once the server listens.
        std::string number;
        pollfd wait{numbers[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 10000) > 0 && read(numbers[0], &c, 1) == 1 && c != '\n') number += c;
        close(numbers[0]);
        if (number.empty()) return Failed(error, "Xvfb did not start");
        display_ = ":" + number;
        setenv("DISPLAY", display_.c_str(), 1);
        return true;
    }

    void Stop() {
        End(SIGTERM);
        if (!display_.empty()) unsetenv("DISPLAY");
        display_.clear();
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

    static bool Failed(std::string* error, const char* why) {
        if (error) *error = why;
        return false;
    }

    pid_t server_ = 0;
    std::string display_;
};

}  // namespace testsupport
