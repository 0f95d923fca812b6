#pragma once
// The simulated internet: one loopback HTTP server that stands for every host a setup reaches
// through the router. Its root page says "The answer is 42" (the internet check looks for that
// text) and it serves the maker's metrics service; both answer only while a predicate says the
// internet is reachable (the simulated world: the computer's router is up and its WAN connected).
// Every request is recorded (method, path, raw query, headers) for tests.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace routersim {

// How the metrics service answers a request.
enum class MetricsAnswer {
    kOk,               // 200
    kNotFound,         // 404
    kTimeOut,          // no answer until the client gives up (InternetConfig::holdMilliseconds)
    kRedirectThenOk,   // 302 to kMetricsAcceptedPath with the same query, which answers 200
};

// "ok", "not-found", "time-out" or "redirect"; false for anything else.
bool ParseMetricsAnswer(const std::string& text, MetricsAnswer* answer);

// Where a redirected metrics request is sent; it answers 200 while the internet is reachable.
extern const char kMetricsAcceptedPath[];

// The root page a reachable internet sends.
extern const char kInternetRootPage[];

// Everything the simulated internet is told, as plain values (a scenario's "internet" section).
struct InternetConfig {
    std::string address = "127.1.255.42";
    int port = 80;  // 0 picks a free port
    // The root page while the internet is reachable: its status and its body in the pieces it is
    // sent in (each piece a chunk of its own, so a client receives them apart).
    int rootStatus = 200;
    std::vector<std::string> rootBody = {kInternetRootPage};
    // What every path answers while the internet is not reachable.
    int unreachableStatus = 503;
    std::string metricsPath = "/redir/metrics/ferrel/ferrelsetup";
    MetricsAnswer metricsAnswer = MetricsAnswer::kOk;
    // How long a metrics request that times out is held, in real time (the client's own time-out
    // is real time too); the server answers 504 afterwards, which no client counts as delivered.
    int holdMilliseconds = 10000;
};

// One request as it arrived.
struct InternetRequest {
    std::string method;
    std::string path;
    std::string query;  // the raw query after '?', percent-escapes as sent; empty without one
    std::vector<std::pair<std::string, std::string>> headers;
    int status = 0;          // the status answered
    bool reachable = false;  // the predicate said the internet was reachable

    // The value of a header (the name compared without regard to case); empty when absent.
    std::string Header(const std::string& name) const;
};

class InternetServer {
public:
    explicit InternetServer(InternetConfig config = InternetConfig());
    InternetServer(const InternetServer&) = delete;
    InternetServer& operator=(const InternetServer&) = delete;
    ~InternetServer();

    // Listens on the configured address and port. False when they cannot be bound; then
    // BindError names the cause.
    bool Start();
    const std::string& BindError() const { return bindError_; }
    // Stops listening; held requests are let go at once.
    void Stop();

    const std::string& Address() const { return address_; }
    int Port() const { return port_.load(); }
    // "address:port", the host a client is pointed at ("address" alone on port 80).
    std::string Host() const;
    // "http://" + Host().
    std::string Url() const;

    // Whether the internet can be reached; asked on every request, outside the server's lock.
    // Without one the internet is always reachable.
    void SetReachable(std::function<bool()> reachable);
    // Changes the answers while the server runs (the address and port stay as started).
    void Configure(const std::function<void(InternetConfig&)>& change);
    InternetConfig Config() const;

    std::vector<InternetRequest> Requests() const;
    // The requests for one path.
    std::vector<InternetRequest> Requests(const std::string& path) const;
    void ClearRequests();

private:
    struct Answer;
    Answer Decide(const std::string& path, const std::string& query, bool reachable) const;
    void Hold(int milliseconds);

    mutable std::mutex mutex_;
    std::condition_variable released_;
    InternetConfig config_;
    std::function<bool()> reachable_;
    std::vector<InternetRequest> requests_;
    bool stopping_ = false;

    std::string address_;
    std::atomic<int> port_{0};
    std::string bindError_;
    std::unique_ptr<httplib::Server> server_;
    std::thread listener_;
    std::shared_ptr<std::atomic<int>> connections_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace routersim
