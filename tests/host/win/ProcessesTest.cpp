/*
 * Tests the process calls over the simulated process table. Toolhelp snapshots list each running
 * process by file name. OpenProcess returns handles whose rights are checked both when opening and
 * on each later use. A process handle reports STILL_ACTIVE and then the exit code, and becomes
 * signalled when the simulation ends the process. Tests start and end processes through
 * sim::Processes, and ProcessScope lets a thread act as another process for one block.
 */
#include "host/win/processes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/Background.h"
#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "host/win/handles.h"
#include "host/win/sync.h"
#include "host/win/toolhelp.h"

namespace {

using testing_support::Background;

class WinProcesses : public ::testing::Test {
protected:
    // Shortcut to the machine's process table, which the tests use to start and end processes.
    sim::Processes& processes() { return machine->State<sim::Processes>(); }

    // Walks a fresh snapshot and returns (id, file name) pairs in listing order. The walk must end
    // with ERROR_NO_MORE_FILES; stopping on any other error fails the test.
    std::vector<std::pair<DWORD, std::u16string>> Snapshot() {
        std::vector<std::pair<DWORD, std::u16string>> result;
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        EXPECT_NE(snapshot, INVALID_HANDLE_VALUE);
        PROCESSENTRY32W entry{};
        // dwSize must be set before the first call; one byte short is refused further down with
        // ERROR_BAD_LENGTH.
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
            result.emplace_back(entry.th32ProcessID, entry.szExeFile);
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        CloseHandle(snapshot);
        return result;
    }

    sim::ScopedMachine machine;
};

TEST_F(WinProcesses, ASnapshotListsTheRunningProcessesByFileName) {
    uint32_t tool = processes().Start("C:\\Windows\\System32\\netsh.exe");
    auto listed = Snapshot();
    // Needs at least the two system entries plus this process; the system entries come first with
    // ids 0 and 4.
    ASSERT_GE(listed.size(), 3u);
    EXPECT_EQ(listed[0], std::make_pair(DWORD{0}, std::u16string(u"[System Process]")));
    EXPECT_EQ(listed[1], std::make_pair(DWORD{4}, std::u16string(u"System")));
    // The current process is listed by its bare file name, not by the full path
    // GetModuleFileNameExW returns.
    EXPECT_NE(std::find(listed.begin(), listed.end(), std::make_pair(GetCurrentProcessId(), std::u16string(u"Setup.exe"))),
              listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), std::make_pair(DWORD{tool}, std::u16string(u"netsh.exe"))),
              listed.end());

    processes().End(tool, 0);
    // Each snapshot reflects the table when it is taken, so the ended process is missing from this
    // one.
    listed = Snapshot();
    EXPECT_EQ(std::find(listed.begin(), listed.end(), std::make_pair(DWORD{tool}, std::u16string(u"netsh.exe"))),
              listed.end());

    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry - 1;
    EXPECT_FALSE(Process32FirstW(snapshot, &entry));
    EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
    CloseHandle(snapshot);
}

TEST_F(WinProcesses, AProcessHandleAnswersItsExitCodeAndIsSignalledAtItsEnd) {
    machine->clock().UseManual();
    uint32_t child = processes().Start("C:\\Windows\\System32\\ipconfig.exe");
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, child);
    ASSERT_NE(process, nullptr);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, STILL_ACTIVE);

    // Waits with INFINITE. Done being false shows the waiter is still blocked until End marks the
    // process ended.
    Background waiter([process] { return WaitForSingleObject(process, INFINITE); });
    EXPECT_FALSE(waiter.Done());
    processes().End(child, 3);
    ASSERT_TRUE(waiter.Finish());
    EXPECT_EQ(waiter.Result(), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, 3u) << "the handle outlives the process";
    CloseHandle(process);

    // With the process ended and its handle closed, its id no longer opens and fails with
    // ERROR_INVALID_PARAMETER.
    EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, child), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(WinProcesses, AccessIsCheckedWhenOpeningAndUsing) {
    // Id 4 is the System entry from the snapshot; opening it is denied even for a query right.
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 4), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "System is protected";
    // An id that no process has fails with ERROR_INVALID_PARAMETER, not with access denied.
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 0x7FFFFFF0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // Opening succeeds with few rights; the missing rights are checked only when the handle is
    // used.
    HANDLE query = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, GetCurrentProcessId());
    EXPECT_EQ(WaitForSingleObject(query, 0), WAIT_FAILED) << "no SYNCHRONIZE right";
    WCHAR path[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameExW(query, nullptr, path, MAX_PATH), 0u) << "reading the path needs PROCESS_VM_READ";
    CloseHandle(query);

    HANDLE full = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, GetCurrentProcessId());
    DWORD length = GetModuleFileNameExW(full, nullptr, path, MAX_PATH);
    EXPECT_EQ(std::u16string(path, length), u"C:\\Program Files\\Corvane\\Corvane Connect Setup\\Setup.exe");
    // With room for 4 characters, the path is cut to 3 plus the terminator, and the return counts
    // only the 3 copied.
    WCHAR shortBuffer[4];
    EXPECT_EQ(GetModuleFileNameExW(full, nullptr, shortBuffer, 4), 3u);
    EXPECT_EQ(std::u16string(shortBuffer), u"C:\\");
    CloseHandle(full);
}

TEST_F(WinProcesses, AThreadCanActForAnotherSimulatedProcess) {
    uint32_t other = processes().Start("C:\\Other.exe");
    EXPECT_EQ(GetCurrentProcessId(), processes().OwnId());
    {
        // While the scope lives, GetCurrentProcessId on this thread answers the other id; leaving
        // the block restores OwnId.
        sim::ProcessScope scope(other);
        EXPECT_EQ(GetCurrentProcessId(), other);
    }
    EXPECT_EQ(GetCurrentProcessId(), processes().OwnId());
}

}  // namespace
