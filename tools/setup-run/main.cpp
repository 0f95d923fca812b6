// setup-run SCENARIO.json [--log FILE]: runs the wizard headless on the scenario's simulated
// computer, from the licence page to its end, and prints what the run did (pages, result, the
// routers' final state, the desktop, the browser, the metrics). Exit 0 on success, 1 when the run
// ended on the error page, was cancelled, hung or did not meet the scenario's "expect", 2 for a bad
// scenario (the message names the section).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/setup-run/lib/ScenarioRun.h"

namespace {

const char kUsage[] = "usage: setup-run SCENARIO.json [--log FILE]\n";

}  // namespace

int main(int argc, char** argv) {
    std::string scenarioFile;
    std::string logFile;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--log" && i + 1 < argc) {
            logFile = argv[++i];
        } else if (argument == "--help" || argument == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (scenarioFile.empty() && argument.rfind("--", 0) != 0) {
            scenarioFile = argument;
        } else {
            std::cerr << "setup-run: unexpected argument '" << argument << "'\n" << kUsage;
            return 2;
        }
    }
    if (scenarioFile.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        const setuprun::Scenario scenario = setuprun::LoadScenario(scenarioFile);
        const setuprun::RunReport report = setuprun::RunScenario(scenario);
        std::cout << setuprun::FormatReport(report);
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
