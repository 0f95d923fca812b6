#pragma once
// What the simulator programs (routersim, updatesim) share around their server: the loopback
// addresses a simulated device may use, the port file that scripts read, and the interrupt that
// ends the program.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace simtool {

// Simulated routers and services listen on loopback addresses from 127.1.0.0 on, never 127.0.0.x.
inline bool IsSimulatedAddress(const std::string& address) {
    return address.rfind("127.", 0) == 0 && address.rfind("127.0.0.", 0) != 0;
}

// Writes the port number to the file (nothing for an empty path).
inline void WritePortFile(const std::string& path, int port) {
    if (path.empty()) return;
    if (FILE* file = fopen(path.c_str(), "w")) {
        fprintf(file, "%d\n", port);
        fclose(file);
    }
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
