#include "tools/routersim/lib/RouterServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "quill/generated/Orla.h"

namespace routersim {

namespace {

// True on the server's own worker threads, which must never wait for the server to stop.
thread_local bool t_inHandler = false;

// The longest a restart is waited for between two looks at the injected clock, in real time.
constexpr auto kClockPollInterval = std::chrono::milliseconds(5);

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

// Sends the first half of a body and then hangs up, as a router that restarts mid-reply.
void SetCutContent(httplib::Response& response, const std::string& body, const std::string& type) {
    auto shared = std::make_shared<std::string>(body);
    response.set_content_provider(
        shared->size(), type.c_str(),
        [shared](size_t offset, size_t, httplib::DataSink& sink) {
            size_t half = shared->size() / 2;
            if (offset < half) sink.write(shared->data() + offset, half - offset);
            return false;
        },
        nullptr);
}

// The text of an ORLA enum value ("?" when out of range).
std::string EnumText(int32_t type, int32_t value) {
    const char* const* texts = OrlaModule()->methods[0].outputSchema->enumLists[-type - 1];
    for (int32_t i = 0; texts[i]; ++i) {
        if (i == value) return texts[i];
    }
    return "?";
}

std::string Dotted(const uint8_t* address) {
    char text[16];
    snprintf(text, sizeof text, "%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
    return text;
}

}  // namespace

RouterServer::RouterServer(Router& router) : router_(router) {}

RouterServer::~RouterServer() { Stop(); }

std::string RouterServer::Url() const { return "http://" + address_ + ":" + std::to_string(port_); }

bool RouterServer::Start(const std::string& address, int port) {
    Stop();
    address_ = address;
    port_ = port;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
        wantOnline_ = true;
        restartPending_ = false;
    }
    if (router_.Config().lanAddress.empty()) router_.SetLanAddress(address);
    if (!Bind()) return false;
    controller_ = std::thread([this] { Control(); });
    return true;
}

void RouterServer::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        ++generation_;
    }
    wake_.notify_all();
    if (controller_.joinable()) controller_.join();
    Unbind();
}

void RouterServer::SetOnline(bool online) {
    std::unique_lock<std::mutex> lock(mutex_);
    wantOnline_ = online;
    restartPending_ = false;
    ++generation_;
    wake_.notify_all();
    if (t_inHandler) return;  // the controller does it once this reply is out
    wake_.wait_for(lock, std::chrono::seconds(5), [this, online] { return stopping_ || online_ == online; });
}

void RouterServer::WaitInterruptibly(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    int generation = generation_;
    wake_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                   [this, generation] { return stopping_ || generation_ != generation; });
}

// Brings the listener up and down as asked, and carries out restarts.
void RouterServer::Control() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (restartPending_) {
            restartPending_ = false;
            const uint64_t end = restartEnd_;
            lock.unlock();
            Unbind();
            std::function<uint64_t()> clock = router_.Config().elapsedMs;
            lock.lock();
            int generation = generation_;
            // The restart lasts on the router's clock, which a test may move by hand: look at it
            // every few milliseconds until the time has passed or the restart was cut short.
            while (!stopping_ && generation_ == generation && clock() < end) {
                wake_.wait_for(lock, kClockPollInterval);
            }
            continue;
        }
        if (wantOnline_ != online_) {
            bool up = wantOnline_;
            lock.unlock();
            if (up) {
                Bind();
            } else {
                Unbind();
            }
            lock.lock();
            wake_.notify_all();
            continue;
        }
        wake_.wait(lock);
    }
}

bool RouterServer::Bind() {
    auto server = std::make_unique<httplib::Server>();
    server->new_task_queue = [open = connections_] { return new ConnectionThreads(open); };
    server->set_payload_max_length(2 << 20);
    server->set_read_timeout(kReadTimeoutSeconds, 0);
    server->set_tcp_nodelay(true);
    // Address reuse lets a restarted router listen again at once; port sharing (the library's
    // default) would let a second router quietly listen on the same address and port.
    server->set_socket_options([](socket_t sock) {
        int on = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });
    // One request per connection: a worker never sits on an idle connection, so the router can
    // close its port at once (a restart) and a client cannot slip a request past a closed port.
    server->set_keep_alive_max_count(1);
    auto orla = [this](const httplib::Request& request, httplib::Response& response) {
        t_inHandler = true;
        HttpRequest exchange;
        exchange.path = request.path;
        exchange.action = request.get_header_value("X-ORLA-Action");
        exchange.authorization = request.get_header_value("X-ORLA-Authorization");
        exchange.body = request.body;
        HttpReply reply = router_.Handle(exchange);
        if (reply.delayMilliseconds > 0) WaitInterruptibly(reply.delayMilliseconds);
        response.status = reply.status;
        if (reply.cut) {
            SetCutContent(response, reply.body, reply.contentType);
        } else {
            response.set_content(reply.body, reply.contentType.c_str());
        }
        if (verbose_) {
            std::vector<RequestRecord> requests = router_.Requests();
            if (!requests.empty()) {
                const RequestRecord& last = requests.back();
                std::string effects;
                for (const std::string& effect : last.sideEffects) effects += " " + effect;
                fprintf(stderr, "routersim: %s -> %s%s%s\n", last.action.c_str(), last.result.c_str(),
                        effects.empty() ? "" : " side effects:", effects.c_str());
            }
        }
        const RouterConfig config = router_.Config();
        if (reply.restart && config.rebootMilliseconds > 0) {
            // The router restarts once this reply is out: the controller closes the port until the
            // end, which is fixed now, before the client can see the reply.
            const uint64_t end = config.elapsedMs() + static_cast<uint64_t>(config.rebootMilliseconds);
            std::lock_guard<std::mutex> lock(mutex_);
            restartPending_ = true;
            restartEnd_ = end;
            wake_.notify_all();
        }
    };
    server->Post("/ORLA/", orla);
    server->Post("/ORLA", orla);
    server->Post("/sim/fault", [this](const httplib::Request& request, httplib::Response& response) {
        std::string error;
        if (router_.AddFault(request.body, &error)) {
            response.set_content("ok\n", "text/plain");
        } else {
            response.status = 400;
            response.set_content(error + "\n", "text/plain");
        }
    });
    server->Post("/sim/clear-faults", [this](const httplib::Request&, httplib::Response& response) {
        router_.ClearFaults();
        response.set_content("ok\n", "text/plain");
    });
    server->Post("/sim/factory-reset", [this](const httplib::Request&, httplib::Response& response) {
        router_.FactoryReset();
        response.set_content("ok\n", "text/plain");
    });
    server->Get("/sim/state", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(StateText(), "text/plain");
    });
    server->Get("/sim/requests", [this](const httplib::Request&, httplib::Response& response) {
        std::string text;
        for (const RequestRecord& record : router_.Requests()) {
            text += record.action + " " + record.result + (record.authorized ? "" : " (unauthorized)");
            for (const std::string& effect : record.sideEffects) text += " " + effect;
            text += "\n";
        }
        response.set_content(text, "text/plain");
    });

    int port = port_;
    errno = 0;
    bool bound = port == 0 ? (port = server->bind_to_any_port(address_.c_str())) > 0
                           : server->bind_to_port(address_.c_str(), port);
    if (!bound) {
        int error = errno;
        bindError_ = "cannot listen on " + address_ + ":" + std::to_string(port_) + ": " +
                     (error ? strerror(error) : "the address was not accepted");
        if (error == EACCES && port_ > 0 && port_ < 1024) bindError_ += " (ports below 1024 need root)";
        if (error == EADDRNOTAVAIL) bindError_ += " (not an address of this machine)";
        return false;
    }
    bindError_.clear();
    port_ = port;
    httplib::Server* raw = server.get();
    server_ = std::move(server);
    listener_ = std::thread([raw] { raw->listen_after_bind(); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!raw->is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!raw->is_running()) {
        Unbind();
        return false;
    }
    online_ = true;
    return true;
}

void RouterServer::Unbind() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++generation_;  // cuts pending delays short
    }
    wake_.notify_all();
    if (server_) server_->stop();
    if (listener_.joinable()) listener_.join();
    server_.reset();
    online_ = false;
}

std::string RouterServer::StateText() const {
    RouterConfig config = router_.Config();
    RouterState state = router_.State();
    std::ostringstream text;
    text << "model: " << config.modelNumber << "\nserial: " << config.serialNumber
         << "\nfirmware: " << state.firmwareVersion
         << "\nadmin password is the factory default: " << (state.adminPassword == config.factoryPassword ? "yes" : "no")
         << "\nLAN: " << Dotted(state.lan.ipAddress) << "/" << state.lan.networkPrefixLength
         << " host name " << state.lan.hostName << "\n";
    for (const Radio& radio : state.radios) {
        text << "radio " << radio.radioID << ": ssid \"" << radio.ssid << "\" security "
             << EnumText(QUILL::Velmor_orla_wirelessap::WirelessSecurity::kType, radio.security)
             << (radio.isEnabled ? "" : " (off)") << "\n";
    }
    text << "guest network: " << (state.guest.isEnabled ? "on" : "off") << " ssid \"" << state.guest.ssid << "\"\n";
    text << "WAN type: " << EnumText(QUILL::Velmor_orla_router::WANType::kType, state.wan.wanType) << " mtu "
         << state.wan.mtu << "\n";
    text << "time zone: " << state.timeZoneID << (state.autoAdjustForDST ? " (DST)" : "") << "\n";
    text << "firmware update policy: "
         << EnumText(QUILL::Velmor_orla_firmwareupdate::FirmwareUpdatePolicy::kType, state.firmware.updatePolicy)
         << (state.firmware.pendingOperation >= 0 ? " (an update is running)" : "") << "\n";
    text << "remote management: " << (state.remoteSettingEnabled ? "on" : "off") << "\n";
    return text.str();
}

}  // namespace routersim
