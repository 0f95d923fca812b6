// The process entry: its exit codes when the library, OLE or the theme fail, and a second start
// that wakes the running instance and ends with 1.
#include "apps/win/WinApplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/sim/Machine.h"
#include "host/sim/SystemUpdates.h"
#include "host/win/library.h"
#include "host/win/messages.h"
#include "host/win/mitigations.h"
#include "host/win/sync.h"
#include "host/win/handles.h"
#include "host/win/windows.h"
#include "sui/win/core/Theme.h"
#include "tests/apps/win/WinAppTest.h"

namespace {

class WinMainTest : public ::testing::Test {
protected:
    void SetUp() override { Prepare(*machine); }
    // The program's resources without its theme: a run ends early, with E_FAIL.
    static void Prepare(sim::Machine& computer) {
        computer.clock().UseManual(true);
        computer.disk().WriteFile(std::string(wintest::kResources) + "\\lcid\\1033\\Setup.sui", wintest::kPages);
        computer.disk().WriteFile(std::string(wintest::kResources) + "\\lcid\\1033\\SableDialogFrame.sui", wintest::kFrame);
    }
    int Run(const char16_t* commandLine) {
        std::u16string line(commandLine);
        return WinMain(nullptr, nullptr, line.data(), 1);
    }
    sim::ScopedMachine machine;
};

TEST_F(WinMainTest, AMissingThemeEndsTheRunWithEFailAndNoWindow) {
    EXPECT_EQ(static_cast<uint32_t>(Run(u"Setup.exe -lcid 1033")), 0x80004005u);
    EXPECT_TRUE(hostwin::TopLevelWindows().empty()) << "nothing left open";
    // The log says why.
    std::string logs;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(*machine->disk().DriveFolder('C')))
        if (entry.is_regular_file() && entry.path().extension() == ".log") {
            std::ifstream in(entry.path(), std::ios::binary);
            logs.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    EXPECT_NE(logs.find("Could not load theme file"), std::string::npos) << logs;
    const hostwin::ProcessMitigations mitigations = hostwin::ProcessMitigationState();
    EXPECT_TRUE(mitigations.depEnabled);
    EXPECT_TRUE(mitigations.terminateOnHeapCorruption);
}

// The program runs elevated from the folder it was downloaded to. A library it loads by name that
// is not one of the system's known libraries, planted there, is not loaded where the system can
// limit the search to its own folder; XP, and Vista and 7 without the update, still search the
// program's folder first.
TEST_F(WinMainTest, ALibraryPlantedBesideTheProgramIsNotLoadedWhereTheSystemAllows) {
    const struct {
        const char* what;
        uint32_t major, minor;
        bool update, plantLoaded;
    } cases[] = {
        {"Windows 7 with the update", 6, 1, true, false},
        {"Windows 8", 6, 2, false, false},
        {"Windows 7 without the update", 6, 1, false, true},
        {"Windows XP", 5, 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::ScopedMachine computer;
        Prepare(*computer);
        computer->os.major = c.major;
        computer->os.minor = c.minor;
        if (c.update) computer->State<sim::SystemUpdates>().Install("KB2533623");
        const std::string program = computer->ExecutablePath();
        const std::string plant = program.substr(0, program.find_last_of('\\')) + "\\uxtheme.dll";
        computer->disk().WriteFile(plant, "planted");
        EXPECT_EQ(static_cast<uint32_t>(Run(u"Setup.exe -lcid 1033")), 0x80004005u);
        // The theme library as the framework loads it when it first draws.
        ASSERT_TRUE(SuiInitialize(false));
        AreThemesActive();
        SuiUninitialize();
        std::string from;
        for (const hostwin::LibraryLoad& load : hostwin::LibraryLoads())
            if (load.name == "uxtheme.dll") from = load.path;
        EXPECT_EQ(from == plant, c.plantLoaded) << from;
        EXPECT_FALSE(from.empty());
    }
}

TEST_F(WinMainTest, OleFailingIsTheExitCode) {
    machine->failures().Fail("OleInitialize", 0x8007000Eu, 1);
    EXPECT_EQ(static_cast<uint32_t>(Run(u"Setup.exe")), 0x8007000Eu);
}

TEST_F(WinMainTest, ASecondStartWakesTheFirstAndEndsWithOne) {
    // The first instance: its mutex and its listener window.
    HANDLE first = CreateMutexW(nullptr, TRUE, u"Global\\{720FB1FF-9101-4CFE-A7AE-E1421B05918A}");
    ASSERT_NE(first, nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.lpszClassName = WinApplication::kListenerClass;
    RegisterClassExW(&windowClass);
    HWND listener = CreateWindowExW(0, WinApplication::kListenerClass, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(listener, nullptr);

    EXPECT_EQ(Run(u"Setup.exe"), 1);
    MSG message{};
    bool woken = false;
    while (PeekMessageW(&message, listener, 0, 0, PM_REMOVE))
        woken = woken || message.message == WinApplication::GetShowYourselfMessage();
    EXPECT_TRUE(woken);
    DestroyWindow(listener);
    ReleaseMutex(first);
    CloseHandle(first);
}

}  // namespace
