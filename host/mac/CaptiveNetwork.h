#pragma once
// The private CaptiveNetwork framework, as far as programs load it at run time: its function
// "__CNSetSupportedSSIDs" (an array of SSID strings; true when taken), which tells the system that
// the calling program signs in to these networks itself, so its captive-network assistant leaves
// them alone.
// Kept from the platform: the library path and the symbol, present on every machine (tests take
// them away through sim::MacLibraries); each call replaces the list; an argument that is no array
// of strings is refused (false).
// Not kept: the assistant itself. Each list handed over is recorded on the machine
// (hostmac::CaptiveNetworkLists).
#include "host/mac/types.h"

#include <string>
#include <vector>

#include "host/mac/CFArray.h"

inline constexpr char kCaptiveNetworkLibraryPath[] =
    "/System/Library/PrivateFrameworks/CaptiveNetwork.framework/Versions/A/CaptiveNetwork";
inline constexpr char kCaptiveNetworkSetSupportedSsidsSymbol[] = "__CNSetSupportedSSIDs";

// The type of the export.
using CNSetSupportedSSIDsFunction = Boolean(CFArrayRef ssids);

namespace hostmac {

// Every list handed to "__CNSetSupportedSSIDs" on the current machine, in order (UTF-8).
std::vector<std::vector<std::string>> CaptiveNetworkLists();

}  // namespace hostmac
