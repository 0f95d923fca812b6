// routersim: a simulated Corvane router that serves the ORLA protocol on a loopback address until it
// is interrupted. See docs/router-simulator.md and tools/routersim/lib/RouterServer.h.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/routersim/lib/InternetServer.h"
#include "tools/routersim/lib/Router.h"
#include "tools/routersim/lib/RouterServer.h"
#include "tools/support/CommandLine.h"
#include "tools/support/SimulatorProcess.h"

namespace {

// Printed as is by the help option; the defaults it lists are mostly those of RouterConfig and
// InternetConfig, since main only sets a field when its option appears.
const char kUsage[] =
    "usage: routersim [options]\n"
    "  --address A          loopback address to listen on (default 127.1.0.1; 127.1.0.0/16 and above)\n"
    "  --port N             port (default 80, which needs root; 0 picks a free port)\n"
    "  --port-file PATH     write the port number to PATH once listening\n"
    "  --model M            model number (default CVR1900)\n"
    "  --serial S           serial number (default 19A10C345678)\n"
    "  --firmware V         firmware version (default 1.0.2.120)\n"
    "  --user U             administrator user name (default kelpo)\n"
    "  --password P         factory administrator password (default kelpo)\n"
    "  --ssid-prefix WORD   factory network names are WORD + the last five serial characters\n"
    "                       (default Corvane; Velmor for a router of the earlier brand)\n"
    "  --factory-key K      secure the factory networks with WPA2 key K (default: open networks)\n"
    "  --computer-name N    the computer's name in the router's device list (default DESKTOP)\n"
    "  --computer-mac M     its MAC address, AA:BB:CC:DD:EE:FF (default: derived from the serial)\n"
    "  --computer-ip A      its DHCP lease (default: the first address of the DHCP range)\n"
    "  --time-zone ID,OFFSET,DST[,DESCRIPTION]   a time zone the router offers: OFFSET in minutes\n"
    "                       east of UTC, DST yes or no (repeatable; replaces the built-in list)\n"
    "  --current-time-zone ID   the zone the router starts in (default PST8PDT, else the first)\n"
    "  --isp dhcp|none|pppoe:USER:PASSWORD   what the internet port is plugged into: a DHCP line, a\n"
    "                       line without service or a PPPoE line with its credentials (default dhcp)\n"
    "  --wan-cable plugged|unplugged   the WAN cable at start (default plugged; POST /sim/wan-cable)\n"
    "  --wan-detect-polls N GetWANStatus reports detecting for N polls (default 0)\n"
    "  --wan-detect-ms N    ... and for N ms after start, a restart, plugging in or a WAN change\n"
    "  --wan-detect-status indeterminate|connecting   the status reported while detecting\n"
    "                       (default indeterminate)\n"
    "  --earlier-password P the administrator password was changed to P before (default: factory)\n"
    "  --earlier-ssid NAME  both networks were renamed NAME before\n"
    "  --earlier-ssid-5ghz NAME   the 5 GHz network was renamed NAME before\n"
    "  --earlier-wifi-key K both networks were secured with WPA2 key K before\n"
    "  --new-firmware V     the update server offers firmware V\n"
    "  --firmware-failure check|download|install[:COUNT]   that firmware-update stage fails\n"
    "                       (COUNT times, default every time)\n"
    "  --firmware-policy manual|check|install   a fresh router's firmware-update policy (default check)\n"
    "  --firmware-steps N   status polls per firmware-update stage (default 2)\n"
    "  --owned-network-id ID   the router's network already belongs to a cloud account\n"
    "  --no-ui-settings     the router does not offer the ui Settings service (remote management)\n"
    "  --internet A[:PORT]  also serve the simulated internet on A (port 80 unless given): its root\n"
    "                       page says \"The answer is 42\" while this router's WAN is connected\n"
    "  --metrics ok|not-found|time-out|redirect   how its metrics service answers (default ok)\n"
    "  --reboot-ms N        a restart closes the port for N ms (default 0)\n"
    "  --unauthorized-401   answer wrong credentials with HTTP 401 instead of _ErrorUnauthorized\n"
    "  --fault SPEC         script a fault, e.g. GetDeviceInfo:result=_ErrorNotReady:count=3 (repeatable)\n"
    "  --verbose            one line per request on standard error\n";

// A whole decimal number from 0 to max; false for anything else ("", "-1", "12x", "abc").
bool ParseCount(const std::string& text, long max, int* out) {
    // The ten-digit cap comes before any arithmetic, so the loop sees at most ten digits and then
    // range-checks the total against max. Leading zeros pass: "0065" gives 65.
    if (text.empty() || text.size() > 10) return false;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    // Here max is the caller's range: 65535 for ports, 86400000 (one day in milliseconds) for
    // durations, 1000000 for poll and step counts.
    if (value > max) return false;
    *out = static_cast<int>(value);
    return true;
}

// "ID,OFFSET,DST[,DESCRIPTION]".
bool ParseTimeZone(const std::string& text, routersim::TimeZone* zone) {
    // Finds the first two commas. A text without two commas, or with an empty ID (a leading
    // comma), is refused. Example "CET-1CEST,60,yes,Berlin" gives the ID "CET-1CEST", the offset
    // "60", the DST flag "yes" and the description "Berlin".
    size_t first = text.find(',');
    size_t second = first == std::string::npos ? first : text.find(',', first + 1);
    if (first == 0 || second == std::string::npos) return false;
    size_t third = text.find(',', second + 1);
    std::string offset = text.substr(first + 1, second - first - 1);
    std::string dst = text.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
    // One leading minus is taken off before ParseCount, which accepts digits only, so offsets run
    // from -1440 to 1440 minutes. "-300" becomes -300; "+60" is refused.
    bool negative = !offset.empty() && offset[0] == '-';
    int minutes = 0;
    if (!ParseCount(negative ? offset.substr(1) : offset, 24 * 60, &minutes)) return false;
    if (dst != "yes" && dst != "no") return false;
    zone->id = text.substr(0, first);
    zone->utcOffsetMinutes = negative ? -minutes : minutes;
    zone->observesDST = dst == "yes";
    // Without a fourth field the description repeats the ID. Anything after the third comma,
    // commas included, becomes the description.
    zone->description = third == std::string::npos ? zone->id : text.substr(third + 1);
    return true;
}

// "check", "download" or "install", optionally followed by ":COUNT".
bool ParseFirmwareFailure(const std::string& text, routersim::FirmwareFailure* failure) {
    static const char* const kStages[] = {"check", "download", "install"};
    size_t colon = text.find(':');
    std::string stage = text.substr(0, colon);
    for (int32_t operation = 0; operation < 3; ++operation) {
        if (stage != kStages[operation]) continue;
        int count = -1;
        // A count of -1 stands for a failure every time. With a colon the count must be 1 to
        // 1000000, so "install:0" and "install:" are refused. "download:2" gives operation 1 and
        // count 2.
        if (colon != std::string::npos && (!ParseCount(text.substr(colon + 1), 1000000, &count) || count == 0)) {
            return false;
        }
        failure->operation = operation;  // Checking, Downloading, Installing
        failure->count = count;
        return true;
    }
    return false;
}

constexpr const char* kRouterSimTool = "routersim";

// Every option error goes through toolsupport::UsageMistake, and main returns its result as the
// exit code.
int BadValue(const std::string& option, const std::string& value) {
    return toolsupport::UsageMistake(kRouterSimTool, option + ": '" + value + "' is not a valid value");
}

int RouterSimMistake(const std::string& what) { return toolsupport::UsageMistake(kRouterSimTool, what); }

// The options that take a value; the rest are switches.
const std::initializer_list<std::string_view> kValuedOptions = {
    "--address", "--port", "--port-file", "--model", "--serial", "--firmware", "--user", "--password",
    "--ssid-prefix", "--factory-key", "--computer-name", "--computer-mac", "--computer-ip", "--time-zone",
    "--current-time-zone", "--isp", "--wan-cable", "--wan-detect-polls", "--wan-detect-ms", "--wan-detect-status",
    "--earlier-password", "--earlier-ssid", "--earlier-ssid-5ghz", "--earlier-wifi-key", "--new-firmware",
    "--firmware-failure", "--firmware-policy", "--firmware-steps", "--owned-network-id", "--internet", "--metrics",
    "--reboot-ms", "--fault"};

}  // namespace

// Reads every option into local settings and RouterConfig, then builds the router and applies its
// scripted faults. It starts the ORLA server and, if asked, the simulated internet, writes the
// port file, prints where to connect, and serves until interrupted.
int main(int argc, char** argv) {
    routersim::RouterConfig config;
    std::string address = "127.1.0.1";
    int port = 80;
    std::string portFile;
    std::vector<std::string> faults;
    bool verbose = false;
    bool ownZones = false;  // a --time-zone replaced the built-in list
    routersim::InternetConfig internet;
    bool serveInternet = false;
    // Options are taken in order. Repeating a valued option overwrites its earlier value, except
    // --time-zone and --fault, which accumulate.
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // A help option anywhere prints the usage and ends the program at once; only options
        // before it have been checked by then.
        if (toolsupport::IsHelpOption(option)) return toolsupport::PrintUsage(kUsage);
        if (option == "--unauthorized-401") {
            config.unauthorizedAsHttp401 = true;
            continue;
        }
        if (option == "--verbose") {
            verbose = true;
            continue;
        }
        if (option == "--no-ui-settings") {
            config.uiSettingsService = false;
            continue;
        }
        // By this point the three switches have been handled. Anything else must look like an
        // option, because every remaining option takes a value.
        if (option.rfind("--", 0) != 0) return RouterSimMistake("unexpected argument '" + option + "'");
        // OptionMistake receives whether another argument follows and the list of valued options.
        // A non-empty result ends the program as a usage mistake before argv[++i] is read.
        if (std::string mistake = toolsupport::OptionMistake(option, i + 1 < argc, kValuedOptions); !mistake.empty())
            return RouterSimMistake(mistake);
        // The value is consumed here, so the loop's own ++i moves on to the next option. Each name
        // in kValuedOptions has its own branch below.
        std::string value = argv[++i];
        if (option == "--address") {
            address = value;
        } else if (option == "--port") {
            if (!ParseCount(value, 65535, &port)) return BadValue(option, value);
        } else if (option == "--port-file") {
            portFile = value;
        } else if (option == "--model") {
            config.modelNumber = value;
        } else if (option == "--serial") {
            config.serialNumber = value;
        } else if (option == "--firmware") {
            config.firmwareVersion = value;
        } else if (option == "--user") {
            config.adminUser = value;
        } else if (option == "--password") {
            config.factoryPassword = value;
        } else if (option == "--ssid-prefix") {
            config.factorySsidPrefix = value;
        } else if (option == "--factory-key") {
            // The key is checked by its character count only: 8 to 63 characters, the WPA2
            // passphrase range.
            if (value.size() < 8 || value.size() > 63) {
                return RouterSimMistake("--factory-key takes a WPA2 key of 8 to 63 characters");
            }
            config.factoryKey = value;
        } else if (option == "--computer-name") {
            config.computer.name = value;
        } else if (option == "--computer-mac") {
            unsigned byte[6];
            char extra;
            // Each %2x takes one or two hex digits. The trailing %c makes any extra character
            // raise the count to 7, so "58:6D:8F:00:00:01x" is refused. The text is stored as
            // typed, not normalised.
            if (sscanf(value.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &byte[0], &byte[1], &byte[2], &byte[3], &byte[4],
                       &byte[5], &extra) != 6) {
                return BadValue(option, value);
            }
            config.computer.mac = value;
        } else if (option == "--computer-ip") {
            unsigned part[4];
            char extra;
            // %3u limits each part to three digits, and the checks that follow refuse parts over
            // 255. The trailing %c refuses extra text, as with the MAC address.
            if (sscanf(value.c_str(), "%3u.%3u.%3u.%3u%c", &part[0], &part[1], &part[2], &part[3], &extra) != 4 ||
                part[0] > 255 || part[1] > 255 || part[2] > 255 || part[3] > 255) {
                return BadValue(option, value);
            }
            config.computer.ipAddress = value;
        } else if (option == "--time-zone") {
            routersim::TimeZone zone;
            if (!ParseTimeZone(value, &zone)) return BadValue(option, value);
            // The first --time-zone empties the built-in list and later ones append, so
            // "--time-zone A,0,no --time-zone B,60,yes" offers exactly A then B.
            if (!ownZones) config.timeZones.clear();
            ownZones = true;
            config.timeZones.push_back(zone);
        } else if (option == "--current-time-zone") {
            config.timeZoneID = value;
        } else if (option == "--isp") {
            if (value == "dhcp") {
                config.isp.kind = routersim::Isp::kDhcp;
            } else if (value == "none") {
                config.isp.kind = routersim::Isp::kNone;
            } else if (value.rfind("pppoe:", 0) == 0 && value.find(':', 6) != std::string::npos) {
                size_t colon = value.find(':', 6);
                config.isp.kind = routersim::Isp::kPppoe;
                config.isp.pppoeUser = value.substr(6, colon - 6);
                config.isp.pppoePassword = value.substr(colon + 1);
            } else {
                return RouterSimMistake("--isp takes dhcp, none or pppoe:USER:PASSWORD");
            }
        } else if (option == "--wan-cable") {
            if (!routersim::ParseCableState(value, &config.wanCablePlugged)) return BadValue(option, value);
        } else if (option == "--wan-detect-ms") {
            // Capped at 86400000 ms, one day.
            if (!ParseCount(value, 86400000, &config.wanDetectMilliseconds)) return BadValue(option, value);
        } else if (option == "--wan-detect-status") {
            if (value != "indeterminate" && value != "connecting") return BadValue(option, value);
            config.wanStatusWhileDetecting = value == "connecting" ? 3 : 0;  // WANStatus
        } else if (option == "--earlier-password") {
            if (value.empty()) return BadValue(option, value);
            config.earlier.adminPassword = value;
        } else if (option == "--earlier-ssid" || option == "--earlier-ssid-5ghz") {
            // Both slots always exist after this. --earlier-ssid sets the 2.4 GHz name, and also
            // the 5 GHz name while that one is still empty. So "--earlier-ssid-5ghz B
            // --earlier-ssid A" and "--earlier-ssid A --earlier-ssid-5ghz B" both give A and B.
            if (value.empty() || value.size() > 32) return BadValue(option, value);
            config.earlier.ssids.resize(2);
            if (option == "--earlier-ssid") config.earlier.ssids[0] = value;
            if (option == "--earlier-ssid-5ghz" || config.earlier.ssids[1].empty()) config.earlier.ssids[1] = value;
        } else if (option == "--earlier-wifi-key") {
            if (value.size() < 8 || value.size() > 63) return BadValue(option, value);
            config.earlier.wifiKey = value;
        } else if (option == "--new-firmware") {
            config.newFirmwareVersion = value;
        } else if (option == "--firmware-failure") {
            if (!ParseFirmwareFailure(value, &config.firmwareFailure)) return BadValue(option, value);
        } else if (option == "--firmware-policy") {
            // The policy is the index of the matching word: manual 0, check 1, install 2.
            static const char* const kPolicies[] = {"manual", "check", "install"};
            int32_t policy = -1;
            for (int32_t i = 0; i < 3; ++i) {
                if (value == kPolicies[i]) policy = i;  // FirmwareUpdatePolicy
            }
            if (policy < 0) return BadValue(option, value);
            config.firmwareUpdatePolicy = policy;
        } else if (option == "--owned-network-id") {
            if (value.empty()) return BadValue(option, value);
            config.ownedNetworkID = value;
        } else if (option == "--internet") {
            size_t colon = value.find(':');
            internet.address = value.substr(0, colon);
            if (colon != std::string::npos && !ParseCount(value.substr(colon + 1), 65535, &internet.port)) {
                return BadValue(option, value);
            }
            serveInternet = true;
        } else if (option == "--metrics") {
            // Only changes how the internet would answer; the internet is served only when
            // --internet is given.
            if (!routersim::ParseMetricsAnswer(value, &internet.metricsAnswer)) return BadValue(option, value);
        } else if (option == "--wan-detect-polls") {
            if (!ParseCount(value, 1000000, &config.wanDetectPolls)) return BadValue(option, value);
        } else if (option == "--firmware-steps") {
            if (!ParseCount(value, 1000000, &config.firmwareStepsPerStage)) return BadValue(option, value);
        } else if (option == "--reboot-ms") {
            if (!ParseCount(value, 86400000, &config.rebootMilliseconds)) return BadValue(option, value);
        } else if (option == "--fault") {
            faults.push_back(value);
        }
    }
    // Both addresses are checked even when --internet was not given, so the InternetConfig default
    // address must also pass IsSimulatedAddress.
    for (const std::string* own : {&address, &internet.address}) {
        if (simtool::IsSimulatedAddress(*own)) continue;
        return RouterSimMistake("simulated devices listen on loopback addresses from 127.1.0.0 on, not " + *own);
    }

    // The router is built only after every option has been read, so --fault texts are kept as
    // strings until now. That lets --fault appear before the options that shape the router.
    routersim::Router router(config);
    for (const std::string& text : faults) {
        std::string error;
        // The first fault text the router refuses ends the program, with the router's own error
        // appended.
        if (!router.AddFault(text, &error)) return RouterSimMistake("--fault " + text + ": " + error);
    }

    simtool::Interrupts interrupts;

    routersim::RouterServer server(router);
    server.SetVerbose(verbose);
    // The router server starts before the internet server. A bind failure on either exits with 1
    // and the reason from BindError.
    if (!server.Start(address, port)) {
        fprintf(stderr, "routersim: %s\n", server.BindError().c_str());
        return 1;
    }
    // The internet answers while this router is up with its WAN connected.
    routersim::InternetServer internetServer(internet);
    // The callback holds references to router and server. Both are declared before internetServer,
    // so they are destroyed after it. Reachability is installed even when the internet is not
    // served.
    internetServer.SetReachable([&router, &server] { return server.IsOnline() && router.CurrentWan().connected; });
    if (serveInternet && !internetServer.Start()) {
        fprintf(stderr, "routersim: %s\n", internetServer.BindError().c_str());
        return 1;
    }
    // Written once everything listens: scripts wait for it.
    if (std::string why; !simtool::WritePortFile(portFile, server.Port(), why)) {
        fprintf(stderr, "routersim: cannot write the port file %s: %s\n", portFile.c_str(), why.c_str());
        return 1;
    }
    // Each printed URL comes from its server, so the address and port shown are the ones in use.
    printf("routersim: %s %s (serial %s) serves ORLA at %s/ORLA/ (user %s)\n", config.manufacturer.c_str(),
           config.modelNumber.c_str(), config.serialNumber.c_str(), server.Url().c_str(), config.adminUser.c_str());
    printf("routersim: control at %s/sim/state, /sim/requests, /sim/fault, /sim/wan-cable; Ctrl-C stops\n",
           server.Url().c_str());
    if (serveInternet) printf("routersim: the simulated internet answers at %s/\n", internetServer.Url().c_str());
    // Flushed so that a parent reading standard output through a pipe sees the banner before the
    // program blocks.
    fflush(stdout);

    // Blocks until an interrupt arrives. The internet server stops first because its reachability
    // callback reads the router server.
    interrupts.Wait();
    internetServer.Stop();
    server.Stop();
    return 0;
}
