/*
 * Tests loading Mac machines from scenarios. It checks the two shipped files, mac106 and mac1011,
 * against their release, console user, time zone, admin membership, temporary folder and bundled
 * program. It also checks each Mac section of scenario text, namely users and groups, the
 * program's process facts, volumes and files, and the error message for each kind of bad input.
 * Each case builds a new ScopedMachine from the scenario and reads back the identity, process,
 * disk and property-list state it produced.
 */
#include <gtest/gtest.h>

#include "host/sim/MacDisk.h"
#include "host/sim/MacIdentity.h"
#include "host/sim/MacLayout.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/Processes.h"
#include "host/sim/PropertyList.h"
#include "host/sim/Scenario.h"

namespace {

TEST(SimMacScenario, ShippedMacsLoad) {
    struct Case {
        const char* name;
        // These are compared with os.minor and os.build; the major version is 10 for every case.
        uint32_t minor, bugfix;
        const char* console;
        bool consoleIsAdmin;
        const char* zone;
        const char* tempEnd;
    } cases[] = {
        {"mac106", 6, 8, "anna", true, "Europe/Berlin", "/-Tmp-"},
        {"mac1011", 11, 6, "ben", false, "Australia/Sydney", "/T"},
    };
    for (const Case& c : cases) {
        sim::ScopedMachine machine(sim::LoadScenarioFile(sim::NamedScenarioFile(c.name)));
        EXPECT_EQ(machine->os.kind, sim::OsKind::Mac) << c.name;
        EXPECT_EQ(machine->os.major, 10u) << c.name;
        EXPECT_EQ(machine->os.minor, c.minor) << c.name;
        EXPECT_EQ(machine->os.build, c.bugfix) << c.name;
        const sim::MacIdentity& identity = machine->State<sim::MacIdentity>();
        EXPECT_EQ(identity.consoleUser, c.console) << c.name;
        EXPECT_EQ(identity.timeZoneName, c.zone) << c.name;
        EXPECT_TRUE(machine->timeZone.HasDaylightSaving()) << c.name;
        const sim::MacGroup* admin = identity.Group("admin");
        // Whether the console user is an administrator is read from the admin group's member list.
        bool listed = std::find(admin->members.begin(), admin->members.end(), c.console) != admin->members.end();
        EXPECT_EQ(listed, c.consoleIsAdmin) << c.name;
        std::string temp = sim::MacUserTempFolder(*machine, identity.Console());
        // Only the last part of the temporary folder is compared, and it differs between the two
        // releases.
        EXPECT_EQ(temp.substr(temp.rfind('/')), c.tempEnd) << c.name;

        sim::Processes& table = machine->State<sim::Processes>();
        // Both scenarios give the program under test process id 212 and the same bundle
        // executable, with mode 0755.
        EXPECT_EQ(table.OwnId(), 212u) << c.name;
        EXPECT_EQ(machine->ExecutablePath(), "/Applications/Setup.app/Contents/MacOS/Setup") << c.name;
        sim::MacDisk& disk = machine->State<sim::MacDisk>();
        EXPECT_EQ(disk.Node(machine->ExecutablePath())->mode & 0777, 0755u) << c.name;
        // The bundle's Info.plist is parsed as XML and must carry CFBundleVersion "100".
        auto info = sim::ReadPlistXml(*disk.ReadFile("/Applications/Setup.app/Contents/Info.plist"));
        ASSERT_TRUE(info.value) << c.name;
        EXPECT_EQ(info.value->Find("CFBundleVersion")->text, "100") << c.name;
        EXPECT_EQ(disk.Node("/Users/" + std::string(c.console) + "/Desktop")->uid, 501u) << c.name;
    }
    // mac1011 also lists a user who is not the console user; that user still gets a home folder,
    // owned by uid 502.
    sim::ScopedMachine machine(sim::LoadScenarioFile(sim::NamedScenarioFile("mac1011")));
    auto claire = machine->State<sim::MacDisk>().Node("/Users/claire");
    ASSERT_TRUE(claire) << "a user of the scenario gets a home";
    EXPECT_EQ(claire->uid, 502u);
}

TEST(SimMacScenario, MacSectionsSetUsersTheProgramVolumesAndFiles) {
    sim::ScopedMachine machine;
    // "SHELL": null removes that variable, umask is an octal string and egid may be a group name.
    // The link target is relative to its folder, and a "plist" value is stored as an XML property
    // list. "absent" removes a standard folder or keeps a name from existing.
    sim::ApplyScenarioText(*machine, R"({
        "os": {"kind": "mac", "version": "10.5.8"},
        "mac": {"users": [{"name": "dan", "uid": 503}], "groups": [{"name": "lab", "gid": 600, "members": ["dan"]}],
                "consoleUser": "dan"},
        "macProcess": {"executablePath": "/Applications/Tools/Tool", "euid": 0, "egid": "wheel", "umask": "077",
                       "cwd": "/Users/dan", "environment": {"LANG": "de_DE.UTF-8", "SHELL": null}},
        "macVolumes": {"Stick": {"host": "stick", "bsdName": "disk2s1"}},
        "macFiles": {
            "/Users/dan/notes.txt": {"text": "hi", "mode": "0600", "owner": "dan", "group": "lab"},
            "/Users/dan/latest": {"link": "notes.txt"},
            "/Users/dan/Settings.plist": {"plist": {"Count": 3, "Ratio": 0.5, "Names": ["a"]}},
            "/Volumes/Stick/readme": "on the stick",
            "/Library/Locked": {"text": "", "locked": true},
            "/Library/PrivilegedHelperTools": {"absent": true},
            "/Library/NeverThere": {"absent": true}
        }
    })");
    const sim::MacIdentity& identity = machine->State<sim::MacIdentity>();
    EXPECT_EQ(identity.Console().uid, 503u);
    // The console user's groups hold 20 as well as the 600 from lab, where the user is listed.
    EXPECT_EQ(identity.GroupsOf(identity.Console()), (std::vector<uint32_t>{20, 600}));
    sim::MacProcesses& processes = machine->State<sim::MacProcesses>();
    sim::MacProcessFacts facts = processes.Facts(machine->State<sim::Processes>().OwnId());
    EXPECT_EQ(facts.uid, 503u);
    EXPECT_EQ(facts.euid, 0u);
    // The group name "wheel" was turned into gid 0.
    EXPECT_EQ(facts.egid, 0u);
    EXPECT_EQ(facts.umask, 077u);
    EXPECT_EQ(facts.cwd, "/Users/dan");
    EXPECT_NE(std::find(facts.environment.begin(), facts.environment.end(), "LANG=de_DE.UTF-8"), facts.environment.end());
    EXPECT_TRUE(std::none_of(facts.environment.begin(), facts.environment.end(),
                             [](const std::string& v) { return v.rfind("SHELL=", 0) == 0; }));
    sim::MacDisk& disk = machine->State<sim::MacDisk>();
    auto notes = disk.Node("/Users/dan/notes.txt");
    EXPECT_EQ(notes->mode & 07777, 0600u);
    EXPECT_EQ(notes->gid, 600u);
    EXPECT_EQ(disk.ReadFile("/Users/dan/latest"), "hi");
    auto settings = sim::ReadPlistXml(*disk.ReadFile("/Users/dan/Settings.plist"));
    ASSERT_TRUE(settings.value);
    EXPECT_EQ(settings.value->Find("Count")->integer, 3);
    // The volume's file is found with other case, like any Mac path.
    EXPECT_EQ(disk.ReadFile("/Volumes/stick/README"), "on the stick");
    EXPECT_TRUE(disk.Node("/Library/Locked")->locked);
    EXPECT_FALSE(disk.Node("/Library/PrivilegedHelperTools")) << "a standard folder taken away";
    EXPECT_FALSE(disk.Node("/Library/NeverThere"));
    // The file at executablePath is made even though macFiles does not list it.
    EXPECT_TRUE(disk.Node("/Applications/Tools/Tool")) << "the program's own file is made";
}

TEST(SimMacScenario, MistakesAreNamed) {
    struct Case {
        const char* text;
        const char* what;
    } cases[] = {
        {R"({"mac": {"timeZone": "Mars/Olympus"}})", "unknown time zone"},
        {R"({"mac": {"consoleUser": "zed"}})", "unknown console user"},
        {R"({"macProcess": {"euid": "zed"}})", "unknown user"},
        {R"({"macFiles": {"/x": {"text": "", "mode": "0x9"}}})", "is not octal"},
        {R"({"macFiles": {"relative": "x"}})", "not a full Mac path"},
    };
    // Each text must throw ScenarioError with a message containing the expected phrase; if nothing
    // is thrown, the case fails.
    for (const Case& c : cases) {
        sim::ScopedMachine machine;
        try {
            sim::ApplyScenarioText(*machine, c.text);
            ADD_FAILURE() << c.text;
        } catch (const sim::ScenarioError& error) {
            EXPECT_NE(std::string(error.what()).find(c.what), std::string::npos) << error.what();
        }
    }
}

}  // namespace
