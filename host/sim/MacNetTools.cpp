/*
 * Runs the simulated ping, arp and dscacheutil programs against the machine's Network state and
 * records each run in MacToolLog. The programs register with MacProcesses while static objects are
 * initialised, so they exist before any machine starts one. Each run first logs its path, its
 * arguments without the program name and the effective user from the process facts. It then parses
 * its arguments, acts on the network and returns an exit code.
 */
#include "host/sim/MacNetTools.h"

#include "host/sim/MacProcesses.h"
#include "host/sim/Machine.h"
#include "host/sim/Network.h"

namespace sim {

namespace {

// Drops the program name; an empty argument list stays empty instead of being sliced past its end.
std::vector<std::string> Arguments(ProgramContext& context) {
    const auto& all = context.arguments();
    return all.empty() ? std::vector<std::string>() : std::vector<std::string>(all.begin() + 1, all.end());
}

uint32_t EffectiveUser(ProgramContext& context) {
    return context.machine().State<MacProcesses>().Facts(context.pid()).euid;
}

void Log(ProgramContext& context, const char* path) {
    context.machine().State<MacToolLog>().Add(MacToolRun{path, Arguments(context), EffectiveUser(context)});
}

// Only "-t N" and the last word without a dash matter: other dash words are skipped, and a
// trailing "-t" is ignored. A target that is not IPv4 text exits 68, and no target exits 64. A
// host answers when BroadcastOnSubnet reports true or Resolve finds the address; "-t 2" passes
// 2000 to Sleep before the statistics.
int Ping(ProgramContext& context) {
    Log(context, "/sbin/ping");
    std::vector<std::string> arguments = Arguments(context);
    uint64_t seconds = 0;
    std::optional<Ipv4> target;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "-t" && i + 1 < arguments.size()) {
            // A non-numeric count parses as 0, which skips the wait.
            seconds = std::strtoull(arguments[++i].c_str(), nullptr, 10);
        } else if (!arguments[i].empty() && arguments[i][0] != '-') {
            target = ParseIpv4(arguments[i]);
            if (!target) {
                context.Write(2, "ping: cannot resolve " + arguments[i] + ": Unknown host\n");
                return 68;
            }
        }
    }
    if (!target) {
        context.Write(2, "usage: ping [-t timeout] host\n");
        return 64;
    }
    Network& network = context.machine().State<Network>();
    bool answered = network.BroadcastOnSubnet(*target) || network.Resolve(*target).has_value();
    context.Write(1, "PING " + Ipv4Text(*target) + " (" + Ipv4Text(*target) + "): 56 data bytes\n");
    // Without an answer ping waits out its time; a broadcast collects answers for all of it.
    if (seconds > 0) context.Sleep(seconds * 1000);
    context.Write(1, std::string("\n--- ") + Ipv4Text(*target) + " ping statistics ---\n" +
                         (answered ? "1 packets transmitted, 1 packets received, 0.0% packet loss\n"
                                   : "1 packets transmitted, 0 packets received, 100.0% packet loss\n"));
    return answered ? 0 : 2;
}

int Arp(ProgramContext& context) {
    Log(context, "/usr/sbin/arp");
    std::vector<std::string> arguments = Arguments(context);
    Machine& machine = context.machine();
    // Before 10.6 "-i" is not an option, so it falls through to the usage error.
    bool knowsInterfaces = machine.os.minor >= 6;
    bool erase = false, all = false;
    std::string interfaceName;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "-d") {
            erase = true;
        } else if (arguments[i] == "-a") {
            all = true;
        } else if (arguments[i] == "-i" && knowsInterfaces && i + 1 < arguments.size()) {
            interfaceName = arguments[++i];
        } else {
            context.Write(2, "usage: arp -d -a\n");
            return 1;
        }
    }
    // Both -d and -a are needed, in any order, and usage errors are reported before the root
    // check.
    if (!erase || !all) {
        context.Write(2, "usage: arp -d -a\n");
        return 1;
    }
    if (EffectiveUser(context) != 0) {
        context.Write(2, "arp: writing to routing socket: Operation not permitted\n");
        return 1;
    }
    Network& network = machine.State<Network>();
    if (interfaceName.empty()) {
        network.DeleteArpRows(std::nullopt);
        return 0;
    }
    auto adapter = network.FindByBsdName(interfaceName);
    // A known adapter whose flush returns nonzero is reported the same way as an unknown name.
    if (!adapter || network.FlushArp(adapter->index) != 0) {
        context.Write(2, "arp: " + interfaceName + ": no such interface\n");
        return 1;
    }
    return 0;
}

int DsCacheUtil(ProgramContext& context) {
    Log(context, "/usr/bin/dscacheutil");
    std::vector<std::string> arguments = Arguments(context);
    // Exactly one argument, "-flushcache", is accepted; anything else, including no arguments, is
    // a usage error.
    if (arguments != std::vector<std::string>{"-flushcache"}) {
        context.Write(2, "Usage: dscacheutil -flushcache\n");
        return 1;
    }
    context.machine().State<Network>().FlushDns();
    return 0;
}

[[maybe_unused]] const bool registered = [] {
    MacProcesses::AddStandardProgram("/sbin/ping", &Ping);
    MacProcesses::AddStandardProgram("/usr/sbin/arp", &Arp);
    MacProcesses::AddStandardProgram("/usr/bin/dscacheutil", &DsCacheUtil);
    return true;
}();

}  // namespace

// The mutex lets concurrent runs log at the same time; Runs returns a copy, so callers read it
// outside the lock.
void MacToolLog::Add(MacToolRun run) {
    std::lock_guard lock(mutex_);
    runs_.push_back(std::move(run));
}

std::vector<MacToolRun> MacToolLog::Runs() const {
    std::lock_guard lock(mutex_);
    return runs_;
}

void MacToolLog::Clear() {
    std::lock_guard lock(mutex_);
    runs_.clear();
}

}  // namespace sim
