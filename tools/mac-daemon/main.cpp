// mac-daemon: the Mac application's daemon on a simulated Mac loaded from a scenario file. The
// steps run one after the other through the application's DaemonClient, as the console user (or
// --as USER), so that what one step changed is what the next one sees.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "apps/daemon/protocol/DaemonProtocol.h"
#include "apps/mac/Darwin/Source/DaemonClient.h"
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
#include "sxi/core/net/IpNetworkAdapter.h"
#include "sxi/core/net/WirelessIpAdapter.h"
#include "tools/mac-daemon/DaemonBundle.h"
#include "tools/routersim/world/RouterWorld.h"
#include "tools/support/CommandLine.h"

namespace {

// Printed by -h or --help; the exit statuses it lists are the ones main returns.
const char kMacDaemonUsage[] =
    "usage: mac-daemon --scenario FILE [--router-port N] [--as USER] [--authorize allow|cancel|deny] STEPS...\n"
    "  install                    InstallDaemon (the password dialog, InstallTool, the installer script)\n"
    "  heartbeat                  HEARTBEAT\n"
    "  send WORD ARGS...          one command (CONNECT, SAVEPROFILE...); WIFI and ETHERNET stand for those\n"
    "                             services' ids; --key-env VAR puts that variable's value in its place\n"
    "  uninstall                  UninstallDaemon\n"
    "  status                     the job, the socket node, the daemon process, the installed files\n"
    "  prompts                    the authorization prompts shown so far\n"
    "  log                        the daemon's and the client's logs\n"
    "  wait MS                    lets MS milliseconds of machine time pass\n"
    "Each code is printed with its name.\n"
    "Exit status: 0 done, 1 a scenario file that cannot be read or is no scenario (one line names it and\n"
    "why), 2 a command line it cannot take or a step that cannot run.\n";

// IsStep uses this list to end a send's argument list, so a send argument spelled like a step name
// starts the next step instead.
const std::vector<std::string> kMacDaemonSteps = {"install", "heartbeat", "send", "uninstall", "status", "prompts", "log", "wait"};

bool IsStep(const std::string& word) {
    for (const std::string& step : kMacDaemonSteps)
        if (word == step) return true;
    return false;
}

// NoTerminator keeps a trailing NUL out of the byte count, so the std::string holds just the text.
std::string Utf8(const Sxi::String& text) {
    Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

// Prints a line such as "install: 0 (NAME)", with the name taken from DaemonResultName.
void PrintCode(const std::string& what, int code) { std::printf("%s: %d (%s)\n", what.c_str(), code, DaemonResultName(code)); }

std::string ModeText(uint32_t mode) {
    char text[8];
    // Only the permission bits are kept, including setuid, setgid and sticky, as four octal
    // digits. For example, mode 0100755 prints "0755". Eight chars hold the four digits and the
    // NUL.
    std::snprintf(text, sizeof text, "%04o", mode & 07777);
    return text;
}

// A uid or gid with no matching user or group prints as its number, so an unknown owner still
// shows as "uid:gid".
std::string OwnerText(sim::Machine& machine, const sim::MacNode& node) {
    const sim::MacIdentity& identity = machine.State<sim::MacIdentity>();
    const sim::MacUser* user = identity.UserById(node.uid);
    const sim::MacGroup* group = identity.GroupById(node.gid);
    return (user ? user->name : std::to_string(node.uid)) + ":" + (group ? group->name : std::to_string(node.gid));
}

void PrintNode(sim::Machine& machine, const std::string& path) {
    auto node = machine.State<sim::MacDisk>().Node(path);
    if (!node)
        std::printf("    %s: absent\n", path.c_str());
    else
        std::printf("    %s: %s %s\n", path.c_str(), OwnerText(machine, *node).c_str(), ModeText(node->mode).c_str());
}

// The instance count prints only while a daemon pid is running; if the job is gone by then, the
// count shows 0.
void PrintStatus(sim::Machine& machine) {
    sim::MacLaunchd& launchd = machine.State<sim::MacLaunchd>();
    auto job = launchd.Job(kDaemonLabel);
    // The concatenated temporary lives until the end of the full expression, so its c_str stays
    // valid through printf.
    std::printf("status:\n  job: %s\n", job ? ("loaded from " + job->plistPath).c_str() : "not loaded");
    std::printf("  socket node:\n");
    PrintNode(machine, kDaemonSocketPath);
    uint32_t pid = launchd.RunningPid(kDaemonLabel);
    if (pid)
        std::printf("  daemon process: %u (instances started: %d)\n", pid, job ? job->starts : 0);
    else
        std::printf("  daemon process: none\n");
    std::printf("  installed files:\n");
    PrintNode(machine, kDaemonJobPath);
    PrintNode(machine, kDaemonInstallFolder);
    PrintNode(machine, std::string(kDaemonInstallFolder) + "/" + kDaemonProgramName);
    PrintNode(machine, std::string(kDaemonInstallFolder) + "/" + kDaemonScriptName);
}

// Lists only the entries in the daemon's log folder whose names start with "daemon", then the
// client's own log. A missing folder prints just "log:".
void PrintLogs(sim::Machine& machine, Sxi::LogFile clientLog) {
    sim::MacDisk& disk = machine.State<sim::MacDisk>();
    const std::string folder = "/Library/Logs/Corvane/Corvane Connect Setup";
    // Resolve is given default credentials and follows the last path component.
    auto root = disk.Resolve(folder, sim::MacCredentials{}, sim::Follow::Last);
    std::printf("log:\n");
    if (root.exists) {
        for (const std::string& name : disk.Entries(root.host)) {
            // rfind with position 0 is a prefix test: it matches only "daemon" at the very start
            // of the name.
            if (name.rfind("daemon", 0) != 0) continue;
            std::printf("  == %s/%s\n", folder.c_str(), name.c_str());
            std::printf("%s", disk.ReadFile(folder + "/" + name).value_or("").c_str());
        }
    }
    // Flushing first means the lines buffered by the client reach the file that is read back from
    // the simulated disk below.
    clientLog.Flush();
    const std::string client = Utf8(clientLog.Path());
    if (!client.empty()) std::printf("  == %s\n%s", client.c_str(), disk.ReadFile(client).value_or("").c_str());
}

// Lets machine time pass, then waits (really, a few seconds at most) until every running program
// waits in the machine again.
void WaitMachine(sim::Machine& machine, uint64_t ms) {
    // Polls once per millisecond, up to 5000 times (about five seconds), until the sleeping count
    // reaches the running count. If that never happens it gives up silently. A fixed 20 ms pause
    // follows in every case.
    machine.clock().Advance(ms);
    sim::MacProcesses& processes = machine.State<sim::MacProcesses>();
    for (int i = 0; i < 5000; ++i) {
        if (processes.Asleep() >= processes.RunningPrograms()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// WIFI maps to the first wireless adapter's id. ETHERNET maps to the first adapter whose type,
// masked by kAdapterWirelessIp, equals exactly kAdapterIp. Any other word, or no such adapter,
// passes through as the word itself.
Sxi::String ServiceIdFor(const std::string& word) {
    if (word == "WIFI") {
        auto adapters = Sxi::Networking::WirelessIpAdapter::EnumerateWirelessAdapters();
        if (!adapters.IsEmpty()) return adapters[0].Id();
    } else if (word == "ETHERNET") {
        for (const auto& adapter : Sxi::Networking::Adapter::EnumerateAdapters(0))
            if ((adapter.Type() & Sxi::Networking::kAdapterWirelessIp) == Sxi::Networking::kAdapterIp) return adapter.Id();
    }
    return Sxi::String::FromUtf8(word.c_str());
}

int MacDaemonMistake(const std::string& what) { return toolsupport::UsageMistake("mac-daemon", what); }

}  // namespace

int main(int argc, char** argv) {
    // at is a cursor shared by the option loop and the step loop. next() returns an empty string
    // once the words run out.
    std::vector<std::string> words(argv + 1, argv + argc);
    size_t at = 0;
    std::string scenario, asUser, authorize;
    auto next = [&]() -> std::string { return at < words.size() ? words[at++] : std::string(); };
    // Only leading words starting with "--", or exactly "-h", are options. The first other word
    // begins the steps, so options written after a step are read as steps or as send arguments.
    while (at < words.size() && (words[at].rfind("--", 0) == 0 || words[at] == "-h")) {
        std::string option = next();
        if (toolsupport::IsHelpOption(option)) return toolsupport::PrintUsage(kMacDaemonUsage);
        if (std::string mistake = toolsupport::OptionMistake(option, at < words.size(),
                                                             {"--scenario", "--as", "--authorize", "--router-port"});
            !mistake.empty())
            return MacDaemonMistake(mistake);
        const std::string value = next();
        // Each option takes exactly one value. Any option that passed the check and is none of the
        // first three is handled as --router-port.
        int port = 0;
        if (option == "--scenario") scenario = value;
        else if (option == "--as") asUser = value;
        else if (option == "--authorize") authorize = value;
        else if (!toolsupport::ParsePortNumber(value, port))
            return MacDaemonMistake("--router-port takes a whole number from 0 to 65535, not '" + value + "'");
        else routersim::RouterWorld::OverrideScenarioPort(port);
    }
    // All command-line checks happen before the scenario is loaded, so a bad command line never
    // touches a machine.
    if (scenario.empty()) return MacDaemonMistake("no --scenario FILE given");
    if (at >= words.size()) return MacDaemonMistake("no STEPS given");
    if (!authorize.empty() && authorize != "allow" && authorize != "cancel" && authorize != "deny")
        return MacDaemonMistake("--authorize takes allow, cancel or deny, not '" + authorize + "'");
    std::shared_ptr<sim::Machine> machine;
    try {
        // Only ScenarioError is turned into exit status 1; other exceptions are not caught here.
        machine = sim::LoadScenarioFile(scenario);
    } catch (const sim::ScenarioError& error) {
        std::fprintf(stderr, "mac-daemon: %s\n", error.what());
        return 1;
    }
    sim::ScopedMachine current(machine);
    // The bundle is placed before --as changes this process's ids, so its files belong to the
    // console user whichever user the steps run as.
    const std::string folder = macdaemon::PlaceDaemonBundle(*machine);
    // Set before any step, so an install's authorization prompt gets this answer. Without
    // --authorize the scenario's own answer stands.
    if (!authorize.empty())
        machine->State<sim::MacAuthorization>().SetAnswer(authorize == "allow"    ? sim::MacAuthorization::Answer::Allow
                                                          : authorize == "cancel" ? sim::MacAuthorization::Answer::Cancel
                                                                                  : sim::MacAuthorization::Answer::Deny);
    sim::Processes& table = machine->State<sim::Processes>();
    sim::MacProcesses& processes = machine->State<sim::MacProcesses>();
    if (!asUser.empty()) {
        const sim::MacIdentity& identity = machine->State<sim::MacIdentity>();
        const sim::MacUser* user = identity.User(asUser);
        if (!user) {
            return MacDaemonMistake("--as: no user " + asUser + " on this Mac");
        }
        // Both the real and effective uid and gid, and the group list, are rewritten before the
        // client exists, so every step runs as that user.
        sim::MacProcessFacts facts = processes.Facts(table.OwnId());
        facts.uid = facts.euid = user->uid;
        facts.gid = facts.egid = user->gid;
        facts.groups = identity.GroupsOf(*user);
        processes.SetFacts(table.OwnId(), facts);
    }
    // Initialize comes before the log and the client. The client lives in the inner block so that
    // it is destroyed before Uninitialize.
    Sxi::Initialize();
    Sxi::LogFile clientLog = Sxi::LogFile::CreateInLogsFolder("Corvane", "Corvane Connect Setup", "setup", 2);
    int status = 0;
    {
        // The client is given the bundle's daemon folder, the one where PlaceDaemonBundle bound
        // InstallTool and SetupDaemon.
        DaemonClient client(clientLog, Sxi::String::FromUtf8(folder.c_str()));
        while (at < words.size()) {
            const std::string step = next();
            if (step == "install") {
                PrintCode("install", client.InstallDaemon());
            } else if (step == "heartbeat") {
                std::printf("heartbeat: %s\n", client.HeartBeat() ? "answered" : "no answer");
            } else if (step == "uninstall") {
                PrintCode("uninstall", client.UninstallDaemon());
            } else if (step == "status") {
                PrintStatus(*machine);
            } else if (step == "prompts") {
                auto prompts = machine->State<sim::MacAuthorization>().Prompts();
                std::printf("prompts: %zu\n", prompts.size());
                for (const auto& prompt : prompts) std::printf("  %s asked to run %s\n", prompt.user.c_str(), prompt.tool.c_str());
            } else if (step == "log") {
                PrintLogs(*machine, clientLog);
            } else if (step == "wait") {
                // strtoul in base 10 must consume the whole word. For example, "250ms" stops at
                // 'm' and is rejected, as is an empty or missing value.
                const std::string ms = next();
                char* end = nullptr;
                unsigned long value = std::strtoul(ms.c_str(), &end, 10);
                if (ms.empty() || *end) {
                    // A bad step prints its mistake, skips all remaining steps and makes the
                    // mistake's code the exit status; the steps already run keep their effects.
                    status = MacDaemonMistake("wait takes milliseconds, not '" + ms + "'");
                    break;
                }
                WaitMachine(*machine, value);
                std::printf("waited %lu ms\n", value);
            } else if (step == "send") {
                const std::string word = next();
                // A negative value means the word names no command.
                const int32_t command = DaemonCommandFromWord(Sxi::String::FromUtf8(word.c_str()));
                if (command < 0) {
                    status = MacDaemonMistake("no command '" + word + "'");
                    break;
                }
                Sxi::Array<Sxi::String> arguments;
                // Arguments run until the next step name. Only the first argument goes through
                // ServiceIdFor. A --key-env value is taken literally, even when it comes first,
                // and an unset variable gives an empty argument.
                while (at < words.size() && !IsStep(words[at])) {
                    std::string argument = next();
                    if (argument == "--key-env") {
                        const char* value = std::getenv(next().c_str());
                        arguments.Append(Sxi::String::FromUtf8(value ? value : ""));
                    } else {
                        arguments.Append(arguments.IsEmpty() ? ServiceIdFor(argument) : Sxi::String::FromUtf8(argument.c_str()));
                    }
                }
                PrintCode("send " + word, client.sendDaemonCommand(command, arguments));
                // What the command left on the adapter it named.
                if (command != SETOSPOPUPS && command != UNINSTALL && !arguments.IsEmpty()) {
                    Sxi::Networking::IpNetworkAdapter adapter(Sxi::Networking::kAdapterIp, arguments[0]);
                    Sxi::Networking::IpConfiguration ip = adapter.GetIpConfiguration();
                    std::printf("  %s: address %s, router %s\n", Utf8(arguments[0]).c_str(), Utf8(ip.GetAddress().ToString()).c_str(),
                                Utf8(ip.GetGateway().ToString()).c_str());
                }
            } else {
                status = MacDaemonMistake("no step '" + step + "'");
                break;
            }
            // Flushing after each step puts a step's lines out before the next step runs, even
            // when stdout is not a terminal.
            std::fflush(stdout);
        }
        // The tool ends without taking the daemon away: the steps decide.
        client.SetInstalled(false);
    }
    Sxi::Uninitialize();
    return status;
}
