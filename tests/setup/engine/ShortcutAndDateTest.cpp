// What the finalize step and the metrics ask of the platform through the engine: the shortcut to an
// address (CreateShellLink) and today's date in UTC (GetSystemTimeDateOnly).
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "host/sim/Scenario.h"
#include "setup/engine/ShellLink.h"
#include "setup/engine/SystemDate.h"
#include "tests/setup/engine/support/TestApplication.h"
#include "tests/support/Platform.h"
#if SXI_PLATFORM_WIN
#include "host/win/com.h"
#include "host/win/shelllink.h"
#endif

namespace {

using setuptest::Utf8;

TEST(CreateShellLink, SavesALinkToAnAddressAndReplacesAnOldOne) {
    platform::ScopedMachine machine;
#if SXI_PLATFORM_WIN
    const Sxi::String link("C:\\Users\\tester\\Desktop\\Corvane Skyport.lnk");
    // Before CoInitialize the call returns CO_E_NOTINITIALIZED, so setting up COM on the thread is
    // left to the caller.
    EXPECT_EQ(CreateShellLink(link, "https://skyport.corvane.com/", "", ""), CO_E_NOTINITIALIZED)
        << "the caller's thread brings COM";
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // A file already at the link path shows that saving replaces it instead of failing.
    machine->disk().WriteFile("C:\\Users\\tester\\Desktop\\Corvane Skyport.lnk", "an older file");
    EXPECT_EQ(CreateShellLink(link, "https://skyport.corvane.com/", "C:\\ProgramData\\Corvane\\vudo.ico", ""), S_OK);
    EXPECT_EQ(hostwin::ShellLinkAddress(link.Units()), "https://skyport.corvane.com/");
    // A folder that does not exist gives the failing call's Win32 path error, wrapped as an
    // HRESULT.
    EXPECT_EQ(CreateShellLink("C:\\No Such Folder\\x.lnk", "https://skyport.corvane.com/", "", "Skyport"),
              HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND))
        << "the failing call's code";
    // Marking the ShellLink class as missing on the simulated machine makes creation fail, and
    // that code is passed through unchanged.
    machine->libraries.missingComClasses.insert(hostwin::GuidText(CLSID_ShellLink));
    EXPECT_EQ(CreateShellLink(link, "https://skyport.corvane.com/", "", ""), REGDB_E_CLASSNOTREG);
    CoUninitialize();
#else
    // A web-location file; the failing call's errno value.
    const std::string link = "/Users/tester/Desktop/Corvane Skyport.webloc";
    // The older file checks replacement here too; success is 0, and the check looks for the
    // address inside a string element.
    platform::WriteMachineFile(*machine, link, "an older file");
    EXPECT_EQ(CreateShellLink(link.c_str(), "https://skyport.corvane.com/", "", ""), 0);
    EXPECT_NE(platform::ReadMachineFile(*machine, link).value_or("").find("<string>https://skyport.corvane.com/</string>"),
              std::string::npos);
    EXPECT_EQ(CreateShellLink("/No Such Folder/x.webloc", "https://skyport.corvane.com/", "", "Skyport"), ENOENT);
#endif
}

TEST(SystemDate, TodayInUtcWithoutItsTime) {
    platform::ScopedMachine machine;
    // The manual clock is one millisecond before UTC midnight, so the date must stay 1 May with
    // its time dropped, not rounded.
    sim::ApplyScenarioText(*machine, R"({"clock": {"mode": "manual", "utc": "2012-05-01T23:59:59.999Z"}})");
    const Sxi::DateTimeParts today = GetSystemTimeDateOnly().ToParts();
    EXPECT_EQ(today, Sxi::DateTimeParts(2012, 5, 1));
    EXPECT_EQ(Utf8(GetSystemTimeDateOnlyText()), "2012-05-01");
    // Advancing the clock by 1 crosses midnight, so the text moves to the next day.
    machine->clock().Advance(1);
    EXPECT_EQ(Utf8(GetSystemTimeDateOnlyText()), "2012-05-02");
}

}  // namespace
