#pragma once
// The ORLA side of a simulated router, without sockets: Handle takes one HTTP request (path, the
// action and authorization headers, the body) and returns the reply, reading and changing the
// router's state. Requests are parsed and replies built with the generated QUILL structures, so a
// reply has exactly the shape the protocol's schemas give it.
//
// Tests and tools script the router with faults: an error result, an HTTP status, extra side
// effects, a slow reply or malformed JSON, for one action or all of them, for a number of replies.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tools/routersim/lib/RouterState.h"

struct QUILL_Member;

namespace routersim {

struct HttpRequest {
    std::string path = "/ORLA/";
    std::string action;         // the X-ORLA-Action header, with or without its double quotes
    std::string authorization;  // the X-ORLA-Authorization header ("Basic ..."), empty when absent
    std::string body;
};

struct HttpReply {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    int delayMilliseconds = 0;  // the server waits this long before it answers
    bool restart = false;       // the reply announces DeviceRestart
    bool cut = false;           // the server hangs up halfway through the body
};

// A scripted misbehaviour. Text form (see ParseFault):
//   ACTION[:result=TEXT][:status=N][:side-effects=A,B][:no-side-effects][:delay=MS][:malformed][:cut]
//         [:oversize][:count=N|:always][:after=N][:reply=BODY]
// ACTION is an action name or "*". The fault applies to the next count matching requests (after
// skipping "after" of them); a result or status replaces the action (nothing changes on the router),
// side effects are added to a normal reply (no-side-effects drops the ones the action itself
// announces), a delay slows any reply, malformed sends broken JSON,
// cut hangs up halfway through the reply, oversize sends a reply of more than 4 MB, and reply sends
// BODY as it is (it comes last: everything after "reply=" is the body, colons included).
struct Fault {
    std::string action = "*";
    std::string result;
    int httpStatus = 0;
    std::vector<std::string> sideEffects;
    bool dropSideEffects = false;
    int delayMilliseconds = 0;
    bool malformed = false;
    bool cut = false;
    bool oversize = false;
    bool hasReply = false;
    std::string reply;
    int count = 1;  // -1 = every matching request
    int after = 0;
};

bool ParseFault(const std::string& text, Fault* fault, std::string* error);

// What a request did, for tests and the request log.
struct RequestRecord {
    std::string action;  // the action name, or the header as sent when it names no known action
    bool authorized;     // the credentials were right (or the action needs none)
    std::string result;  // the result text of the reply, or "HTTP <status>", or "malformed"
    std::vector<std::string> sideEffects;
    uint64_t atMs = 0;  // RouterConfig::elapsedMs when the request arrived
};

class Router {
public:
    explicit Router(RouterConfig config = RouterConfig());
    Router(const Router&) = delete;
    Router& operator=(const Router&) = delete;

    HttpReply Handle(const HttpRequest& request);

    RouterConfig Config() const;
    RouterState State() const;
    // Changes the state under the router's lock (for tests and scenario set-up).
    void Update(const std::function<void(RouterState&)>& change);
    // Back to the factory state (as the protocol's FactoryReset does, without the restart). The
    // installed firmware stays.
    void FactoryReset();
    // The computer's entry in the device list (its name, MAC address and lease).
    void SetComputer(const ComputerEntry& computer);
    // Sets the LAN address (as the computer sees the router) in the factory settings and the state.
    void SetLanAddress(const std::string& dotted);
    // Plugs the WAN cable in (the router then detects the line again) or pulls it out.
    void SetWanCable(bool plugged);
    // What GetWANStatus would report now, without counting as a poll.
    WanReport CurrentWan() const;
    // The settings changed from the factory state (see ChangesFromFactory in RouterState.h), with
    // the factory settings as they are now (the server sets the LAN address, for one).
    std::vector<std::string> ChangesFromFactory() const;

    void AddFault(const Fault& fault);
    bool AddFault(const std::string& text, std::string* error);
    void ClearFaults();

    std::vector<RequestRecord> Requests() const;
    void ClearRequests();

    // Called (outside the lock) after every reply that announces side effects.
    void SetSideEffectListener(std::function<void(const std::string& action, const std::vector<std::string>&)> listener);

private:
    bool TakeFault(const std::string& action, Fault* fault);
    int32_t Dispatch(int32_t index, QUILL_Member* input, QUILL_Member* response, std::vector<std::string>* sideEffects);
    bool Authorized(const std::string& header) const;
    // FactoryReset with the lock held.
    void ResetToFactoryLocked();
    // RouterConfig::elapsedMs, or 0 without a clock.
    uint64_t NowMs() const;

    mutable std::mutex mutex_;
    RouterConfig config_;
    RouterState state_;
    std::vector<Fault> faults_;
    std::vector<RequestRecord> requests_;
    std::function<void(const std::string&, const std::vector<std::string>&)> listener_;
};

}  // namespace routersim
