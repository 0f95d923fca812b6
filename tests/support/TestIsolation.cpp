#include "tests/support/TestIsolation.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace testsupport {

namespace {

constexpr const char* kSharedNetworkVariable = "SXI_SHARED_NETWORK";

std::string IsolationError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool IsolationWriteFile(const char* path, const std::string& text, std::string* why) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        *why = IsolationError(path);
        return false;
    }
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (!written) *why = IsolationError(path);
    close(fd);
    return written;
}

// A new network namespace has only its loopback, and that down.
bool IsolationLoopbackUp(std::string* why) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *why = IsolationError("a socket to bring the loopback up");
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        up = ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    if (!up) *why = IsolationError("bringing the loopback up");
    close(fd);
    return up;
}

enum class IsolationNetwork { Own, Unavailable, Broken };

// Root (or a process allowed to manage networks) makes the namespace alone; anyone else makes a
// user namespace around it first, in which they are root, as `unshare -rn` does.
IsolationNetwork IsolationEnterOwnNetwork(std::string* why) {
    if (unshare(CLONE_NEWNET) != 0) {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            *why = IsolationError("no network namespace can be made here");
            return IsolationNetwork::Unavailable;
        }
        // Inside, the process is root: ports below 1024 are its own to bind.
        if (!IsolationWriteFile("/proc/self/setgroups", "deny", why) ||
            !IsolationWriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1", why) ||
            !IsolationWriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1", why))
            return IsolationNetwork::Broken;
    }
    // From here on the machine's network is out of reach, so a failure cannot fall back to it.
    return IsolationLoopbackUp(why) ? IsolationNetwork::Own : IsolationNetwork::Broken;
}

// A folder of the process's own under the system's temporary folder.
std::string IsolationMakeTempFolder() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "sxi-test-XXXXXX").string();
    if (error) pattern = "/tmp/sxi-test-XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

TestIsolation IsolateTestProcess() {
    TestIsolation isolation;
    const char* shared = std::getenv(kSharedNetworkVariable);
    if (shared && std::strcmp(shared, "1") == 0) {
        isolation.sharedNetworkReason = std::string(kSharedNetworkVariable) + "=1 asks for the machine's network";
    } else {
        switch (IsolationEnterOwnNetwork(&isolation.sharedNetworkReason)) {
        case IsolationNetwork::Own: isolation.ownNetwork = true; break;
        case IsolationNetwork::Unavailable: break;
        case IsolationNetwork::Broken:
            std::fprintf(stderr, "a network namespace was made for the test but cannot be used: %s\n",
                         isolation.sharedNetworkReason.c_str());
            std::exit(1);
        }
        if (isolation.ownNetwork) isolation.sharedNetworkReason.clear();
    }
    if (!isolation.ownNetwork) {
        // Children (the tools a test starts) share it too and must know.
        setenv(kSharedNetworkVariable, "1", 1);
    } else {
        // A network of its own is not shared, whatever the parent had.
        unsetenv(kSharedNetworkVariable);
    }

    // A runner that made the folder (scripts/run-test-programs) keeps and removes it itself.
    const char* given = std::getenv("TEST_TMPDIR");
    if (given && *given) {
        isolation.tempFolder = given;
    } else {
        isolation.tempFolder = IsolationMakeTempFolder();
        isolation.tempFolderMade = !isolation.tempFolder.empty();
        if (isolation.tempFolderMade) setenv("TEST_TMPDIR", isolation.tempFolder.c_str(), 1);
    }
    // Everything that asks the system for its temporary folder (a simulated machine's root
    // folder among them) gets this one.
    if (const char* system = std::getenv("TMPDIR")) isolation.systemTempFolder = system;
    if (!isolation.tempFolder.empty()) setenv("TMPDIR", isolation.tempFolder.c_str(), 1);
    return isolation;
}

void EndTestIsolation(const TestIsolation& isolation, bool passed) {
    // Objects a test left behind are destroyed after main returns, and one may still make a
    // simulated machine, with a root folder under TMPDIR: not in a folder that is gone.
    if (isolation.systemTempFolder.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", isolation.systemTempFolder.c_str(), 1);
    if (!isolation.tempFolderMade) return;
    if (passed) {
        std::error_code ignored;
        std::filesystem::remove_all(isolation.tempFolder, ignored);
    } else {
        std::fprintf(stderr, "(the test's temporary folder is kept: %s)\n", isolation.tempFolder.c_str());
    }
}

}  // namespace testsupport
