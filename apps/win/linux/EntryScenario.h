#pragma once
// The scenario of the program's Linux entry and the simulated computer's files: setup-run's
// sections plus what only the program's run checks, and the shipped tree beside the simulated
// Setup.exe.
#include <string>

#include "apps/win/linux/DesktopReport.h"
#include "tools/setup-run/lib/SetupScenario.h"

namespace sim {
class Machine;
}

namespace setupapp {

struct EntryScenario {
    setuprun::Scenario scenario;
    // "expect": {"routerState": {"ID": ["TEXT", ...]}}: texts the router's final state must hold
    // (as `ssid "Fernweh"`, what the person typed).
    setuprun::ExpectedRouterTexts routerTexts;
    DesktopExpect desktop;
};

// The file's content; std::runtime_error when it cannot be read.
std::string ReadEntryFile(const std::string& path);

// The scenario file; setuprun::BadScenario for one that cannot be used.
EntryScenario LoadEntryScenario(const std::string& path);

// The shipped tree (`shipped`) beside the simulated program: Setup.app\Contents\Resources (theme,
// pictures, one folder per language, the scenario's model.txt) and Documentation.
void PutEntryResources(sim::Machine& machine, const std::string& shipped, const std::string& model);

}  // namespace setupapp
