#pragma once
// Serves an UpdateService over HTTPS (cpp-httplib with OpenSSL) on a loopback address:
//   POST /redir/update/ferrel/quenbar/   the software query (SOAP)
//   GET  /files/NAME                     redirects to /files/store/NAME
//   GET  /files/store/NAME               the archive, NAME.sig its signature
//   POST /sim/fault                      body: a fault text (UpdateService.h) or "clear"
//   GET  /sim/requests                   one line per request handled
// The server's certificate is issued for its address by the development authority unless an
// identity is given.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tools/updatesim/lib/Certificates.h"
#include "tools/updatesim/lib/UpdateService.h"

namespace httplib {
class SSLServer;
}

namespace updatesim {

class UpdateServer {
public:
    explicit UpdateServer(UpdateService& service, Identity identity = Identity());
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;
    ~UpdateServer();

    // Listens on address:port (0 = a free port). False when no certificate could be made or the
    // address cannot be bound.
    bool Start(const std::string& address, int port = 0);
    void Stop();

    const std::string& Address() const { return address_; }
    int Port() const { return port_; }
    // "https://address:port", and "address:port" (what the redirect-domain setting names).
    std::string BaseUrl() const;
    std::string RedirDomain() const;
    // Writes one line per request to standard error.
    void SetVerbose(bool verbose) { verbose_ = verbose; }

private:
    // Waits up to that long, less when the server stops.
    void Delay(int milliseconds);
    void Log(const std::string& line);

    UpdateService& service_;
    Identity identity_;
    std::string address_;
    int port_ = 0;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread listener_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::atomic<bool> verbose_{false};
};

}  // namespace updatesim
