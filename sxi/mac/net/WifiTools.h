#pragma once
// The system's Wi-Fi command-line tools as the Mac back ends run them: the networksetup tool and
// the airport tool, each run to its end with both outputs captured. A tool that has not ended
// after 60 s of the machine's time is ended (killed, logged) and counts as not run: a hanging tool
// must not stall the daemon's only thread. Keys never reach a log: an argument "--password=..."
// is written as "--password=(hidden)". Mac-only.
#include "sxi/core/Array.h"
#include "sxi/core/String.h"

namespace Sxi::Networking::WifiTools {

constexpr const char* kNetworkSetup = "/usr/sbin/networksetup";
constexpr const char* kAirport = "/System/Library/PrivateFrameworks/Apple80211.framework/Resources/airport";
constexpr int64_t kTimeLimitMs = 60000;

struct Result {
    bool ran = false;  // started and ended by itself
    String standardOutput;
    String standardError;
    // What the tool said: its standard error, or its standard output when that is empty.
    String Message() const { return standardError.IsEmpty() ? standardOutput : standardError; }
};

Result Run(const String& program, const Array<String>& arguments);
// The arguments as a log shows them.
String LoggedArguments(const Array<String>& arguments);

}  // namespace Sxi::Networking::WifiTools
