// setup-run-mac SCENARIO.json [--log FILE] [--pages DIR]: setup-run's Mac runs (setup-run --mac
// hands its scenario here): the wizard headless on a simulated Mac, every network change through
// the daemon. With --pages the same scenario runs in the program's real windows instead (the
// program SetupMac, its person acting out the scenario's "user"), each page pictured into DIR.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/setup-run/mac/MacScenarioRun.h"

int main(int argc, char** argv) {
    std::string scenarioFile, logFile, pagesFolder;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--log" && i + 1 < argc) {
            logFile = argv[++i];
        } else if (argument == "--pages" && i + 1 < argc) {
            pagesFolder = argv[++i];
        } else if (argument == "--mac") {
            continue;
        } else if (scenarioFile.empty() && argument.rfind("--", 0) != 0) {
            scenarioFile = argument;
        } else {
            std::cerr << "setup-run-mac: unexpected argument '" << argument << "'\nusage: setup-run --mac SCENARIO.json [--log FILE]\n";
            return 2;
        }
    }
    if (scenarioFile.empty()) {
        std::cerr << "usage: setup-run --mac SCENARIO.json [--log FILE] [--pages DIR]\n";
        return 2;
    }
    if (!pagesFolder.empty()) {
        std::vector<std::string> words{SETUP_MAC_PROGRAM, "--scenario", scenarioFile, "--pages", pagesFolder};
        if (!logFile.empty()) words.insert(words.end(), {"--log", logFile});
        std::vector<char*> program;
        for (std::string& word : words) program.push_back(word.data());
        program.push_back(nullptr);
        execv(program[0], program.data());
        std::cerr << "setup-run: cannot start " << SETUP_MAC_PROGRAM << "\n";
        return 2;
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
