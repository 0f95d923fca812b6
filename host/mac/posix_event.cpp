/*
 * A kqueue whose only filter is EVFILT_READ, checked through the machine's socket layer. The queue
 * is an open file in the process table holding registered identifiers and their user data under a
 * mutex. kevent first applies changes, writing each failed change as an EV_ERROR event and
 * returning those at once; otherwise it snapshots the list and waits on the sockets until some
 * watched descriptor is readable or the deadline on the machine clock passes.
 */
#include "host/mac/posix_event.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "host/mac/world.h"
#include "host/sim/MacOpenFile.h"
#include "host/sim/MacSockets.h"

namespace posix {

namespace {

using hostmac::FailWith;

// The queue's open file: the descriptors registered with a read filter.
class EventQueueFile : public sim::MacOpenFile {
public:
    EventQueueFile() : MacOpenFile(O_RDWR) {}
    bool KeepsNonBlocking() const override { return false; }
    // The queue reports an empty node with mode 0600, so it never looks like a folder.
    int Stat(sim::MacNode& node) const override {
        node = sim::MacNode{};
        node.mode = 0600;
        return 0;
    }
    struct Entry {
        uintptr_t ident;
        void* udata;
    };
    // Guards entries; the waiting half copies them out under the lock and waits without holding
    // it.
    std::mutex mutex;
    std::vector<Entry> entries;
};

}  // namespace

int kqueue() {
    if (hostmac::Injected("kqueue")) return -1;
    int fd = hostmac::Processes().Install(hostmac::Pid(), std::make_shared<EventQueueFile>());
    return fd < 0 ? FailWith(-fd) : fd;
}

int kevent(int queue, const struct kevent* changes, int changeCount, struct kevent* events, int eventCount,
           const timespec* timeout) {
    if (hostmac::Injected("kevent")) return -1;
    sim::MacProcesses& processes = hostmac::Processes();
    const uint32_t pid = hostmac::Pid();
    // A descriptor open on anything but a queue gives EBADF, as does one not open.
    auto file = std::dynamic_pointer_cast<EventQueueFile>(processes.Get(pid, queue));
    if (!file) return FailWith(EBADF);
    if (changeCount < 0 || eventCount < 0) return FailWith(EINVAL);
    int written = 0;
    for (int i = 0; i < changeCount; ++i) {
        const struct kevent& change = changes[i];
        int error = 0;
        if (change.filter != EVFILT_READ) {
            error = EINVAL;
        } else if (!processes.Get(pid, static_cast<int>(change.ident))) {
            error = EBADF;
        } else {
            std::lock_guard lock(file->mutex);
            auto& entries = file->entries;
            auto found = std::find_if(entries.begin(), entries.end(), [&](auto& e) { return e.ident == change.ident; });
            // Adding an identifier already listed keeps its first user data; deleting an unlisted
            // one gives ENOENT; a change with neither flag does nothing.
            if (change.flags & EV_ADD) {
                if (found == entries.end()) entries.push_back({change.ident, change.udata});
            } else if (change.flags & EV_DELETE) {
                if (found == entries.end())
                    error = ENOENT;
                else
                    entries.erase(found);
            }
        }
        if (!error) continue;
        // An error with no room left in events fails the whole call, and changes already applied
        // stay.
        if (written >= eventCount) return FailWith(error);
        events[written++] = {change.ident, change.filter, EV_ERROR, 0, error, change.udata};
    }
    // Error events, or no room for events, return without waiting: two changes with the second
    // failing and room for four return 1.
    if (written > 0 || eventCount == 0) return written;

    sim::Machine& machine = hostmac::CurrentMachine();
    std::vector<EventQueueFile::Entry> entries;
    {
        std::lock_guard lock(file->mutex);
        entries = file->entries;
    }
    std::vector<std::shared_ptr<sim::MacOpenFile>> watched;
    // A descriptor closed since it was registered yields null here and is never reported.
    for (auto& entry : entries) watched.push_back(processes.Get(pid, static_cast<int>(entry.ident)));
    sim::MacSockets& sockets = machine.State<sim::MacSockets>();
    std::vector<size_t> ready;
    // WaitUntil re-runs this test; it records at most eventCount ready indices, in registration
    // order.
    auto collect = [&] {
        ready.clear();
        for (size_t i = 0; i < watched.size() && static_cast<int>(ready.size()) < eventCount; ++i)
            if (watched[i] && sockets.Readable(*watched[i])) ready.push_back(i);
        return !ready.empty();
    };
    uint64_t deadline = sim::Clock::kInfinite;
    if (timeout) {
        if (timeout->tv_sec < 0 || timeout->tv_nsec < 0 || timeout->tv_nsec >= 1000000000) return FailWith(EINVAL);
        // Nanoseconds round up to whole milliseconds: 1 s and 1 ns gives now plus 1001; a zero
        // timeout makes the deadline now, a single poll.
        deadline = machine.clock().TickCountMs() + static_cast<uint64_t>(timeout->tv_sec) * 1000 +
                   static_cast<uint64_t>(timeout->tv_nsec + 999999) / 1000000;
    }
    // False means the deadline passed with nothing ready, answered as 0 events.
    if (!sockets.WaitUntil(pid, deadline, collect)) return 0;
    for (size_t index : ready)
        events[written++] = {entries[index].ident, EVFILT_READ, 0, 0, 1, entries[index].udata};
    return written;
}

}  // namespace posix
