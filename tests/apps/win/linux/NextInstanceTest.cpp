// The program starting itself again: the start is a process that waits while the instance that
// made it runs, and becomes the next instance, with its command line and executable, once that one
// has ended.
#include "apps/win/linux/NextInstance.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/createprocess.h"
#include "host/win/handles.h"
#include "host/win/sync.h"
#include "host/win/wide.h"

namespace {

TEST(EntryInstances, ARelaunchRunsAsTheNextInstanceOnceTheFirstHasEnded) {
    sim::ScopedMachine machine;
    // Run calls the instance function, and when that instance has started a process it calls the
    // function again as that process. Each call sees the line that process was started with and
    // its executable.
    setupapp::EntryInstances instances(*machine);
    const std::string own = machine->ExecutablePath();
    const std::string update = machine->Folder("temp") + "\\Corvane\\Setup-2.0.0.7.AB12\\Setup.exe";
    // The unpacked program is written to the simulated disk before the process is started from it.
    machine->disk().WriteFile(update, "an unpacked program");

    std::vector<std::u16string> lines;
    std::vector<std::string> executables, prepared;
    const int exitCode = instances.Run(
        u"-verbose",
        [&](std::u16string& line) {
            lines.push_back(line);
            executables.push_back(machine->ExecutablePath());
            // The second call starts nothing and returns 7, which ends the chain.
            if (lines.size() > 1) return 7;
            std::u16string command = hostwin::FromUtf8("\"" + update + "\" -lcid 1033 -isupdate");
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION started{};
            EXPECT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                       &started));
            // The new process waits while the instance that started it runs.
            EXPECT_EQ(WaitForSingleObject(started.hProcess, 200), WAIT_TIMEOUT);
            CloseHandle(started.hThread);
            CloseHandle(started.hProcess);
            return 0;
        },
        [&](const std::string& executable) { prepared.push_back(executable); });

    // Run returns the last instance's code, and the prepare callback ran once, for the update's
    // executable.
    EXPECT_EQ(exitCode, 7) << "the last instance's";
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"-verbose", u"-lcid 1033 -isupdate"}));
    EXPECT_EQ(executables, (std::vector<std::string>{own, update}));
    EXPECT_EQ(prepared, std::vector<std::string>{update});
    std::ostringstream report;
    instances.Report(report);
    EXPECT_NE(report.str().find("relaunch: \"" + update + "\" -lcid 1033 -isupdate\n"), std::string::npos) << report.str();
}

TEST(EntryInstances, WithoutARelaunchOneInstanceRuns) {
    sim::ScopedMachine machine;
    setupapp::EntryInstances instances(*machine);
    int runs = 0;
    // When nothing is started, the function runs once and prepare never runs. Run returns that
    // single run's 1, and the report has no relaunch line.
    EXPECT_EQ(instances.Run(u"", [&](std::u16string&) { return ++runs; }, [](const std::string&) { ADD_FAILURE(); }), 1);
    std::ostringstream report;
    instances.Report(report);
    EXPECT_EQ(report.str().find("relaunch:"), std::string::npos);
}

TEST(EntryInstances, SwitchesAreWhatFollowsTheProgramsName) {
    const struct {
        const char* line;
        const char* switches;
    } kCases[] = {
        {"\"C:\\Program Files\\Setup.exe\" -lcid 1031 -isupdate", "-lcid 1031 -isupdate"},
        {"C:\\Setup.exe   -lcid 1031", "-lcid 1031"},
        {"\"C:\\Program Files\\Setup.exe\"", ""},
        {"Setup.exe", ""},
        {"\"C:\\unclosed quote -lcid 1031", ""},
    };
    // The program's name is dropped, quoted or not, together with the spaces after it. A quote
    // that is never closed leaves no switches.
    for (const auto& c : kCases) EXPECT_EQ(setupapp::EntryInstances::SwitchesOf(c.line), c.switches) << c.line;
}

}  // namespace
