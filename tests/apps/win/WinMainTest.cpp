// The process entry: its exit codes when the library, OLE or the theme fail, and a second start
// that wakes the running instance and ends with 1.
#include "apps/win/WinApplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/sim/Machine.h"
#include "host/win/messages.h"
#include "host/win/mitigations.h"
#include "host/win/sync.h"
#include "host/win/handles.h"
#include "host/win/windows.h"
#include "tests/apps/win/WinAppTest.h"

namespace {

class WinMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine->clock().UseManual(true);
        Write("lcid\\1033\\Setup.sui", wintest::kPages);
        Write("lcid\\1033\\SableDialogFrame.sui", wintest::kFrame);
    }
    void Write(const std::string& name, const std::string& text) {
        machine->disk().WriteFile(std::string(wintest::kResources) + "\\" + name, text);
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
