// The Windows half of Sxi::Shell: ShellExecuteW opens, the shell's link object saves the
// shortcut with each of its fields, and SHChangeNotify announces a new file.
#include "sxi/core/Shell.h"

#include <gtest/gtest.h>

#include "host/win/broadcast.h"

#include <string>

#include "host/sim/Machine.h"
#include "host/win/com.h"
#include "host/win/shchangenotify.h"
#include "host/win/shellexecute.h"
#include "host/win/shelllink.h"
#include "host/win/user.position.h"
#include "tests/host/win/LinkObject.h"

namespace {

namespace Shell = Sxi::Shell;

TEST(SxiShell, OpenHandsTheAddressOrDocumentToTheShell) {
    sim::ScopedMachine machine;
    machine->disk().WriteFile("C:\\Docs\\eula.html", "<html/>");
    // A missing file is refused before ShellExecuteW is called, which is why only two executions
    // are recorded.
    EXPECT_TRUE(Shell::Open("https://skyport.corvane.com/"));
    EXPECT_TRUE(Shell::Open("C:\\Docs\\eula.html"));
    EXPECT_FALSE(Shell::Open("C:\\Docs\\missing.html"));
    const auto opened = hostwin::ShellExecutions();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].file, "https://skyport.corvane.com/");
    EXPECT_EQ(opened[0].verb, "") << "the default verb";
    EXPECT_EQ(opened[0].show, SW_SHOWNORMAL);
    EXPECT_EQ(opened[1].file, "C:\\Docs\\eula.html");
}

TEST(SxiShell, CreateLinkWritesEveryGivenFieldOrAnswersTheFailingCall) {
    sim::ScopedMachine machine;
    machine->disk().WriteFile("C:\\app\\Setup.exe", "MZ");
    // The link is made through COM, so the apartment is initialized before CreateLink and released
    // at the end of the test.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(Shell::CreateLink("C:\\Users\\tester\\Desktop\\Setup.lnk", "C:\\app\\Setup.exe", "C:\\app\\setup.ico",
                                "Corvane Connect Setup"),
              S_OK);
    WCHAR text[MAX_PATH];
    int icon = -1;
    {
        hostwintest::LinkObject link;
        // A fresh link object loads the saved file and reads back the target, the description and
        // the icon, which is saved at index 0.
        ASSERT_EQ(link.File()->Load(u"C:\\Users\\tester\\Desktop\\Setup.lnk", STGM_READ), S_OK);
        link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
        EXPECT_EQ(std::u16string(text), u"C:\\app\\Setup.exe");
        link->GetDescription(text, MAX_PATH);
        EXPECT_EQ(std::u16string(text), u"Corvane Connect Setup");
        link->GetIconLocation(text, MAX_PATH, &icon);
        EXPECT_EQ(std::u16string(text), u"C:\\app\\setup.ico");
        EXPECT_EQ(icon, 0);
    }
    // Without an icon and a description the link has none.
    EXPECT_EQ(Shell::CreateLink("C:\\Users\\tester\\Desktop\\Setup.lnk", "https://skyport.corvane.com/", "", ""), S_OK);
    {
        hostwintest::LinkObject link;
        ASSERT_EQ(link.File()->Load(u"C:\\Users\\tester\\Desktop\\Setup.lnk", STGM_READ), S_OK);
        link->GetDescription(text, MAX_PATH);
        EXPECT_EQ(std::u16string(text), u"");
        link->GetIconLocation(text, MAX_PATH, &icon);
        EXPECT_EQ(std::u16string(text), u"");
    }
    // An address target is read back through hostwin::ShellLinkAddress rather than through
    // GetPath.
    EXPECT_EQ(hostwin::ShellLinkAddress(u"C:\\Users\\tester\\Desktop\\Setup.lnk"), "https://skyport.corvane.com/");

    // Failures come back as HRESULTs: the injected 0x8007000E from CoCreateInstance returns as
    // E_OUTOFMEMORY, and a denied CreateFileW while saving returns as E_ACCESSDENIED and leaves no
    // link file behind.
    machine->failures().Fail("CoCreateInstance", 0x8007000Eu, 1);
    EXPECT_EQ(Shell::CreateLink("C:\\a.lnk", "C:\\app\\Setup.exe", "", ""), E_OUTOFMEMORY);
    machine->failures().Fail("CreateFileW", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(Shell::CreateLink("C:\\a.lnk", "C:\\app\\Setup.exe", "", ""), E_ACCESSDENIED);
    EXPECT_FALSE(machine->disk().Exists("C:\\a.lnk"));
    CoUninitialize();
}

TEST(SxiShell, ANewFileIsAnnouncedByItsPath) {
    sim::ScopedMachine machine;
    // One announcement gives exactly one SHCNE_CREATE change with the path as a wide string, and
    // one SendNotifyMessageW broadcast of WM_WININICHANGE with both parameters zero.
    Shell::AnnounceCreatedFile("C:\\Users\\tester\\Desktop\\Corvane Skyport.txt");
    const auto changes = hostwin::ShellChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].eventId, SHCNE_CREATE);
    EXPECT_EQ(changes[0].flags, SHCNF_PATHW);
    EXPECT_EQ(changes[0].item1, "C:\\Users\\tester\\Desktop\\Corvane Skyport.txt");
    const auto broadcasts = hostwin::Broadcasts();
    ASSERT_EQ(broadcasts.size(), 1u);
    EXPECT_EQ(broadcasts[0].function, "SendNotifyMessageW");
    EXPECT_EQ(broadcasts[0].message, WM_WININICHANGE);
    EXPECT_EQ(broadcasts[0].wParam, 0u);
    EXPECT_EQ(broadcasts[0].lParam, 0);
}

}  // namespace
