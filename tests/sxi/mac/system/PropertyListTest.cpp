// Property lists on the Mac: parsing, settings files that survive failed writes and unreadable
// contents, the settings document, and the system profile.
#include "sxi/mac/system/PropertyList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/PropertyList.h"
#include "sxi/core/Trace.h"
#include "sxi/mac/system/CFHolder.h"
#include "sxi/mac/system/Dictionary.h"
#include "tests/sxi/mac/system/MacMachine.h"
#include "tests/sxi/mac/system/MacTraces.h"

namespace {

using Sxi::String;
using Sxi::MacOsX::CFHolder;
using Sxi::MacOsX::Dictionary;
using Sxi::MacOsX::PropertyListFile;

// A folder the tests never create, so the first setter must make every missing folder on the path.
const std::string kFolder = "/Users/tester/Library/Application Support/Corvane";
const std::string kPath = kFolder + "/settings.plist";

class MacPropertyList : public mactest::MacMachine {
protected:
    // Returns nothing for a missing file, so tests can check that a temporary or aside file is
    // absent.
    std::optional<std::string> Read(const std::string& path) { return disk().ReadFile(path); }
    // Missing and unreadable files come back as distinct marker strings, so a failed comparison
    // shows which case occurred instead of an empty value.
    sim::PlistValue Parsed(const std::string& path) {
        auto bytes = Read(path);
        if (!bytes) return sim::PlistValue::String("missing");
        auto result = sim::ReadPlistXml(*bytes);
        return result.value ? *result.value : sim::PlistValue::String("unreadable");
    }
};

TEST_F(MacPropertyList, ASetterOnAMissingPathMakesTheFoldersAndAOneKeyFile) {
    EXPECT_TRUE(PropertyListFile::SetString(String(kPath.c_str()), String("Language"), String("de")));
    EXPECT_EQ(Parsed(kPath), sim::PlistValue::Dictionary({{"Language", sim::PlistValue::String("de")}}));
    EXPECT_EQ(PropertyListFile::GetString(String(kPath.c_str()), String("Language"), String()), String("de"));
    // Saves go through a ".saving" file next to the target, which must be gone after success.
    EXPECT_FALSE(Read(kPath + ".saving")) << "no temporary file is left";
}

TEST_F(MacPropertyList, AFailedSaveKeepsTheFileAndTheOldValue) {
    // Passing true creates the file when it is missing.
    PropertyListFile file = PropertyListFile::Load(String(kPath.c_str()), true);
    ASSERT_FALSE(file.IsNull());
    ASSERT_TRUE(file.SetString(String("Name"), String("old")));
    ASSERT_TRUE(file.SetInt(String("Count"), 3));
    const std::string before = *Read(kPath);

    struct Case {
        const char* point;
        int error;
    };
    // Every failure point listed is made to fail once, by name, for each of the three operations.
    // Each time the file must stay byte for byte as it was, and the in-memory value must roll
    // back.
    for (Case c : {Case{"write", ENOSPC}, Case{"fsync", EIO}, Case{"renameat", EACCES}, Case{"openat", EDQUOT},
                   Case{"open", EMFILE}, Case{"fchmod", EIO}}) {
        SCOPED_TRACE(c.point);
        machine->failures().Fail(c.point, static_cast<uint32_t>(c.error), 1);
        EXPECT_FALSE(file.SetString(String("Name"), String("new")));
        EXPECT_EQ(*Read(kPath), before) << "byte for byte";
        EXPECT_EQ(file.GetString(String("Name")), String("old")) << "the old value is back in memory";
        EXPECT_FALSE(Read(kPath + ".saving"));
        // The failure is re-armed before each operation, because a count of 1 is used up by the
        // first failing save.
        machine->failures().Fail(c.point, static_cast<uint32_t>(c.error), 1);
        EXPECT_FALSE(file.RemoveKey(String("Count")));
        EXPECT_EQ(file.GetInt(String("Count")), 3);
        machine->failures().Fail(c.point, static_cast<uint32_t>(c.error), 1);
        EXPECT_FALSE(file.SetInt(String("Fresh"), 1));
        // A key added by a failed save is removed again, not left only in memory.
        EXPECT_FALSE(file.HasKey(String("Fresh"))) << "a new key goes again";
    }
    // Once no failure is armed, the same change saves, and a fresh load sees it.
    EXPECT_TRUE(file.SetString(String("Name"), String("new")));
    EXPECT_EQ(PropertyListFile::Load(String(kPath.c_str()), false).GetString(String("Name")), String("new"));
}

// The daemon and the installer save settings as root: through nothing a user could have planted,
// keeping the owner and permissions of the file they replace, and with the folder's new entry
// made durable after the rename.
class RootPropertyList : public MacPropertyList {
protected:
    void SetUp() override {
        MacPropertyList::SetUp();
        // Root's own folder: mode 0755, owned by uid 0.
        disk().CreateFolder("/Library/Preferences/Corvane", sim::MacNodeOptions{0755, 0, 80, false});
        // An administrator may write /Library/Preferences: the folder the daemon saves into is
        // there, and so is the link the administrator plants.
        disk().CreateLink("/Library/Preferences/Planted", "/etc", sim::MacNodeOptions{0755, 501, 80, false});
        // Only the effective ids and the group list become root; the real ids stay the tester's.
        sim::MacProcessFacts facts = processes().Facts(own());
        facts.euid = facts.egid = 0;
        facts.groups = {0};
        processes().SetFacts(own(), facts);
    }
};

// Every save through the administrator's link to /etc is refused, whether it would create a file,
// a subfolder or a new file. The checks look under /private/etc, where writes through the link
// would have landed.
TEST_F(RootPropertyList, ASaveThroughAPlantedFolderLinkIsRefused) {
    mactest::TraceLines traces;
    EXPECT_FALSE(PropertyListFile::SetString(String("/Library/Preferences/Planted/settings.plist"), String("Name"),
                                             String("x")));
    EXPECT_FALSE(PropertyListFile::CreateEmptyFile(String("/Library/Preferences/Planted/sub/empty.plist")));
    EXPECT_FALSE(PropertyListFile::CreateEmptyFile(String("/Library/Preferences/Planted/empty.plist")));
    EXPECT_FALSE(disk().Node("/private/etc/settings.plist"));
    EXPECT_FALSE(disk().Node("/private/etc/sub"));
    EXPECT_FALSE(disk().Node("/private/etc/empty.plist"));
    // The refusal is traced at level 0 and names the linked folder.
    EXPECT_NE(traces.All().find("0 Sxi::MacOsX::OpenFolderAsRoot - refused '/Library/Preferences/Planted'"),
              std::string::npos)
        << traces.All();
    // Root's own folder is written as ever.
    EXPECT_TRUE(PropertyListFile::CreateEmptyFile(String("/Library/Preferences/Corvane/empty.plist")));
    // An empty file is written as an empty dictionary and owned by root.
    EXPECT_EQ(Parsed("/Library/Preferences/Corvane/empty.plist"), sim::PlistValue::Dictionary({}));
    EXPECT_EQ(disk().Node("/Library/Preferences/Corvane/empty.plist")->uid, 0u);
}

TEST_F(RootPropertyList, TheReplacementKeepsTheOwnerAndModeAndTheFolderIsSynced) {
    const std::string path = "/Library/Preferences/Corvane/user.plist";
    disk().WriteFile(path, sim::WritePlistXml(sim::PlistValue::Dictionary({})), sim::MacNodeOptions{0640, 501, 20, false});
    // The skip of 1 lets the first fsync, the file's, succeed and fails the second. That second
    // sync is the folder's, so the save itself still succeeds.
    machine->failures().Fail("fsync", EIO, 1, /*skip=*/1);  // the second sync of the save: the folder's
    mactest::TraceLines traces;
    EXPECT_TRUE(PropertyListFile::SetString(String(path.c_str()), String("Name"), String("root wrote")));
    EXPECT_EQ(Parsed(path), sim::PlistValue::Dictionary({{"Name", sim::PlistValue::String("root wrote")}}));
    auto node = disk().Node(path);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->uid, 501u) << "still the user's";
    EXPECT_EQ(node->gid, 20u);
    // Only the permission bits are compared; the mode is still 0640 after the rename.
    EXPECT_EQ(node->mode & 07777, 0640u);
    EXPECT_NE(traces.All().find("the folder of '" + path + "' could not be synced"), std::string::npos)
        << "the folder was synced after the rename: " << traces.All();
    EXPECT_FALSE(Read(path + ".saving"));

    // Root that cannot hand the file back saves nothing.
    machine->failures().Fail("fchown", EPERM, 1);
    // A failed fchown refuses the save. The old value, the user's ownership and the absence of a
    // temporary file all remain.
    EXPECT_FALSE(PropertyListFile::SetString(String(path.c_str()), String("Name"), String("lost owner")));
    EXPECT_EQ(PropertyListFile::GetString(String(path.c_str()), String("Name"), String()), String("root wrote"));
    EXPECT_EQ(disk().Node(path)->uid, 501u);
    EXPECT_FALSE(Read(path + ".saving"));
}

// Root's settings never land where another user could replace them and have root read their
// values back: not in a folder that others may write, nor over another user's file in a sticky one.
TEST_F(RootPropertyList, RootSavesNothingWhereOthersCouldSwapItsSettings) {
    // Open is writable by all without the sticky bit; Shared is writable by all with the sticky
    // bit (01777).
    disk().CreateFolder("/Library/Preferences/Open", sim::MacNodeOptions{0777, 0, 0, false});
    disk().CreateFolder("/Library/Preferences/Shared", sim::MacNodeOptions{01777, 0, 0, false});
    const std::string users = "/Library/Preferences/Shared/users.plist";
    const std::string roots = "/Library/Preferences/Shared/roots.plist";
    disk().WriteFile(users, sim::WritePlistXml(sim::PlistValue::Dictionary({{"Name", sim::PlistValue::String("user")}})),
                     sim::MacNodeOptions{0666, 501, 20, false});
    disk().WriteFile(roots, sim::WritePlistXml(sim::PlistValue::Dictionary({})), sim::MacNodeOptions{0644, 0, 0, false});
    // Saving is refused in the open folder and over the user's file in the sticky folder. It is
    // allowed over root's own file there and for a new file, which ends up owned by root.
    struct Case {
        std::string path;
        bool saved;
    } cases[] = {
        {"/Library/Preferences/Open/settings.plist", false},
        {users, false},
        {roots, true},
        {"/Library/Preferences/Shared/new.plist", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PropertyListFile::SetString(String(c.path.c_str()), String("Name"), String("root")), c.saved);
        if (c.saved) {
            EXPECT_EQ(Parsed(c.path), sim::PlistValue::Dictionary({{"Name", sim::PlistValue::String("root")}}));
            EXPECT_EQ(disk().Node(c.path)->uid, 0u);
        }
    }
    EXPECT_FALSE(disk().Node("/Library/Preferences/Open/settings.plist"));
    // The refused save left the user's file with its contents and its owner.
    EXPECT_EQ(Parsed(users), sim::PlistValue::Dictionary({{"Name", sim::PlistValue::String("user")}}));
    EXPECT_EQ(disk().Node(users)->uid, 501u);
}

TEST_F(MacPropertyList, AnUnreadableFileIsKeptAsideBeforeAnEmptyOneReplacesIt) {
    disk().WriteFile(kPath, "<plist><dict><key>broken");
    // Loading without creating refuses an unreadable file and leaves it alone.
    EXPECT_TRUE(PropertyListFile::Load(String(kPath.c_str()), false).IsNull());
    mactest::TraceLines traces;
    PropertyListFile file = PropertyListFile::Load(String(kPath.c_str()), true);
    ASSERT_FALSE(file.IsNull());
    EXPECT_TRUE(file.Keys().IsEmpty());
    // With creating, the unreadable bytes are moved aside to ".unreadable", an empty dictionary
    // takes their place, and one level-1 trace names the aside file.
    EXPECT_EQ(*Read(kPath + ".unreadable"), "<plist><dict><key>broken");
    ASSERT_EQ(traces.lines.size(), 1u);
    EXPECT_EQ(traces.lines[0].substr(0, 2), "1 ");
    EXPECT_NE(traces.lines[0].find(kPath + ".unreadable"), std::string::npos);

    disk().WriteFile(kPath, sim::WritePlistXml(sim::PlistValue::Array({sim::PlistValue::Integer(1)})));
    // A well-formed list that is not a dictionary is also refused.
    EXPECT_TRUE(PropertyListFile::Load(String(kPath.c_str()), false).IsNull()) << "not a dictionary";
    EXPECT_TRUE(PropertyListFile::DeleteFile(String(kPath.c_str())));
    // DeleteFile reports success while leaving a file it does not treat as its own.
    EXPECT_TRUE(Read(kPath)) << "nothing of ours to delete: the file stays";
}

TEST_F(MacPropertyList, NumbersBooleansAndData) {
    sim::PlistValue stored = sim::PlistValue::Dictionary({
        {"Big", sim::PlistValue::Integer(int64_t{1} << 40)},
        {"Half", sim::PlistValue::Real(1.5)},
        {"Whole", sim::PlistValue::Real(2.0)},
        {"Yes", sim::PlistValue::Boolean(true)},
        {"Text", sim::PlistValue::String("7")},
        {"Bytes", sim::PlistValue::Data(std::string("\x01\x00\xFF", 3))},
    });
    disk().WriteFile(kPath, sim::WritePlistXml(stored));
    PropertyListFile file = PropertyListFile::Load(String(kPath.c_str()), false);
    ASSERT_FALSE(file.IsNull());
    // GetInt answers only for values that fit as a whole number. 2^40 and 1.5 give the default;
    // 2.0 gives 2 and true gives 1. The string "7" is not converted, and GetString does not
    // convert a number.
    EXPECT_EQ(file.GetInt(String("Big"), -1), -1);
    EXPECT_EQ(file.GetInt(String("Half"), -1), -1);
    EXPECT_EQ(file.GetInt(String("Whole"), -1), 2);
    EXPECT_EQ(file.GetInt(String("Yes"), -1), 1);
    EXPECT_EQ(file.GetInt(String("Text"), -1), -1);
    EXPECT_EQ(file.GetInt(String("Missing"), -1), -1);
    EXPECT_EQ(file.GetData(String("Bytes")).Size(), 3);
    EXPECT_EQ(file.GetString(String("Big"), String("none")), String("none"));
    EXPECT_EQ(file.Keys().Count(), 6u);

    EXPECT_TRUE(file.SetValue(String("Flag"), kCFBooleanTrue));
    // SetValue takes the boolean but stores it as an integer.
    EXPECT_EQ(Parsed(kPath).Find("Flag")->kind, sim::PlistValue::Kind::Integer) << "a boolean is stored as a number";
    CFHolder array = CFHolder::Adopt(CFArrayCreate(kCFAllocatorDefault, nullptr, 0, &kCFTypeArrayCallBacks));
    EXPECT_FALSE(file.SetValue(String("List"), array.Get())) << "only strings, data, numbers and booleans";
    // Removing a key that is not there counts as success.
    EXPECT_TRUE(file.RemoveKey(String("Missing")));
}

TEST_F(MacPropertyList, TheSettingsDocument) {
    // An empty path gives a null document. Every setter and DeleteFile then fails, and every
    // getter returns its empty default.
    Dictionary none = Dictionary::Load(String());
    EXPECT_TRUE(none.IsNull());
    EXPECT_FALSE(none.SetString(String("a"), String("b")));
    EXPECT_FALSE(none.SetBool(String("a"), true));
    EXPECT_FALSE(none.Remove(String("a")));
    EXPECT_FALSE(none.DeleteFile());
    EXPECT_EQ(none.GetString(String("a")), String());
    EXPECT_EQ(none.GetInt(String("a")), 0);
    EXPECT_FALSE(none.GetBool(String("a")));
    EXPECT_FALSE(none.HasKey(String("a")));

    Dictionary settings = Dictionary::Load(String(kPath.c_str()));
    ASSERT_FALSE(settings.IsNull());
    EXPECT_TRUE(settings.SetBool(String("Debug"), true));
    EXPECT_EQ(settings.GetInt(String("Debug")), 1);
    // On disk, SetBool writes the integer 1, not a boolean.
    EXPECT_EQ(*Parsed(kPath).Find("Debug"), sim::PlistValue::Integer(1)) << "stored as an integer";
    Dictionary copy = settings;
    EXPECT_TRUE(copy.Remove(String("Debug")));
    // A removal through the copy is seen through the original, so copies share one document.
    EXPECT_FALSE(settings.HasKey(String("Debug"))) << "copies share the document";
    EXPECT_TRUE(settings.DeleteFile());
    // After DeleteFile the document is null and the file is gone.
    EXPECT_TRUE(settings.IsNull());
    EXPECT_FALSE(Read(kPath));
}

TEST_F(MacPropertyList, TextThatIsNoPropertyListIsTracedAndRefused) {
    mactest::TraceLines traces;
    EXPECT_EQ(Sxi::MacOsX::CFPropertyListCreateFromXmlString(String("not xml at all")), nullptr);
    std::string deep;
    // 513 levels of nested arrays, which the parser refuses as too deep.
    for (int i = 0; i < 513; ++i) deep += "<array>";
    for (int i = 0; i < 513; ++i) deep += "</array>";
    EXPECT_EQ(Sxi::MacOsX::CFPropertyListCreateFromXmlString(String(("<plist>" + deep + "</plist>").c_str())), nullptr);
    ASSERT_EQ(traces.lines.size(), 2u);
    // Both failures are traced. The first trace is level 0, begins with the function name and ends
    // in "\r\n".
    EXPECT_EQ(traces.lines[0].rfind("0 Sxi::MacOsX::CFPropertyListCreateFromXmlString - error parsing!\r\n", 0), 0u);

    CFHolder list = CFHolder::Adopt(Sxi::MacOsX::CFPropertyListCreateFromXmlString(
        String("<plist version=\"1.0\"><dict><key>a</key><integer>1</integer></dict></plist>")));
    ASSERT_FALSE(list.IsNull()) << "the NUL byte that ends the text is accepted";
    EXPECT_EQ(CFGetTypeID(list.Get()), CFDictionaryGetTypeID());
}

TEST_F(MacPropertyList, TheSystemProfileReportsTheComputer) {
    machine->computer.serialNumber = "W80311AB5PF";
    // Profiling one data type gives a one-entry list; serial_number is read from its first
    // "_items" record.
    CFHolder hardware = CFHolder::Adopt(Sxi::MacOsX::GetSystemProfile(String("SPHardwareDataType")));
    ASSERT_FALSE(hardware.IsNull());
    sim::PlistValue value;
    ASSERT_TRUE(hostmac::ToPlist(hardware.Get(), value));
    ASSERT_EQ(value.items.size(), 1u);
    EXPECT_EQ(*value.items[0].Find("_items")->items[0].Find("serial_number"), sim::PlistValue::String("W80311AB5PF"));

    CFHolder unknown = CFHolder::Adopt(Sxi::MacOsX::GetSystemProfile(CFSTR("SPNoSuchDataType")));
    ASSERT_FALSE(unknown.IsNull());
    // An unknown type gives an empty list, while an empty or null type gives null.
    EXPECT_EQ(CFArrayGetCount(unknown.As<CFArrayRef>()), 0);
    EXPECT_EQ(Sxi::MacOsX::GetSystemProfile(String()), nullptr);
    EXPECT_EQ(Sxi::MacOsX::GetSystemProfile(static_cast<CFStringRef>(nullptr)), nullptr);
    CFHolder all = CFHolder::Adopt(Sxi::MacOsX::GetSystemProfile());
    ASSERT_FALSE(all.IsNull());
    // With no type given, the profile has 2 entries.
    EXPECT_EQ(CFArrayGetCount(all.As<CFArrayRef>()), 2);

    ASSERT_EQ(disk().Unlink("/usr/sbin/system_profiler", sim::MacCredentials{}), 0);
    // Without /usr/sbin/system_profiler on disk, even a known type gives null.
    EXPECT_EQ(Sxi::MacOsX::GetSystemProfile(String("SPHardwareDataType")), nullptr);
}

}  // namespace
