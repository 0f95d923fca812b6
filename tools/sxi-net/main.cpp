// sxi-net: drives the platform library's network adapters on a simulated machine loaded from a
// scenario file. The commands run one after the other on the same machine, so that a change made
// by one (a static address, a disabled adapter) is what the next one sees.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "host/sim/Tools.h"
#include "sxi/core/Library.h"
#include "sxi/core/Trace.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "sxi/core/net/WiredIpAdapter.h"
#include "sxi/core/net/WirelessIpAdapter.h"
#include "tools/routersim/world/RouterWorld.h"
#include "tools/support/CommandLine.h"
#include "tools/sxi-net/AdapterCommands.h"
#include "tools/sxi-net/ToolWords.h"
#include "tools/sxi-net/WifiCommands.h"

namespace {

using namespace Sxi;
using namespace Sxi::Networking;
using namespace sxinet;

// This is printed by PrintUsage for a help option. Exit status 1 here covers only a scenario file
// that cannot be loaded.
const char kUsage[] =
    "usage: sxi-net --scenario FILE [--trace] [--router-port N] [--serve] COMMAND [ARGUMENTS] [COMMAND [ARGUMENTS]]...\n"
    "  --router-port N                the scenario's routers listen on port N (0: a free one) instead of theirs\n"
    "  --serve                        after the commands, keep the machine and its routers up (the clock then\n"
    "                                 runs in real time) until interrupted\n"
    "  adapters                       every adapter: id, type, name, enabled, IP settings, MACs\n"
    "  dhcp ID | renew ID | ping ID   switch to DHCP, renew the lease, wake the subnet (then its ARP entries)\n"
    "  static ID A M G DNS...         a static address, mask, gateway and DNS servers\n"
    "  arp [ID] | clear-arp [ID]      the ARP cache (of the adapter's subnet), flushing it\n"
    "  flushdns                       the DNS resolver cache\n"
    "  enable ID | disable ID         switch the adapter's connection on or off\n"
    "  network ID [--wait MS] [--category home|work|public|domain]\n"
    "                                 the network behind the adapter (waiting until it is identified)\n"
    "  tools-log                      the system tools the commands ran\n"
    "  router reboot ID               the scenario's router ID restarts now (radios and port off for its restart time)\n"
    "  wifi scan ID                   the networks the Wi-Fi adapter sees: SSID, BSSID, channel, signal, securities\n"
    "  wifi status ID                 radio, association and address of the Wi-Fi adapter\n"
    "  wifi profiles ID               the stored profiles in preference order (never their keys)\n"
    "  wifi connect ID SSID [--key-env VAR] [--save]\n"
    "                                 joins the network with the key read from the environment variable VAR\n"
    "                                 (the best security both sides offer); --save stores the profile first\n"
    "  wifi delete ID SSID            deletes every stored profile of the network\n"
    "  wifi power ID on|off           switches the radio\n"
    "ID is an adapter id ({GUID}, in any letter case).\n"
    "Exit status: 0 done, 1 a scenario file that cannot be read or is no scenario (one line names it and\n"
    "why), 2 a command line it cannot take or a command that cannot run.\n";

// This printer shows every trace up to level 2. It is registered only with --trace, so without
// that option no trace line is printed.
class TracePrinter : public ITraceCallback {
public:
    void Release() override {}
    void Trace(int level, const String& message) override {
        if (level <= 2) std::printf("    trace %d: %s\n", level, Text(message).c_str());
    }
};

// Any well-formed GUID counts as an adapter id. Unlike the Mac tool, the word is consumed by arp
// or clear-arp whether or not such an adapter exists.
bool LooksLikeId(const std::string& word) { return !Guid::Parse(String::FromUtf8(word.c_str())).IsNull(); }

// The adapter id in the system's spelling (upper case, braces).
IpNetworkAdapter AdapterOf(const std::string& word) {
    // The GUID parse accepts either letter case. A word that does not parse gives an empty adapter
    // with no lookup, and ToString(1) gives the spelling Adapter::FromId is given.
    Guid id = Guid::Parse(String::FromUtf8(word.c_str()));
    return id.IsNull() ? IpNetworkAdapter() : IpNetworkAdapter(Adapter::FromId(id.ToString(1)));
}

void PrintAdapters() {
    for (const Adapter& adapter : Adapter::EnumerateAdapters(0)) {
        std::printf("  %s  %-30s %s\n", Text(adapter.Id()).c_str(), Text(AdapterTypeToString(adapter.Type())).c_str(),
                    Text(adapter.Name()).c_str());
        std::printf("      enabled: %s\n", adapter.IsEnabled() ? "yes" : "no");
        // Non-IP adapters show only the id line and the enabled line.
        if (!(adapter.Type() & kAdapterIp)) continue;
        IpNetworkAdapter ip(adapter);
        // A zero MAC is taken to mean there is no IP interface, so only the connection name is
        // printed.
        if (ip.GetMacAddress().IsZero()) {
            std::printf("      connection: \"%s\", no IP interface\n", Text(ip.GetConnectionName()).c_str());
            continue;
        }
        IpConfiguration configuration = ip.GetIpConfiguration();
        std::printf("      connection: \"%s\", %s, %s\n", Text(ip.GetConnectionName()).c_str(),
                    ip.IsConnected() ? "connected" : "not connected", ip.IsDhcpEnabled() ? "DHCP" : "static");
        std::printf("      address %s  mask %s  gateway %s  DNS %s\n", Text(configuration.GetAddress().ToString()).c_str(),
                    Text(configuration.GetSubnetMask().ToString()).c_str(),
                    Text(configuration.GetGateway().ToString()).c_str(), DnsText(configuration.GetDnsServers()).c_str());
        std::printf("      MAC %s  gateway MAC %s\n", Text(ip.GetMacAddress().ToString()).c_str(),
                    Text(ip.GetGatewayMacAddress().ToString()).c_str());
    }
    // The lambda is generic so that it takes both enumerations' lists, and it prints " none" for
    // an empty list.
    auto ids = [](const auto& list) {
        std::string text;
        for (const auto& adapter : list) text += " " + Text(adapter.Id());
        return text.empty() ? std::string(" none") : text;
    };
    // These two summary lines show which ids the IP enumeration and the wired enumeration each
    // yield.
    std::printf("  IP adapters:%s\n", ids(IpNetworkAdapter::EnumerateIpAdapters()).c_str());
    std::printf("  wired IP adapters:%s\n", ids(WiredIpAdapter::EnumerateWiredAdapters()).c_str());
}

const char* CategoryText(NetworkCategory category) {
    // The table is indexed by the category's value, and any value outside 0 to 4 prints "?".
    static const char* const kTexts[] = {"unknown", "domain", "public", "home", "work"};
    return category >= 0 && category <= 4 ? kTexts[category] : "?";
}

void PrintNetwork(const Network& network) {
    if (network.IsNull()) {
        std::printf("  no network\n");
        return;
    }
    // A class or icon value out of its table's range falls back to entry 0.
    static const char* const kClasses[] = {"unknown", "identifying", "identified", "unidentified"};
    static const char* const kIcons[] = {"its own", "house", "office", "bench", "none"};
    int networkClass = network.GetNetworkClass(), icon = network.GetIcon();
    // The network id uses ToString(1), the same spelling as the adapter ids.
    std::printf("  %s \"%s\": %s, %s, icon %s, %s\n", Text(network.Id().ToString(1)).c_str(), Text(network.GetName()).c_str(),
                CategoryText(network.GetCategory()), kClasses[networkClass >= 0 && networkClass <= 3 ? networkClass : 0],
                kIcons[icon >= 0 && icon <= 4 ? icon : 0], network.IsConnected() ? "connected" : "not connected");
}

// ---- Wi-Fi ----

bool RunWifi(Words& words) {
    std::string what = words.Next(), id = words.Next();
    std::printf(" %s %s", what.c_str(), id.c_str());
    // An id that does not parse gives an empty adapter with no lookup, and the shared commands
    // reject it as a usage mistake.
    Guid guid = Guid::Parse(String::FromUtf8(id.c_str()));
    WirelessIpAdapter adapter = guid.IsNull() ? WirelessIpAdapter() : WirelessIpAdapter::FromId(guid.ToString(1));
    CommandOutcome outcome = RunSharedWifi(what, adapter, words);
    // This tool has no wifi commands of its own, so anything not shared ends the line and is a
    // usage mistake.
    if (outcome != CommandOutcome::kNotShared) return outcome == CommandOutcome::kDone;
    std::printf("\n");
    return false;
}

// Runs one command; false for a usage mistake.
bool RunCommand(const std::string& command, Words& words) {
    std::printf("\n$ %s", command.c_str());
    std::vector<std::string> shown;
    auto adapterArgument = [&]() -> IpNetworkAdapter {
        std::string id = words.Next();
        std::printf(" %s", id.c_str());
        return AdapterOf(id);
    };
    CommandOutcome shared = RunSharedAdapterCommand(command, words, AdapterIds{AdapterOf, LooksLikeId});
    if (shared != CommandOutcome::kNotShared) return shared == CommandOutcome::kDone;
    if (command == "adapters") {
        std::printf("\n");
        PrintAdapters();
    } else if (command == "network") {
        IpNetworkAdapter adapter = adapterArgument();
        // The value -1 means no --wait was given, so FindNetwork is used without waiting.
        long wait = -1;
        std::string category;
        for (;;) {
            if (words.NextIs("--wait")) {
                std::string value = words.Next();
                std::printf(" --wait %s", value.c_str());
                // The value is parsed in base 10. A word that is not a number reads as 0, which is
                // a wait of zero.
                wait = std::strtol(value.c_str(), nullptr, 10);
            } else if (words.NextIs("--category")) {
                category = words.Next();
                std::printf(" --category %s", category.c_str());
            } else {
                break;
            }
        }
        std::printf("\n");
        if (adapter.IsEmpty()) return false;
        // With --wait, the call waits up to that many milliseconds for the network to be
        // identified.
        Network network = wait >= 0 ? adapter.WaitForIdentifiedNetwork(TimeSpan(wait)) : adapter.FindNetwork();
        PrintNetwork(network);
        // The network is printed once before the category is applied and again after, so both
        // states show.
        if (!category.empty()) {
            static const char* const kNames[] = {"", "domain", "public", "home", "work"};
            int chosen = 0;
            // Names must match exactly, in lower case, and entry 0 is never compared. So "Home" or
            // "private" leaves chosen at 0.
            for (int i = 1; i <= 4; ++i)
                if (category == kNames[i]) chosen = i;
            // An unknown category is a usage mistake, but only after the network has already been
            // printed.
            if (!chosen) return false;
            Result(network.SetCategory(static_cast<NetworkCategory>(chosen)));
            PrintNetwork(network);
        }
    } else if (command == "router") {
        std::string what = words.Next(), id = words.Next();
        std::printf(" %s %s\n", what.c_str(), id.c_str());
        // reboot is the only router subcommand, and it needs an id.
        if (what != "reboot" || id.empty()) return false;
        Result(sim::Machine::Current().State<routersim::RouterWorld>().Restart(id));
    } else if (command == "wifi") {
        return RunWifi(words);
    } else if (command == "tools-log") {
        std::printf("\n");
        // Each entry shows its command line, then its arguments in brackets on a second line.
        for (const sim::ToolLogEntry& entry : sim::Machine::Current().State<sim::Tools>().Log()) {
            std::printf("  %s\n", entry.commandLine.c_str());
            std::string arguments;
            for (const std::string& argument : entry.arguments) arguments += " [" + argument + "]";
            std::printf("    arguments:%s\n", arguments.c_str());
        }
    } else {
        std::printf("\n");
        return false;
    }
    return true;
}

// Keeps the machine and its routers up until SIGINT or SIGTERM, with the clock in real time so
// that a router's restart ends.
void Serve(sim::Machine& machine, const sigset_t& signals) {
    // The clock switches to real time so that a router's restart time actually elapses while
    // serving.
    machine.clock().UseRealTime();
    for (const std::string& id : machine.State<routersim::RouterWorld>().Ids()) {
        routersim::RouterServer* server = machine.State<routersim::RouterWorld>().FindServer(id);
        // Every scenario router is listed with the address and port it serves.
        std::printf("  router %s serves %s:%d\n", id.c_str(), server->Address().c_str(), server->Port());
    }
    std::printf("serving; interrupt to end\n");
    // Output is flushed so that a reader of piped output sees these lines before the wait begins.
    std::fflush(stdout);
    int signal = 0;
    // This waits for SIGINT or SIGTERM, which main blocked for --serve. Which of the two arrived
    // is not used.
    sigwait(&signals, &signal);
}

}  // namespace

int main(int argc, char** argv) {
    auto mistake = [](const std::string& what) { return toolsupport::UsageMistake("sxi-net", what); };
    Words words(argc, argv);
    std::string scenario;
    bool trace = false, serve = false;
    for (;;) {
        // Each option may repeat, and a later value replaces an earlier one.
        if (!words.Done() && toolsupport::IsHelpOption(words.Peek())) {
            return toolsupport::PrintUsage(kUsage);
        } else if (words.NextIs("--scenario")) {
            if (words.Done()) return mistake("--scenario needs a value");
            scenario = words.Next();
        } else if (words.NextIs("--trace")) {
            trace = true;
        } else if (words.NextIs("--serve")) {
            serve = true;
        } else if (words.NextIs("--router-port")) {
            if (words.Done()) return mistake("--router-port needs a value");
            const std::string port = words.Next();
            int value = 0;
            if (!toolsupport::ParsePortNumber(port, value))
                return mistake("--router-port takes a whole number from 0 to 65535, not '" + port + "'");
            routersim::RouterWorld::OverrideScenarioPort(value);
        } else if (!words.Done() && words.Peek().rfind("-", 0) == 0) {
            // No command starts with a dash: an option this tool does not have, not a command.
            return mistake("unknown option '" + words.Peek() + "'");
        } else {
            break;
        }
    }
    // Blocked before any thread starts, so that only the wait of --serve takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Only --serve blocks the signals. Without it, SIGINT and SIGTERM keep their default action.
    if (serve) pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    if (scenario.empty()) return mistake("no --scenario FILE given");
    // With --serve, giving no commands is allowed: the machine is simply loaded and served.
    if (words.Done() && !serve) return mistake("no COMMAND given");
    std::shared_ptr<sim::Machine> machine;
    try {
        machine = sim::LoadScenarioFile(scenario);
    } catch (const sim::ScenarioError& error) {
        std::fprintf(stderr, "sxi-net: %s\n", error.what());
        return 1;
    }
    // This makes the machine current for the library and for RunCommand's Machine::Current()
    // calls.
    sim::ScopedMachine current(machine);
    Sxi::Initialize();
    TracePrinter printer;
    if (trace) Trace::AddCallback(&printer);
    int status = 0;
    // The first command that fails ends the loop with the usage-mistake status.
    while (!words.Done()) {
        std::string command = words.Next();
        if (!RunCommand(command, words)) {
            status = mistake("cannot run '" + command + "'");
            break;
        }
    }
    // The machine is served only after every command has succeeded.
    if (serve && status == 0) Serve(*machine, signals);
    Sxi::Uninitialize();
    return status;
}
