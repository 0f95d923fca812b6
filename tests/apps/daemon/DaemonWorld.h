#pragma once
// The machine of the daemon tests: the 10.7 MacBook beside a factory-fresh router
// (host/sim/scenarios/mac107-wifi.json), the application bundle with the daemon's files, the
// client as the application holds it (logging to its own log in the user's Logs folder), and
// helpers that read what the daemon left behind: its log, the machine's process arguments.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "apps/daemon/protocol/DaemonProtocol.h"
#include "apps/mac/Darwin/Source/DaemonClient.h"
#include "host/mac/posix_io.h"
#include "host/mac/posix_socket.h"
#include "host/sim/MacAuthorization.h"
#include "host/sim/MacDisk.h"
#include "host/sim/MacIdentity.h"
#include "host/sim/MacLaunchd.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "host/sim/Scenario.h"
#include "sxi/core/Library.h"
#include "sxi/core/LogFile.h"
#include "sxi/core/System.h"
#include "tools/mac-daemon/DaemonBundle.h"
#include "tools/routersim/world/RouterWorld.h"
#include "tests/support/RealTime.h"

namespace daemontest {

inline const char kWifi[] = "0F6E9B2A-7C41-4D85-A3E2-6B9C0D1E2F71";
inline const char kRouterSsid[] = "Corvane45678";
inline const char kRouterKey[] = "corvane-label-5678";

inline std::string Utf8(const Sxi::String& text) {
    Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

class DaemonWorld : public ::testing::Test {
protected:
    DaemonWorld() : machine(sim::LoadScenarioFile(sim::NamedScenarioFile("mac107-wifi"))), scoped(machine) {
        Sxi::System::ResetCachedFacts();
        folder = macdaemon::PlaceDaemonBundle(*machine);
        Sxi::Initialize();
        clientLog = Sxi::LogFile::CreateInLogsFolder("Corvane", "Corvane Connect Setup", "setup", 2);
        client = std::make_unique<DaemonClient>(clientLog, Sxi::String::FromUtf8(folder.c_str()));
    }
    ~DaemonWorld() override {
        if (client) client->SetInstalled(false);
        client.reset();
        Settle();
        Sxi::Uninitialize();
        Sxi::System::ResetCachedFacts();
        Sxi::LogFile::ResetFlushEveryLineForTesting();
    }

    sim::MacProcesses& processes() { return machine->State<sim::MacProcesses>(); }
    sim::MacLaunchd& launchd() { return machine->State<sim::MacLaunchd>(); }
    sim::MacDisk& disk() { return machine->State<sim::MacDisk>(); }
    uint32_t DaemonPid() { return launchd().RunningPid(kDaemonLabel); }

    // Lets machine time pass, then waits (really, up to testsupport::kRealTimeLimit) until every
    // running program waits in the machine again.
    void Settle(uint64_t ms = 0) {
        if (ms) machine->clock().Advance(ms);
        WaitReally([&] { return processes().Asleep() >= processes().RunningPrograms(); });
    }
    // Lets machine time pass a second at a time (each once the programs wait again) until `done`
    // or `limitMs`; the machine time that passed.
    uint64_t AdvanceUntil(const std::function<bool()>& done, uint64_t limitMs) {
        uint64_t passed = 0;
        Settle();
        while (!done() && passed < limitMs) {
            Settle(1000);
            passed += 1000;
            // A thread outside the machine (a test's reader) needs real time to see what the
            // second did, and a loaded machine may take a while to run it.
            for (int i = 0; i < 250 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return passed;
    }
    // Waits in real time until `done`; a loaded machine (sanitizers, a two-core CI run) may take
    // seconds to run the programs' threads, so the limit is generous (testsupport::kRealTimeLimit)
    // and costs nothing when met.
    static bool WaitReally(const std::function<bool()>& done) { return testsupport::WaitUntil(done); }
    // Waits until `count` threads wait in the machine.
    bool WaitAsleep(int count) {
        return WaitReally([&] { return processes().Asleep() >= count; });
    }
    // A program's exit code once its process has ended (launchd may see it gone a moment earlier);
    // the platform's "still active" when it never ends.
    uint32_t ExitCodeOf(uint32_t pid) {
        auto code = [&] { return machine->State<sim::Processes>().Find(pid)->exitCode; };
        WaitReally([&] { return code() != sim::Processes::kStillActive; });
        return code();
    }
    // Waits until the daemon process is gone.
    bool DaemonGone() {
        return WaitReally([&] { return DaemonPid() == 0; });
    }
    // Waits until no program of the machine runs.
    bool ProgramsEnded() {
        return WaitReally([&] { return processes().RunningPrograms() == 0; });
    }

    int Install() {
        int code = client->InstallDaemon();
        Settle();
        return code;
    }

    // Every line of the daemon's logs.
    std::string DaemonLog() {
        const std::string logs = "/Library/Logs/Corvane/Corvane Connect Setup";
        std::string text;
        auto root = disk().Resolve(logs, sim::MacCredentials{}, sim::Follow::Last);
        if (!root.exists) return text;
        for (const std::string& name : disk().Entries(root.host))
            if (name.rfind("daemon", 0) == 0) text += disk().ReadFile(logs + "/" + name).value_or("");
        return text;
    }
    std::string ClientLog() {
        clientLog.Flush();
        return disk().ReadFile(Utf8(clientLog.Path())).value_or("");
    }
    // Every argument any process of the machine was started with.
    std::string AllArguments() {
        std::string text;
        for (auto& [pid, arguments] : processes().SpawnedArguments())
            for (const std::string& argument : arguments) text += argument + "\n";
        return text;
    }
    // Runs the rest of the test as another user of the machine (the own process's ids).
    void ActAs(const std::string& name) {
        const sim::MacIdentity& identity = machine->State<sim::MacIdentity>();
        const sim::MacUser* user = identity.User(name);
        ASSERT_NE(user, nullptr);
        uint32_t own = machine->State<sim::Processes>().OwnId();
        sim::MacProcessFacts facts = processes().Facts(own);
        facts.uid = facts.euid = user->uid;
        facts.gid = facts.egid = user->gid;
        facts.groups = identity.GroupsOf(*user);
        processes().SetFacts(own, facts);
    }

    std::shared_ptr<sim::Machine> machine;
    sim::ScopedMachine scoped;
    std::string folder;
    Sxi::LogFile clientLog;
    std::unique_ptr<DaemonClient> client;
};

// A client of our own on the daemon's socket: connects as the calling process, sends the bytes (in
// pieces when asked), ends its side unless told not to, and reads the reply to the end.
struct RawClient {
    int fd = -1;
    RawClient() {
        fd = posix::socket(AF_UNIX, SOCK_STREAM, 0);
        posix::sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, kDaemonSocketPath);
        address.sun_len = static_cast<uint8_t>(std::strlen(kDaemonSocketPath) + 2);
        if (posix::connect(fd, reinterpret_cast<const posix::sockaddr*>(&address), sizeof address) != 0) {
            posix::close(fd);
            fd = -1;
        }
    }
    ~RawClient() {
        if (fd >= 0) posix::close(fd);
    }
    void Send(const std::string& bytes) { posix::send(fd, bytes.data(), bytes.size(), 0); }
    void End() { posix::shutdown(fd, SHUT_WR); }
    std::string Reply() {
        std::string reply;
        char buffer[64];
        ssize_t got;
        while ((got = posix::recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<size_t>(got));
        return reply;
    }
    std::string Request(const std::string& bytes) {
        Send(bytes);
        End();
        return Reply();
    }
};

// The hexadecimal request of a command text under the shared key.
inline std::string HexRequest(const Sxi::String& text) { return Utf8(DaemonCipher().EncryptToHex(text)); }

inline Sxi::Array<Sxi::String> Args(std::initializer_list<const char*> items) {
    Sxi::Array<Sxi::String> arguments;
    for (const char* item : items) arguments.Append(Sxi::String::FromUtf8(item));
    return arguments;
}

}  // namespace daemontest
