#pragma once
// An HTTPS server (cpp-httplib) for the client tests.
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quilltest {

// An HTTPS server (cpp-httplib) on a loopback address that answers every POST with a fixed reply and
// remembers the bodies it got.
class HttpsServer {
public:
    HttpsServer(const std::string& address, const std::string& certificate, const std::string& key,
                const std::string& reply, const std::string& redirectTo = "")
        : server_(certificate.c_str(), key.c_str()), address_(address) {
        server_.Post(".*", [this, reply, redirectTo](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                bodies_.push_back(request.body);
            }
            if (!redirectTo.empty()) {
                response.status = 302;
                response.set_header("Location", redirectTo);
                return;
            }
            response.set_content(reply, "application/json");
        });
        // The read time-out only bounds a client that never speaks (a client that refuses the
        // handshake hangs up at once). It is generous: it also runs from the connection to the
        // client's first handshake message, before which the client loads its authorities (a
        // quarter of a second under AddressSanitizer for the system's, seconds on a busy machine);
        // a 300 ms limit dropped good calls and answered refusals for the client.
        server_.set_read_timeout(30, 0);
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port(address.c_str());
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running() && server_.is_valid() && port_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HttpsServer() {
        server_.stop();
        thread_.join();
    }
    bool ok() const { return server_.is_valid() && port_ > 0; }
    std::string Url() const { return "https://" + address_ + ":" + std::to_string(port_); }
    std::vector<std::string> Bodies() {
        std::lock_guard<std::mutex> lock(mutex_);
        return bodies_;
    }

private:
    httplib::SSLServer server_;
    std::string address_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> bodies_;
};

}  // namespace quilltest
