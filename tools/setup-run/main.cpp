// setup-run SCENARIO.json [--log FILE] [--requests]: runs the wizard headless on the scenario's
// simulated computer, from the licence page to its end, and prints what the run did (pages,
// result, the routers' final state, the desktop, the browser, the metrics); --requests adds each
// router's request log. Exit codes as kUsage says.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/setup-run/lib/ScenarioRun.h"
#include "tools/support/CommandLine.h"

namespace {

const char kUsage[] = "usage: setup-run [--mac [--pages DIR]] SCENARIO.json [--log FILE] [--requests]\n";

const char kHelp[] =
    "Runs the setup wizard headless on the simulated computer a scenario describes, from the\n"
    "licence page to the end, and prints what the run did: the pages, the result, each router's\n"
    "final state, the desktop, the browser and the metrics.\n"
    "\n"
    "  --log FILE    writes the program's log to FILE\n"
    "  --requests    after the report, each simulated router's request log: the machine time\n"
    "                since the run began, the action and its result\n"
    "  --mac         runs the scenario on a simulated Mac (so does a scenario with a \"base\" Mac\n"
    "                machine or an \"os\" of kind \"mac\"): the program setup-run-mac beside this one,\n"
    "                with the Mac program's daemon, prompts and property lists in its report\n"
    "  --pages DIR   (with --mac) runs the scenario in the Mac program's windows instead (SetupMac,\n"
    "                its person acting out the scenario's \"user\") and writes each page's picture\n"
    "\n"
    "Exit codes:\n"
    "  0  the run succeeded (and met the scenario's \"expect\")\n"
    "  1  the run ended on the error page, was cancelled, hung or differed from \"expect\"\n"
    "     (a scenario with \"waitsFor\" reports the differences without failing)\n"
    "  2  bad arguments, or a bad scenario (the message names the section)\n"
    "  127  a Mac run, and setup-run-mac beside this program cannot be started\n"
    "\n"
    "The scenario format: every key is listed in tools/setup-run/lib/SetupScenario.h, and the\n"
    "docs/setup-run.md describes them; the shipped scenarios are in\n"
    "tools/setup-run/scenarios/. The simulated routers listen on port 80 of 127.1.x.y addresses:\n"
    "run as root, or in a network namespace of its own:\n"
    "  unshare -rn bash -c 'ip link set lo up && setup-run SCENARIO.json'\n";

// A Mac scenario: its machine is a shipped Mac ("base") or says it is one.
bool IsMacScenario(const setuprun::Scenario& scenario) {
    if (scenario.machine.contains("base")) return true;
    auto os = scenario.machine.find("os");
    return os != scenario.machine.end() && os->is_object() && os->value("kind", std::string()) == "mac";
}

// The code of a Mac run whose program cannot be started, as a shell's for a command it cannot find.
constexpr int kNoMacProgramExit = 127;

// The Mac runs are a program of their own (the two halves of the engine cannot share one): hands
// the arguments over; returns only when that program cannot be started.
int RunOnTheMac(char** argv) {
    const std::filesystem::path self = argv[0];
    const std::string mac = (self.parent_path() / "setup-run-mac").string();
    execv(mac.c_str(), argv);
    std::cerr << "setup-run: cannot start " << mac << ": " << std::strerror(errno)
              << " (the Mac runs are the program setup-run-mac, built beside setup-run)\n";
    return kNoMacProgramExit;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scenarioFile;
    std::string logFile;
    bool requests = false;
    // Asked for help anywhere, even beside --mac (which hands the rest to another program).
    for (int i = 1; i < argc; ++i)
        if (toolsupport::IsHelpOption(argv[i])) return toolsupport::PrintUsage((std::string(kUsage) + "\n" + kHelp).c_str());
    auto mistake = [](const std::string& what) { return toolsupport::UsageMistake("setup-run", what); };
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--log") {
            if (i + 1 >= argc) return mistake("--log needs a value");
            logFile = argv[++i];
        } else if (argument == "--requests") {
            requests = true;
        } else if (argument == "--mac" || argument == "--pages") {
            // Pages are pictures of the program's windows: the Mac program's, for now.
            return RunOnTheMac(argv);
        } else if (argument.rfind("-", 0) == 0) {
            return mistake("unknown option '" + argument + "'");
        } else if (!scenarioFile.empty()) {
            return mistake("unexpected argument '" + argument + "'");
        } else {
            scenarioFile = argument;
        }
    }
    if (scenarioFile.empty()) return mistake("no SCENARIO.json given");
    try {
        const setuprun::Scenario scenario = setuprun::LoadScenario(scenarioFile);
        if (IsMacScenario(scenario)) return RunOnTheMac(argv);
        const setuprun::RunReport report = setuprun::RunScenario(scenario);
        std::cout << setuprun::FormatReport(report);
        if (requests) std::cout << setuprun::FormatRequests(report);
        if (!logFile.empty()) {
            std::ofstream log(logFile, std::ios::binary);
            for (const std::string& line : report.log) log << line << "\n";
            if (!log) std::cerr << "setup-run: cannot write " << logFile << "\n";
        }
        return report.ExitCode();
    } catch (const setuprun::BadScenario& error) {
        std::cerr << "setup-run: bad scenario " << scenarioFile << ": " << error.what() << "\n";
        return 2;
    }
}
