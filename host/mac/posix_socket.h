#pragma once
// Unix-domain stream sockets of the Mac stand-in, over the simulated machine's sockets
// (host/sim/MacSockets.h): named by machine paths, no host socket file. Only AF_UNIX with
// SOCK_STREAM; listening sockets come from launchd (host/mac/launch.h), so bind and listen are
// not offered.
//
// Kept from the platform: connect answers EACCES without write permission on the socket node,
// ECONNREFUSED when nothing listens there, ENOENT without a node; accept waits for a connection;
// recv waits for bytes or the end of the peer's stream (0), up to SO_RCVTIMEO on the machine clock
// (then EAGAIN); shutdown(SHUT_WR) gives the peer the end of the stream; getpeereid answers the
// peer's effective ids as they were at connect; a send to a peer that closed fails with EPIPE and,
// unless the socket has SO_NOSIGPIPE or the process ignores SIGPIPE (signal), ends the process by
// SIGPIPE (a program at once; the own program only notes the signal).
// Not kept: datagram sockets, other families, non-blocking mode, socket addresses from accept
// (the address is left zeroed, its length 0).
//
// Failure switches: "socket", "connect", "accept", "setsockopt", "getpeereid", "shutdown", "send"
// and "recv" (the armed errno, e.g. ECONNRESET or EINTR), "send-partial" (the armed value is the
// most bytes one send takes), "recv-split" (the most bytes one recv gives).
#include "host/mac/types.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/types.h>

#include <csignal>
#include <cstdint>

namespace posix {

constexpr int SO_NOSIGPIPE = 0x1022;

// The platform's forms, with the length byte in front.
struct sockaddr {
    uint8_t sa_len;
    uint8_t sa_family;
    char sa_data[14];
};
struct sockaddr_un {
    uint8_t sun_len;
    uint8_t sun_family;
    char sun_path[104];
};

int socket(int domain, int type, int protocol);
int connect(int fd, const sockaddr* address, socklen_t length);
int accept(int fd, sockaddr* address, socklen_t* length);
ssize_t send(int fd, const void* data, size_t size, int flags);
ssize_t recv(int fd, void* buffer, size_t size, int flags);
int shutdown(int fd, int how);
int setsockopt(int fd, int level, int name, const void* value, socklen_t length);
int getpeereid(int fd, uid_t* uid, gid_t* gid);

using sig_t = void (*)(int);
// Only SIGPIPE's disposition is kept (SIG_IGN or SIG_DFL); others are accepted without effect.
// Answers the previous disposition.
sig_t signal(int signal, sig_t handler);

}  // namespace posix
