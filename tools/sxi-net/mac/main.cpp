// sxi-net-mac: drives the Mac half's network adapters on a simulated Mac loaded from a scenario
// file. The commands run one after the other on the same machine, as root (the daemon's rights)
// unless --as-user names another user, so that a change made by one is what the next one sees.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/sim/MacIdentity.h"
#include "host/sim/MacNetTools.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "host/sim/Scenario.h"
#include "sxi/core/Library.h"
#include "sxi/core/System.h"
#include "sxi/core/Trace.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "sxi/core/net/WirelessIpAdapter.h"
#include "sxi/core/net/WLanBeacon.h"
#include "sxi/mac/net/CoreWlanLibrary.h"
#include "sxi/mac/net/WifiBackEnd.h"
#include "tools/routersim/world/RouterWorld.h"
#include "tools/support/CommandLine.h"
#include "tools/sxi-net/AdapterCommands.h"
#include "tools/sxi-net/ToolWords.h"
#include "tools/sxi-net/WifiCommands.h"

namespace {

using namespace Sxi;
using namespace Sxi::Networking;
using namespace sxinet;

// This is printed by PrintUsage for a help option. The exit status 1 cases it lists are the
// scenario, --also and user failures that main reports on stderr.
const char kUsage[] =
    "usage: sxi-net-mac --scenario FILE [--also JSON] [--trace] [--as-user NAME] [--router-port N] COMMAND [ARGUMENTS]...\n"
    "  --router-port N                the scenario's routers listen on port N (0: a free one) instead of theirs\n"
    "  --also JSON                    scenario sections applied after the file's, e.g.\n"
    "                                 '{\"os\": {\"kind\": \"mac\", \"version\": \"10.5.8\"}}' or\n"
    "                                 '{\"coreWlan\": {\"versionSymbol\": false}}'\n"
    "  --as-user NAME                 run the commands as that user (default: root, as the daemon)\n"
    "  adapters                       every service in service order: id, type, name, enabled, BSD name,\n"
    "                                 address and link; the IP settings and MACs of the IP adapters\n"
    "  dhcp ID | renew ID | ping ID   switch to DHCP, renew the lease, wake the subnet (then its ARP entries)\n"
    "  static ID A M G DNS...         manual address, mask, router and DNS servers\n"
    "  enable ID | disable ID         switch the service on or off\n"
    "  arp [ID] | clear-arp [ID]      the ARP table (of the adapter's subnet), clearing it (of its interface)\n"
    "  flushdns                       the DNS resolver cache\n"
    "  backend ID                     the Wi-Fi back end the rule picks for the adapter, and why\n"
    "  wifi scan|status|profiles ID   the networks the Wi-Fi adapter sees, its radio and association, its\n"
    "                                 remembered networks in preference order (never their keys)\n"
    "  wifi connect ID SSID [--key-env VAR] [--save]\n"
    "                                 joins the network (the key from the environment variable, never printed)\n"
    "  wifi save ID SSID INDEX [--key-env VAR]  remembers the network at that preference position\n"
    "  wifi delete ID SSID            forgets every remembered entry of the network\n"
    "  wifi power ID on|off | wifi autosave ID on|off  the radio; remembering joined networks\n"
    "  tools-log                      the system tools the commands ran, with their arguments\n"
    "ID is a network service id.\n"
    "Exit status: 0 done, 1 a scenario file (or --also) that cannot be read or is no scenario, or no such\n"
    "user (one line says which and why), 2 a command line it cannot take or a command that cannot run.\n";

// Errors and warnings always; the information lines with --trace.
class TracePrinter : public ITraceCallback {
public:
    // level_ is the highest trace level printed. main passes 2 with --trace and 1 without.
    explicit TracePrinter(int level) : level_(level) {}
    // There is nothing to free, since the printer is a local of main.
    void Release() override {}
    void Trace(int level, const String& message) override {
        // Levels at or below level_ are printed, indented beneath the running command's output.
        if (level <= level_) std::printf("    trace %d: %s\n", level, Text(message).c_str());
    }

private:
    int level_;
};

// An empty text becomes a dash so that the columns stay aligned.
std::string OrDash(const String& text) { return text.IsEmpty() ? "-" : Text(text); }

void PrintAdapters() {
    for (const Adapter& adapter : Adapter::EnumerateAdapters(0)) {
        std::string address = "-", link = "-";
        IpNetworkAdapter ip(adapter);
        // Only adapters with the IP type bit get an address, a link state and the two detail
        // lines. Every other adapter shows dashes and skips the detail lines.
        const bool isIp = (adapter.Type() & kAdapterIp) != 0;
        if (isIp) {
            address = Text(ip.GetIpAddress().ToString());
            link = ip.IsConnected() ? "link up" : "link down";
        }
        // Each row holds the service id, the type as a hex byte, the quoted name, the enabled
        // state, the BSD name looked up by service id, the address and the link.
        std::printf("  %s  0x%02x %-24s %-8s %-5s %-15s %s\n", Text(adapter.Id()).c_str(), adapter.Type(),
                    ("\"" + Text(adapter.Name()) + "\"").c_str(), adapter.IsEnabled() ? "enabled" : "disabled",
                    OrDash(Adapter::GetBsdName(adapter.Id())).c_str(), address.c_str(), link.c_str());
        if (!isIp) continue;
        IpConfiguration configuration = ip.GetIpConfiguration();
        std::printf("      %s  mask %s  router %s  DNS %s\n", ip.IsDhcpEnabled() ? "DHCP" : "manual",
                    Text(configuration.GetSubnetMask().ToString()).c_str(), Text(configuration.GetGateway().ToString()).c_str(),
                    DnsText(configuration.GetDnsServers()).c_str());
        std::printf("      MAC %s  router MAC %s\n", Text(ip.GetMacAddress().ToString()).c_str(),
                    Text(ip.GetGatewayMacAddress().ToString()).c_str());
    }
}

void PrintBackEnd(const String& id) {
    const OsVersion os = System::OsVersion();
    const int release = System::OsKind();
    std::printf("  Mac OS X %u.%u.%u (release code %d)\n", os.Major(), os.Minor(), os.ServicePackMajor(), release);
    CoreWlanLibrary library;
    // Up to 10.5 CoreWLAN is never loaded, so the library keeps version 0 and the back-end rule
    // below decides from that.
    if (release <= System::kOsMac10_5) {
        std::printf("  CoreWLAN is not loaded before 10.6: version 0\n");
    } else if (!LoadCoreWlanVersion(library)) {
        // A failed load returns before ChooseWifiBackEnd runs, so the printed result is "none". As
        // the message says, each later call tries the load again.
        std::printf("  CoreWLAN could not be loaded: no back end (every call tries again)\n");
        std::printf("  back end: none\n");
        return;
    } else if (CoreWlanSymbol(&library, CoreWlanLibrary::kVersionSymbol)) {
        std::printf("  CoreWLAN loaded: version %s from %s\n", Text(String::FromDouble(library.version)).c_str(),
                    CoreWlanLibrary::kVersionSymbol);
    } else {
        std::printf("  CoreWLAN loaded without %s: version %s (100 + the patch level)\n", CoreWlanLibrary::kVersionSymbol,
                    Text(String::FromDouble(library.version)).c_str());
    }
    // The choice takes the service id, the loaded library state and the release code together.
    MacWifiBackEnd choice = ChooseWifiBackEnd(id, &library, release);
    std::printf("  back end: %s\n", MacWifiBackEndName(choice));
    // The library is unloaded before returning on every path that reaches this point.
    library.Unload();
}

// ---- Wi-Fi ----

// The shared wifi commands, plus the two only the Mac has: remembering joined networks, and
// remembering a network at a chosen preference position.
bool RunWifi(Words& words) {
    // WHAT and ID are both read before anything is checked. A missing ID therefore echoes as an
    // empty word, and the commands reject it through IsEmpty.
    std::string what = words.Next(), id = words.Next();
    std::printf(" %s %s", what.c_str(), id.c_str());
    WirelessIpAdapter adapter = WirelessIpAdapter::FromId(FromText(id));
    CommandOutcome outcome = RunSharedWifi(what, adapter, words);
    // kDone becomes true and kUsageMistake becomes false, and false ends the whole run.
    if (outcome != CommandOutcome::kNotShared) return outcome == CommandOutcome::kDone;
    if (what == "autosave") {
        std::string state = words.Next();
        std::printf(" %s\n", state.c_str());
        if (adapter.IsEmpty() || (state != "on" && state != "off")) return false;
        Result(adapter.SetAutosave(state == "on"));
        // Autosave is read back after the set, so the line shows the state that resulted even when
        // SetAutosave failed.
        std::printf("  autosave %s\n", adapter.IsAutosaveEnabled() ? "on" : "off");
        return true;
    }
    if (what == "save") {
        std::string ssid = words.Next(), index = words.Next(), keyVariable;
        std::printf(" \"%s\" %s", ssid.c_str(), index.c_str());
        // Only --key-env is taken here, at most once; --save belongs to connect alone.
        if (words.NextIs("--key-env")) {
            keyVariable = words.Next();
            std::printf(" --key-env %s", keyVariable.c_str());
        }
        std::printf("\n");
        // Returning false makes main end the run with a usage mistake.
        if (adapter.IsEmpty() || ssid.empty() || index.empty()) return false;
        String key;
        // A missing key variable has already printed its failure. Returning true lets the
        // remaining commands run.
        if (!ReadKey(keyVariable, &key)) return true;
        bool heard = false;
        WLanConnectionProfile profile = ProfileFor(adapter, ssid, key, &heard);
        // The preference position is the INDEX word converted to a number. Whether the network was
        // heard is not printed for save.
        Result(adapter.SaveProfile(profile, std::atoi(index.c_str())));
        return true;
    }
    // For an unknown WHAT the shared code printed nothing more, so the line is ended here before
    // the usage mistake.
    std::printf("\n");
    return false;
}

// Services are named by their id as it is.
IpNetworkAdapter ServiceOf(const std::string& word) { return IpNetworkAdapter(Adapter::FromId(FromText(word))); }
// This makes arp and clear-arp consume a following word as their id only when a service with that
// id exists. Any other word is left as the next command.
bool NamesService(const std::string& word) { return !Adapter::FromId(FromText(word)).IsEmpty(); }

// Each command starts a new "$ command" line, and whoever reads an argument echoes it onto that
// line. The function returns false for a usage mistake.
bool RunCommand(const std::string& command, Words& words) {
    std::printf("\n$ %s", command.c_str());
    auto adapterArgument = [&]() -> IpNetworkAdapter {
        std::string id = words.Next();
        std::printf(" %s", id.c_str());
        return ServiceOf(id);
    };
    // The shared commands are tried first. When they claim the command, their outcome alone
    // decides the result.
    CommandOutcome shared = RunSharedAdapterCommand(command, words, AdapterIds{ServiceOf, NamesService});
    if (shared != CommandOutcome::kNotShared) return shared == CommandOutcome::kDone;
    if (command == "adapters") {
        std::printf("\n");
        PrintAdapters();
    } else if (command == "backend") {
        IpNetworkAdapter adapter = adapterArgument();
        std::printf("\n");
        if (adapter.IsEmpty()) return false;
        PrintBackEnd(adapter.Id());
    } else if (command == "wifi") {
        return RunWifi(words);
    } else if (command == "tools-log") {
        std::printf("\n");
        // The simulated machine's log lists every system tool run so far, each with its path, its
        // effective uid and its arguments in brackets, so that empty or spaced arguments stay
        // visible.
        for (const sim::MacToolRun& run : sim::Machine::Current().State<sim::MacToolLog>().Runs()) {
            std::string line = run.path;
            for (const std::string& argument : run.arguments) line += " [" + argument + "]";
            std::printf("  %s  (uid %u)\n", line.c_str(), run.euid);
        }
    } else {
        // For an unknown command the line is ended and false is returned.
        std::printf("\n");
        return false;
    }
    return true;
}

// The program's process acts as that user (root by default, as the daemon does).
bool ActAs(sim::Machine& machine, const std::string& userName) {
    sim::MacIdentity& identity = machine.State<sim::MacIdentity>();
    // An empty name means root, looked up by uid 0. Any other name is looked up by name, and a
    // null user means no such user.
    const sim::MacUser* user = userName.empty() ? identity.UserById(0) : identity.User(userName);
    if (!user) return false;
    sim::MacProcesses& processes = machine.State<sim::MacProcesses>();
    // Only this tool's own simulated process has its facts changed.
    uint32_t own = machine.State<sim::Processes>().OwnId();
    sim::MacProcessFacts facts = processes.Facts(own);
    // Both the real and the effective ids are set and the supplementary groups are replaced with
    // the user's, so the process looks as if that user had started it.
    facts.uid = facts.euid = user->uid;
    facts.gid = facts.egid = user->gid;
    facts.groups = identity.GroupsOf(*user);
    processes.SetFacts(own, facts);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Every usage error goes through toolsupport::UsageMistake, and its return value becomes the
    // exit status.
    auto mistake = [](const std::string& what) { return toolsupport::UsageMistake("sxi-net-mac", what); };
    Words words(argc, argv);
    std::string scenario, also, asUser;
    bool trace = false;
    for (;;) {
        // Help is checked before every word, so it wins wherever it appears among the options.
        if (!words.Done() && toolsupport::IsHelpOption(words.Peek())) return toolsupport::PrintUsage(kUsage);
        if (!words.Done() && toolsupport::IsOneOf(words.Peek(), {"--scenario", "--also", "--router-port", "--as-user"})) {
            const std::string option = words.Next();
            // The value is simply the next word, even one that starts with a dash.
            if (words.Done()) return mistake(option + " needs a value");
            const std::string value = words.Next();
            // port is used only by --router-port.
            int port = 0;
            if (option == "--scenario") scenario = value;
            else if (option == "--also") also = value;
            else if (option == "--as-user" && value.empty()) return mistake("--as-user needs a user's name");
            else if (option == "--as-user") asUser = value;
            else if (!toolsupport::ParsePortNumber(value, port))
                return mistake("--router-port takes a whole number from 0 to 65535, not '" + value + "'");
            else routersim::RouterWorld::OverrideScenarioPort(port);
        } else if (words.NextIs("--trace")) {
            trace = true;
        } else if (!words.Done() && words.Peek().rfind("-", 0) == 0) {
            // No command starts with a dash: an option this tool does not have, not a command.
            return mistake("unknown option '" + words.Peek() + "'");
        } else {
            break;
        }
    }
    // Options are read only before the first command. From there on, every word belongs to the
    // commands and their arguments.
    if (scenario.empty()) return mistake("no --scenario FILE given");
    if (words.Done()) return mistake("no COMMAND given");
    std::shared_ptr<sim::Machine> machine;
    try {
        // A file that cannot be read or is no scenario throws ScenarioError, which is reported on
        // stderr with exit status 1.
        machine = sim::LoadScenarioFile(scenario);
    } catch (const sim::ScenarioError& error) {
        std::fprintf(stderr, "sxi-net-mac: %s\n", error.what());
        return 1;
    }
    try {
        // The --also text is applied to the machine after the file, so its sections act on top of
        // the file's.
        if (!also.empty()) sim::ApplyScenarioText(*machine, also);
    } catch (const sim::ScenarioError& error) {
        std::fprintf(stderr, "sxi-net-mac: --also: %s\n", error.what());
        return 1;
    }
    // This makes the machine current for the rest of main, which RunCommand's Machine::Current()
    // calls rely on.
    sim::ScopedMachine current(machine);
    // The identity is switched before Sxi::Initialize, so everything the library does runs with
    // that user's rights.
    if (!ActAs(*machine, asUser)) {
        std::fprintf(stderr, "sxi-net-mac: no user '%s' on this Mac\n", asUser.c_str());
        return 1;
    }
    Sxi::Initialize();
    // Errors and warnings are always shown, and the information lines only with --trace.
    TracePrinter printer(trace ? 2 : 1);
    Trace::AddCallback(&printer);
    int status = 0;
    // Each command consumes its own arguments from words, so the next word left is the next
    // command. The first command that fails ends the run.
    while (!words.Done()) {
        std::string command = words.Next();
        if (!RunCommand(command, words)) {
            status = mistake("cannot run '" + command + "'");
            break;
        }
    }
    // The callbacks are released before the library is shut down and before the printer goes out
    // of scope.
    Trace::ReleaseCallbacks();
    Sxi::Uninitialize();
    return status;
}
