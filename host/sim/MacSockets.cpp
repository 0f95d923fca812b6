/*
 * Simulates local stream sockets between the simulated Mac's processes. Listen registers a
 * listening socket under its resolved path in listeners_, held weakly. Connect queues a shared
 * Connection on that listener's backlog, and Accept moves it into a new socket of kind Server.
 * Each Connection holds two one-way streams, toServer and toClient: the client writes into
 * toServer and reads from toClient, and the server does the opposite. All state is guarded by
 * core_->mutex, and each change notifies core_->changed. Waits sleep on it through the machine's
 * clock and throw ProcessEnded when their process stops running; a listener on the process table
 * wakes them when a process ends.
 */
#include "host/sim/MacSockets.h"

#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "host/sim/MacDisk.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/Machine.h"
#include "host/sim/Processes.h"

namespace sim {

MacSocketFile::MacSocketFile(std::shared_ptr<MacSocketCore> core) : MacOpenFile(O_RDWR), core_(std::move(core)) {}

int MacSocketFile::Stat(MacNode& node) const {
    // Reports only the socket type with 0777 permissions; every other field is left at its
    // default.
    node = MacNode{};
    node.mode = S_IFSOCK | 0777;
    return 0;
}

MacSockets::MacSockets(Machine& machine) : machine_(machine), self_(std::make_shared<MacSockets*>(this)) {
    std::weak_ptr<MacSockets*> weak = self_;
    // A process that ends wakes its own waits, so that its program unwinds.
    machine.State<Processes>().OnEnd([weak](uint32_t) {
        if (auto self = weak.lock()) {
            std::lock_guard lock((*self)->core_->mutex);
            (*self)->core_->changed.notify_all();
        }
    });
}

MacSockets::~MacSockets() { self_.reset(); }

// The last descriptor's close: the peer reads the end of the stream and may no longer send.
MacSocketFile::~MacSocketFile() {
    // Marking the outgoing stream writerDone lets the peer read the end of the stream; marking the
    // incoming one readerGone makes the peer's Send fail with EPIPE. Unread incoming bytes are
    // dropped.
    std::lock_guard lock(core_->mutex);
    if (connection_) {
        const bool client = kind_ == Kind::Client;
        auto& out = client ? connection_->toServer : connection_->toClient;
        auto& in = client ? connection_->toClient : connection_->toServer;
        out.writerDone = true;
        in.readerGone = true;
        in.bytes.clear();
    }
    // Connections nobody accepted: their clients see the end.
    for (auto& pending : backlog_) {
        pending->toClient.writerDone = true;
        pending->toServer.readerGone = true;
    }
    core_->changed.notify_all();
}

namespace {

// The registry's key: the node's path with links resolved (/var is /private/var).
std::string SocketKey(Machine& machine, const std::string& path) {
    // Resolves with empty credentials, following a link in the last component. If resolution
    // fails, the given path is used as the key unchanged.
    MacPath resolved = machine.State<MacDisk>().Resolve(path, MacCredentials{}, Follow::Last);
    return resolved ? resolved.path : path;
}

}  // namespace

int MacSockets::Listen(const std::string& given, uint32_t uid, uint32_t gid, uint32_t mode,
                       std::shared_ptr<MacSocketFile>& listener) {
    // Only a listener that is still alive blocks the path; a closed one has expired in the
    // registry.
    if (IsListening(given)) return EADDRINUSE;
    MacDisk& disk = machine_.State<MacDisk>();
    // Any old node at the path is removed, and an empty file carrying the requested permission
    // bits and owner stands in as the socket's node.
    disk.Unlink(given, MacCredentials{});
    disk.WriteFile(given, "", MacNodeOptions{mode & 07777, uid, gid});
    const std::string path = SocketKey(machine_, given);
    listener = NewSocket();
    std::lock_guard lock(core_->mutex);
    listener->kind_ = MacSocketFile::Kind::Listening;
    listener->path_ = path;
    listener->listenerIds_ = MacPeerIds{uid, gid};
    listeners_[path] = listener;
    return 0;
}

// Ends every queued connection for its client and turns the listener back to Fresh, which ends an
// Accept waiting on it. The disk node is unlinked only after the lock is released.
void MacSockets::Unlisten(const std::string& given) {
    const std::string path = SocketKey(machine_, given);
    std::shared_ptr<MacSocketFile> listener;
    {
        std::lock_guard lock(core_->mutex);
        auto it = listeners_.find(path);
        if (it != listeners_.end()) {
            listener = it->second.lock();
            listeners_.erase(it);
        }
        hooks_.erase(path);
        if (listener) {
            for (auto& pending : listener->backlog_) {
                pending->toClient.writerDone = true;
                pending->toServer.readerGone = true;
            }
            listener->backlog_.clear();
            listener->kind_ = MacSocketFile::Kind::Fresh;
        }
        core_->changed.notify_all();
    }
    machine_.State<MacDisk>().Unlink(path, MacCredentials{});
}

bool MacSockets::IsListening(const std::string& given) {
    const std::string path = SocketKey(machine_, given);
    std::lock_guard lock(core_->mutex);
    auto it = listeners_.find(path);
    return it != listeners_.end() && !it->second.expired();
}

bool MacSockets::HasPendingConnections(MacSocketFile& listener) {
    std::lock_guard lock(core_->mutex);
    return listener.kind_ == MacSocketFile::Kind::Listening && !listener.backlog_.empty();
}

// The hook runs after each successful Connect to this path; Unlisten removes it.
void MacSockets::OnConnect(const std::string& given, std::function<void()> hook) {
    const std::string path = SocketKey(machine_, given);
    std::lock_guard lock(core_->mutex);
    hooks_[path] = std::move(hook);
}

int MacSockets::Connect(MacSocketFile& socket, const std::string& path, const MacCredentials& who, const std::string& cwd) {
    // Resolution uses the caller's credentials and working folder, and connecting needs write
    // permission on the node.
    MacPath node = machine_.State<MacDisk>().Resolve(path, who, Follow::Last, cwd);
    if (!node) return node.error;
    if (!node.exists) return ENOENT;
    if (!MacDisk::Allowed(node.node, who, kMacWrite)) return EACCES;
    std::function<void()> hook;
    {
        std::lock_guard lock(core_->mutex);
        if (socket.kind_ != MacSocketFile::Kind::Fresh) return EISCONN;
        auto it = listeners_.find(node.path);
        std::shared_ptr<MacSocketFile> listener = it == listeners_.end() ? nullptr : it->second.lock();
        // A listener that was closed or unlistened refuses. Otherwise the connection is only
        // queued: the client may send at once, and its bytes collect in toServer until the server
        // accepts.
        if (!listener || listener->kind_ != MacSocketFile::Kind::Listening) return ECONNREFUSED;
        auto connection = std::make_shared<MacSocketFile::Connection>();
        connection->clientIds = MacPeerIds{who.uid, who.gid};
        connection->serverIds = listener->listenerIds_;
        listener->backlog_.push_back(connection);
        socket.kind_ = MacSocketFile::Kind::Client;
        socket.connection_ = connection;
        if (auto found = hooks_.find(node.path); found != hooks_.end()) hook = found->second;
        core_->changed.notify_all();
    }
    // Called after the lock is released, so the hook can call back into MacSockets.
    if (hook) hook();
    return 0;
}

bool MacSockets::UnwindingLocked(uint32_t pid) const {
    // This applies only when the running program belongs to this machine and the waiter is the
    // current process. It is true once that process has left the Running state.
    if (ProgramMachine() != &machine_ || machine_.State<Processes>().CurrentId() != pid) return false;
    return machine_.State<MacProcesses>().StateOf(pid) != MacProcesses::State::Running;
}

// Returns ready() as it stands after the wait, so a timeout gives false. ProcessEnded is thrown
// only after the Sleeper's scope has closed.
bool MacSockets::WaitUntil(uint32_t pid, uint64_t deadlineMs, const std::function<bool()>& ready) {
    std::unique_lock lock(core_->mutex);
    bool ended = false;
    {
        MacProcesses::Sleeper sleeper(machine_.State<MacProcesses>());
        machine_.clock().WaitUntil(lock, core_->changed, deadlineMs, [&] {
            if (UnwindingLocked(pid)) ended = true;
            return ended || ready();
        });
    }
    if (ended) throw ProcessEnded{};
    return ready();
}

std::shared_ptr<MacSocketFile> MacSockets::Accept(uint32_t pid, MacSocketFile& listener, int& error) {
    {
        std::lock_guard lock(core_->mutex);
        if (listener.kind_ != MacSocketFile::Kind::Listening) {
            error = EINVAL;
            return nullptr;
        }
    }
    // Waits with the area's lock released between checks; the backlog is only read under it.
    WaitUntil(pid, Clock::kInfinite, [&] { return !listener.backlog_.empty() || listener.kind_ != MacSocketFile::Kind::Listening; });
    auto accepted = NewSocket();
    std::lock_guard lock(core_->mutex);
    // An empty backlog after the wait means Unlisten ended the listener.
    if (listener.backlog_.empty()) {
        error = ECONNABORTED;
        return nullptr;
    }
    accepted->kind_ = MacSocketFile::Kind::Server;
    accepted->connection_ = listener.backlog_.front();
    listener.backlog_.pop_front();
    error = 0;
    return accepted;
}

// Never blocks: the bytes are appended to the peer's stream with no limit. brokenPipe tells the
// caller that EPIPE came from a closed stream.
int64_t MacSockets::Send(uint32_t, MacSocketFile& socket, const void* data, size_t size, bool& brokenPipe) {
    brokenPipe = false;
    std::lock_guard lock(core_->mutex);
    if (!socket.connection_) return -ENOTCONN;
    const bool client = socket.kind_ == MacSocketFile::Kind::Client;
    auto& out = client ? socket.connection_->toServer : socket.connection_->toClient;
    if (out.writerDone || out.readerGone) {
        brokenPipe = true;
        return -EPIPE;
    }
    const char* bytes = static_cast<const char*>(data);
    out.bytes.insert(out.bytes.end(), bytes, bytes + size);
    core_->changed.notify_all();
    return static_cast<int64_t>(size);
}

int64_t MacSockets::Receive(uint32_t pid, MacSocketFile& socket, void* buffer, size_t size) {
    std::shared_ptr<MacSocketFile::Connection> connection;
    uint64_t timeout = 0;
    bool client = false;
    {
        std::lock_guard lock(core_->mutex);
        if (!socket.connection_) return -ENOTCONN;
        connection = socket.connection_;
        timeout = socket.receiveTimeoutMs;
        client = socket.kind_ == MacSocketFile::Kind::Client;
        // After SHUT_RD, reads give 0 (end of stream) at once.
        if (socket.readShut_) return 0;
    }
    auto& in = client ? connection->toClient : connection->toServer;
    // A receive timeout of 0 means the wait has no limit. A size of 0 skips the wait and returns
    // 0.
    const uint64_t deadline = timeout ? machine_.clock().TickCountMs() + timeout : Clock::kInfinite;
    if (size > 0 && !WaitUntil(pid, deadline, [&] { return !in.bytes.empty() || in.writerDone; })) return -EAGAIN;
    std::lock_guard lock(core_->mutex);
    // When the writer is done and no bytes are left, count is 0, which the caller reads as the end
    // of the stream.
    size_t count = std::min(size, in.bytes.size());
    std::copy_n(in.bytes.begin(), count, static_cast<char*>(buffer));
    in.bytes.erase(in.bytes.begin(), in.bytes.begin() + static_cast<std::ptrdiff_t>(count));
    return static_cast<int64_t>(count);
}

int MacSockets::Shutdown(MacSocketFile& socket, int how) {
    std::lock_guard lock(core_->mutex);
    if (!socket.connection_) return ENOTCONN;
    const bool client = socket.kind_ == MacSocketFile::Kind::Client;
    auto& out = client ? socket.connection_->toServer : socket.connection_->toClient;
    // SHUT_WR lets the peer read the end of the stream; SHUT_RD affects only this side's Receive
    // and leaves queued bytes in place.
    if (how == SHUT_WR || how == SHUT_RDWR) out.writerDone = true;
    if (how == SHUT_RD || how == SHUT_RDWR) socket.readShut_ = true;
    core_->changed.notify_all();
    return 0;
}

bool MacSockets::PeerIds(MacSocketFile& socket, MacPeerIds& ids) {
    std::lock_guard lock(core_->mutex);
    if (!socket.connection_) return false;
    // A client gets the listener's ids given to Listen; a server gets the uid and gid of the
    // caller that connected.
    ids = socket.kind_ == MacSocketFile::Kind::Client ? socket.connection_->serverIds : socket.connection_->clientIds;
    return true;
}

bool MacSockets::Readable(MacOpenFile& file) {
    auto* socket = dynamic_cast<MacSocketFile*>(&file);
    // A listening socket is readable when a connection is queued. A connected one is readable when
    // bytes or the end of the stream are waiting, and an unconnected one never is.
    if (!socket) return true;  // files are always ready
    if (socket->kind_ == MacSocketFile::Kind::Listening) return !socket->backlog_.empty();
    if (!socket->connection_) return false;
    auto& in = socket->kind_ == MacSocketFile::Kind::Client ? socket->connection_->toClient : socket->connection_->toServer;
    return !in.bytes.empty() || in.writerDone;
}

void MacSockets::SetIgnoresBrokenPipe(uint32_t pid, bool ignore) {
    std::lock_guard lock(core_->mutex);
    // Kept per process id.
    if (ignore)
        ignoringBrokenPipe_.insert(pid);
    else
        ignoringBrokenPipe_.erase(pid);
}

bool MacSockets::IgnoresBrokenPipe(uint32_t pid) {
    std::lock_guard lock(core_->mutex);
    return ignoringBrokenPipe_.count(pid) != 0;
}

}  // namespace sim
