#pragma once
// Serves a simulated router over real HTTP (cpp-httplib) on a loopback address: the ORLA protocol at
// /ORLA/ and a small control interface for people and scripts:
//   POST /sim/fault          body: a fault text (Router.h), adds it
//   POST /sim/clear-faults   drops every scripted fault
//   POST /sim/factory-reset  back to the factory state
//   POST /sim/wan-cable      body: plugged or unplugged
//   GET  /sim/state          a readable summary of the state (no secrets)
//   GET  /sim/requests       one line per ORLA request handled: action, result, side effects
// A router that restarts (a reply announcing DeviceRestart, with RouterConfig::rebootMilliseconds
// above 0) stops listening for that long on RouterConfig::elapsedMs, so connections are refused as
// with a real reboot. Every connection is served on a thread of its own, so a client that sends
// half a request and stalls holds only its own thread until the read time-out.
// An ORLA request while the reachability predicate says the client has no path to the router
// (SetReachable) is not handled: its connection is reset, as a request over a link that is gone
// fails.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tools/routersim/lib/Router.h"

namespace httplib {
class Server;
}

namespace routersim {

// The body of POST /sim/wan-cable: "plugged" or "unplugged" (surrounding blanks and line ends
// allowed). False for anything else.
bool ParseCableState(const std::string& text, bool* plugged);

class RouterServer {
public:
    explicit RouterServer(Router& router);
    RouterServer(const RouterServer&) = delete;
    RouterServer& operator=(const RouterServer&) = delete;
    ~RouterServer();

    // Listens on address:port; port 0 picks a free port. The router's LAN address becomes this
    // address unless its configuration names one. False when the address cannot be bound; then
    // BindError names the cause.
    bool Start(const std::string& address, int port = 0);
    const std::string& BindError() const { return bindError_; }
    void Stop();

    const std::string& Address() const { return address_; }
    int Port() const { return port_; }
    // "http://address:port", the base URL a QUILL::Device is given.
    std::string Url() const;

    // Offline: the port is closed and connections are refused (a router that is restarting or
    // unplugged). May be called from anywhere, also from a side-effect listener.
    void SetOnline(bool online);
    bool IsOnline() const { return online_; }
    // The router restarts now without a request: the port closes for that long on
    // RouterConfig::elapsedMs, as after a reply announcing DeviceRestart. Returns once the port is
    // closed (at once when called from a request's handler); no request is served meanwhile.
    void Restart(int milliseconds);
    // Whether the client has a path to the router now; asked on every ORLA request, outside the
    // server's lock. Without one every request is served. The control interface is always served.
    void SetReachable(std::function<bool()> reachable);
    // The connections being served right now (accepted and not yet closed).
    int OpenConnections() const { return connections_->load(); }
    // Writes one line per request to standard error.
    void SetVerbose(bool verbose) { verbose_ = verbose; }
    // The router's state as its state page shows it: settings and status, never a secret.
    std::string StateText() const;

private:
    bool Bind();
    void Unbind();
    void Control();
    void WaitInterruptibly(int milliseconds);

    Router& router_;
    std::string address_;
    int port_ = 0;
    std::string bindError_;
    std::unique_ptr<httplib::Server> server_;
    std::thread listener_;
    std::thread controller_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<bool()> reachable_;  // guarded by mutex_
    std::atomic<bool> online_{false};
    std::atomic<bool> verbose_{false};
    std::shared_ptr<std::atomic<int>> connections_ = std::make_shared<std::atomic<int>>(0);
    bool stopping_ = false;
    bool wantOnline_ = true;
    bool restartPending_ = false;  // a restart the controller is to carry out
    bool restarting_ = false;      // from a restart's start until its time has passed or it was cut short
    uint64_t restartsBegun_ = 0;   // restarts whose port the controller has closed
    uint64_t restartEnd_ = 0;      // when it ends, on RouterConfig::elapsedMs
    int generation_ = 0;          // counts delay interruptions
};

}  // namespace routersim
