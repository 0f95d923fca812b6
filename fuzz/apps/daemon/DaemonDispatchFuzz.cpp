// The daemon's request path after the cipher: an input is a flags byte and a command text (fields
// split at U+000B, the command's number first), enciphered as a client would send it, written to a
// connection and read by the daemon's own reader, then dispatched to its handler, which reads its
// arguments and acts on a simulated Mac (the 10.7 MacBook with its Wi-Fi, without routers). Each
// input starts from the shipped machine as it was: a request refused while its arguments are read
// (or one that acts on nothing) leaves the machine as it found it, any other is followed by a fresh
// machine, so that no handler's change reaches the next input. The daemon object lives for the
// run, as it does between its connections.
// Flags: bit 0 ends the text with a zero byte and junk after it (the request ends at the zero);
// bit 2 sends it in two pieces; the value 2 alone pads the request past its longest length (refused
// before any dispatch; a megabyte, so kept to one input in 256). Every request read is answered
// with a code the daemon knows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "apps/daemon/Daemon.h"
#include "apps/daemon/DaemonRequest.h"
#include "apps/daemon/protocol/DaemonProtocol.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ShippedMachine.h"
#include "host/mac/posix_io.h"
#include "host/mac/posix_socket.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/MacSockets.h"
#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "sxi/core/Library.h"
#include "sxi/core/System.h"

// Reaches the daemon's reader and dispatch as its launch loop would, past the check-in.
struct DaemonRequestPathAccess {
    // A daemon ready to serve, as run() leaves it once checked in (its receive buffer of a megabyte
    // made once: one per input would cost more than the request path itself).
    static Daemon& Ready() {
        static Daemon* daemon = [] {
            auto* made = new Daemon;
            made->initialised_ = true;
            made->buffer_.assign(Daemon::kReceiveBufferSize, 0);
            made->fillCommandTable();
            return made;
        }();
        // What the last request left to do after its reply (UNINSTALL's removal) is not done.
        daemon->afterReply_ = nullptr;
        return *daemon;
    }
    static int64_t Read(Daemon& daemon, int connection) { return daemon.readRequest(connection); }
    static int Dispatch(Daemon& daemon) { return daemon.parseAndRun(daemon.buffer_.data()); }
};

namespace {

using fuzzsupport::Check;

constexpr char kSocketPath[] = "/var/run/fuzz.daemon.socket";

int Connect() {
    int fd = posix::socket(AF_UNIX, SOCK_STREAM, 0);
    posix::sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, kSocketPath);
    address.sun_len = static_cast<uint8_t>(std::strlen(kSocketPath) + 2);
    if (posix::connect(fd, reinterpret_cast<const posix::sockaddr*>(&address), sizeof address) != 0) {
        posix::close(fd);
        return -1;
    }
    return fd;
}

// Whether a request left the machine as it found it: refused while its arguments were read, or a
// command that acts on nothing (HEARTBEAT; UNINSTALL's removal runs only after a reply).
bool LeftMachineAlone(int32_t command, int code) {
    if (command == HEARTBEAT || command == UNINSTALL) return true;
    switch (code) {
    case ERROR_COMMAND_INVALID:
    case ERROR_COMMAND_PARAMETER_VALUE:
    case ERROR_COMMAND_INVALID_NUM_PARAMS:
    case ERROR_SXI_CREATE_ADAPTER:
    case ERROR_ADAPTER_INVALID_ID:
    case ERROR_PROFILE_INVALID_INFO:
    case ERROR_PROFILE_INVALID_SSID:
    case ERROR_SECURITY_UNSUPPORTED_AUTH:
    case ERROR_SECURITY_UNSUPPORTED_CRYPT:
    case ERROR_SECURITY_POPUP_SETTINGS: return true;
    default: return false;
    }
}

bool KnownCode(int code) {
    return std::string(DaemonResultName(code)) != "Generic system error";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    static const Sxi::Crypto::Blowfish cipher = DaemonCipher();
    const uint8_t flags = data[0];
    const Sxi::String text = Sxi::String::FromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<int32_t>(size - 1));
    const Sxi::ByteArray hex = cipher.EncryptToHex(text).ToUtf8(Sxi::EncodeFlag::NoTerminator);
    std::string request(reinterpret_cast<const char*>(hex.Data()), static_cast<size_t>(hex.Size()));
    if (flags & 1) request += std::string(1, '\0') + "junk after the end";
    const bool overlong = flags == 2;
    if (overlong) request.resize(static_cast<size_t>(kDaemonMaxRequestBytes) + 1, '0');

    static const fuzzsupport::ShippedSections mac = fuzzsupport::ReadShippedSections("mac107-wifi");
    static std::shared_ptr<sim::Machine> machine;
    static std::shared_ptr<sim::MacSocketFile> listener;  // the daemon's socket, made with its machine
    static bool untouched = false;
    if (!machine || !untouched) {
        listener.reset();
        machine.reset();  // the old machine's threads end before the new one's start
        machine = fuzzsupport::MakeMachine(mac);
        // The daemon runs as root.
        const uint32_t pid = machine->State<sim::Processes>().OwnId();
        sim::MacProcessFacts facts = machine->State<sim::MacProcesses>().Facts(pid);
        facts.uid = facts.euid = facts.gid = facts.egid = 0;
        machine->State<sim::MacProcesses>().SetFacts(pid, facts);
    }
    untouched = false;
    sim::ScopedMachine scoped(machine);
    if (!listener) Check(machine->State<sim::MacSockets>().Listen(kSocketPath, 0, 0, 0666, listener) == 0);
    const uint32_t own = machine->State<sim::Processes>().OwnId();
    sim::MacProcesses& processes = machine->State<sim::MacProcesses>();
    Sxi::System::ResetCachedFacts();
    Sxi::Initialize();
    {
        sim::MacSockets& sockets = machine->State<sim::MacSockets>();
        const int client = Connect();
        Check(client >= 0);
        int error = 0;
        std::shared_ptr<sim::MacSocketFile> served = sockets.Accept(own, *listener, error);
        Check(served != nullptr);
        const int connection = processes.Install(own, served);
        Check(connection >= 0);
        const size_t first = flags & 4 ? request.size() / 2 : request.size();
        posix::send(client, request.data(), first, 0);
        posix::send(client, request.data() + first, request.size() - first, 0);
        posix::shutdown(client, SHUT_WR);

        Daemon& daemon = DaemonRequestPathAccess::Ready();
        const int64_t length = DaemonRequestPathAccess::Read(daemon, connection);
        if (overlong) {
            Check(length == -2);
            untouched = true;
        } else {
            Check(length == static_cast<int64_t>(request.size()));
            const int code = DaemonRequestPathAccess::Dispatch(daemon);
            Check(KnownCode(code));
            Check(Sxi::String::Number(code).Length() < 16);  // the reply's room
            untouched = LeftMachineAlone(DecodeDaemonRequest(cipher, request.data(), static_cast<int32_t>(strnlen(
                                                                 request.data(), request.size()))).command,
                                         code);
        }
        posix::close(connection);
        posix::close(client);
    }
    Sxi::Uninitialize();
    Sxi::System::ResetCachedFacts();
    return 0;
}
