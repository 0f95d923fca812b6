/*
 * Runs the daemon from check-in to exit: init checks in with launchd, opens the log and registers
 * each descriptor of the MasterSocket listener array on a kqueue, and launch then handles one
 * connection at a time from that queue. Each connection passes through serveConnection, which
 * checks the peer with peerAllowed, reads the whole request into buffer_ with readRequest, hands
 * the text to parseAndRun and sends back the decimal result. The read and the reply share buffer_
 * and bufferUsed_, and afterReply_ lets a handler run work once the reply is sent and the socket
 * closed. run orders the steps: init, then the buffer and command table, then launch; commands_
 * stays empty until fillCommandTable runs, and parseAndRun refuses any code not in it.
 */
#include "apps/daemon/Daemon.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "apps/daemon/DaemonRequest.h"
#include "apps/daemon/protocol/DaemonProtocol.h"
#include "host/mac/CFBase.h"
#include "host/mac/SystemConfiguration.h"
#include "host/mac/launch.h"
#include "host/mac/mach_time.h"
#include "host/mac/posix_io.h"
#include "host/mac/posix_socket.h"
#include "sxi/core/Library.h"
#include "sxi/core/Trace.h"

namespace {

// Releases a launch data value at the end of a scope.
struct LaunchDataHolder {
    // Owned launch data; the destructor frees it on every way out of the scope, early returns
    // included.
    posix::launch_data_t data = nullptr;
    ~LaunchDataHolder() { posix::launch_data_free(data); }
};

// Milliseconds of the Mach clock: a request's deadline counts time that passes, which setting the
// date can neither shorten nor stretch.
int64_t DaemonNowMs() {
    // The timebase is read once per process; on failure or a zero denominator the ratio falls back
    // to 1/1, so the division below never divides by zero.
    static const mach_timebase_info_data_t base = [] {
        mach_timebase_info_data_t info{1, 1};
        if (mach_timebase_info(&info) != 0 || info.denom == 0) info = {1, 1};
        return info;
    }();
    // Ticks are divided by denom before multiplying by numer, which keeps the product small: with
    // 125/3 and 24,000,000 ticks, 24,000,000 / 3 * 125 = 1,000,000,000 ns, which is 1000 ms, at
    // the cost of up to denom-1 ticks of rounding.
    return static_cast<int64_t>(mach_absolute_time() / base.denom * base.numer / 1000000);
}

}  // namespace

Daemon::Daemon() : cipher_(DaemonCipher()) {}

Daemon::~Daemon() {
    // queue_ stays -1 when init never reached kqueue(), so only a descriptor this object opened is
    // closed.
    if (queue_ >= 0) posix::close(queue_);
    // The library is this process's to stop only when this process started it.
    if (startedLibrary_) Sxi::Uninitialize();
    // Points the trace at a default LogFile again, undoing init's SetLog(log_), when init got as
    // far as creating the log.
    if (!log_.IsNull()) Sxi::Trace::SetLog(Sxi::LogFile());
}

void Daemon::logLine(int level, const Sxi::String& text) { log_.Write(level, "%1", text); }

bool Daemon::init() {
    // Remembered so that the destructor calls Uninitialize only for a start this call made.
    startedLibrary_ = Sxi::Initialize();
    log_ = Sxi::LogFile::CreateInLogsFolder("Corvane", "Corvane Connect Setup", "daemon", 2, 25000, 10);
    Sxi::Trace::SetLog(log_);
    Sxi::LogFile::SetFlushEveryLine();
    // A 30 s wait between connections, used when launchd's reply carries no TimeOut.
    waitTimeout_ = {30, 0};

    // The holders free both the check-in request and its reply on each return below.
    LaunchDataHolder request{posix::launch_data_new_string(posix::LAUNCH_KEY_CHECKIN)};
    if (!request.data) {
        log_.Write(0, "init(): launchd resource allocation failure!!!");
        return false;
    }
    LaunchDataHolder reply{posix::launch_msg(request.data)};
    if (!reply.data) {
        log_.Write(0, "init(): IPC failure!!!");
        return false;
    }
    if (posix::launch_data_get_type(reply.data) == posix::LAUNCH_DATA_ERRNO) {
        log_.Write(0, "init(): Check-in failed. Error: %1!!!", posix::launch_data_get_errno(reply.data));
        return false;
    }
    // A TimeOut from launchd replaces the seconds of the default; the nanoseconds stay 0.
    if (posix::launch_data_t timeOut = posix::launch_data_dict_lookup(reply.data, posix::LAUNCH_JOBKEY_TIMEOUT))
        waitTimeout_.tv_sec = static_cast<time_t>(posix::launch_data_get_integer(timeOut));
    posix::launch_data_t sockets = posix::launch_data_dict_lookup(reply.data, posix::LAUNCH_JOBKEY_SOCKETS);
    if (!sockets) {
        log_.Write(0, "init(): No sockets found!");
        return false;
    }
    if (posix::launch_data_dict_get_count(sockets) > 1)
        log_.Write(1, "init(): More than one socket configured in launchd plist. Some will be ignored!");
    // Only the entry named MasterSocket is used; it holds an array of listener descriptors.
    posix::launch_data_t listeners = posix::launch_data_dict_lookup(sockets, "MasterSocket");
    if (!listeners) {
        log_.Write(0, "init(): Listener socket not found!");
        return false;
    }
    queue_ = posix::kqueue();
    if (queue_ < 0) {
        log_.Write(0, "init(): kqueue() error!");
        return false;
    }
    for (size_t i = 0; i < posix::launch_data_array_get_count(listeners); ++i) {
        int fd = posix::launch_data_get_fd(posix::launch_data_array_get_index(listeners, i));
        // listenerEvent_ serves only as a scratch record here: each descriptor gets its own EV_ADD
        // registration, and a failed registration is logged and skipped.
        listenerEvent_ = {static_cast<uintptr_t>(fd), posix::EVFILT_READ, posix::EV_ADD, 0, 0, nullptr};
        if (posix::kevent(queue_, &listenerEvent_, 1, nullptr, 0, nullptr) < 0) {
            log_.Write(0, "inti(): kevent() error !!!");
            continue;
        }
        ++listenersRegistered_;
    }
    // Without a listener the daemon would idle while its client waits: a start-up failure.
    if (listenersRegistered_ == 0) {
        log_.Write(0, "init(): No listener socket could be registered!");
        return false;
    }
    // parseAndRun, checkFrame and launch refuse to work until this is set.
    initialised_ = true;
    return true;
}

int Daemon::run() {
    if (!init()) return 1;
    // A reply to a client that went away must not end the daemon.
    posix::signal(SIGPIPE, SIG_IGN);
    // The buffer starts at kReceiveBufferSize and is all zero, so a bufferUsed_ of 0 holds.
    buffer_.assign(kReceiveBufferSize, 0);
    bufferUsed_ = 0;
    fillCommandTable();
    // launch returns 0 after a quiet period and 1 on a wait error; the command table is dropped
    // before run hands that status back.
    int result = launch();
    commands_.clear();
    return result;
}

int Daemon::launch() {
    if (!initialised_) {
        log_.Write(0, "launch(): Not initialized!");
        return 1;
    }
    // Restores the buffer when launch is entered without run's setup, so the receive bound in
    // readRequest stays within it.
    if (buffer_.size() != kReceiveBufferSize) {
        buffer_.assign(kReceiveBufferSize, 0);
        bufferUsed_ = 0;
    }
    for (;;) {
        // Waits at most waitTimeout_ for one ready listener; listenerEvent_ receives it, and its
        // ident is the descriptor to accept on.
        int count = posix::kevent(queue_, nullptr, 0, &listenerEvent_, 1, &waitTimeout_);
        if (count == 0) {
            log_.Write(2, "launch(): kevent() timed out!");
            return 0;
        }
        if (count < 0) {
            // A signal during the wait is no error; the wait starts over with the full timeout.
            if (errno == EINTR) continue;
            log_.Write(0, "launch(): kevent() wait error!");
            return 1;
        }
        std::memset(peerAddress_, 0, sizeof peerAddress_);
        socklen_t length = sizeof peerAddress_;
        int connection = posix::accept(static_cast<int>(listenerEvent_.ident), reinterpret_cast<posix::sockaddr*>(peerAddress_), &length);
        if (connection < 0) {
            log_.Write(0, "launch(): accept() error!!!");
            // A failed accept costs only that connection; the loop goes back to waiting.
            continue;
        }
        serveConnection(connection);
        // Runs after serveConnection has sent the reply and closed the socket; moving the action
        // out and clearing the member first makes each setting run once.
        if (afterReply_) {
            auto action = std::move(afterReply_);
            afterReply_ = nullptr;
            action();
        }
    }
}

int64_t Daemon::readRequest(int connection) {
    // Zeroes only the bytes that the last request and reply may have left, so the buffer is all
    // zero again and any received text ends at a zero byte.
    std::fill(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(bufferUsed_), 0);
    bufferUsed_ = 0;
    size_t total = 0;
    // One deadline covers the whole request: each pass shrinks the socket's receive timeout to
    // what remains.
    const int64_t deadline = DaemonNowMs() + kReceiveWindowMs;
    for (;;) {
        int64_t left = deadline - DaemonNowMs();
        if (left <= 0) {
            log_.Write(0, "launch(): recv timed out after %1 bytes!", static_cast<int>(total));
            return -1;
        }
        // The remaining time as a timeval, e.g. 2345 ms left gives 2 s and 345000 µs; when recv
        // waits that long it fails with EAGAIN.
        timeval wait{static_cast<time_t>(left / 1000), static_cast<suseconds_t>((left % 1000) * 1000)};
        posix::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        // One byte more than a request may hold tells a request that is too long.
        const size_t room = static_cast<size_t>(kDaemonMaxRequestBytes) + 1 - total;
        // room never exceeds kDaemonMaxRequestBytes + 1 - total, so all receives together write at
        // most kDaemonMaxRequestBytes + 1 bytes.
        ssize_t got = posix::recv(connection, buffer_.data() + total, room, 0);
        if (got < 0) {
            // An interrupted receive loops again with the deadline recomputed.
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                log_.Write(0, "launch(): recv timed out after %1 bytes!", static_cast<int>(total));
                return -1;
            }
            log_.Write(0, "launch(): recv error!!! (%1)", errno);
            return -1;
        }
        // The client closed its sending side, so the request is complete at whatever length
        // arrived.
        if (got == 0) return static_cast<int64_t>(total);
        total += static_cast<size_t>(got);
        // Widened to cover what was written, so that the next readRequest zeroes it.
        bufferUsed_ = std::max(bufferUsed_, total);
        // Reached only through the extra byte: a request that fits is returned when its stream
        // ends, while one byte more is refused with -2.
        if (total > static_cast<size_t>(kDaemonMaxRequestBytes)) {
            log_.Write(0, "launch(): request longer than %1 bytes refused!", kDaemonMaxRequestBytes);
            return -2;
        }
    }
}

bool Daemon::peerAllowed(int connection) {
    uid_t uid = 0;
    gid_t gid = 0;
    if (posix::getpeereid(connection, &uid, &gid) != 0) {
        log_.Write(0, "launch(): getpeereid() error (%1)! Request refused.", errno);
        return false;
    }
    // Root is served without the console check.
    if (uid == 0) return true;
    uid_t consoleUid = 0;
    gid_t consoleGid = 0;
    // Asks the system dynamic store for the console user's uid; the returned name is a Copy result
    // owned here and released below, and a null result refuses the peer.
    CFStringRef console = SCDynamicStoreCopyConsoleUser(nullptr, &consoleUid, &consoleGid);
    const bool atConsole = console && consoleUid == uid;
    if (console) CFRelease(console);
    if (atConsole) return true;
    log_.Write(0, "launch(): Request from uid %1 gid %2 refused: neither root nor the console user!",
               static_cast<int>(uid), static_cast<int>(gid));
    return false;
}

void Daemon::serveConnection(int connection) {
    int on = 1;
    // Sending to a closed peer then fails with EPIPE instead of raising a signal; a failure here
    // is only a warning, since run also ignores SIGPIPE.
    if (posix::setsockopt(connection, SOL_SOCKET, posix::SO_NOSIGPIPE, &on, sizeof on) != 0)
        log_.Write(1, "launch(): setsockopt(SO_NOSIGPIPE) error (%1)!", errno);
    // A refused peer is answered at once: reading its request first would let it hold the daemon's
    // only thread for the whole receive window.
    int result = ERROR_SECURITY_PEER_REFUSED;
    if (peerAllowed(connection)) {
        const int64_t length = readRequest(connection);
        // A failed or silent client gets no answer, only the closed socket.
        if (length == -1) {
            posix::close(connection);
            return;
        }
        // A request that is too long (-2) is answered with ERROR_COMMAND_INVALID_STRING without
        // being parsed.
        result = length >= 0 ? parseAndRun(buffer_.data()) : ERROR_COMMAND_INVALID_STRING;
    }
    // The reply overwrites the first 16 bytes of the receive buffer, and bufferUsed_ covers them
    // so the next read clears them; 16 bytes hold any int in decimal, e.g. -2147483648 takes 11
    // plus the terminator.
    std::fill(buffer_.begin(), buffer_.begin() + 16, 0);
    bufferUsed_ = std::max<size_t>(bufferUsed_, 16);
    int written = std::snprintf(buffer_.data(), 16, "%i", result);
    // Only the digits are sent, with no terminator; a send failure is logged and the connection is
    // closed all the same.
    if (posix::send(connection, buffer_.data(), static_cast<size_t>(written), 0) < 0) log_.Write(0, "launch(): send error!");
    posix::close(connection);
}

int Daemon::parseAndRun(const char* received) {
    if (!initialised_) {
        log_.Write(0, "parseAndRun(): Not initialized!");
        return ERROR_DAEMON_NOT_INITIALIZED;
    }
    // strnlen stops at the first zero byte or at the end of the buffer, whichever comes first.
    DaemonRequest request = DecodeDaemonRequest(cipher_, received, static_cast<int32_t>(strnlen(received, kReceiveBufferSize)));
    log_.Write(2, "parseAndRun(): Command string of %1 bytes received.", static_cast<int>(request.hexLength));
    // A negative code, or one absent from commands_, is refused; the log shows the first field
    // clipped and escaped rather than raw.
    if (request.command < 0 || !commands_.count(request.command)) {
        log_.Write(0, "parseAndRun(): Invalid command %1 in command string!", DaemonLoggedArgument(request.firstField));
        return ERROR_COMMAND_INVALID;
    }
    Sxi::Array<Sxi::String> shown;
    for (const Sxi::String& argument : request.arguments) shown.Append(DaemonLoggedArgument(argument));
    log_.Write(2, "parseAndRun(): Decrypted command: %1", DaemonCommandLogText(request.command, shown));
    // Calls the handler through its member pointer on this object, and its result becomes the
    // reply.
    return (this->*commands_[request.command])(request.arguments);
}

void Daemon::fillCommandTable() {
    // Thirteen codes, each bound to one handler; parseAndRun refuses any code not listed here.
    commands_ = {
        {ENABLEDHCP, &Daemon::doEnableDhcp},   {REFRESHDHCP, &Daemon::doRefreshDhcp},
        {FLUSHDNSCACHE, &Daemon::doFlushDnsCache}, {POWER, &Daemon::doPower},
        {ENABLE, &Daemon::doEnable},           {SETAUTOSAVE, &Daemon::doSetAutosave},
        {CONNECT, &Daemon::doConnect},         {DISCONNECT, &Daemon::doDisconnect},
        {DELETEPROFILE, &Daemon::doDeleteProfile}, {SAVEPROFILE, &Daemon::doSaveProfile},
        {SETOSPOPUPS, &Daemon::doSetOsPopups}, {UNINSTALL, &Daemon::doUninstall},
        {HEARTBEAT, &Daemon::doHeartBeat},
    };
}
