// The Windows helpers around a relaunch: HRESULTs of Win32 errors, their English texts, the
// Base64 form of a text, and the start of a new copy of the program with its switches.
#include <gtest/gtest.h>

#include <atomic>

#include <cstdint>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Tools.h"
#include "host/win/foregroundrights.h"
#include "setup/win/WinBase64.h"
#include "setup/win/WinErrors.h"
#include "setup/win/WinLaunchSetup.h"
#include "sxi/core/ByteArray.h"
#include "tests/support/RealTime.h"

namespace {

std::string LaunchUtf8(const Sxi::String& text) {
    const Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

TEST(WinLaunchHelpers, HresultsOfWin32Errors) {
    const struct {
        int32_t error;
        uint32_t hresult;
    } cases[] = {
        {5, 0x80070005u}, {0, 0}, {2, 0x80070002u}, {1460, 0x800705B4u},
        {0x12345, 0x80072345u},         // only the low 16 bits
        {static_cast<int32_t>(0x80004005u), 0x80004005u},  // already an HRESULT
    };
    for (const auto& c : cases) EXPECT_EQ(static_cast<uint32_t>(HresultFromWin32(c.error)), c.hresult) << c.error;
}

TEST(WinLaunchHelpers, Base64OfTheUtf8Bytes) {
    // RFC 4648's vectors, and a text whose UTF-8 form is longer than its UTF-16 length.
    const struct {
        const char16_t* text;
        const char* base64;
    } cases[] = {
        {u"", ""}, {u"f", "Zg=="}, {u"fo", "Zm8="}, {u"foo", "Zm9v"}, {u"foob", "Zm9vYg=="},
        {u"foobar", "Zm9vYmFy"}, {u"\u00E9\u00E9\u00E9", "w6nDqcOp"}, {u"\u20AC", "4oKs"},
    };
    for (const auto& c : cases) EXPECT_EQ(LaunchUtf8(Base64OfUtf8(Sxi::String(c.text))), c.base64) << c.base64;
}

TEST(WinLaunchHelpers, ANewCopyStartsWithItsSwitchesAndMayTakeTheForeground) {
    // The new copy runs until the test has looked: the foreground can only be lent to a process
    // that still runs. (Declared before the machine, which outlives the copy's thread.)
    std::atomic<bool> released{false};
    sim::ScopedMachine machine;
    machine->State<sim::Tools>().Register("C:\\Temp\\Corvane\\Setup.1\\Setup.exe", [&released](sim::ToolRun&) {
        testsupport::WaitUntil([&released] { return released.load(); });
        return 0u;
    });
    EXPECT_EQ(LaunchSetupExecutable(u"C:\\Temp\\Corvane\\Setup.1\\Setup.exe", true, Sxi::Locale(1031)), 0);
    // The new process runs on a thread of its own; its start is logged as it begins.
    std::vector<sim::ToolLogEntry> log;
    testsupport::WaitUntil([&] { return !(log = machine->State<sim::Tools>().Log()).empty(); });
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().commandLine, "\"C:\\Temp\\Corvane\\Setup.1\\Setup.exe\" -lcid 1031 -isupdate");
    EXPECT_EQ(log.back().arguments, (std::vector<std::string>{"-lcid", "1031", "-isupdate"}));
    EXPECT_EQ(hostwin::ForegroundAllowances().size(), 1u);
    released = true;

    EXPECT_EQ(LaunchUtf8(SetupCommandLine(u"C:\\x\\Setup.exe", false, Sxi::Locale(1033))),
              "\"C:\\x\\Setup.exe\" -lcid 1033");
    EXPECT_EQ(static_cast<uint32_t>(LaunchSetupExecutable(u"C:\\missing\\Setup.exe", false, Sxi::Locale(1033))),
              0x80070002u);
    EXPECT_EQ(hostwin::ForegroundAllowances().size(), 1u) << "nothing lent for a launch that failed";
    EXPECT_FALSE(GetWin32ErrorText(2, 1033).IsEmpty());
    machine->failures().Fail("CreateProcessW", 5, 1);
    EXPECT_EQ(static_cast<uint32_t>(LaunchSetupExecutable(u"C:\\Temp\\Corvane\\Setup.1\\Setup.exe", false, Sxi::Locale(1033))),
              0x80070005u);
}

}  // namespace
