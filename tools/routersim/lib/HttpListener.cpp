#include "tools/routersim/lib/HttpListener.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "quill/client/ConnectRedirects.h"

namespace routersim {

namespace {

// A process that shares the machine's network with other processes (no network namespace of its
// own; the test programs' main says so through the environment) must not take a fixed port below
// 1024: two such processes serving the same simulated address would take each other's. It serves
// on a free port instead and tells its HTTP clients where that address's fixed port is served.
bool ListenerSharesNetwork() {
    const char* shared = std::getenv("SXI_SHARED_NETWORK");
    return shared && std::strcmp(shared, "1") == 0;
}

constexpr int kListenerFirstUnprivilegedPort = 1024;

// The server's read time-out: a connection that sends nothing for this long is closed.
constexpr int kReadTimeoutSeconds = 5;

// Runs every connection on a thread of its own. A pool of a few workers would let a handful of
// clients that send half a request and stall hold every worker for the whole read time-out, and
// a normal request would wait behind them. Past kMaxConnections at once, new connections wait in
// the listen queue as they would at a busy router.
class ConnectionThreads : public httplib::TaskQueue {
public:
    static constexpr int kMaxConnections = 256;

    // open counts the connections being served.
    explicit ConnectionThreads(std::shared_ptr<std::atomic<int>> open) : open_(std::move(open)) {}
    ~ConnectionThreads() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        std::unique_lock<std::mutex> lock(mutex_);
        ended_.wait(lock, [this] { return running_ < kMaxConnections; });
        Reap();
        ++running_;
        open_->fetch_add(1);
        auto done = std::make_shared<bool>(false);  // guarded by mutex_
        threads_.push_back({std::thread([this, fn = std::move(fn), done] {
                                fn();
                                open_->fetch_sub(1);
                                std::lock_guard<std::mutex> ending(mutex_);
                                *done = true;
                                --running_;
                                ended_.notify_all();
                            }),
                            done});
    }

    // Waits for every connection to end (a stalled one ends at the read time-out).
    void shutdown() override {
        std::vector<Worker> threads;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            threads.swap(threads_);
        }
        for (Worker& worker : threads) {
            if (worker.thread.joinable()) worker.thread.join();
        }
    }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<bool> done;
    };

    // Joins the threads whose connection has ended (mutex_ held).
    void Reap() {
        for (auto it = threads_.begin(); it != threads_.end();) {
            if (*it->done) {
                it->thread.join();
                it = threads_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::shared_ptr<std::atomic<int>> open_;
    std::mutex mutex_;
    std::condition_variable ended_;
    int running_ = 0;
    std::vector<Worker> threads_;
};

// Whether an IPv4 socket address is the given dotted address and port.
bool SameEndpoint(const sockaddr_storage& address, const std::string& text, int port) {
    if (address.ss_family != AF_INET) return false;
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    in_addr wanted{};
    return inet_pton(AF_INET, text.c_str(), &wanted) == 1 && in.sin_addr.s_addr == wanted.s_addr &&
           ntohs(in.sin_port) == port;
}

// The descriptor of the server's end of a connection: the socket whose own end is local and whose
// peer is remote (the client's end, in this process too, has them the other way round). -1 when
// there is none.
int FindConnectionSocket(const std::string& localAddress, int localPort, const std::string& remoteAddress,
                         int remotePort) {
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return -1;
    int found = -1;
    while (dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long fd = strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == dirfd(folder)) continue;
        sockaddr_storage own{}, peer{};
        socklen_t ownSize = sizeof own, peerSize = sizeof peer;
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&own), &ownSize) != 0) continue;
        if (!SameEndpoint(own, localAddress, localPort)) continue;
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
        if (!SameEndpoint(peer, remoteAddress, remotePort)) continue;
        found = static_cast<int>(fd);
        break;
    }
    closedir(folder);
    return found;
}

}  // namespace

bool ResetConnection(const httplib::Request& request) {
    // The handler's own thread holds this connection's descriptor until the handler returns, so
    // the descriptor found for its two ends cannot change hands meanwhile.
    const int fd = FindConnectionSocket(request.local_addr, request.local_port, request.remote_addr, request.remote_port);
    if (fd < 0) return false;
    // Closing with a zero linger time sends a reset. The descriptor is closed by putting another
    // file (not a socket: sending to it fails without a signal) in its place in one step, so the
    // server's own later write fails there and its close closes that one, and no other thread can
    // be handed the number in between.
    linger abort{1, 0};
    if (setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort) != 0) return false;
    const int blank = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (blank < 0) return false;
    const bool replaced = dup3(blank, fd, O_CLOEXEC) == fd;
    close(blank);
    return replaced;
}

std::unique_ptr<httplib::Server> MakeHttpServer(std::shared_ptr<std::atomic<int>> open) {
    auto server = std::make_unique<httplib::Server>();
    server->new_task_queue = [open] { return new ConnectionThreads(open); };
    server->set_payload_max_length(2 << 20);
    server->set_read_timeout(kReadTimeoutSeconds, 0);
    server->set_tcp_nodelay(true);
    // Address reuse lets a restarted router listen again at once; port sharing (the library's
    // default) would let a second server quietly listen on the same address and port.
    server->set_socket_options([](socket_t sock) {
        int on = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });
    // One request per connection: a worker never sits on an idle connection, so the server can
    // close its port at once (a restart) and a client cannot slip a request past a closed port.
    server->set_keep_alive_max_count(1);
    return server;
}

bool ListenOn(httplib::Server& server, const std::string& address, int port, int* boundPort, std::string* error,
              std::thread* listener) {
    const int asked = port;
    if (port > 0 && port < kListenerFirstUnprivilegedPort && ListenerSharesNetwork()) port = 0;
    int bound = port;
    errno = 0;
    bool ok = port == 0 ? (bound = server.bind_to_any_port(address.c_str())) > 0
                        : server.bind_to_port(address.c_str(), port);
    if (!ok) {
        int code = errno;
        *error = "cannot listen on " + address + ":" + std::to_string(port) + ": " +
                 (code ? strerror(code) : "the address was not accepted");
        if (code == EACCES && port > 0 && port < 1024) *error += " (ports below 1024 need root)";
        if (code == EADDRNOTAVAIL) *error += " (not an address of this machine)";
        return false;
    }
    httplib::Server* raw = &server;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    *listener = std::thread([raw, ended] {
        raw->listen_after_bind();
        *ended = true;
    });
    // The listening thread's start is waited for until it runs or has ended, far beyond what a
    // loaded machine takes (a wait that is met costs nothing).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!raw->is_running() && !*ended && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!raw->is_running()) {
        raw->stop();
        listener->join();
        *error = "the server on " + address + ":" + std::to_string(bound) + " did not start";
        return false;
    }
    error->clear();
    *boundPort = bound;
    if (asked != port) QUILL_ConnectRedirects_Set(address, asked, bound);
    return true;
}

}  // namespace routersim
