#pragma once
// A whole headless run of the wizard on a simulated Mac: the scenario's machine (a shipped Mac
// machine named by "base", with the scenario's sections over it), the application bundle laid out
// on the disk (/Applications/Setup.app with the daemon's files in Contents/Daemon and the resources
// in Contents/Resources), the authorization prompt answered from the scenario, and the wizard run
// with the scenario's user; every change of the computer's network goes through the daemon.
//
// Keys of a Mac scenario besides setup-run's own: "base" (a shipped machine, "mac107-wifi"),
// "crashAt" (a page name, or {"command": WORD, "count": N}: the program's process ends there, or
// just before it sends the N-th daemon command WORD, without its shut-down, and the next start
// follows on the same machine) and "expectMac" (below).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/setup-run/lib/ScenarioRun.h"
#include "tools/setup-run/lib/SetupScenario.h"

namespace sim {
class Machine;
}

namespace setuprun {

struct MacExpectations {
    std::optional<int> exitCode;        // the program's exit code (1: no user interface)
    std::optional<int> prompts;         // authorization prompts
    std::optional<bool> daemonGone;     // job, socket, files and process gone at the end
    std::optional<bool> autosaveAfter;  // the Wi-Fi adapters' autosave at the end
    std::optional<bool> captiveCleared; // the last list handed to the system is empty
    std::optional<std::vector<std::string>> restored;  // what the next start restored from the record ("autosave", "ppp")
    std::optional<std::vector<std::string>> commands;  // the daemon command words sent but HEARTBEAT, in order
};

struct MacRunReport {
    RunReport run;
    int exitCode = 0;
    std::vector<std::string> prompts;                // "USER: TOOL"
    std::vector<std::string> commands;               // "WORD ARGS -> CODE NAME", keys hidden
    std::vector<std::vector<std::string>> captiveLists;
    std::vector<bool> autosaveBefore, autosaveAfter;
    bool jobGone = false, socketGone = false, filesGone = false, processGone = false;
    bool crashed = false;                            // the first start ended at "crashAt"
    std::vector<std::string> restoredAtNextStart;    // what the next start restored from the record
    MacExpectations expect;
    int ExitCode() const;
};

// The machine of a Mac scenario: the shipped base with the scenario's sections over it (for
// sim::ApplyScenario, relative to `folder`), and the keys only Mac runs read, taken out.
struct MacScenarioMachine {
    nlohmann::json sections;
    std::filesystem::path folder;
    std::optional<int32_t> crashPage;  // "crashAt": a page
    std::string crashWord;             // "crashAt": a daemon command word and its count
    int crashCount = 0;
    MacExpectations expect;
};
// BadScenario names the section at fault.
MacScenarioMachine LoadMacMachine(const Scenario& scenario);

// What a finished run left on the machine, into the report: the authorization prompts, the daemon
// commands of the program's log (`logText`), the captive-network lists, the daemon's job, socket,
// files and process, the desktop, the routers and the machine time since `startMs`; then the
// scenario's "expect" and "expectMac" against the report (its pages, result, exit code and
// autosave states are the caller's).
void CollectMacReport(sim::Machine& machine, const Scenario& scenario, const std::string& logText, uint64_t startMs,
                      MacRunReport& report);
// The Wi-Fi adapters' autosave, in the order of the adapters.
std::vector<bool> MacAutosaveStates();

// Runs the scenario (BadScenario for a section that cannot be loaded).
MacRunReport RunMacScenario(const Scenario& scenario, const RunOptions& options = RunOptions());
std::string FormatMacReport(const MacRunReport& report);

}  // namespace setuprun
