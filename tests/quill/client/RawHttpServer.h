/*
 * Listens on a kernel-chosen port of the given address and serves connections one at a time on a
 * single background thread. That thread polls the listening socket together with the read end of a
 * wake pipe, so the destructor can stop it even when no client ever connects. Reply, Requests and
 * LastRequest run on the test's thread and share the reply queue, the request list and frontUsed_
 * with the server thread under one mutex. The mode and the stop flag are atomics instead.
 * Construct the server, check ok(), queue replies and set a mode, then make the client calls.
 */
#pragma once
// A minimal HTTP server on a loopback address for transport tests: it records every request's raw
// bytes (so header order and bodies can be compared byte for byte) and answers each connection with
// the next scripted reply, or says nothing, or hangs up. One connection, one request.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quilltest {

class RawHttpServer {
public:
    // kAnswer sends the reply picked for the connection, kSilent keeps the connection open without
    // a byte until the server is destroyed, and kHangUp closes it without sending anything.
    enum class Mode { kAnswer, kSilent, kHangUp };

    explicit RawHttpServer(const std::string& address = "127.1.0.5") : address_(address) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in local = {};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, address.c_str(), &local.sin_addr);
        // Port 0 lets the kernel choose a free port; getsockname below reads back the chosen port.
        local.sin_port = 0;
        // If bind or listen fails, listener_ becomes -1 and the constructor returns before
        // starting the thread, so ok() is false and Port() stays 0.
        if (bind(listener_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || listen(listener_, 16) != 0) {
            close(listener_);
            listener_ = -1;
            return;
        }
        socklen_t length = sizeof local;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &length);
        port_ = ntohs(local.sin_port);
        if (pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
        thread_ = std::thread([this] { Run(); });
    }
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;
    ~RawHttpServer() {
        // The byte written to the wake pipe makes the thread's poll return, since that poll has no
        // time limit. Joining comes before any close, so the thread never touches a descriptor
        // that is already closed. Connections held by kSilent are only closed here.
        stopping_ = true;
        if (wake_[1] >= 0) {
            char byte = 0;
            (void)!write(wake_[1], &byte, 1);
        }
        if (thread_.joinable()) thread_.join();
        for (int fd : held_) close(fd);
        if (listener_ >= 0) close(listener_);
        if (wake_[0] >= 0) close(wake_[0]);
        if (wake_[1] >= 0) close(wake_[1]);
    }

    bool ok() const { return listener_ >= 0; }
    int Port() const { return port_; }
    std::string Url() const { return "http://" + address_ + ":" + std::to_string(port_); }

    // Queues the reply of the next connection; the last one is used again once the queue is empty.
    void Reply(const std::string& raw) {
        std::lock_guard<std::mutex> lock(mutex_);
        // A single reply that has already been used is only being repeated as the fallback, so a
        // new Reply replaces it instead of queuing behind it. Example: Reply(A), one request uses
        // A, Reply(B) leaves the queue as {B}, not {A, B}.
        if (frontUsed_ && replies_.size() == 1) replies_.clear();
        frontUsed_ = false;
        replies_.push_back(raw);
    }
    void SetMode(Mode mode) { mode_ = mode; }

    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    std::string LastRequest() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_.empty() ? std::string() : requests_.back();
    }

    static std::string Response(int status, const std::string& body,
                                const std::string& contentType = "application/json; charset=utf-8",
                                const std::string& extraHeaders = "") {
        // The reason phrase has no effect on the status code; any status other than 200, 401 or
        // 500 gets the generic word "Status".
        std::string reason = status == 200 ? "OK" : status == 401 ? "Unauthorized" : status == 500 ? "Internal Server Error" : "Status";
        // Content-Length is the body's byte count, and Connection: close matches the
        // one-request-per-connection handling in Serve.
        return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + contentType +
               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" + extraHeaders +
               "\r\n" + body;
    }
    static std::string Redirect(int status, const std::string& location) {
        return "HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + location +
               "\r\nContent-Type: text/plain\r\nContent-Length: 5\r\nConnection: close\r\n\r\nmoved";
    }

private:
    void Run() {
        while (!stopping_) {
            pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            // An error or an interrupted wait just loops back and checks stopping_ again.
            if (poll(fds, 2, -1) <= 0) continue;
            // The wake pipe is checked before accept, so a connection that is still pending during
            // shutdown is never served.
            if (fds[1].revents) break;
            int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            Serve(fd);
        }
    }

    // Reads one request: the header block, then Content-Length bytes of body.
    std::string ReadRequest(int fd) {
        std::string data;
        char buffer[4096];
        size_t headerEnd = std::string::npos;
        size_t wanted = 0;
        while (true) {
            // The loop stops once the header block and Content-Length body bytes have all arrived;
            // without a Content-Length header, wanted stays 0 and the request ends at the blank
            // line.
            if (headerEnd != std::string::npos && data.size() >= headerEnd + wanted) break;
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            // Each wait lasts at most 5 seconds, so a client that stalls mid-request leaves
            // ReadRequest with whatever has arrived so far. A shutdown wake also ends the read.
            if (poll(fds, 2, 5000) <= 0 || fds[1].revents) break;
            ssize_t count = read(fd, buffer, sizeof buffer);
            if (count <= 0) break;
            data.append(buffer, static_cast<size_t>(count));
            if (headerEnd == std::string::npos) {
                size_t end = data.find("\r\n\r\n");
                if (end != std::string::npos) {
                    headerEnd = end + 4;
                    std::string headers = data.substr(0, headerEnd);
                    // The header block is lower-cased so that any capitalisation of Content-Length
                    // matches. The search text starts with CRLF, so only the start of a header
                    // line can match and the request line never does.
                    for (auto& c : headers) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
                    size_t at = headers.find("\r\ncontent-length:");
                    // at + 17 skips the 17 characters of "\r\ncontent-length:" (2 for CRLF, 15 for
                    // the name and colon); stoul then skips the spaces before the number.
                    if (at != std::string::npos) wanted = std::stoul(headers.substr(at + 17));
                }
            }
        }
        return data;
    }

    void Serve(int fd) {
        std::string request = ReadRequest(fd);
        std::string reply;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(request);
            // The last queued reply is kept and marked as used, so it answers every later
            // connection until Reply replaces it. With nothing queued, reply stays empty and
            // kAnswer closes the connection without sending anything.
            if (!replies_.empty()) {
                reply = replies_.front();
                if (replies_.size() > 1) {
                    replies_.pop_front();
                } else {
                    frontUsed_ = true;
                }
            }
        }
        // Every request is recorded before the mode is looked at, so Requests() also lists the
        // requests that were not answered.
        Mode mode = mode_;
        if (mode == Mode::kSilent) {
            held_.push_back(fd);  // never answered; closed when the server stops
            return;
        }
        if (mode == Mode::kAnswer) {
            size_t sent = 0;
            while (sent < reply.size()) {
                // MSG_NOSIGNAL keeps a client that has already hung up from raising SIGPIPE in the
                // test process; a failed or zero-length send ends the loop.
                ssize_t count = send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (count <= 0) break;
                sent += static_cast<size_t>(count);
            }
        }
        // Shutting down the write side before close tells the client the reply is complete.
        shutdown(fd, SHUT_WR);
        close(fd);
    }

    std::string address_;
    int listener_ = -1;
    int port_ = 0;
    // The thread polls wake_[0], and the destructor writes to wake_[1]; both stay -1 if pipe2
    // failed.
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::atomic<Mode> mode_{Mode::kAnswer};
    std::thread thread_;
    std::mutex mutex_;
    std::deque<std::string> replies_;
    // frontUsed_ is set by Serve when the single remaining reply has been handed out, and cleared
    // by Reply.
    bool frontUsed_ = false;
    std::vector<std::string> requests_;
    std::vector<int> held_;
};

}  // namespace quilltest
