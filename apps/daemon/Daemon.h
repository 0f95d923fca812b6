#pragma once
// SetupDaemon's one object: checks in with launchd, waits on a kqueue for connections to the
// socket launchd made, serves one enciphered command per connection with a decimal reply, and
// ends after a quiet period (launchd starts it again on the next connection).
//
// Only root and the user at the console are served: the socket is root:admin 0660 and every
// connection's peer is checked again as soon as it is accepted, before anything is read (a refused
// peer gets ERROR_SECURITY_PEER_REFUSED at once); the shared key only frames the text. A request is
// read to the end of the client's stream, for at most 10 s of the Mach clock (which setting the date
// does not move) and 0xFFFFF bytes; a broken or silent client costs only its own connection. Keys
// never reach the log, and every argument a log line shows is clipped to 64 characters with its
// control characters escaped (DaemonLoggedArgument), so a request can neither flood the log nor
// forge a line of it.
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <vector>

#include "host/mac/posix_event.h"
#include "sxi/core/Array.h"
#include "sxi/core/Blowfish.h"
#include "sxi/core/LogFile.h"
#include "sxi/core/String.h"

class Daemon {
public:
    static constexpr size_t kReceiveBufferSize = 0x100000;
    static constexpr int64_t kReceiveWindowMs = 10000;

    Daemon();
    ~Daemon();
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    bool init();
    int run();
    int launch();
    // The received text (the bytes up to the first zero byte): decipher, split, dispatch.
    int parseAndRun(const char* received);

    int doEnableDhcp(const Sxi::Array<Sxi::String>& arguments);
    int doRefreshDhcp(const Sxi::Array<Sxi::String>& arguments);
    int doFlushDnsCache(const Sxi::Array<Sxi::String>& arguments);
    int doPower(const Sxi::Array<Sxi::String>& arguments);
    int doEnable(const Sxi::Array<Sxi::String>& arguments);
    int doSetAutosave(const Sxi::Array<Sxi::String>& arguments);
    int doConnect(const Sxi::Array<Sxi::String>& arguments);
    int doDisconnect(const Sxi::Array<Sxi::String>& arguments);
    int doDeleteProfile(const Sxi::Array<Sxi::String>& arguments);
    int doSaveProfile(const Sxi::Array<Sxi::String>& arguments);
    int doSetOsPopups(const Sxi::Array<Sxi::String>& arguments);
    int doUninstall(const Sxi::Array<Sxi::String>& arguments);
    int doHeartBeat(const Sxi::Array<Sxi::String>& arguments);

    // The value of a flag or number argument: the whole text as a decimal number, -1 when it is no
    // number or negative.
    static int ParseIntParam(const Sxi::String& text);

private:
    // The fuzz target of the request path: reads a request from a connection of its own and
    // dispatches it, without launchd's check-in.
    friend struct DaemonRequestPathAccess;
    using Handler = int (Daemon::*)(const Sxi::Array<Sxi::String>&);

    void fillCommandTable();
    // Reads one request to the end of the client's stream: its length, or -1 when the connection
    // failed or went silent (nothing is answered), or -2 when it was too long.
    int64_t readRequest(int connection);
    // Root or the console user; the refusal is logged with the peer's ids.
    bool peerAllowed(int connection);
    void serveConnection(int connection);
    // The frame every handler but HEARTBEAT shares: 0 to go on, else the refusal.
    int checkFrame(const char* name, const Sxi::Array<Sxi::String>& arguments, uint32_t count);
    void logLine(int level, const Sxi::String& text);

    bool initialised_ = false;
    std::map<int, Handler> commands_;
    Sxi::Crypto::Blowfish cipher_;
    Sxi::LogFile log_;
    int queue_ = -1;
    timespec waitTimeout_{};
    char peerAddress_[128] = {};
    struct posix::kevent listenerEvent_ = {};
    std::vector<char> buffer_;
    // How far the buffer may hold other bytes than zero (the last request and reply): zeroing that
    // much before a receive leaves it as zeroing all of it would, without writing a megabyte for
    // every request.
    size_t bufferUsed_ = 0;
    bool startedLibrary_ = false;
    int listenersRegistered_ = 0;
    // What must happen once the reply is out (UNINSTALL starts the removal then).
    std::function<void()> afterReply_;
};

// The daemon program's entry: the exit status.
int SetupDaemonMain(int argc, char** argv);
