/*
 * Looks up processes on the simulated machine. A process serial number is found from a pid and
 * turned back into a pid and a bundle location, and the process list is walked from kNoProcess
 * until GetNextProcess returns an error. Ending a process or arming an injected failure makes the
 * next lookup return that error code.
 */
#include "host/mac/Processes.h"

#include <gtest/gtest.h>

#include "host/mac/CFURL.h"
#include "host/mac/posix_process.h"
#include "tests/host/mac/MacTest.h"

namespace {

class MacProcessManager : public mactest::MacTest {
protected:
    // Turns GetProcessBundleLocation's FSRef into a path with mactest::PathOf; any error gives an
    // empty string, which the last check relies on.
    std::string Location(const ProcessSerialNumber& serial) {
        FSRef ref;
        if (GetProcessBundleLocation(&serial, &ref) != noErr) return {};
        return mactest::PathOf(ref);
    }
};

TEST_F(MacProcessManager, ProcessesAreFoundByIdAndWalked) {
    ProcessSerialNumber serial;
    ASSERT_EQ(GetProcessForPID(posix::getpid(), &serial), noErr);
    pid_t pid = 0;
    ASSERT_EQ(GetProcessPID(&serial, &pid), noErr);
    // The test's own process has pid 212 on the simulated machine, and it runs from the Setup.app
    // bundle.
    EXPECT_EQ(pid, 212);
    EXPECT_EQ(Location(serial), "/Applications/Setup.app") << "an application is its bundle";
    ProcessSerialNumber current{0, kCurrentProcess};
    EXPECT_EQ(Location(current), "/Applications/Setup.app");

    disk().WriteFile("/usr/local/bin/tool", "", {0755, 0, 0});
    uint32_t tool = machine->State<sim::Processes>().Start("/usr/local/bin/tool");
    ASSERT_EQ(GetProcessForPID(static_cast<pid_t>(tool), &serial), noErr);
    EXPECT_EQ(Location(serial), "/usr/local/bin/tool") << "any other program is its executable";

    std::vector<pid_t> walked;
    ProcessSerialNumber next{0, kNoProcess};
    while (GetNextProcess(&next) == noErr) {
        ASSERT_EQ(GetProcessPID(&next, &pid), noErr);
        walked.push_back(pid);
    }
    EXPECT_EQ(next.lowLongOfPSN, kNoProcess);
    // The walk lists pids in ascending order, with the started tool last. When GetNextProcess
    // fails, it leaves the serial at kNoProcess.
    EXPECT_EQ(walked, (std::vector<pid_t>{38, 142, 145, 212, static_cast<pid_t>(tool)}));

    machine->State<sim::Processes>().End(tool, 0);
    EXPECT_EQ(GetProcessForPID(static_cast<pid_t>(tool), &serial), procNotFound);
    EXPECT_EQ(GetProcessForPID(4242, &serial), procNotFound);
    machine->failures().Fail("GetProcessForPID", static_cast<uint32_t>(procNotFound), 1);
    EXPECT_EQ(GetProcessForPID(posix::getpid(), &serial), procNotFound);
    machine->failures().Fail("GetProcessBundleLocation", static_cast<uint32_t>(fnfErr), 1);
    EXPECT_EQ(Location(current), "");
}

}  // namespace
