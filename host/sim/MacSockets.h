#pragma once
// Unix-domain stream sockets of the simulated Mac, named by paths of the machine's disk: no host
// socket file exists. A listening socket places an empty node at its path with the owner and mode
// it was given; connecting needs write permission on that node (else EACCES) and a listener still
// registered at the path (else ECONNREFUSED). Each connection carries two byte streams and the
// effective ids of both ends as they were when it was made (getpeereid).
//
// Waits (accept, receive, the readiness waits of kqueue) run on the machine clock, count as
// sleepers of the Mac processes, and unwind a program whose process has ended meanwhile.
//
// Attach it with machine.State<sim::MacSockets>().
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/sim/MacOpenFile.h"

namespace sim {

class Machine;
class MacSockets;

// The lock and the wake-up every socket of a machine shares; open files hold it, as they may
// outlive the area.
struct MacSocketCore {
    std::mutex mutex;
    std::condition_variable changed;
};

struct MacPeerIds {
    uint32_t uid = 0;
    uint32_t gid = 0;
};

// One socket descriptor's open file: fresh, listening, or one end of a connection.
class MacSocketFile : public MacOpenFile {
public:
    explicit MacSocketFile(std::shared_ptr<MacSocketCore> core);
    ~MacSocketFile() override;
    int Stat(MacNode& node) const override;
    bool KeepsNonBlocking() const override { return false; }

    // Socket options the stand-in keeps (guarded by the area's lock).
    bool noSigPipe = false;
    uint64_t receiveTimeoutMs = 0;  // 0: no limit
    uint64_t sendTimeoutMs = 0;

private:
    friend class MacSockets;
    struct Stream {
        std::deque<char> bytes;
        bool writerDone = false;  // the sending side shut down or closed
        bool readerGone = false;  // the receiving side closed
    };
    struct Connection {
        Stream toServer, toClient;
        MacPeerIds clientIds, serverIds;
    };
    enum class Kind { Fresh, Listening, Client, Server };

    std::shared_ptr<MacSocketCore> core_;
    Kind kind_ = Kind::Fresh;
    std::shared_ptr<Connection> connection_;
    std::deque<std::shared_ptr<Connection>> backlog_;  // listening: connections not yet accepted
    std::string path_;
    MacPeerIds listenerIds_;
    bool readShut_ = false;
};

class MacSockets {
public:
    explicit MacSockets(Machine& machine);
    ~MacSockets();
    MacSockets(const MacSockets&) = delete;
    MacSockets& operator=(const MacSockets&) = delete;

    std::shared_ptr<MacSocketFile> NewSocket() { return std::make_shared<MacSocketFile>(core_); }

    // A listening socket at a path: places its node (replacing one left there) with that owner and
    // mode. 0 or an errno value (EADDRINUSE while another listener is registered there).
    int Listen(const std::string& path, uint32_t uid, uint32_t gid, uint32_t mode, std::shared_ptr<MacSocketFile>& listener);
    // Removes the node and the registration; pending connections are refused (their clients read
    // the end of the stream).
    void Unlisten(const std::string& path);
    bool IsListening(const std::string& path);
    // Whether connections wait in a listener's backlog: launchd starts the job again for them when
    // its instance ended without taking them.
    bool HasPendingConnections(MacSocketFile& listener);
    // Called (outside the area's lock) after a connection was queued at the path: how launchd starts
    // a job on demand.
    void OnConnect(const std::string& path, std::function<void()> hook);

    // connect(2) of a fresh socket by a caller with those effective ids: 0 or an errno value.
    int Connect(MacSocketFile& socket, const std::string& path, const MacCredentials& who, const std::string& cwd);
    // accept(2): waits for a pending connection; the new open file, or null with an errno value
    // (EINVAL for a socket that does not listen).
    std::shared_ptr<MacSocketFile> Accept(uint32_t pid, MacSocketFile& listener, int& error);
    // send(2) and recv(2): a count or a negative errno value. A send to a peer that closed answers
    // -EPIPE and sets `brokenPipe` (the caller decides about the signal). A receive waits up to the
    // socket's time-out (-EAGAIN when it passes); 0 is the end of the peer's stream.
    int64_t Send(uint32_t pid, MacSocketFile& socket, const void* data, size_t size, bool& brokenPipe);
    int64_t Receive(uint32_t pid, MacSocketFile& socket, void* buffer, size_t size);
    // shutdown(2): how is SHUT_RD, SHUT_WR or SHUT_RDWR; 0 or ENOTCONN.
    int Shutdown(MacSocketFile& socket, int how);
    // The peer's effective ids; false for a socket that is not connected.
    bool PeerIds(MacSocketFile& socket, MacPeerIds& ids);

    // A read would not wait: a pending connection, bytes or the end of the stream. Only inside a
    // WaitUntil predicate (the area's lock held).
    bool Readable(MacOpenFile& file);
    // Waits until `ready` answers true or the deadline (machine milliseconds) passes; true when
    // ready. Unwinds a program whose process ended meanwhile.
    bool WaitUntil(uint32_t pid, uint64_t deadlineMs, const std::function<bool()>& ready);

    // The SIGPIPE disposition of a process (signal(SIGPIPE, SIG_IGN)).
    void SetIgnoresBrokenPipe(uint32_t pid, bool ignore);
    bool IgnoresBrokenPipe(uint32_t pid);

private:
    bool UnwindingLocked(uint32_t pid) const;

    Machine& machine_;
    std::shared_ptr<MacSocketCore> core_ = std::make_shared<MacSocketCore>();
    std::map<std::string, std::weak_ptr<MacSocketFile>> listeners_;
    std::map<std::string, std::function<void()>> hooks_;
    std::set<uint32_t> ignoringBrokenPipe_;
    std::shared_ptr<MacSockets*> self_;
};

}  // namespace sim
