/*
 * Tests the operating system facts, user rights, computer facts, process paths and error texts on
 * a simulated machine. Use copies a Release into the machine's OS settings and then resets the
 * cached facts. OsKind and IsWow64 keep their first answers until that reset, so without it a case
 * would see the previous release. TearDown resets the facts again so that the next test starts
 * fresh. A failure given with a count of 1 hits only the next call of that function, and one
 * without a count lasts until cleared.
 */
#include "sxi/core/System.h"

#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "host/win/com.h"
#include "tests/sxi/win/system/TextSupport.h"

namespace {

using testsupport::Utf8;
namespace System = Sxi::System;

// A fresh machine of a given release; the process-wide caches start over with it.
struct Release {
    // The fields the machine reports for its release. is64Bit describes the machine, which a
    // 32-bit program sees through IsWow64.
    uint32_t major, minor, build, servicePack, productType;
    bool is64Bit;
};

class SxiSystem : public ::testing::Test {
protected:
    void Use(const Release& r) {
        machine->os.major = r.major;
        machine->os.minor = r.minor;
        machine->os.build = r.build;
        machine->os.servicePackMajor = r.servicePack;
        machine->os.productType = r.productType;
        machine->os.is64Bit = r.is64Bit;
        // Must follow the field writes; resetting first would let a fact be read again from
        // half-set values.
        System::ResetCachedFacts();
    }
    void TearDown() override { System::ResetCachedFacts(); }

    sim::ScopedMachine machine;
};

TEST_F(SxiSystem, KindsVersionsAndNamesOfConfiguredReleases) {
    struct Case {
        Release release;
        int kind;
        const char* version;
        const char* name;
    } cases[] = {
        {{5, 0, 2195, 4, 1, false}, 1, "5.0.4.0.2195", "Windows 2000 SP 4"},
        {{5, 1, 2600, 3, 1, false}, 2, "5.1.3.0.2600", "Windows XP SP 3"},
        {{5, 2, 3790, 2, 1, true}, 2, "5.2.2.0.3790", "Windows XP (64-bit) SP 2"},  // XP x64 runs us under Wow64
        {{5, 2, 3790, 2, 3, false}, 3, "5.2.2.0.3790", "Windows Server 2003 SP 2"},
        {{6, 0, 6002, 2, 1, false}, 4, "6.0.2.0.6002", "Windows Vista SP 2"},
        {{6, 0, 6002, 2, 3, true}, 5, "6.0.2.0.6002", "Windows Server 2008 (64-bit) SP 2"},
        {{6, 1, 7601, 1, 1, true}, 6, "6.1.1.0.7601", "Windows 7 (64-bit) SP 1"},
        {{6, 1, 7600, 0, 3, false}, 6, "6.1.0.0.7600", "Windows 7"},
        {{6, 2, 9200, 0, 1, true}, 7, "6.2.0.0.9200", "Windows 8 (64-bit)"},
        {{6, 3, 9600, 0, 1, true}, 0, "6.3.0.0.9600", "Windows (unsupported version) (64-bit)"},
        {{10, 0, 19045, 0, 1, false}, 0, "10.0.0.0.19045", "Windows (unsupported version)"},
    };
    for (const Case& c : cases) {
        Use(c.release);
        EXPECT_EQ(System::OsKind(), c.kind) << c.name;
        EXPECT_EQ(Utf8(System::OsVersion().ToString()), c.version) << c.name;
        EXPECT_EQ(Utf8(System::OsName()), c.name);
    }
    // OsNameText builds the name from the kind, version and bitness it is given. An unknown kind,
    // 9 or -1, gives the unsupported text, and a null version adds no service pack.
    EXPECT_EQ(Utf8(System::OsNameText(9, Sxi::OsVersion(), false)), "Windows (unsupported version)");
    EXPECT_EQ(Utf8(System::OsNameText(-1, Sxi::OsVersion(6, 1, 1, 0, 0), true)),
              "Windows (unsupported version) (64-bit) SP 1");
}

// Changing the machine does not change the cached answers. DetectOsKind asks again, so it reads
// minor 0 as Vista, and IsWow64 follows only after ResetCachedFacts.
TEST_F(SxiSystem, FactsAreCachedForTheProcess) {
    Use({6, 1, 7601, 1, 1, true});
    EXPECT_EQ(System::OsKind(), System::kOsWindows7);
    EXPECT_TRUE(System::IsWow64());
    machine->os.minor = 0;
    machine->os.is64Bit = false;
    EXPECT_EQ(System::OsKind(), System::kOsWindows7) << "kept from the first question";
    EXPECT_TRUE(System::IsWow64());
    EXPECT_EQ(System::DetectOsKind(), System::kOsWindowsVista) << "the computation itself asks again";
    System::ResetCachedFacts();
    EXPECT_FALSE(System::IsWow64());
}

TEST_F(SxiSystem, FailuresGiveNeutralAnswers) {
    // GetVersionExW fails on every call here. The kind is 0 and the version null, while the 64-bit
    // suffix, which comes from IsWow64, stays in the name.
    machine->failures().Fail("GetVersionExW", ERROR_ACCESS_DENIED);
    System::ResetCachedFacts();
    EXPECT_EQ(System::OsKind(), 0);
    EXPECT_TRUE(System::OsVersion().IsNull());
    EXPECT_EQ(Utf8(System::OsName()), "Windows (unsupported version) (64-bit)");
    machine->failures().ClearAll();
    // Without the function (an older release) the program is not under Wow64.
    machine->libraries.RemoveExport("kernel32.dll", "IsWow64Process");
    System::ResetCachedFacts();
    EXPECT_FALSE(System::IsWow64());
    // Bringing the export back isolates the next case, a call that exists but fails, which also
    // answers false.
    machine->libraries.missingExports.clear();
    machine->failures().Fail("IsWow64Process", ERROR_ACCESS_DENIED);
    System::ResetCachedFacts();
    EXPECT_FALSE(System::IsWow64());
}

// UserFullName falls back to the account name when the full name is empty or NetUserGetInfo fails.
TEST_F(SxiSystem, UserAndAdministratorRights) {
    machine->user.name = "anna";
    EXPECT_EQ(Utf8(System::UserName()), "anna");
    EXPECT_EQ(Utf8(System::UserFullName()), "anna") << "an account without a full name";
    machine->user.fullName = "Anna Lindqvist";
    EXPECT_EQ(Utf8(System::UserFullName()), "Anna Lindqvist");
    machine->failures().Fail("NetUserGetInfo", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(Utf8(System::UserFullName()), "anna");

    struct Case {
        Release release;
        bool admin, elevated;
        bool isAdmin, isElevatedAdmin;
    } cases[] = {
        {{5, 1, 2600, 3, 1, false}, true, false, true, true},  // XP: no token query
        {{6, 1, 7601, 1, 1, true}, true, true, true, true},
        {{6, 1, 7601, 1, 1, true}, true, false, false, false},  // a filtered token
        {{6, 1, 7601, 1, 1, true}, false, false, false, false},
        {{6, 3, 9600, 0, 1, true}, true, true, true, true},  // an unknown release asks no token, as before Vista
    };
    // Before Vista, and for a release after 6.2, membership alone decides both answers and no
    // token is opened. On Windows 7 both answers need an elevated token, so a filtered token gives
    // false for both.
    for (const Case& c : cases) {
        Use(c.release);
        // The count is taken after Use and before the queries, so only this case's token openings
        // are compared.
        int tokenQueries = machine->failures().Calls("OpenProcessToken");
        machine->user.isAdministrator = c.admin;
        machine->user.isElevated = c.elevated;
        EXPECT_EQ(System::IsUserAdmin(), c.isAdmin) << c.release.major << c.admin << c.elevated;
        EXPECT_EQ(System::IsElevatedAdmin(), c.isElevatedAdmin) << c.release.major << c.admin << c.elevated;
        if (c.release.major == 5) {
            EXPECT_EQ(machine->failures().Calls("OpenProcessToken"), tokenQueries) << "no token query before Vista";
        }
    }
    Use({6, 1, 7601, 1, 1, true});
    // A token that cannot be opened counts as not elevated, and a failed GetUserNameW gives an
    // empty name.
    machine->failures().Fail("OpenProcessToken", ERROR_ACCESS_DENIED);
    EXPECT_FALSE(System::IsElevatedAdmin());
    machine->failures().Fail("GetUserNameW", ERROR_ACCESS_DENIED);
    EXPECT_EQ(Utf8(System::UserName()), "");
}

// The facts come from a management query. SystemType reads the machine's own text, and an empty
// serial number arrives as a null value and yields empty text. Each query balances its own COM
// initialisation, so the count stays 0.
TEST_F(SxiSystem, ComputerFactsFromTheManagementService) {
    machine->computer.manufacturer = "Contoso Computers";
    machine->computer.model = "HomeDesk 200";
    machine->computer.serialNumber = "";
    EXPECT_EQ(Utf8(System::Manufacturer()), "Contoso Computers");
    EXPECT_EQ(Utf8(System::Model()), "HomeDesk 200");
    EXPECT_EQ(Utf8(System::SystemType()), "x64-based PC");
    EXPECT_EQ(Utf8(System::SerialNumber()), "") << "a null value is not a text";
    EXPECT_EQ(hostwin::ComInitCount(), 0) << "COM is uninitialised after each query";

    // A failed ExecQuery gives empty text and still uninitialises COM.
    machine->failures().Fail("IWbemServices::ExecQuery", 0x80041017u, 1);
    EXPECT_EQ(Utf8(System::Model()), "");
    EXPECT_EQ(hostwin::ComInitCount(), 0);
    // A thread already in another apartment kind: nothing is asked and nothing uninitialised.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(Utf8(System::Model()), "");
    EXPECT_EQ(hostwin::ComInitCount(), 1);
    CoUninitialize();
}

// ProcessPath gives empty text for an ended process or an unknown id.
TEST_F(SxiSystem, ProcessAndErrorTexts) {
    auto& processes = machine->State<sim::Processes>();
    processes.SetOwnPath("C:\\Program Files (x86)\\Corvane\\Setup.exe");
    EXPECT_EQ(System::ProcessId(), processes.OwnId());
    EXPECT_EQ(Utf8(System::ProcessPath(System::ProcessId())), "C:\\Program Files (x86)\\Corvane\\Setup.exe");
    uint32_t tool = processes.Start("C:\\Windows\\System32\\netsh.exe");
    EXPECT_EQ(Utf8(System::ProcessPath(tool)), "C:\\Windows\\System32\\netsh.exe");
    processes.End(tool, 0);
    EXPECT_EQ(Utf8(System::ProcessPath(tool)), "") << "an ended process cannot be opened";
    EXPECT_EQ(Utf8(System::ProcessPath(0x7FFF0)), "");

    // SystemErrorText looks up the system message: an HRESULT that wraps Win32 error 5 gives the
    // same text as 5, and an unknown code gives empty text.
    EXPECT_EQ(Utf8(System::SystemErrorText(5, Sxi::Locale())), "Access is denied.");
    EXPECT_EQ(Utf8(System::SystemErrorText(2, Sxi::Locale(1033))), "The system cannot find the file specified.");
    EXPECT_EQ(Utf8(System::SystemErrorText(0x80070005u, Sxi::Locale())), "Access is denied.");
    EXPECT_EQ(Utf8(System::SystemErrorText(0xDEAD, Sxi::Locale())), "");
    EXPECT_EQ(Utf8(System::SystemErrorText(5, Sxi::Locale(1041))), "") << "a language the machine lacks";
}

}  // namespace
