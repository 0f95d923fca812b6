/*
 * Runs the adapter commands that both tools share. Each argument is read from Words and echoed
 * onto the "$ command" line, that line is ended with a single newline, and each library call's
 * outcome is printed through Result. Adapter ids are resolved through the tool's AdapterIds
 * callbacks, so the same code serves both tools' id spellings. A command not matched here comes
 * back as kNotShared with nothing read or printed, so the caller can try its own commands.
 */
#include "tools/sxi-net/AdapterCommands.h"

#include <cstdio>

namespace sxinet {

using namespace Sxi;
using namespace Sxi::Networking;

CommandOutcome RunSharedAdapterCommand(const std::string& command, Words& words, const AdapterIds& ids) {
    // Reads and echoes the next word, then asks the tool's callback for the adapter. An empty
    // adapter comes back when the id is missing or names none.
    auto adapterArgument = [&]() -> IpNetworkAdapter {
        std::string id = words.Next();
        std::printf(" %s", id.c_str());
        return ids.adapterOf(id);
    };
    if (command == "dhcp" || command == "renew" || command == "ping" || command == "enable" || command == "disable") {
        IpNetworkAdapter adapter = adapterArgument();
        std::printf("\n");
        // The newline is printed before this check, so a usage mistake still ends the echoed line.
        if (adapter.IsEmpty()) return CommandOutcome::kUsageMistake;
        if (command == "dhcp") Result(adapter.EnableDhcp());
        if (command == "renew") Result(adapter.RefreshDhcpLease());
        if (command == "enable" || command == "disable") Result(adapter.SetEnabled(command == "enable"));
        if (command == "ping") {
            Result(adapter.Ping(TimeSpan(1000)));
            PrintArp(IpNetworkAdapter::GetArpTable(adapter.GetIpAddress(), adapter.GetSubnetMask()));
        }
    } else if (command == "static") {
        IpNetworkAdapter adapter = adapterArgument();
        std::string address = words.Next(), mask = words.Next(), gateway = words.Next();
        std::printf(" %s %s %s", address.c_str(), mask.c_str(), gateway.c_str());
        Array<Ip4Address> dns;
        while (!words.Done() && LooksLikeAddress(words.Peek())) {
            std::printf(" %s", words.Peek().c_str());
            dns.Append(Ip4Address(FromText(words.Next())));
        }
        std::printf("\n");
        if (adapter.IsEmpty()) return CommandOutcome::kUsageMistake;
        Result(adapter.SetIpConfiguration(Ip4Address(FromText(address)), Ip4Address(FromText(mask)),
                                          Ip4Address(FromText(gateway)), dns));
    } else if (command == "arp" || command == "clear-arp") {
        IpNetworkAdapter adapter;
        // The id is optional: a word is consumed only when the tool says it names an adapter.
        // Without one, the machine-wide table is read or cleared.
        if (!words.Done() && ids.namesAdapter(words.Peek())) adapter = adapterArgument();
        std::printf("\n");
        if (command == "clear-arp") {
            Result(adapter.IsEmpty() ? IpNetworkAdapter::ClearArpTable() : adapter.ClearAdapterArpTable());
        } else {
            PrintArp(adapter.IsEmpty() ? IpNetworkAdapter::GetArpTable()
                                       : IpNetworkAdapter::GetArpTable(adapter.GetIpAddress(), adapter.GetSubnetMask()));
        }
    } else if (command == "flushdns") {
        std::printf("\n");
        Result(IpNetworkAdapter::FlushDnsCache());
    } else {
        return CommandOutcome::kNotShared;
    }
    return CommandOutcome::kDone;
}

}  // namespace sxinet
