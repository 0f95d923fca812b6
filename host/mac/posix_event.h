#pragma once
// kqueue of the Mac stand-in: a queue descriptor with read filters on sockets (and files), waited
// on with kevent on the machine clock.
//
// Kept from the platform: kevent applies the changes (EV_ADD, EV_DELETE of EVFILT_READ; a change
// on a closed descriptor answers EBADF when there is no room for an error event) and then waits
// up to the time-out (null: without limit; zero: a poll) for registered descriptors that are
// readable: a listening socket with a connection waiting, a connected socket with bytes or the
// end of the stream (EV_EOF); answers the number of events written (0 at the time-out), data
// holding the pending connections or bytes.
// Not kept: other filters, EV_ONESHOT, EV_CLEAR, udata round trips beyond copying.
//
// Failure switches: "kqueue", "kevent".
#include "host/mac/types.h"

#include <sys/types.h>

#include <cstdint>
#include <ctime>

namespace posix {

struct kevent {
    uintptr_t ident;
    int16_t filter;
    uint16_t flags;
    uint32_t fflags;
    intptr_t data;
    void* udata;
};

constexpr int16_t EVFILT_READ = -1;
constexpr uint16_t EV_ADD = 0x0001;
constexpr uint16_t EV_DELETE = 0x0002;
constexpr uint16_t EV_ERROR = 0x4000;
constexpr uint16_t EV_EOF = 0x8000;

int kqueue();
int kevent(int queue, const struct kevent* changes, int changeCount, struct kevent* events, int eventCount,
           const timespec* timeout);

}  // namespace posix
