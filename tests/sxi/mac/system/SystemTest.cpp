// Sxi::System on the Mac: the release and its kind, the platform's properties, the user.
#include "sxi/mac/system/MacSystem.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "host/sim/MacRegistry.h"
#include "sxi/core/OsVersion.h"
#include "tests/sxi/mac/system/MacMachine.h"

namespace {

using Sxi::String;
namespace System = Sxi::System;

class MacSystem : public mactest::MacMachine {};

TEST_F(MacSystem, KindsNamesAndVersionsOfReleases) {
    struct Case {
        uint32_t major, minor, bugFix;
        int kind;
        const char* name;
    };
    // Versions below 10.4, and versions before 10, get kind 0 and the unsupported name with the
    // bug-fix number appended. 10.11.6 reports kind 8 and the name 10.8.6, with its own bug-fix,
    // while OsVersion still gives 10.11.6.
    const Case cases[] = {
        {10, 3, 9, 0, "Mac OS (unsupported version).9"}, {10, 4, 11, 4, "Mac OS X 10.4.11"},
        {10, 5, 8, 5, "Mac OS X 10.5.8"},                {10, 6, 8, 6, "Mac OS X 10.6.8"},
        {10, 8, 5, 8, "Mac OS X 10.8.5"},                {10, 11, 6, 8, "Mac OS X 10.8.6"},
        {9, 2, 2, 0, "Mac OS (unsupported version).2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine->os.major = c.major;
        machine->os.minor = c.minor;
        // Here the simulated machine's build field carries the bug-fix number.
        machine->os.build = c.bugFix;
        // Facts are cached after the first read, so they must be dropped for each case; otherwise
        // every case would see the first release.
        System::ResetCachedFacts();
        EXPECT_EQ(System::OsKind(), c.kind);
        EXPECT_EQ(System::OsVersion(), Sxi::OsVersion(c.major, c.minor, c.bugFix, 0, 0));
        EXPECT_EQ(System::OsName(), String(c.name));
    }
    // With kind 12, only the bug-fix number 3 shows up, inside the unsupported text.
    EXPECT_EQ(System::OsNameText(12, Sxi::OsVersion(10, 12, 3, 0, 0), false), String("Mac OS (unsupported version).3"));
    // FromKind turns a kind and a bug-fix number back into a version. Kind 6 with 8 gives 10.6.8,
    // while kind 9, which no release above yields, gives 0.0 with only the bug-fix 1.
    EXPECT_EQ(Sxi::OsVersion::FromKind(6, 8, 0), Sxi::OsVersion(10, 6, 8, 0, 0));
    EXPECT_EQ(Sxi::OsVersion::FromKind(9, 1, 0), Sxi::OsVersion(0, 0, 1, 0, 0));
    // On this machine IsWow64 answers false.
    EXPECT_FALSE(System::IsWow64());

    // Kept once read: a later change of the machine is not seen.
    machine->os.major = 10;
    // The last case left 9.2.2 cached, so setting major to 10 changes neither the kind 0 nor the
    // version.
    EXPECT_EQ(System::OsKind(), 0);
    EXPECT_EQ(System::OsVersion(), Sxi::OsVersion(9, 2, 2, 0, 0));
    // With Gestalt failing and the cache cleared, no release can be read: the kind is 0, the
    // version is null, and the selector asked for gives 0.
    machine->failures().Fail("Gestalt", static_cast<uint32_t>(-50));
    System::ResetCachedFacts();
    EXPECT_EQ(System::OsKind(), 0);
    EXPECT_TRUE(System::OsVersion().IsNull());
    EXPECT_EQ(System::GestaltValue(0x73797331), 0);
    // Lifting the Gestalt failure lets the machine answer normally again.
    machine->failures().Clear("Gestalt");
}

TEST_F(MacSystem, TheFirstVersionReadIsOneAnswerForEveryThread) {
    // major keeps the machine's default, which the expected 10.7.5 shows is 10. No reset is done,
    // so the eight threads make the first read between them.
    machine->os.minor = 7;
    machine->os.build = 5;
    std::vector<Sxi::OsVersion> seen(8);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, so the vector needs no lock.
    for (auto& slot : seen) threads.emplace_back([&slot] { slot = System::OsVersion(); });
    for (auto& thread : threads) thread.join();
    // Whichever thread reads first, all eight get the same version.
    for (const auto& version : seen) EXPECT_EQ(version, Sxi::OsVersion(10, 7, 5, 0, 0));
}

TEST_F(MacSystem, PlatformPropertiesAreTextOrNulEndedData) {
    machine->computer.manufacturer = "Apple Inc.";
    machine->computer.model = "iMac11,2";
    machine->computer.serialNumber = "W80311AB5PF";
    auto& registry = machine->State<sim::MacRegistry>();
    // Platform properties come from the platform entry of the simulated registry, and a string
    // value is answered as it is.
    registry.platform["product-name"] = sim::PlistValue::String("iMac");
    registry.platform["odd"] = sim::PlistValue::Integer(3);
    registry.platform["empty"] = sim::PlistValue::Data("");
    registry.platform["no-nul"] = sim::PlistValue::Data("ab");
    EXPECT_EQ(System::Manufacturer(), String("Apple Inc."));
    EXPECT_EQ(System::Model(), String("iMac11,2"));
    EXPECT_EQ(System::SerialNumber(), String("W80311AB5PF"));
    EXPECT_EQ(System::ProductName(), String("iMac"));
    // An integer, an empty data value and a missing key all give an empty String. Data without a
    // closing NUL is still read as its two bytes.
    EXPECT_EQ(System::PlatformProperty(String("odd")), String());
    EXPECT_EQ(System::PlatformProperty(String("empty")), String());
    EXPECT_EQ(System::PlatformProperty(String("no-nul")), String("ab"));
    EXPECT_EQ(System::PlatformProperty(String("missing")), String());
    // Without the registry root no property can be read, so Model answers an empty String here.
    registry.rootPresent = false;
    EXPECT_EQ(System::Model(), String());
}

TEST_F(MacSystem, TheUserAndTheAdministratorTest) {
    // The default simulated user has only a short name, counts as an administrator, and runs
    // neither as root nor elevated.
    EXPECT_EQ(System::UserName(), String("tester"));
    EXPECT_EQ(System::UserFullName(), String("tester")) << "no full name: the short one";
    EXPECT_TRUE(System::IsUserAdmin());
    EXPECT_FALSE(System::IsRunningAsRoot());
    EXPECT_FALSE(System::IsElevatedAdmin());

    struct Case {
        const char* name;
        uint32_t uid, primary;
        bool listed;
        bool admin;
    };
    // Members through the primary group count; names outside ASCII compare as UTF-8.
    const Case cases[] = {
        {"claire", 502, 20, true, true},
        {"dora", 503, 80, false, true},
        {"emil", 504, 20, false, false},
        {"j\xC3\xB6rg", 505, 20, true, true},
    };
    // listed says whether the user is entered in the admin group. The case with primary group 80
    // is admin though unlisted, and the last case has a name with a two-byte UTF-8 letter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        identity().AddUser({c.name, c.uid, c.primary, std::string("Full ") + c.name, std::string("/Users/") + c.name},
                           c.listed);
        // The facts are read, changed and written back, so the process keeps all its other facts.
        sim::MacProcessFacts facts = processes().Facts(own());
        // The real and effective ids are set alike, so whichever ones the library reads give the
        // case's user.
        facts.uid = facts.euid = c.uid;
        facts.gid = facts.egid = c.primary;
        processes().SetFacts(own(), facts);
        // Each user was added with "Full " before the name as the full name, and the library
        // returns that instead of the short name.
        EXPECT_EQ(System::UserName(), String::FromUtf8(c.name));
        EXPECT_EQ(System::UserFullName(), String("Full ") + String::FromUtf8(c.name));
        EXPECT_EQ(System::IsUserAdmin(), c.admin);
    }
}

TEST_F(MacSystem, RootAndTheDebugger) {
    EXPECT_FALSE(System::IsDebuggerAttached());
    // traced marks the process as being under a debugger, and euid 0 makes it run as root.
    sim::MacProcessFacts facts = processes().Facts(own());
    facts.traced = true;
    facts.euid = 0;
    processes().SetFacts(own(), facts);
    EXPECT_TRUE(System::IsDebuggerAttached());
    EXPECT_TRUE(System::IsRunningAsRoot());
    EXPECT_FALSE(System::IsElevatedAdmin()) << "the group is not root's";
    // With the sysctl query failing once, the debugger check answers false instead of the traced
    // state.
    machine->failures().Fail("sysctl", 1, 1);
    EXPECT_FALSE(System::IsDebuggerAttached());
}

}  // namespace
