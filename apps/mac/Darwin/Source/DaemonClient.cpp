/*
 * Sends commands to the root daemon over a Unix socket. Each command becomes text, is enciphered
 * to hex, and is sent on a fresh connection whose write side is then shut. The reply, at most 14
 * bytes, is parsed as an integer result code. The public commands go through SendInstalled, which
 * checks the daemon with a heartbeat and installs it first when it does not answer. The destructor
 * uninstalls the daemon when `installed_` is set and frees the authorization.
 */
#include "apps/mac/Darwin/Source/DaemonClient.h"

#include <cstring>

#include "apps/daemon/protocol/DaemonProtocol.h"
#include "host/mac/posix_io.h"
#include "host/mac/posix_process.h"
#include "host/mac/posix_socket.h"

namespace {

// Three tries one second apart: up to about two seconds of waiting before giving up.
constexpr int kConnectTries = 3;
// The reply buffer holds one byte more and is zero-filled, so the text is always terminated.
constexpr size_t kReplyBytes = 14;

// Closes a descriptor at the end of a scope.
struct ClientSocket {
    int fd = -1;
    ~ClientSocket() {
        if (fd >= 0) posix::close(fd);
    }
};

Sxi::String FlagText(bool on) { return Sxi::String(on ? "1" : "0"); }

}  // namespace

DaemonClient::DaemonClient(const Sxi::LogFile& log, const Sxi::String& daemonFolder)
    : cipher_(DaemonCipher()), log_(log), folder_(daemonFolder) {}

// The daemon is uninstalled first, while the authorization still exists.
DaemonClient::~DaemonClient() {
    if (installed_) UninstallDaemon();
    if (authorization_) AuthorizationFree(authorization_, kAuthorizationFlagDestroyRights);
}

int DaemonClient::sendDaemonCommand(int32_t command, const Sxi::Array<Sxi::String>& arguments) {
    const Sxi::String text = DaemonCommandText(command, arguments);
    // An empty text means the command and arguments could not be formed into a request.
    if (text.IsEmpty()) {
        log_.Write(0, "sendDaemonCommand(): Command string is too short!");
        return ERROR_COMMAND_INVALID_STRING;
    }
    const Sxi::String hex = cipher_.EncryptToHex(text);
    const Sxi::ByteArray bytes = hex.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    log_.Write(2, "sendDaemonCommand(): Command is: %1 (%2 bytes enciphered).", DaemonCommandLogText(command, arguments),
               static_cast<int>(bytes.Size()));
    // The limit applies to the hex bytes actually sent, not to the plain command text.
    if (bytes.Size() > kDaemonMaxRequestBytes) {
        log_.Write(0, "sendDaemonCommand(): Command string is too long (%1 bytes)! At most %2 bytes allowed.",
                   static_cast<int>(bytes.Size()), kDaemonMaxRequestBytes);
        return ERROR_COMMAND_INVALID_STRING;
    }
    ClientSocket socket{posix::socket(AF_UNIX, SOCK_STREAM, 0)};
    if (socket.fd < 0) {
        log_.Write(0, "sendDaemonCommand(): Failed to create a socket!");
        return ERROR_COMMAND_SOCKET_SETUP;
    }
    int on = 1;
    // Makes a send to a closed peer fail with an error instead of raising SIGPIPE, which would end
    // the process.
    if (posix::setsockopt(socket.fd, SOL_SOCKET, posix::SO_NOSIGPIPE, &on, sizeof on) != 0) {
        log_.Write(0, "sendDaemonCommand(): Failed to set socket options!");
        return ERROR_COMMAND_SOCKET_OPTIONS;
    }
    // A join may outlast the usual wait.
    const bool longCommand = command == CONNECT || command == SAVEPROFILE;
    // The timeout bounds each recv below. On expiry recv fails and the command returns
    // ERROR_COMMAND_SOCKET_RECV.
    timeval wait{longCommand ? kLongReplyWaitSeconds : kReplyWaitSeconds, 0};
    if (posix::setsockopt(socket.fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0) {
        log_.Write(0, "sendDaemonCommand(): Failed to set socket timeout!");
        return ERROR_COMMAND_SOCKET_OPTIONS;
    }
    posix::sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // Copying at most size - 1 bytes into the zeroed address keeps the path terminated, even if it
    // were too long.
    std::strncpy(address.sun_path, kDaemonSocketPath, sizeof address.sun_path - 1);
    address.sun_len = static_cast<uint8_t>(std::strlen(kDaemonSocketPath) + 2);
    bool connected = false;
    for (int attempt = 1; attempt <= kConnectTries && !connected; ++attempt) {
        connected = posix::connect(socket.fd, reinterpret_cast<const posix::sockaddr*>(&address), sizeof address) == 0;
        // No sleep after the last failed try, so failure is reported at once.
        if (!connected && attempt < kConnectTries) posix::usleep(1000000);
    }
    if (!connected) {
        log_.Write(0, "sendDaemonCommand(): Failed to call connect on socket after 3 tries!");
        return ERROR_COMMAND_SOCKET_CONNECT;
    }
    // A partial send counts as failure; the rest is not resent.
    if (posix::send(socket.fd, bytes.Data(), static_cast<size_t>(bytes.Size()), 0) != static_cast<ssize_t>(bytes.Size())) {
        log_.Write(0, "sendDaemonCommand(): Failed to call send on socket!");
        return ERROR_COMMAND_SOCKET_SEND;
    }
    // The end of the request: the daemon reads up to here, not one receive's worth.
    posix::shutdown(socket.fd, SHUT_WR);
    char reply[kReplyBytes + 1] = {};
    size_t received = 0;
    // Reads until 14 bytes arrive or the daemon closes. A recv interrupted by a signal is retried.
    while (received < kReplyBytes) {
        ssize_t got = posix::recv(socket.fd, reply + received, kReplyBytes - received, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            log_.Write(0, "sendDaemonCommand(): Failed to call recv on socket! %1", std::strerror(errno));
            return ERROR_COMMAND_SOCKET_RECV;
        }
        if (got == 0) break;
        received += static_cast<size_t>(got);
    }
    const Sxi::String answer = Sxi::String::FromUtf8(reply, static_cast<int32_t>(received));
    int32_t code = 0;
    // A reply that is no number fails here, including an empty one when the daemon closed without
    // answering.
    if (!answer.ToInt(code)) {
        log_.Write(0, "sendDaemonCommand(): Invalid response %1 from daemon!", answer);
        return ERROR_COMMAND_RESPONSE_INVALID;
    }
    log_.Write(2, "sendDaemonCommand(): Daemon responded with code: %1 (%2)", code, DaemonResultName(code));
    return code;
}

// True only when the daemon answers OP_SUCCESS; any error code or socket failure counts as no
// heartbeat.
bool DaemonClient::HeartBeat() { return sendDaemonCommand(HEARTBEAT, {}) == OP_SUCCESS; }

int DaemonClient::SendInstalled(int32_t command, std::initializer_list<Sxi::String> list) {
    Sxi::Array<Sxi::String> arguments;
    for (const Sxi::String& argument : list) arguments.Append(argument);
    // A failed install other than "already installed" is returned as the command's result, and the
    // command is not sent.
    if (!HeartBeat()) {
        // The daemon may have come back while the heartbeat failed: then it is installed.
        int code = InstallDaemon();
        if (code != OP_SUCCESS && code != ERROR_DAEMON_INSTALL_ALREADY_INSTALLED) return code;
    }
    return sendDaemonCommand(command, arguments);
}

int DaemonClient::EnableDhcp(const Sxi::String& id) { return SendInstalled(ENABLEDHCP, {id}); }
int DaemonClient::RefreshDhcp(const Sxi::String& id) { return SendInstalled(REFRESHDHCP, {id}); }
int DaemonClient::FlushDnsCache(const Sxi::String& id) { return SendInstalled(FLUSHDNSCACHE, {id}); }
// Flags travel as "1" or "0", so Power("en0", true) sends the arguments "en0" and "1".
int DaemonClient::Power(const Sxi::String& id, bool on) { return SendInstalled(POWER, {id, FlagText(on)}); }
int DaemonClient::Enable(const Sxi::String& id, bool enable) { return SendInstalled(ENABLE, {id, FlagText(enable)}); }
int DaemonClient::SetAutosave(const Sxi::String& id, bool on) { return SendInstalled(SETAUTOSAVE, {id, FlagText(on)}); }
int DaemonClient::Disconnect(const Sxi::String& id) { return SendInstalled(DISCONNECT, {id}); }
int DaemonClient::DeleteProfile(const Sxi::String& id, const Sxi::String& ssid) { return SendInstalled(DELETEPROFILE, {id, ssid}); }

int DaemonClient::Connect(const Sxi::String& id, const Sxi::String& ssid, const Sxi::String& key, int authentication,
                          int encryption, bool save) {
    // CONNECT and SAVEPROFILE get the longer reply wait set in sendDaemonCommand.
    return SendInstalled(CONNECT, {id, ssid, key, Sxi::String::Number(authentication, 1), Sxi::String::Number(encryption, 1),
                                   FlagText(save)});
}

int DaemonClient::SaveProfile(const Sxi::String& id, const Sxi::String& ssid, const Sxi::String& key, int authentication,
                              int encryption, int index) {
    return SendInstalled(SAVEPROFILE, {id, ssid, key, Sxi::String::Number(authentication, 1),
                                       Sxi::String::Number(encryption, 1), Sxi::String::Number(index, 1)});
}
