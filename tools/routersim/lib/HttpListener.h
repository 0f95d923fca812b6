#pragma once
// What the simulator's HTTP servers (the router, the internet) share: a cpp-httplib server set up
// as a small device would be, every connection on a thread of its own, and listening on a loopback
// address with a clear error when the address cannot be bound.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
}

namespace routersim {

// A server that serves every connection on its own thread (open counts the connections being
// served), reads requests of up to 2 MB with a 5-second read time-out and answers one request per
// connection, so it can close its port at once.
std::unique_ptr<httplib::Server> MakeHttpServer(std::shared_ptr<std::atomic<int>> open);

// Binds server to address:port (0 picks a free port) and serves it on listener until the server
// stops. On success *boundPort is the port; on failure *error names the cause. In a process that
// shares the machine's network with others (SXI_SHARED_NETWORK=1, see tests/support/TestIsolation.h)
// a port below 1024 is served on a free port, which the process's HTTP clients are told of
// (quill/client/ConnectRedirects.h): they still connect to the port asked for.
bool ListenOn(httplib::Server& server, const std::string& address, int port, int* boundPort, std::string* error,
              std::thread* listener);

// Resets the connection a request came over, from inside its handler: the client sees the
// connection fail (reset by the peer) instead of a reply, as a request over a link that is gone
// fails. Whatever the handler answers afterwards goes nowhere. False when the connection's socket
// cannot be found (the handler should then answer with a failure of its own).
bool ResetConnection(const httplib::Request& request);

}  // namespace routersim
