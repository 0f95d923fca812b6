/*
 * Runs a cpp-httplib server on its own thread for the object's lifetime. Both path handlers write
 * into one heap-held State, so each request lands in a mutex-guarded list that Requests() copies
 * out to the test thread.
 */
#include "tests/setup/engine/support/MetricsServer.h"

#include <httplib.h>

#include <mutex>
#include <thread>

namespace setuptest {

// Heap-held so that the handler lambdas, which capture it by reference, keep a fixed address for
// as long as the server runs.
struct MetricsServer::State {
    std::string address;
    int status = 200;
    httplib::Server server;
    int port = -1;
    std::thread listener;
    std::mutex mutex;
    std::vector<Request> requests;

    void Record(const httplib::Request& request) {
        std::lock_guard lock(mutex);
        requests.push_back({request.path, request.target, {request.params.begin(), request.params.end()},
                            request.get_header_value("User-Agent"), request.get_header_value("Content-Type")});
    }
};

MetricsServer::MetricsServer(const std::string& address, int status) : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.address = address;
    state.status = status;
    state.server.Get(kPath, [&state](const httplib::Request& request, httplib::Response& response) {
        state.Record(request);
        // With 302 the client is sent on to the redirected path, which records the follow-up
        // request too, so a followed redirect shows up as two entries.
        if (state.status == 302) {
            response.set_redirect(kRedirectedPath);
        } else {
            response.status = state.status;
            response.set_content("ok", "text/plain");
        }
    });
    state.server.Get(kRedirectedPath, [&state](const httplib::Request& request, httplib::Response& response) {
        state.Record(request);
        response.set_content("ok", "text/plain");
    });
    // A port of zero or less means binding failed: no listener starts, ok() reports false and the
    // destructor's join is skipped.
    state.port = state.server.bind_to_any_port(address);
    if (state.port <= 0) return;
    // The constructor then spins until the server is running, so a test can send a request right
    // after construction.
    state.listener = std::thread([&state] { state.server.listen_after_bind(); });
    while (!state.server.is_running()) std::this_thread::yield();
}

MetricsServer::~MetricsServer() {
    state_->server.stop();
    if (state_->listener.joinable()) state_->listener.join();
}

bool MetricsServer::ok() const { return state_->port > 0; }

std::string MetricsServer::Domain() const { return state_->address + ":" + std::to_string(state_->port); }

std::vector<MetricsServer::Request> MetricsServer::Requests() {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

}  // namespace setuptest
