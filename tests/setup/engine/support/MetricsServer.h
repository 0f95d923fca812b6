#pragma once
// The redirect service's metrics path on a loopback address (cpp-httplib): it answers with the
// status it is given (302 sends the request on to a second path, which answers 200) and records
// every request it gets.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace setuptest {

class MetricsServer {
public:
    static constexpr char kPath[] = "/redir/metrics/ferrel/ferrelsetup";
    static constexpr char kRedirectedPath[] = "/redir/metrics/accepted";

    struct Request {
        std::string path;
        std::string target;  // path and query as sent
        std::multimap<std::string, std::string> params;  // the query as the server reads it
        std::string userAgent;
        std::string contentType;
    };

    MetricsServer(const std::string& address, int status);
    ~MetricsServer();
    MetricsServer(const MetricsServer&) = delete;
    MetricsServer& operator=(const MetricsServer&) = delete;

    bool ok() const;
    // "address:port", as the debug value "RedirDomainOverride" takes it.
    std::string Domain() const;
    std::vector<Request> Requests();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace setuptest
