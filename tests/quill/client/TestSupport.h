/*
 * Small header-only helpers whose destructors undo what their constructors did: TempDir deletes
 * its folder, and ChildProcess stops and reaps its process. FreePort and WaitForListener work as a
 * pair: pick a port for a server that is about to start, then wait until it accepts connections.
 * MakeCertificate runs openssl to write key.pem and cert.pem into a TempDir. None of these helpers
 * says why it failed; callers check ok(), an empty Path(), a port of 0 or a false return.
 */
#pragma once
// Helpers of the client tests: a temporary folder, a child process that lives as long as the test,
// and a free port on a loopback address (commands run through tests/support/Command.h).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Command.h"
#include "tests/support/RealTime.h"

// Declared here so that ChildProcess can pass the test's own environment to the spawned program.
extern char** environ;

namespace quilltest {

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/quilltest-XXXXXX";
        // mkdtemp fills in the XXXXXX of the pattern in place. On failure path_ stays empty, and
        // the destructor then removes nothing.
        char* made = mkdtemp(pattern);
        path_ = made ? made : "";
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        if (!path_.empty()) {
            // The path is wrapped in single quotes for the shell; the command's exit status is
            // ignored.
            std::string command = "rm -rf '" + path_ + "'";
            (void)!system(command.c_str());
        }
    }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string ReadFile(const std::string& path) {
    std::string data;
    FILE* file = fopen(path.c_str(), "rb");
    // A file that cannot be opened reads as empty text, the same as an empty file.
    if (!file) return data;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, file)) > 0) data.append(buffer, count);
    fclose(file);
    return data;
}

inline void WriteFile(const std::string& path, const std::string& data) {
    FILE* file = fopen(path.c_str(), "wb");
    // A path that cannot be opened means nothing is written, and the caller gets no notice of it.
    if (!file) return;
    fwrite(data.data(), 1, data.size(), file);
    fclose(file);
}

// A port nobody listens on at the moment (bound, read and released).
inline int FreePort(const std::string& address) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &local.sin_addr);
    int port = 0;
    // Binding with port 0 makes the kernel choose a port, which is read back before the socket is
    // closed again. If bind fails, the result is 0.
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) {
        socklen_t length = sizeof local;
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
        port = ntohs(local.sin_port);
    }
    close(fd);
    return port;
}

// True once something accepts connections at address:port (or false after testsupport::kRealTimeLimit).
inline bool WaitForListener(const std::string& address, int port) {
    auto deadline = std::chrono::steady_clock::now() + testsupport::kRealTimeLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        // Every attempt uses a new socket and closes it at once, 20 ms apart, until a connect
        // succeeds or the real-time limit runs out.
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in remote = {};
        remote.sin_family = AF_INET;
        inet_pton(AF_INET, address.c_str(), &remote.sin_addr);
        remote.sin_port = htons(static_cast<uint16_t>(port));
        bool connected = connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
        close(fd);
        if (connected) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A program started for the length of a test; stopped with SIGTERM (then SIGKILL) at the end.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // All three standard streams go to /dev/null so the program's output does not mix into the
        // test output.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // posix_spawnp looks argv[0] up on PATH; argv points into arguments, which outlives the
        // call. On failure pid_ is -1 and ok() is false.
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        if (pid_ <= 0) return;
        // SIGTERM comes first, followed by up to 100 checks 10 ms apart (about one second). Only
        // then SIGKILL, with a blocking waitpid so the child is always reaped.
        kill(pid_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    bool ok() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// A self-signed certificate for address (also its subject alternative name) in dir.
inline bool MakeCertificate(const TempDir& dir, const std::string& address) {
    // The EC key is written without a passphrase (-nodes), and the certificate is valid for two
    // days. All tool output is discarded, so only the exit status tells whether it worked.
    std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "
                          "'/CN=" + address + "' -addext 'subjectAltName=IP:" + address + "' -keyout '" +
                          dir.File("key.pem") + "' -out '" + dir.File("cert.pem") + "' >/dev/null 2>&1";
    int status = -1;
    testsupport::RunCommand(command, &status);
    return status == 0;
}

}  // namespace quilltest
