// What a program may switch for itself or lend to others: foreground rights, DEP and termination on
// heap corruption (bound at run time, as the program does), and ShellExecuteExW.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "host/win/foregroundrights.h"
#include "host/win/library.h"
#include "host/win/mitigations.h"
#include "host/win/shellexecute.h"
#include "host/win/shellexecuteex.h"
#include "host/win/user.position.h"

namespace {

// An id is accepted only while its process runs, and ASFW_ANY is always accepted. The refused call
// after End is not added: ForegroundAllowances keeps the accepted calls in order.
TEST(WinProcessRights, ForegroundRightsAreLentToRunningProcessesOnly) {
    sim::ScopedMachine machine;
    const uint32_t child = machine->State<sim::Processes>().Start("C:\\Temp\\Setup.exe");
    EXPECT_TRUE(AllowSetForegroundWindow(child));
    EXPECT_TRUE(AllowSetForegroundWindow(ASFW_ANY));
    machine->State<sim::Processes>().End(child, 0);
    EXPECT_FALSE(AllowSetForegroundWindow(child));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(hostwin::ForegroundAllowances(), (std::vector<DWORD>{child, ASFW_ANY}));
}

TEST(WinProcessRights, MitigationsBoundFromKernel32) {
    sim::ScopedMachine machine;
    HMODULE kernel = LoadLibraryW(u"kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    auto setDep = ProcAs<BOOL(DWORD)>(GetProcAddress(kernel, "SetProcessDEPPolicy"));
    auto setHeap = ProcAs<BOOL(HANDLE, HEAP_INFORMATION_CLASS, void*, SIZE_T)>(GetProcAddress(kernel, "HeapSetInformation"));
    // Both pointers are checked before use, so a missing export fails the test instead of crashing
    // it.
    ASSERT_NE(setDep, nullptr);
    ASSERT_NE(setHeap, nullptr);
    // A flag value outside the accepted set is refused with ERROR_INVALID_PARAMETER and changes
    // nothing.
    EXPECT_FALSE(setDep(4));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(setDep(PROCESS_DEP_ENABLE));
    EXPECT_FALSE(setDep(0)) << "DEP once on stays on";
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // HeapCompatibilityInformation with no buffer fails; only the termination class with no buffer
    // is accepted here.
    EXPECT_FALSE(setHeap(nullptr, HeapCompatibilityInformation, nullptr, 0));
    EXPECT_TRUE(setHeap(nullptr, HeapEnableTerminationOnCorruption, nullptr, 0));
    // The calls through both bound pointers land in one state that reads back as DEP on with its
    // flags and heap termination set.
    const hostwin::ProcessMitigations state = hostwin::ProcessMitigationState();
    EXPECT_TRUE(state.depEnabled);
    EXPECT_EQ(state.depFlags, PROCESS_DEP_ENABLE);
    EXPECT_TRUE(state.terminateOnHeapCorruption);
    FreeLibrary(kernel);

    // Armed once, so the next direct HeapSetInformation call fails with exactly the armed code.
    machine->failures().Fail("HeapSetInformation", ERROR_NOT_SUPPORTED, 1);
    EXPECT_FALSE(HeapSetInformation(nullptr, HeapEnableTerminationOnCorruption, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST(WinProcessRights, ShellExecuteExOpensAsThePlainFormAndRecordsTogether) {
    sim::ScopedMachine machine;
    machine->disk().WriteFile("C:\\Help\\FAQ.html", "<html/>");
    struct Case {
        const char16_t* file;
        BOOL accepted;
        uintptr_t instApp;
    };
    // The two accepted cases report hInstApp 42, a value above 32, which is the ShellExecute sign
    // of success. The missing file gives SE_ERR_FNF, and the script scheme gives SE_ERR_NOASSOC.
    const Case cases[] = {
        {u"https://www.corvane.com/support", TRUE, 42},
        {u"C:\\Help\\FAQ.html", TRUE, 42},
        {u"C:\\Help\\missing.pdf", FALSE, SE_ERR_FNF},
        {u"javascript:alert(1)", FALSE, SE_ERR_NOASSOC},
    };
    for (const Case& c : cases) {
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpFile = c.file;
        info.nShow = SW_SHOWNORMAL;
        // hProcess starts non-null, so the check below proves the call writes null even with
        // SEE_MASK_NOCLOSEPROCESS set.
        info.hProcess = reinterpret_cast<HANDLE>(1);
        EXPECT_EQ(ShellExecuteExW(&info), c.accepted);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(info.hInstApp), c.instApp);
        EXPECT_EQ(info.hProcess, nullptr) << "no new process is ever started";
    }
    SHELLEXECUTEINFOW wrong{};
    // A cbSize that does not match the structure is refused before anything is recorded.
    wrong.cbSize = 12;
    EXPECT_FALSE(ShellExecuteExW(&wrong));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    const auto records = hostwin::ShellExecutions();
    // Only the two accepted cases are recorded, in call order, so index 1 is the file opened from
    // disk.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].file, "C:\\Help\\FAQ.html");
    EXPECT_EQ(records[1].show, SW_SHOWNORMAL);
}

}  // namespace
