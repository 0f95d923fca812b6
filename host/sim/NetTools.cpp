// The system's network tools as the simulated machine runs them: netsh (interface ip set address,
// set dns, add dns), ipconfig (/flushdns, /release, /renew, /all), arp (-a, -d) and ping. They
// change the machine's network as the real tools change the system and answer in their words.
#include <algorithm>

#include "host/sim/Machine.h"
#include "host/sim/Network.h"
#include "host/sim/Tools.h"

namespace sim {

namespace {

// ASCII case is ignored, so "INTERFACE", "Set" and "DHCP" are accepted just like their lower-case
// spellings.
bool Is(const std::string& word, std::string_view keyword) { return EqualsNoCase(word, keyword); }

constexpr const char* kBadSyntax = "The syntax supplied for this command is not valid. Check help for the correct syntax.\r\n";
// This text is printed when Network rejects the change, which in practice means no present adapter
// has that connection name.
constexpr const char* kBadInterface = "The filename, directory name, or volume label syntax is incorrect.\r\n";

// Turns the bool from a Network change into the tool's output and exit code: "Ok." followed by a
// blank line and 0, or the interface message and 1.
uint32_t Answer(ToolRun& run, bool ok) {
    if (ok) {
        run.Out("Ok.\r\n\r\n");
        return 0;
    }
    run.Out(kBadInterface);
    return 1;
}

uint32_t BadSyntax(ToolRun& run) {
    run.Out(kBadSyntax);
    return 1;
}

// Prints the invalid-address message itself, so a caller only has to return 1 when it gets nothing
// back.
std::optional<Ipv4> AddressArgument(ToolRun& run, const std::string& text) {
    auto address = ParseIpv4(text);
    if (!address) run.Out("Invalid address parameter (" + text + ").\r\n");
    return address;
}

}  // namespace

// netsh interface ip set address NAME static ADDRESS MASK GATEWAY [METRIC]
// netsh interface ip set address NAME dhcp
// netsh interface ip set dns NAME static SERVER | dhcp
// netsh interface ip add dns NAME SERVER
uint32_t RunNetsh(ToolRun& run) {
    // The word positions are fixed: a[0] "interface", a[1] "ip" or "ipv4", a[2] the verb, a[3] the
    // object and a[4] the connection name.
    const auto& a = run.arguments;
    if (a.size() < 5 || !Is(a[0], "interface") || !(Is(a[1], "ip") || Is(a[1], "ipv4"))) return BadSyntax(run);
    Network& network = run.machine.State<Network>();
    const std::string& name = a[4];
    if (Is(a[2], "set") && Is(a[3], "address")) {
        if (a.size() == 6 && Is(a[5], "dhcp")) return Answer(run, network.SetDhcpAddress(name));
        // Nine words give address, mask and gateway; a tenth word (the metric) is accepted and
        // ignored.
        if ((a.size() == 9 || a.size() == 10) && Is(a[5], "static")) {
            auto address = AddressArgument(run, a[6]);
            // Each parse runs only if the one before it succeeded, so only the first bad address
            // is reported, and a gateway value means that all three were parsed.
            auto mask = address ? AddressArgument(run, a[7]) : std::nullopt;
            auto gateway = mask ? AddressArgument(run, a[8]) : std::nullopt;
            if (!gateway) return 1;
            if (!IsValidMask(*mask)) {
                run.Out("Invalid mask parameter (" + a[7] + ").\r\n");
                return 1;
            }
            return Answer(run, network.SetStaticAddress(name, *address, *mask, *gateway));
        }
        return BadSyntax(run);
    }
    if (Is(a[2], "set") && Is(a[3], "dns")) {
        if (a.size() == 6 && Is(a[5], "dhcp")) return Answer(run, network.SetDnsFromDhcp(name));
        // An eighth word is accepted and ignored; the server is always a[6].
        if ((a.size() == 7 || a.size() == 8) && Is(a[5], "static")) {
            auto server = AddressArgument(run, a[6]);
            if (!server) return 1;
            return Answer(run, network.SetDnsServer(name, *server));
        }
        return BadSyntax(run);
    }
    // Here the server is a[5], because "add dns" has no "static" word; an optional seventh word is
    // ignored.
    if (Is(a[2], "add") && Is(a[3], "dns") && (a.size() == 6 || a.size() == 7)) {
        auto server = AddressArgument(run, a[5]);
        if (!server) return 1;
        return Answer(run, network.AddDnsServer(name, *server));
    }
    return BadSyntax(run);
}

namespace {

std::string AdapterHeading(const SimAdapter& adapter) {
    // Every kind except Wireless, including Bluetooth and Virtual, gets the Ethernet heading.
    return std::string(adapter.kind == AdapterKind::Wireless ? "Wireless LAN adapter " : "Ethernet adapter ") +
           adapter.connection + ":\r\n\r\n";
}

// The DHCP adapters that ipconfig /release and /renew act on: all of them, or those whose
// connection name matches.
std::vector<SimAdapter> DhcpAdapters(Network& network, const std::vector<std::string>& arguments) {
    // The adapters are copies taken from a snapshot, so their index values are used to act through
    // Network afterwards; arguments[1], when present, is the connection name.
    std::vector<SimAdapter> chosen;
    for (auto& adapter : network.Adapters())
        if (adapter.Enabled() && adapter.dhcp && (arguments.size() < 2 || EqualsNoCase(adapter.connection, arguments[1])))
            chosen.push_back(adapter);
    return chosen;
}

}  // namespace

uint32_t RunIpconfig(ToolRun& run) {
    Network& network = run.machine.State<Network>();
    const auto& a = run.arguments;
    // This header is printed first for every form, including the failing ones.
    run.Out("\r\nWindows IP Configuration\r\n\r\n");
    // No arguments and "/all" print the same summary, and any words after "/all" are ignored;
    // disabled and hidden adapters are left out.
    if (a.empty() || Is(a[0], "/all")) {
        for (auto& adapter : network.Adapters()) {
            if (!adapter.Enabled() || adapter.hidden) continue;
            std::string text = AdapterHeading(adapter);
            if (!adapter.LinkUp()) {
                text += "   Media State . . . . . . . . . . . : Media disconnected\r\n\r\n";
            } else {
                text += "   IPv4 Address. . . . . . . . . . . : " + Ipv4Text(adapter.address) + "\r\n";
                text += "   Subnet Mask . . . . . . . . . . . : " + Ipv4Text(adapter.mask) + "\r\n";
                // A zero gateway prints as an empty value.
                text += "   Default Gateway . . . . . . . . . : " + (adapter.gateway ? Ipv4Text(adapter.gateway) : "") + "\r\n\r\n";
            }
            run.Out(text);
        }
        return 0;
    }
    if (Is(a[0], "/flushdns") && a.size() == 1) {
        network.FlushDns();
        run.Out("Successfully flushed the DNS Resolver Cache.\r\n");
        return 0;
    }
    // Only one optional connection name is allowed; more words fall through to the
    // unrecognized-command message.
    if ((Is(a[0], "/release") || Is(a[0], "/renew")) && a.size() <= 2) {
        auto chosen = DhcpAdapters(network, a);
        if (chosen.empty()) {
            run.Err("The operation failed as no adapter is in the state permissible for this operation.\r\n");
            return 1;
        }
        uint32_t exitCode = 0;
        for (auto& adapter : chosen) {
            // Each adapter is handled separately, so one failure does not stop the rest; Renew may
            // advance the machine's clock for each adapter in turn.
            uint32_t error = Is(a[0], "/release") ? network.Release(adapter.index) : network.Renew(adapter.index);
            if (error) {
                run.Err("An error occurred while " + std::string(Is(a[0], "/release") ? "releasing" : "renewing") +
                        " interface " + adapter.connection + " : error " + std::to_string(error) + "\r\n");
                // The exit code is 1 if any single adapter failed, even when the others succeeded.
                exitCode = 1;
            }
        }
        return exitCode;
    }
    run.Out("Error: unrecognized or incomplete command line.\r\n");
    return 1;
}

// arp -a (the table), arp -d [ADDRESS | *] (deletes rows)
uint32_t RunArp(ToolRun& run) {
    Network& network = run.machine.State<Network>();
    const auto& a = run.arguments;
    // "-g" is accepted as a synonym of "-a".
    if (!a.empty() && (Is(a[0], "-a") || Is(a[0], "-g"))) {
        auto rows = network.ArpTable();
        // An empty table is reported as a failure with exit code 1.
        if (rows.empty()) {
            run.Out("No ARP Entries Found.\r\n");
            return 1;
        }
        // ArpTable sorts its rows by interface, so each interface's heading is printed once, just
        // before its first row.
        uint32_t shown = 0;
        for (auto& row : rows) {
            if (row.index != shown) {
                auto adapter = network.FindByIndex(row.index);
                char heading[96];
                std::snprintf(heading, sizeof heading, "\r\nInterface: %s --- 0x%x\r\n",
                              Ipv4Text(adapter ? adapter->address : 0).c_str(), row.index);
                run.Out(std::string(heading) + "  Internet Address      Physical Address      Type\r\n");
                shown = row.index;
            }
            std::string address = Ipv4Text(row.address), mac = MacText(row.mac);
            // MacText writes upper-case hex, but this table shows lower case, e.g.
            // 00-1a-2b-3c-4d-5e.
            for (char& c : mac) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            run.Out("  " + address + std::string(22 - std::min<size_t>(address.size(), 21), ' ') + mac + "     " +
                    (row.type == 4 ? "static" : row.type == 2 ? "invalid" : "dynamic") + "\r\n");
        }
        return 0;
    }
    if (!a.empty() && Is(a[0], "-d") && a.size() <= 2) {
        // "-d" alone or with "*" deletes every row on every interface; the exit code is 0 even
        // when nothing was deleted.
        if (a.size() == 1 || a[1] == "*") {
            network.DeleteArpRows(std::nullopt);
            return 0;
        }
        auto address = ParseIpv4(a[1]);
        if (!address) return BadSyntax(run);
        // The address is deleted from every interface's table, not just from one.
        network.DeleteArpRows(*address);
        return 0;
    }
    // Any other form prints the tool's description and fails.
    run.Out("Displays and modifies the IP-to-Physical address translation tables used by\r\n"
            "address resolution protocol (ARP).\r\n");
    return 1;
}

// ping [-n COUNT] [-w TIMEOUT] TARGET: a host of a segment answers; anything else times out on the
// machine's clock.
uint32_t RunPing(ToolRun& run) {
    const auto& a = run.arguments;
    // Defaults: 4 echoes with a 4000 ms timeout each.
    uint32_t count = 4, timeout = 4000;
    std::optional<Ipv4> target;
    for (size_t i = 0; i < a.size(); ++i) {
        // A value that is not a number turns into 0 through strtoul, so "-n x" sends no echoes at
        // all; a trailing "-n" with no value is treated as the target and then fails to parse.
        if ((Is(a[i], "-n") || Is(a[i], "-w")) && i + 1 < a.size()) {
            uint32_t value = static_cast<uint32_t>(std::strtoul(a[i + 1].c_str(), nullptr, 10));
            (Is(a[i], "-n") ? count : timeout) = value;
            ++i;
        } else if (!target) {
            // Only a dotted IPv4 address is accepted as the target; host names are syntax errors.
            target = ParseIpv4(a[i]);
            if (!target) return BadSyntax(run);
        } else {
            return BadSyntax(run);
        }
    }
    if (!target) return BadSyntax(run);
    Network& network = run.machine.State<Network>();
    run.Out("\r\nPinging " + Ipv4Text(*target) + " with 32 bytes of data:\r\n");
    uint32_t replies = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // A successful Resolve also puts or refreshes the target's ARP row.
        if (network.Resolve(*target)) {
            run.Out("Reply from " + Ipv4Text(*target) + ": bytes=32 time<1ms TTL=64\r\n");
            ++replies;
        } else {
            // Each lost echo advances the simulated clock by the timeout, so the default run
            // against a silent address takes 4 × 4000 = 16000 ms.
            run.machine.clock().Sleep(timeout);
            run.Out("Request timed out.\r\n");
        }
    }
    // Exits 0 if at least one reply came back.
    return replies ? 0 : 1;
}

}  // namespace sim
