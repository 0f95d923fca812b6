/*
 * Serves the platform's socket calls from the simulated machine's Unix-domain sockets. Each call
 * first checks its own failure switch, then resolves the descriptor through the calling process's
 * table to a MacSocketFile, then hands the work to the machine's MacSockets state. Errors come
 * back as positive errno values and go out through FailWith. Two pieces of state shape later
 * sends: a per-socket noSigPipe flag set by setsockopt, and a per-process ignore-SIGPIPE flag set
 * by signal. Send reads both to decide whether a broken pipe raises SIGPIPE.
 */
#include "host/mac/posix_socket.h"

#include <cstring>
#include <string>

#include "host/mac/world.h"
#include "host/sim/MacSockets.h"

namespace posix {

namespace {

using hostmac::FailWith;

sim::MacSockets& Sockets() { return hostmac::CurrentMachine().State<sim::MacSockets>(); }

// A descriptor that is not open gives EBADF and a null pointer; an open one that is not a socket
// gives ENOTSOCK and a null pointer. On success the error is set to 0.
std::shared_ptr<sim::MacSocketFile> SocketOf(int fd, int& error) {
    auto file = hostmac::Processes().Get(hostmac::Pid(), fd);
    if (!file) {
        error = EBADF;
        return nullptr;
    }
    auto socket = std::dynamic_pointer_cast<sim::MacSocketFile>(file);
    error = socket ? 0 : ENOTSOCK;
    return socket;
}

// The most bytes an armed size switch lets through (at least one).
size_t Limited(std::string_view point, size_t size) {
    // The armed value clamps the size into the range 1 to size. With a size of 100, an armed 10
    // gives 10, an armed 0 gives 1 and an armed 500 gives 100.
    if (auto limit = hostmac::CurrentMachine().failures().Take(point)) return std::max<size_t>(1, std::min<size_t>(size, *limit));
    return size;
}

}  // namespace

int socket(int domain, int type, int) {
    if (hostmac::Injected("socket")) return -1;
    if (domain != AF_UNIX) return FailWith(EAFNOSUPPORT);
    if (type != SOCK_STREAM) return FailWith(EPROTOTYPE);
    // Install answers a negative errno on failure, which is negated back for FailWith.
    int fd = hostmac::Processes().Install(hostmac::Pid(), Sockets().NewSocket());
    return fd < 0 ? FailWith(-fd) : fd;
}

int connect(int fd, const sockaddr* address, socklen_t length) {
    if (hostmac::Injected("connect")) return -1;
    int error = 0;
    auto socket = SocketOf(fd, error);
    if (!socket) return FailWith(error);
    // The length must cover sun_len, sun_family and at least one path byte, and must not exceed
    // the struct.
    if (!address || length < 3 || length > sizeof(sockaddr_un)) return FailWith(EINVAL);
    const auto* unix = reinterpret_cast<const sockaddr_un*>(address);
    if (unix->sun_family != AF_UNIX) return FailWith(EAFNOSUPPORT);
    const size_t room = length - offsetof(sockaddr_un, sun_path);
    // The path ends at the first NUL or at the end of the given length, whichever comes first, so
    // an unterminated path is still read safely within its bounds.
    std::string path(unix->sun_path, strnlen(unix->sun_path, room));
    if (path.empty()) return FailWith(ENOENT);
    sim::MacProcessFacts facts = hostmac::Facts();
    // The caller's effective ids and working directory are passed along, so permission and
    // relative-path resolution happen on the machine's side.
    error = Sockets().Connect(*socket, path, facts.Effective(), facts.cwd);
    return error ? FailWith(error) : 0;
}

int accept(int fd, sockaddr* address, socklen_t* length) {
    if (hostmac::Injected("accept")) return -1;
    int error = 0;
    auto listener = SocketOf(fd, error);
    if (!listener) return FailWith(error);
    auto accepted = Sockets().Accept(hostmac::Pid(), *listener, error);
    if (!accepted) return FailWith(error);
    // The whole caller buffer is cleared and the length set to 0, because no peer address is
    // reported.
    if (address && length) std::memset(address, 0, *length);
    if (length) *length = 0;
    int newFd = hostmac::Processes().Install(hostmac::Pid(), accepted);
    return newFd < 0 ? FailWith(-newFd) : newFd;
}

ssize_t send(int fd, const void* data, size_t size, int) {
    if (hostmac::Injected("send")) return -1;
    int error = 0;
    auto socket = SocketOf(fd, error);
    if (!socket) return FailWith(error);
    // The clamp is applied before sending, so the caller sees a short count just as with a real
    // partial send.
    size = Limited("send-partial", size);
    bool brokenPipe = false;
    const uint32_t pid = hostmac::Pid();
    int64_t sent = Sockets().Send(pid, *socket, data, size, brokenPipe);
    // SIGPIPE goes to the process itself only when neither the socket's SO_NOSIGPIPE flag nor the
    // process-wide ignore is set.
    if (brokenPipe && !socket->noSigPipe && !Sockets().IgnoresBrokenPipe(pid)) {
        hostmac::Processes().Kill(pid, static_cast<int>(pid), SIGPIPE);
        // A program ends here; the program under test only notes the signal and sees EPIPE.
        if (sim::ProgramMachine() && hostmac::Processes().StateOf(pid) != sim::MacProcesses::State::Running)
            throw sim::ProcessEnded{};
    }
    // Send answers a negative errno on failure. That is still the result returned here when no
    // exception was thrown, so the caller sees EPIPE.
    return sent < 0 ? FailWith(static_cast<int>(-sent)) : static_cast<ssize_t>(sent);
}

ssize_t recv(int fd, void* buffer, size_t size, int) {
    if (hostmac::Injected("recv")) return -1;
    int error = 0;
    auto socket = SocketOf(fd, error);
    if (!socket) return FailWith(error);
    // The clamp splits what one call can return; the rest stays for later calls.
    size = Limited("recv-split", size);
    int64_t got = Sockets().Receive(hostmac::Pid(), *socket, buffer, size);
    return got < 0 ? FailWith(static_cast<int>(-got)) : static_cast<ssize_t>(got);
}

int shutdown(int fd, int how) {
    if (hostmac::Injected("shutdown")) return -1;
    int error = 0;
    auto socket = SocketOf(fd, error);
    if (!socket) return FailWith(error);
    // The direction is checked here before MacSockets sees it.
    if (how != SHUT_RD && how != SHUT_WR && how != SHUT_RDWR) return FailWith(EINVAL);
    error = Sockets().Shutdown(*socket, how);
    return error ? FailWith(error) : 0;
}

int setsockopt(int fd, int level, int name, const void* value, socklen_t length) {
    if (hostmac::Injected("setsockopt")) return -1;
    int error = 0;
    auto socket = SocketOf(fd, error);
    if (!socket) return FailWith(error);
    if (level != SOL_SOCKET || !value) return FailWith(EINVAL);
    if (name == SO_NOSIGPIPE) {
        if (length != sizeof(int)) return FailWith(EINVAL);
        socket->noSigPipe = *static_cast<const int*>(value) != 0;
        return 0;
    }
    if (name == SO_RCVTIMEO || name == SO_SNDTIMEO) {
        if (length != sizeof(timeval)) return FailWith(EINVAL);
        const timeval& time = *static_cast<const timeval*>(value);
        if (time.tv_sec < 0 || time.tv_usec < 0 || time.tv_usec >= 1000000) return FailWith(EDOM);
        // Microseconds are rounded up to whole milliseconds. {2 s, 1500 µs} gives 2000 + 2499/1000
        // = 2002 ms, and {0, 1} gives 1 ms.
        uint64_t ms = static_cast<uint64_t>(time.tv_sec) * 1000 + static_cast<uint64_t>(time.tv_usec + 999) / 1000;
        (name == SO_RCVTIMEO ? socket->receiveTimeoutMs : socket->sendTimeoutMs) = ms;
        return 0;
    }
    return FailWith(ENOPROTOOPT);
}

int getpeereid(int fd, uid_t* uid, gid_t* gid) {
    if (hostmac::Injected("getpeereid")) return -1;
    int error = 0;
    auto socket = SocketOf(fd, error);
    if (!socket) return FailWith(error);
    sim::MacPeerIds ids;
    // A socket with no peer gives ENOTCONN. Null out-pointers are simply skipped.
    if (!Sockets().PeerIds(*socket, ids)) return FailWith(ENOTCONN);
    if (uid) *uid = ids.uid;
    if (gid) *gid = ids.gid;
    return 0;
}

sig_t signal(int number, sig_t handler) {
    // Other signals are neither stored nor changed, and always report SIG_DFL.
    if (number != SIGPIPE) return SIG_DFL;
    const uint32_t pid = hostmac::Pid();
    sig_t previous = Sockets().IgnoresBrokenPipe(pid) ? SIG_IGN : SIG_DFL;
    // Only SIG_IGN sets the ignore flag; SIG_DFL or any handler function clears it.
    Sockets().SetIgnoresBrokenPipe(pid, handler == SIG_IGN);
    return previous;
}

}  // namespace posix
