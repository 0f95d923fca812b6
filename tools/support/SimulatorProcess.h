#pragma once
// What the simulator programs (routersim, updatesim) share around their server: the loopback
// addresses a simulated device may use, the port file that scripts read, and the interrupt that
// ends the program.
#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace simtool {

// Simulated routers and services listen on loopback addresses from 127.1.0.0 on, never 127.0.0.x.
inline bool IsSimulatedAddress(const std::string& address) {
    return address.rfind("127.", 0) == 0 && address.rfind("127.0.0.", 0) != 0;
}

// Writes the port number to the file (nothing for an empty path); false with the reason in `why`
// when it cannot be written (a folder in its place, a missing folder): the script waiting for it
// would wait in vain, so the program says so and ends.
inline bool WritePortFile(const std::string& path, int port, std::string& why) {
    if (path.empty()) return true;
    FILE* file = fopen(path.c_str(), "w");
    if (!file) {
        why = std::strerror(errno);
        return false;
    }
    const bool written = fprintf(file, "%d\n", port) > 0;
    if (fclose(file) != 0 || !written) {
        why = "the write failed";
        return false;
    }
    return true;
}

// Interrupts (SIGINT, SIGTERM) are taken by WaitForInterrupt, not by whichever thread they happen
// to hit: block them before any thread starts.
class Interrupts {
public:
    Interrupts() {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGINT);
        sigaddset(&signals_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
    }
    void Wait() {
        int signal = 0;
        sigwait(&signals_, &signal);
    }

private:
    sigset_t signals_;
};

}  // namespace simtool
