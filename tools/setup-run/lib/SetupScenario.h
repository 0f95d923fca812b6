#pragma once
// A setup-run scenario: a JSON file that describes a computer, its surroundings and its user, and
// what a whole run of the wizard on it should end with.
//
//   - the simulated machine's sections ("os", "computer", "clock", "files", "failures", ...) with
//     "adapters", "air", "routers" (with their faults) and "internet", applied as the machine loads
//     any scenario; the clock is manual and moves with the run's sleeps unless the scenario says
//     otherwise;
//   - "model": the model name the program shows (default "CVR1900");
//   - "user": per page name the answers in turn, each a list of acts:
//       {"type": {"ConfigureLanSsid": "Home"}}, {"tick": "SkipPppoeCredentials"},
//       {"untick": "SuccessEnableAutomaticUpdates"}, {"select": 0}, "next", "back", "cancel"
//     (an answer without a closing "next", "back" or "cancel" ends with "next"); the machine's own
//     "user" keys ("name", "fullName", "administrator", "elevated") may sit beside them;
//   - "events": what happens around the run, on the machine's clock: {"at": MS} (milliseconds of
//     the run) or {"after": "ACTION", "router": ID, "count": N} (once the router has answered the
//     action N times, 1 unless given), with "do": "restart" | "drop-wifi" (and "ms": N) |
//     "unplug-wan" | "plug-wan" and "router": ID;
//   - "expect": {"result": "S_OK", "pages": ["EulaPage", ...], "routers": {"cv": "factory" |
//     "configured"}, "browser": ["https://..."], "completeEvents": 1, "internetConnected": true,
//     "settingsFile": "matches" | "missing" | "kept", "desktop": ["Corvane Skyport.lnk", ...]};
//   - "updateService" (the Windows program's entry only; a headless run leaves it alone): the
//     software-update service the program asks, {"offer": "2.0.0.7" | null, "faults": ["delay=200",
//     ...], "junction": "C:\\Users\\Public"}: the version offered (null: none), the service's
//     faults as its simulator names them, and a folder a junction inside the unpacked update leads
//     to (planted before the update runs);
//   - among "events", the Windows program's own (its entry acts them out; a headless run leaves
//     them alone): {"do": "instance", "switches": "-lcid 1031"} (the program started a second
//     time while it runs), {"do": "logoff"} (the user logs off), {"do": "close"} (the program is
//     told to end), each {"at": MS} or {"page": "PAGE"} (once that page is shown);
//   - "waitsFor": what the scenario needs that the program does not do yet; such a scenario is
//     reported as waiting and not run.
// Keys starting with '_' or '$' are comments.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "setup/headless/ScriptedUser.h"

namespace setuprun {

// A scenario that cannot be run; the text names the section (and the key) at fault.
class BadScenario : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RunEvent {
    uint64_t atMs = 0;           // with no action: milliseconds after the run started
    std::string afterAction;     // or: once the router answered this action `count` times
    int count = 1;
    std::string what;            // restart, drop-wifi, unplug-wan, plug-wan
    std::string router;
    uint32_t durationMs = 0;     // drop-wifi
};

// One of the Windows program's own events: at a time of the run or once a page is shown.
struct ProgramEvent {
    std::string what;            // instance, logoff, close
    std::optional<uint64_t> atMs;
    std::string page;            // or: once this page is shown
    std::string switches;        // instance: the second start's command line
};

// The software-update service the Windows program asks (its entry runs the simulator).
struct UpdateServiceSettings {
    std::optional<std::string> offer = "2.0.0.7";  // nullopt: nothing offered
    std::vector<std::string> faults;
    std::string junction;  // a folder a junction planted in the unpacked update leads to
};

struct Expectations {
    std::optional<std::string> result;
    std::optional<std::vector<std::string>> pages;
    std::map<std::string, std::string> routers;  // id: factory or configured
    std::optional<std::vector<std::string>> browser;
    std::optional<int> completeEvents;
    std::optional<bool> internetConnected;
    std::optional<std::string> settingsFile;
    std::optional<std::vector<std::string>> desktop;  // the desktop's files, sorted
};

struct Scenario {
    std::string name;                 // the file's name without ".json"
    std::filesystem::path folder;     // relative host files are taken from here
    nlohmann::json machine;           // the sections the simulated machine loads
    std::string model = "CVR1900";
    headless::UserPlan user;
    std::vector<RunEvent> events;
    std::vector<ProgramEvent> programEvents;
    std::optional<UpdateServiceSettings> updateService;
    Expectations expect;
    std::string waitsFor;
};

// Reads and checks a scenario (BadScenario names the section at fault). The machine's sections are
// checked when the run loads them.
Scenario LoadScenario(const std::filesystem::path& file);
Scenario ParseScenario(const std::string& text, const std::string& name = "scenario",
                       const std::filesystem::path& folder = {});

// A program entry's scenario file as a document (BadScenario, naming the file, when it cannot be
// read, with the reason, or is no JSON), from which the entry takes out what only a run of the
// program checks before ParseScenario.
nlohmann::json ReadScenarioDocument(const std::filesystem::path& file);

// Takes "expect": {"routerState": {"ID": ["TEXT", ...]}} out of the document: per router, texts its
// final state must hold (as `ssid "Fernweh"`, what the person typed).
using ExpectedRouterTexts = std::map<std::string, std::vector<std::string>>;
ExpectedRouterTexts TakeExpectedRouterTexts(nlohmann::json& document);

}  // namespace setuprun
