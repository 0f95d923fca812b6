/*
 * Serves an UpdateService over HTTPS with cpp-httplib. Start parses the identity, issuing one from
 * the development authority for the address when none was given. It then registers handlers for
 * the query path, file downloads and two /sim control routes, binds, and runs the listener on its
 * own thread, waiting until the server reports that it runs. Each handler passes the request to
 * the service and turns its Reply into a response, applying delays, redirects and endless or
 * truncated bodies. Stop sets the stopping flag under the mutex to cut delays short, stops the
 * server and joins the thread; the destructor calls it.
 */
#include "tools/updatesim/lib/UpdateServer.h"

#include <httplib.h>
#include <openssl/pem.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

namespace updatesim {

namespace {

// OpenSSL objects of a PEM identity; both null when it does not read.
struct ParsedIdentity {
    // The free calls accept null, so a parse that failed for one half needs no special handling.
    X509* certificate = nullptr;
    EVP_PKEY* key = nullptr;
    ~ParsedIdentity() {
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
};

// Both BIOs are freed right after reading; a half that was read is released by the destructor even
// if the other half failed.
bool Parse(const Identity& identity, ParsedIdentity& out) {
    BIO* certificate = BIO_new_mem_buf(identity.certificatePem.data(), static_cast<int>(identity.certificatePem.size()));
    BIO* key = BIO_new_mem_buf(identity.keyPem.data(), static_cast<int>(identity.keyPem.size()));
    if (certificate) out.certificate = PEM_read_bio_X509(certificate, nullptr, nullptr, nullptr);
    if (key) out.key = PEM_read_bio_PrivateKey(key, nullptr, nullptr, nullptr);
    BIO_free(certificate);
    BIO_free(key);
    return out.certificate && out.key;
}

}  // namespace

UpdateServer::UpdateServer(UpdateService& service, Identity identity)
    : service_(service), identity_(std::move(identity)) {}

UpdateServer::~UpdateServer() { Stop(); }

// Reflects the server only after Start has bound a port.
std::string UpdateServer::BaseUrl() const { return "https://" + RedirDomain(); }

std::string UpdateServer::RedirDomain() const { return address_ + ":" + std::to_string(port_); }

// Waits for the given time but wakes early once Stop sets stopping_, so a long fault delay does
// not hold up shutdown.
void UpdateServer::Delay(int milliseconds) {
    std::unique_lock lock(mutex_);
    stopped_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopping_; });
}

void UpdateServer::Log(const std::string& line) {
    if (verbose_) fprintf(stderr, "updatesim: %s\n", line.c_str());
}

bool UpdateServer::Start(const std::string& address, int port) {
    // Starting again first ends any running server.
    Stop();
    address_ = address;
    // The issued identity stays in identity_, so a later Start reuses it, even for another
    // address.
    if (identity_.IsEmpty()) identity_ = IssueServerCertificate(DevelopmentAuthority(), address);
    ParsedIdentity parsed;
    if (!Parse(identity_, parsed)) return false;
    auto server = std::make_unique<httplib::SSLServer>(parsed.certificate, parsed.key);
    if (!server->is_valid()) return false;
    // Connections that fail the handshake or stall must not keep a worker waiting for long.
    server->set_read_timeout(5, 0);
    // A connection serves one request only.
    server->set_keep_alive_max_count(1);
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }

    server->Post(kQueryPath, [this](const httplib::Request& request, httplib::Response& response) {
        // BaseUrl is passed so the service can point replies at this server's own address and
        // port.
        Reply reply = service_.HandleQuery(request.target, request.get_header_value("SOAPAction"), request.body,
                                           BaseUrl());
        if (reply.delayMilliseconds > 0) Delay(reply.delayMilliseconds);
        response.status = reply.status;
        response.set_content(reply.body, reply.contentType);
        Log("query -> " + std::to_string(reply.status));
    });
    // The pattern matches any path below /files/.
    server->Get(R"(/files/.+)", [this](const httplib::Request& request, httplib::Response& response) {
        Reply reply = service_.HandleFile(request.target, BaseUrl());
        if (reply.delayMilliseconds > 0) Delay(reply.delayMilliseconds);
        response.status = reply.status;
        if (!reply.location.empty()) response.set_header("Location", reply.location);
        if (reply.endless) {
            // No length announced: the client has to count and stop by itself.
            const uint64_t length = reply.endlessBytes;
            // Each call writes another 64 KiB of zeros until the offset reaches the limit, so up
            // to 65535 extra bytes go out: a limit of 100000 sends two blocks, 131072 bytes.
            response.set_chunked_content_provider(reply.contentType, [length](size_t offset, httplib::DataSink& sink) {
                // Built once and only read, shared by every call and thread.
                static const std::string zeros(64 * 1024, '\0');
                if (offset >= length) {
                    sink.done();
                    return true;
                }
                return sink.write(zeros.data(), zeros.size());
            });
        } else if (reply.truncate) {
            // The full length is announced, half of it sent, then the connection drops.
            auto body = std::make_shared<std::string>(std::move(reply.body));
            response.set_content_provider(body->size(), reply.contentType,
                                          [body](size_t offset, size_t, httplib::DataSink& sink) {
                                              // A 1000-byte body sends bytes 0 to 499; the next
                                              // call sees offset 500 and returns false, which
                                              // aborts the response. A body of 0 or 1 byte sends
                                              // nothing.
                                              if (offset >= body->size() / 2) return false;
                                              return sink.write(body->data(), body->size() / 2);
                                          });
        } else {
            response.set_content(reply.body, reply.contentType);
        }
        Log(request.target + " -> " + std::to_string(reply.status));
    });
    // The body is a fault description for AddFault; text it rejects gets a 400 with the service's
    // error.
    server->Post("/sim/fault", [this](const httplib::Request& request, httplib::Response& response) {
        std::string error;
        if (service_.AddFault(request.body, &error)) {
            response.status = 200;
            response.set_content("ok\n", "text/plain");
        } else {
            response.status = 400;
            response.set_content(error + "\n", "text/plain");
        }
        service_.RecordControl("POST", request.target, response.status);
    });
    server->Get("/sim/requests", [this](const httplib::Request& request, httplib::Response& response) {
        std::string text;
        for (const RequestRecord& record : service_.Requests()) text += record.Line() + "\n";
        response.set_content(text, "text/plain");
        service_.RecordControl("GET", request.target, 200);
    });

    // Port 0 takes whatever free port the system gives; otherwise the given port, or -1 when
    // binding fails.
    int bound = port == 0 ? server->bind_to_any_port(address.c_str()) : (server->bind_to_port(address.c_str(), port) ? port : -1);
    if (bound <= 0) return false;
    port_ = bound;
    // The raw pointer stays valid for the thread's whole life because Stop joins the thread before
    // resetting server_.
    httplib::SSLServer* raw = server.get();
    server_ = std::move(server);
    // Shared with the thread, so the wait below also ends when listening returns at once.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    listener_ = std::thread([raw, ended] {
        raw->listen_after_bind();
        *ended = true;
    });
    // The listening thread's start is waited for until it runs or has ended, far beyond what a
    // loaded machine takes (a wait that is met costs nothing).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!raw->is_running() && !*ended && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Stop tears down the server and joins the thread before the failure is reported.
    if (!raw->is_running()) {
        Stop();
        return false;
    }
    return true;
}

void UpdateServer::Stop() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that a Delay waiting on stopped_ sees it when notified.
        stopping_ = true;
    }
    stopped_.notify_all();
    // Stopping the server makes listen_after_bind return, so the join cannot block forever.
    if (server_) server_->stop();
    if (listener_.joinable()) listener_.join();
    // Reset only after the join, because the thread uses the raw pointer.
    server_.reset();
}

}  // namespace updatesim
