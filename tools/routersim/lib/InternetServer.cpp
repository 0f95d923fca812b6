/*
 * Serves the simulated internet. Start builds a server through MakeHttpServer whose one handler,
 * for GET and POST on any path, asks the reachability predicate, records the request, lets Decide
 * pick an answer from the current InternetConfig and sends it whole or in chunks. mutex_ guards
 * the config, the predicate, the request log and stopping_, but the predicate itself is called
 * outside it. A metrics request set to time out waits in Hold until its time passes or Stop sets
 * stopping_ and wakes it. Start calls Stop first, so it can be called again to restart.
 */
#include "tools/routersim/lib/InternetServer.h"

#include <httplib.h>
#include <strings.h>

#include <chrono>

#include "tools/routersim/lib/HttpListener.h"

namespace routersim {

const char kMetricsAcceptedPath[] = "/redir/metrics/accepted";
const char kInternetRootPage[] =
    "<html><head><title>Simulated internet</title></head><body><p>The answer is 42</p></body></html>\n";

namespace {

const char kTextType[] = "text/plain";

// Sends the pieces one chunk each. Empty pieces are left out: an empty chunk ends the body.
void SetChunkedContent(httplib::Response& response, const std::vector<std::string>& pieces, const std::string& type) {
    // The pieces are copied into shared storage because the provider runs after this function
    // returns, once for each chunk the library asks for.
    auto shared = std::make_shared<std::vector<std::string>>();
    for (const std::string& piece : pieces) {
        if (!piece.empty()) shared->push_back(piece);
    }
    response.set_chunked_content_provider(type.c_str(), [shared](size_t offset, httplib::DataSink& sink) {
        // offset counts the body bytes already sent; the loop finds the piece it falls in and
        // writes the rest of that piece. With pieces "ab" and "cde", offset 0 writes "ab", offset
        // 2 writes "cde", and offset 5 passes both and ends the body.
        size_t start = 0;
        for (const std::string& piece : *shared) {
            if (offset < start + piece.size()) return sink.write(piece.data() + (offset - start), piece.size() - (offset - start));
            start += piece.size();
        }
        sink.done();
        return true;
    });
}

}  // namespace

// The match is exact and case-sensitive against the four names; *answer is left untouched when
// false is returned.
bool ParseMetricsAnswer(const std::string& text, MetricsAnswer* answer) {
    static const struct {
        const char* name;
        MetricsAnswer answer;
    } kNames[] = {{"ok", MetricsAnswer::kOk},
                  {"not-found", MetricsAnswer::kNotFound},
                  {"time-out", MetricsAnswer::kTimeOut},
                  {"redirect", MetricsAnswer::kRedirectThenOk}};
    for (const auto& entry : kNames) {
        if (text == entry.name) {
            *answer = entry.answer;
            return true;
        }
    }
    return false;
}

std::string InternetRequest::Header(const std::string& name) const {
    for (const auto& header : headers) {
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0) return header.second;
    }
    return std::string();
}

struct InternetServer::Answer {
    int status = 200;
    std::vector<std::string> pieces;
    std::string contentType = kTextType;
    std::string location;
    int holdMilliseconds = 0;  // above 0: hold the request this long before answering
};

InternetServer::InternetServer(InternetConfig config) : config_(std::move(config)) {}

InternetServer::~InternetServer() { Stop(); }

std::string InternetServer::Host() const {
    const int port = port_.load();
    return port == 80 ? address_ : address_ + ":" + std::to_string(port);
}

std::string InternetServer::Url() const { return "http://" + Host(); }

void InternetServer::SetReachable(std::function<bool()> reachable) {
    std::lock_guard<std::mutex> lock(mutex_);
    reachable_ = std::move(reachable);
}

void InternetServer::Configure(const std::function<void(InternetConfig&)>& change) {
    std::lock_guard<std::mutex> lock(mutex_);
    change(config_);
}

InternetConfig InternetServer::Config() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return config_;
}

std::vector<InternetRequest> InternetServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<InternetRequest> InternetServer::Requests(const std::string& path) const {
    std::vector<InternetRequest> found;
    // Works on the copy that Requests() returns, so records can be moved out of it without holding
    // the lock.
    for (InternetRequest& request : Requests()) {
        if (request.path == path) found.push_back(std::move(request));
    }
    return found;
}

void InternetServer::ClearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

// With mutex_ held.
InternetServer::Answer InternetServer::Decide(const std::string& path, const std::string& query, bool reachable) const {
    Answer answer;
    // Reachability is tested first, so while the predicate says no, every path answers
    // unreachableStatus, the root page and metrics included.
    if (!reachable) {
        answer.status = config_.unreachableStatus;
        answer.pieces = {"The internet cannot be reached.\n"};
    } else if (path == "/") {
        answer.status = config_.rootStatus;
        answer.pieces = config_.rootBody;
        answer.contentType = "text/html";
    } else if (path == config_.metricsPath) {
        switch (config_.metricsAnswer) {
            case MetricsAnswer::kOk:
                answer.pieces = {"ok\n"};
                break;
            case MetricsAnswer::kNotFound:
                answer.status = 404;
                answer.pieces = {"Not found\n"};
                break;
            case MetricsAnswer::kTimeOut:
                answer.status = 504;
                answer.pieces = {"Too late\n"};
                answer.holdMilliseconds = config_.holdMilliseconds;
                break;
            case MetricsAnswer::kRedirectThenOk:
                answer.status = 302;
                // The redirect points at this same server, since Url() uses the bound port, and
                // carries the query unchanged: query "a=1" gives ".../redir/metrics/accepted?a=1".
                answer.location = Url() + kMetricsAcceptedPath + (query.empty() ? "" : "?" + query);
                break;
        }
    } else if (path == kMetricsAcceptedPath) {
        answer.pieces = {"ok\n"};
    } else {
        answer.status = 404;
        answer.pieces = {"Not found\n"};
    }
    return answer;
}

void InternetServer::Hold(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns when the time is up, or as soon as Stop sets stopping_ and notifies; the predicate
    // also covers a Stop that came before the wait began.
    released_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopping_; });
}

bool InternetServer::Start() {
    // Stopping first lets Start serve as a restart and keeps two servers from sharing listener_.
    Stop();
    std::unique_ptr<httplib::Server> server = MakeHttpServer(connections_);
    auto serve = [this](const httplib::Request& request, httplib::Response& response) {
        std::function<bool()> reachable;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            reachable = reachable_;
        }
        // Asked without the lock: the predicate may look into routers that take their own.
        const bool up = !reachable || reachable();
        InternetRequest record;
        record.method = request.method;
        record.path = request.path;
        // Through a proxy the target names the host as well ("http://host/path"): every outside host
        // is this one, so only its path counts.
        if (record.path.rfind("http://", 0) == 0) {
            const size_t slash = record.path.find('/', 7);
            record.path = slash == std::string::npos ? "/" : record.path.substr(slash);
        }
        size_t question = request.target.find('?');
        if (question != std::string::npos) record.query = request.target.substr(question + 1);
        for (const auto& header : request.headers) record.headers.emplace_back(header.first, header.second);
        record.reachable = up;
        Answer answer;
        {
            // Deciding and recording under one lock keeps the recorded status equal to the one
            // answered, even while Configure changes the answers.
            std::lock_guard<std::mutex> lock(mutex_);
            answer = Decide(record.path, record.query, up);
            record.status = answer.status;
            requests_.push_back(record);
        }
        // The hold happens after the lock is released, so other requests and Stop are not blocked
        // while it lasts.
        if (answer.holdMilliseconds > 0) Hold(answer.holdMilliseconds);
        response.status = answer.status;
        if (!answer.location.empty()) response.set_header("Location", answer.location);
        // Several pieces go out as separate chunks so a client receives them apart; a single
        // piece, or none, is sent as a plain body.
        if (answer.pieces.size() > 1) {
            SetChunkedContent(response, answer.pieces, answer.contentType);
        } else {
            response.set_content(answer.pieces.empty() ? std::string() : answer.pieces.front(), answer.contentType.c_str());
        }
    };
    server->Get(".*", serve);
    server->Post(".*", serve);

    InternetConfig config = Config();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // stopping_ is cleared before listening. If the earlier Stop left it set, Hold would
        // return at once.
        stopping_ = false;
    }
    address_ = config.address;
    int port = 0;
    if (!ListenOn(*server, config.address, config.port, &port, &bindError_, &listener_)) return false;
    // port_ changes only after a successful bind; on failure the old value stays and BindError
    // gives the cause.
    port_ = port;
    server_ = std::move(server);
    return true;
}

void InternetServer::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // stopping_ is set under the lock so that a Hold about to wait sees it; the notify then
        // wakes the ones already waiting.
        stopping_ = true;
    }
    released_.notify_all();
    // The server is stopped before its listener thread is joined, because the thread runs until
    // listening ends.
    if (server_) server_->stop();
    if (listener_.joinable()) listener_.join();
    server_.reset();
}

}  // namespace routersim
