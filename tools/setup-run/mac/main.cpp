// setup-run-mac SCENARIO.json [--log FILE] [--pages DIR]: setup-run's Mac runs (setup-run --mac
// hands its scenario here): the wizard headless on a simulated Mac, every network change through
// the daemon. With --pages the same scenario runs in the program's real windows instead (the
// program SetupMac, its person acting out the scenario's "user"), each page pictured into DIR.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/setup-run/mac/MacScenarioRun.h"
#include "tools/support/CommandLine.h"

int main(int argc, char** argv) {
    std::string scenarioFile, logFile, pagesFolder;
    auto mistake = [](const std::string& what) { return toolsupport::UsageMistake("setup-run-mac", what); };
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (toolsupport::IsHelpOption(argument)) {
            return toolsupport::PrintUsage(
                "usage: setup-run-mac SCENARIO.json [--log FILE] [--pages DIR]\n"
                "The Mac runs of setup-run (setup-run --mac hands them here); setup-run --help says more.\n");
        } else if (argument == "--log" || argument == "--pages") {
            if (i + 1 >= argc) return mistake(argument + " needs a value");
            (argument == "--log" ? logFile : pagesFolder) = argv[++i];
        } else if (argument == "--mac") {
            continue;
        } else if (argument.rfind("-", 0) == 0) {
            return mistake("unknown option '" + argument + "'");
        } else if (!scenarioFile.empty()) {
            return mistake("unexpected argument '" + argument + "'");
        } else {
            scenarioFile = argument;
        }
    }
    if (scenarioFile.empty()) return mistake("no SCENARIO.json given");
    if (!pagesFolder.empty()) {
        std::vector<std::string> words{SETUP_MAC_PROGRAM, "--scenario", scenarioFile, "--pages", pagesFolder};
        if (!logFile.empty()) words.insert(words.end(), {"--log", logFile});
        std::vector<char*> program;
        for (std::string& word : words) program.push_back(word.data());
        program.push_back(nullptr);
        execv(program[0], program.data());
        std::cerr << "setup-run: cannot start " << SETUP_MAC_PROGRAM << ": " << std::strerror(errno) << "\n";
        return 127;
    }
    try {
        const setuprun::MacRunReport report = setuprun::RunMacScenario(setuprun::LoadScenario(scenarioFile));
        std::cout << setuprun::FormatMacReport(report);
        if (!logFile.empty()) {
            std::ofstream log(logFile, std::ios::binary);
            for (const std::string& line : report.run.log) log << line << "\n";
        }
        return report.ExitCode();
    } catch (const setuprun::BadScenario& error) {
        std::cerr << "setup-run: bad scenario " << scenarioFile << ": " << error.what() << "\n";
        return 2;
    }
}
