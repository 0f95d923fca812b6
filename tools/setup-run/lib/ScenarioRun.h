#pragma once
// A whole headless run of the wizard on a scenario's computer: the simulated machine with its
// adapters, air, routers and internet; the program's router object, metrics, platform binding and
// steps (with the headless prepare step); the recording host with the scenario's user; the
// scenario's events on the machine's clock. The report says what the run did, without a secret.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/setup-run/lib/SetupScenario.h"

namespace setuprun {

struct RouterReport {
    std::string id;
    std::string state;  // routersim's state text (no secret in it)
    bool factory = false;
    // The router's request log: "at N ms: ACTION -> RESULT" (machine time since the run began, the
    // action, the reply's result; "(not authorized)" when the credentials were wrong).
    std::vector<std::string> requests;
};

struct RunReport {
    std::string scenario;
    // What the scenario waits for (its "waitsFor"): it runs as far as the program goes today, and
    // differences from its "expect" are reported but do not fail the run.
    std::string waitsFor;
    std::vector<std::string> pages;    // the pages visited, by name (a page shown again at once counts once)
    int32_t result = 0;                // the run's result code
    std::string resultName;
    bool errorPage = false;            // the error page was shown
    bool hung = false;                 // nothing happened for a long (real) time
    std::vector<std::string> acts;     // what the user did
    std::vector<std::string> events;   // the events that happened, with the machine time
    std::vector<RouterReport> routers;
    std::vector<std::string> desktopFiles;
    std::string settingsFile;          // matches, differs, missing, kept (the scenario's own file)
    std::vector<std::string> browser;  // addresses the program asked the shell to open
    std::vector<std::string> metricsRequests;  // the metrics service's requests (path and query)
    int completeEvents = 0;            // of them, the complete events
    bool metricsKeyLeft = false;       // the metrics key is still in the registry
    // The global property after the run; unknown to a run that could not read it (no line).
    std::optional<bool> internetConnected;
    uint64_t machineMs = 0;            // the machine time the run took
    int routerRequests = 0;            // ORLA round trips, over all routers
    std::vector<std::string> log;      // the program's log, as written
    // Every element call and query the wizard host received ("SetElementText(Id,...)",
    // "IsCheckBoxChecked(Id)"...): what the screens must offer. Holds typed texts: never printed.
    std::vector<std::string> elementCalls;
    std::vector<std::string> mismatches;  // what differs from the scenario's "expect"

    // 0 success, 1 an error page, a cancel or a hang, or a difference from "expect" (unless the
    // scenario waits for something).
    int ExitCode() const;
};

// "true", "false", or "not known" for a value the run could not read.
inline std::string BoolText(std::optional<bool> value) {
    if (!value) return "not known";
    return *value ? "true" : "false";
}

struct RunOptions {
    // Where the program's resources (lcid/1033 word lists) are read from on the host; empty: the
    // ones the build was made from (SETUP_RUN_RESOURCES in the environment overrides).
    std::string resources;
};

// Runs the scenario (BadScenario when a section of the machine cannot be loaded). One run at a
// time per process: the router object, the step table and the installed services are the
// process's.
RunReport RunScenario(const Scenario& scenario, const RunOptions& options = RunOptions());

// The report as the tool prints it.
std::string FormatReport(const RunReport& report);
// Each router's request log, as `setup-run --requests` prints it after the report.
std::string FormatRequests(const RunReport& report);

}  // namespace setuprun
