// The IP adapter commands both sxi-net tools have (dhcp, renew, ping, enable, disable, static, arp,
// clear-arp, flushdns), over the portable adapter model only.
#pragma once

#include <string>

#include "sxi/core/net/IpNetworkAdapter.h"
#include "tools/sxi-net/ToolWords.h"

namespace sxinet {

// How a tool reads an adapter id from the command line, each in its platform's spelling of ids.
struct AdapterIds {
    Sxi::Networking::IpNetworkAdapter (*adapterOf)(const std::string& word);  // empty when there is none
    bool (*namesAdapter)(const std::string& word);  // for the optional id of arp and clear-arp
};

// Runs COMMAND once it is echoed; kNotShared leaves it to the tool.
CommandOutcome RunSharedAdapterCommand(const std::string& command, Words& words, const AdapterIds& ids);

}  // namespace sxinet
