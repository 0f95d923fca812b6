// The Mac program's property lists, metrics values and shortcut.
#include <gtest/gtest.h>

#include "tests/apps/mac/MacAppTestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "setup/engine/UpdateSigningKey.h"
#include "setup/mac/MacMetricValues.h"
#include "sxi/core/FileSignature.h"
#include "apps/mac/Darwin/Source/MacSettings.h"
#include "apps/mac/Darwin/Source/MacShortcut.h"
#include "host/mac/NSWorkspace.h"
#include "host/sim/Failures.h"
#include "host/sim/MacDisk.h"
#include "host/sim/MacIdentity.h"
#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"

namespace {

using mactest::U8;
using mactest::S;

using mactest::kAppFolder;

// Wraps key/value pairs in a property list with a single top-level dict. The body must be a
// sequence of key and value elements.
std::string Plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
}

// Each test gets a fresh machine from the "mac106" scenario. scoped is declared after machine, so
// it is built with the loaded machine.
class MacSettings : public ::testing::Test {
protected:
    MacSettings() : machine(sim::LoadScenarioFile(sim::NamedScenarioFile("mac106"))), scoped(machine) {}
    sim::MacDisk& disk() { return machine->State<sim::MacDisk>(); }
    // Files written this way belong to uid 501, gid 20, mode 0644, which is the user's. The key
    // test relies on this to show that the user's own list is ignored.
    void Put(const std::string& path, const std::string& text) { disk().WriteFile(path, text, {0644, 501, 20}); }
    bool Exists(const std::string& path) { return disk().ReadFile(path).has_value() || IsFolder(path); }
    bool IsFolder(const std::string& path) {
        // Resolving with root's credentials keeps permissions from hiding a node. Follow::Last
        // follows a link in the final name.
        auto resolved = disk().Resolve(path, sim::MacCredentials{0, 0, {0}}, sim::Follow::Last);
        return resolved && resolved.exists && resolved.node.IsFolder();
    }

    std::shared_ptr<sim::Machine> machine;
    sim::ScopedMachine scoped;
};

TEST_F(MacSettings, TheUserApplicationFolderIsFoundNotMade) {
    EXPECT_EQ(U8(macsetup::GetUserAppFolder()), kAppFolder);
    const macsetup::MacSettingsStores stores = macsetup::LoadSettingsPlists(macsetup::GetUserAppFolder());
    // With no lists on disk, every read gives an empty value.
    EXPECT_TRUE(stores.settings->ReadString("Anything").IsEmpty());
    EXPECT_TRUE(macsetup::LoadMetricsPlist(macsetup::GetUserAppFolder())->ReadString("cpuid").IsEmpty());
    EXPECT_EQ(U8(macsetup::GetMacRedirDomain(macsetup::GetUserAppFolder())), macsetup::kDefaultRedirDomain);
    EXPECT_FALSE(Exists("/Users/anna/Library/Application Support/Corvane")) << "reading made a folder";
}

TEST_F(MacSettings, StoresReadTheListsAndKeepWritesInMemory) {
    // The date value is neither a string nor a number, so a string read of "when" gives empty.
    const std::string metrics = Plist("<key>cpuid</key><string>{ABC}</string><key>en</key><integer>3</integer>"
                                      "<key>when</key><date>2012-05-01T10:00:00Z</date>");
    Put(std::string(kAppFolder) + "/" + macsetup::kMetricsPlistName, metrics);
    auto store = macsetup::LoadMetricsPlist(kAppFolder);
    EXPECT_EQ(U8(store->ReadString("cpuid")), "{ABC}");
    EXPECT_EQ(store->ReadNumber("en"), 3u);
    EXPECT_EQ(store->ReadNumber("cpuid"), 0u) << "a text is no number";
    EXPECT_TRUE(store->ReadString("when").IsEmpty());
    // Writes succeed but stay in the store. The file read at the end is still the original text.
    EXPECT_TRUE(store->WriteString("MetricsLastSent", "2012-05-01"));
    EXPECT_TRUE(store->WriteNumber("en", 4));
    EXPECT_EQ(store->ReadNumber("en"), 4u);
    EXPECT_TRUE(store->DeleteKey());
    EXPECT_TRUE(store->ReadString("cpuid").IsEmpty());
    EXPECT_EQ(disk().ReadFile(std::string(kAppFolder) + "/" + macsetup::kMetricsPlistName), metrics) << "the file was written";
}

TEST_F(MacSettings, BrokenListsGiveEmptyStoresAndStayAsTheyAre) {
    // The three cases are text that is not XML, a list whose root is an array, and an empty file.
    for (const char* text : {"not a plist", "<plist version=\"1.0\"><array/></plist>", ""}) {
        Put(std::string(kAppFolder) + "/" + macsetup::kSettingsPlistName, text);
        EXPECT_TRUE(macsetup::LoadSettingsPlists(kAppFolder).settings->ReadString("Language").IsEmpty()) << text;
        EXPECT_EQ(disk().ReadFile(std::string(kAppFolder) + "/" + macsetup::kSettingsPlistName), text);
        // A broken list is neither rewritten nor moved aside.
        EXPECT_FALSE(Exists(std::string(kAppFolder) + "/" + macsetup::kSettingsPlistName + ".unreadable"));
    }
}

TEST_F(MacSettings, TheDebugListGivesOnlyTheRedirectHostReadAnewAtEachUse) {
    const std::string debug = std::string(kAppFolder) + "/debug.plist";
    struct Step {
        std::string body;
        const char* host;
    } steps[] = {
        {"<key>RedirDomainOverride</key><string>127.1.29.5:8080</string>", "127.1.29.5:8080"},
        {"<key>RedirDomainOverride</key><string></string>", macsetup::kDefaultRedirDomain},  // empty counts as absent
        {"<key>RedirDomainOverride</key><integer>5</integer>", macsetup::kDefaultRedirDomain},
        {"<key>RedirDomainOverride</key><string>redir.test</string>", "redir.test"},
    };
    // The stores are loaded once, before the loop. Each step rewrites the file, and the store
    // still sees the new value, so the debug store must read the file at each use.
    const macsetup::MacSettingsStores stores = macsetup::LoadSettingsPlists(kAppFolder);
    for (const Step& step : steps) {
        Put(debug, Plist(step.body + "<key>SimulateSerialNumber</key><string>123</string>"));
        EXPECT_EQ(U8(macsetup::GetMacRedirDomain(kAppFolder)), step.host);
        // The store gives the raw value, which is empty for an empty string or an integer.
        // GetMacRedirDomain puts the default host in its place.
        EXPECT_EQ(U8(stores.debug->ReadString("RedirDomainOverride")), std::string(step.host) == macsetup::kDefaultRedirDomain ? "" : step.host);
        EXPECT_TRUE(stores.debug->ReadString("SimulateSerialNumber").IsEmpty()) << "only the redirect host is read";
        // The debug store refuses writes.
        EXPECT_FALSE(stores.debug->WriteString("SimulateSerialNumber", "1"));
    }
}

// A development build without a signing key of its own takes the development key of root's list,
// read at each use, and only from a plain file that root owns and no one else may write: a key
// that the user (or any program of the user's) could choose would choose what an update installs,
// and the update's installer runs as root. The user's own debug list never names the key. (The
// default build, which takes no key at all, is tested by test_update_key_default_mac.)
TEST_F(MacSettings, ADevelopmentBuildTakesTheSigningKeyOnlyFromAListOfRootsThatNoOneElseMayWrite) {
    if (!ConfiguredUpdateSigningPublicKey().IsNull()) GTEST_SKIP() << "this build was configured with a signing key";
    if (!IsDevelopmentBuild()) GTEST_SKIP() << "not a development build (SXI_DEVELOPMENT_BUILD)";
    // The expected key is the build's development key file, parsed the same way the platform
    // parses the list's text.
    std::ifstream in(SXI_DEVELOPMENT_UPDATE_SIGNING_PUBLIC_KEY);
    std::stringstream pem;
    pem << in.rdbuf();
    ASSERT_FALSE(pem.str().empty());
    const Sxi::ByteArray expected = Sxi::Crypto::PublicKeyFromPemText(Sxi::String::FromUtf8(pem.str().c_str()));
    ASSERT_FALSE(expected.IsNull());
    const std::string keyList = Plist("<key>UpdateSigningPublicKey</key><string>" + pem.str() + "</string>");
    EXPECT_TRUE(PlatformUpdateSigningPublicKey().IsNull()) << "no list";
    Put(std::string(kAppFolder) + "/debug.plist", keyList);
    EXPECT_TRUE(PlatformUpdateSigningPublicKey().IsNull()) << "the user's own list";

    // Only a root-owned list that the program can read and that no group or other may write is
    // taken. Mode 0600 fails because the program cannot read it. A user-owned file fails even with
    // group 0.
    const struct {
        const char* name;
        sim::MacNodeOptions owner;
        bool taken;
    } cases[] = {
        {"root's, 0644", {0644, 0, 0}, true},
        {"root's, 0600 (the program may not read it)", {0600, 0, 80}, false},
        {"root's, but the group may write", {0664, 0, 80}, false},
        {"root's, but everyone may write", {0646, 0, 0}, false},
        {"the user's", {0644, 501, 20}, false},
        {"the user's, in root's group", {0644, 501, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rewrites the machine list with its own owner and mode. The key must then match
        // the expected bytes exactly, or be null.
        disk().WriteFile(kMachineDebugPlist, keyList, c.owner);
        const Sxi::ByteArray key = PlatformUpdateSigningPublicKey();
        if (c.taken) {
            ASSERT_EQ(key.Size(), expected.Size());
            EXPECT_EQ(std::memcmp(key.Data(), expected.Data(), static_cast<size_t>(key.Size())), 0);
        } else {
            EXPECT_TRUE(key.IsNull());
        }
    }
    // A link in its place is not followed, even to a list of root's; a text that is no key is none.
    disk().WriteFile("/Library/Preferences/elsewhere.plist", keyList, {0644, 0, 0});
    const sim::MacCredentials root{0, 0, {0}};
    ASSERT_EQ(disk().Unlink(kMachineDebugPlist, root), 0);
    // The machine list is replaced by a link, owned by the user, that points to a root-owned list
    // elsewhere.
    disk().CreateLink(kMachineDebugPlist, "/Library/Preferences/elsewhere.plist", {0755, 501, 20});
    EXPECT_TRUE(PlatformUpdateSigningPublicKey().IsNull()) << "a link";
    ASSERT_EQ(disk().Unlink(kMachineDebugPlist, root), 0);
    // The folders on the way need not be root's (the program makes its data folder as the user),
    // but a second name of a list of root's, or a link among the folders, is refused: either would
    // lend another list of root's this one's place.
    const std::string data = std::string(kMachineDebugPlist).substr(0, std::string(kMachineDebugPlist).rfind('/'));
    disk().CreateFolder(data + " 2", {0755, 501, 20});
    disk().WriteFile(data + " 2/debug.plist", keyList, {0644, 0, 0});
    // The hard link is made on the host files behind the simulated nodes. This gives root's list
    // in "data 2" a second name in the machine list's place.
    std::filesystem::create_hard_link(disk().Resolve(data + " 2/debug.plist", root, sim::Follow::Last).host,
                                      disk().Resolve(data, root, sim::Follow::Last).host / "debug.plist");
    EXPECT_TRUE(PlatformUpdateSigningPublicKey().IsNull()) << "a second name";
    ASSERT_EQ(disk().Unlink(kMachineDebugPlist, root), 0);
    // The data folder is moved aside and replaced by the user's link to "data 2", which holds a
    // list of root's.
    ASSERT_EQ(disk().Rename(data, data + " 1", root), 0);
    disk().CreateLink(data, data + " 2", {0755, 501, 20});
    EXPECT_TRUE(PlatformUpdateSigningPublicKey().IsNull()) << "a linked folder";
    ASSERT_EQ(disk().Unlink(data, root), 0);
    ASSERT_EQ(disk().Rename(data + " 1", data, root), 0);
    // With the folder and the plain file back, the same list is taken again, which confirms that
    // the earlier refusals came from the link and the second name.
    disk().WriteFile(kMachineDebugPlist, keyList, {0644, 0, 0});
    EXPECT_FALSE(PlatformUpdateSigningPublicKey().IsNull()) << "root's list with one name, through the user's folders";
    // A list that names something other than a PEM key yields no key.
    disk().WriteFile(kMachineDebugPlist, Plist("<key>UpdateSigningPublicKey</key><string>not a key</string>"),
                     {0644, 0, 0});
    EXPECT_TRUE(PlatformUpdateSigningPublicKey().IsNull());
    EXPECT_TRUE(macsetup::LoadSettingsPlists(kAppFolder).debug->ReadString("UpdateSigningPublicKey").IsEmpty())
        << "the program's debug store reads only its own names";
}

TEST_F(MacSettings, MetricsVersionNamesFollowTheRelease) {
    struct Case {
        int major, minor;
        const char* name;
    } cases[] = {{10, 4, "tiger"},       {10, 5, "leopard"},      {10, 6, "snowleopard"}, {10, 7, "lion"},
                 {10, 8, "mountainlion"}, {10, 9, "osx10.9"},     {10, 11, "osx10.11"},   {10, 3, "osx10.3"}};
    for (const Case& c : cases) EXPECT_EQ(U8(macsetup::OsMajorVersionMetricFor(c.major, c.minor)), c.name);
    // The mac106 scenario runs 10.6.8, giving "snowleopard" and a minor of "8".
    EXPECT_EQ(U8(macsetup::GetOsMajorVersionMetric()), "snowleopard");
    EXPECT_EQ(U8(macsetup::GetOsMinorVersionMetric()), "8");  // 10.6.8
    // Changing the scenario's version takes effect on the next read, so 10.5.8 now gives
    // "leopard".
    sim::ApplyScenarioText(*machine, R"({"os": {"kind": "mac", "version": "10.5.8"}})");
    EXPECT_EQ(U8(macsetup::GetOsMajorVersionMetric()), "leopard");
    EXPECT_EQ(U8(macsetup::GetOsMinorVersionMetric()), "8");
    EXPECT_EQ(U8(macsetup::GetBuildTypeMetric()), "shp");
}

TEST_F(MacSettings, TheArchitectureComesFromGestalt) {
    struct Case {
        int32_t sysa;
        bool available;
        const char* value;
    } cases[] = {{10, true, "intel"}, {2, true, "ppc"}, {7, true, "before"}};
    for (const Case& c : cases) {
        machine->State<sim::MacIdentity>().architecture = c.sysa;
        Sxi::String value("before");
        EXPECT_EQ(macsetup::GetProcessorMetric(value), c.available);
        EXPECT_EQ(U8(value), c.value);
    }
    // The injected failure makes the next Gestalt call fail, so the metric reports false. The call
    // after it, with the architecture set from the scenario, succeeds again.
    machine->failures().Fail("Gestalt", static_cast<uint32_t>(-5551), 1);
    Sxi::String value("before");
    EXPECT_FALSE(macsetup::GetProcessorMetric(value));
    sim::ApplyScenarioText(*machine, R"({"mac": {"architecture": "ppc"}})");
    EXPECT_TRUE(macsetup::GetProcessorMetric(value));
    EXPECT_EQ(U8(value), "ppc");
}

class MacShortcut : public MacSettings {
protected:
    // The shipped shortcut and icon are copied from the source resources into the simulated bundle
    // as read-only root files, and the user's application folder is made as the user's.
    MacShortcut() {
        std::ifstream webloc(std::string(SXI_MAC_RESOURCES_DIR) + "/CorvaneSkyport.webloc", std::ios::binary);
        std::ifstream icon(std::string(SXI_MAC_RESOURCES_DIR) + "/images/vudo.icns", std::ios::binary);
        std::stringstream weblocText, iconBytes;
        weblocText << webloc.rdbuf();
        iconBytes << icon.rdbuf();
        shippedWebloc = weblocText.str();
        shippedIcon = iconBytes.str();
        disk().WriteFile(std::string(kResources) + "/CorvaneSkyport.webloc", shippedWebloc, {0444, 0, 80});
        disk().WriteFile(std::string(kResources) + "/images/vudo.icns", shippedIcon, {0444, 0, 80});
        disk().CreateFolder(kAppFolder, {0755, 501, 20});
    }
    // The setter is cleared so that a test's lambda, which captures that test's locals, is never
    // called after the test ends.
    ~MacShortcut() override { macsetup::SetCustomIconSetter(nullptr); }

    uint32_t Mode(const std::string& path) {
        // Masking with 07777 keeps only the permission bits and drops the file-type bits.
        return disk().Resolve(path, sim::MacCredentials{0, 0, {0}}, sim::Follow::Last).node.mode & 07777;
    }

    static constexpr char kResources[] = "/Applications/Setup.app/Contents/Resources";
    std::string shippedWebloc, shippedIcon;
};

TEST_F(MacShortcut, TheShippedShortcutHoldsTheServiceAddressAndTheIconHoldsPngImages) {
    EXPECT_NE(shippedWebloc.find("<key>URL</key>"), std::string::npos);
    EXPECT_NE(shippedWebloc.find("<string>https://skyport.corvane.com/</string>"), std::string::npos);
    ASSERT_GT(shippedIcon.size(), 16u);
    EXPECT_EQ(shippedIcon.substr(0, 4), "icns");
    // The icon file starts with its type tag, and its first image, at byte 16, is a PNG.
    EXPECT_EQ(shippedIcon.substr(16, 4), "\x89PNG");
}

TEST_F(MacShortcut, GoesToTheDesktopAndApplicationsWithItsIconUnlockedAndNotGroupWritable) {
    std::vector<std::pair<std::string, std::string>> icons;
    macsetup::SetCustomIconSetter([&](const Sxi::String& icon, const Sxi::String& file) {
        icons.emplace_back(U8(icon), U8(file));
        return true;
    });
    // The shortcut goes to three places, each a byte copy of the shipped file. The icon file is
    // copied into the application folder.
    macsetup::CreateMacShortcut(macsetup::CurrentShortcutPlaces(kResources));
    const std::string own = std::string(kAppFolder) + "/Corvane Skyport.webloc";
    for (const std::string& path :
         {own, std::string("/Users/anna/Desktop/Corvane Skyport.webloc"), std::string("/Applications/Corvane Skyport.webloc")})
        EXPECT_EQ(disk().ReadFile(path), shippedWebloc) << path;
    EXPECT_EQ(disk().ReadFile(std::string(kAppFolder) + "/vudo.icns"), shippedIcon);
    EXPECT_EQ(Mode(own), 0755u);
    EXPECT_FALSE(disk().Resolve(own, sim::MacCredentials{0, 0, {0}}, sim::Follow::Last).node.locked);
    // The icon is set once, from the copied icon onto the application folder's copy only.
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].first, std::string(kAppFolder) + "/vudo.icns");
    EXPECT_EQ(icons[0].second, own);
}

TEST_F(MacShortcut, TheShortcutsIconIsTheIconFilesLargestPicture) {
    macsetup::CreateMacShortcut(macsetup::CurrentShortcutPlaces(kResources));
    const std::optional<hostmac::CustomIconRecord> icon = hostmac::CustomIcon(std::string(kAppFolder) + "/Corvane Skyport.webloc");
    ASSERT_TRUE(icon.has_value());
    // The largest picture in the shipped icon file is 128 by 128, and it becomes the custom icon.
    EXPECT_EQ(icon->width, 128u);
    EXPECT_EQ(icon->height, 128u);
}

TEST_F(MacShortcut, ABrokenIconFileLeavesTheShortcutWithoutIconAndTheStepGoesOn) {
    // The icon file is cut to an eight-byte header with no images. The shortcut is still copied,
    // but no custom icon is recorded.
    disk().WriteFile(std::string(kResources) + "/images/vudo.icns", std::string("icns\0\0\0\x08", 8), {0444, 0, 80});
    macsetup::CreateMacShortcut(macsetup::CurrentShortcutPlaces(kResources));
    const std::string own = std::string(kAppFolder) + "/Corvane Skyport.webloc";
    EXPECT_EQ(disk().ReadFile(own), shippedWebloc);
    EXPECT_EQ(disk().ReadFile("/Users/anna/Desktop/Corvane Skyport.webloc"), shippedWebloc);
    EXPECT_FALSE(hostmac::CustomIcon(own).has_value());
}

TEST_F(MacShortcut, AnExistingShortcutIsLeftByteIdentical) {
    // The user's file, with its own mode, must be left byte for byte. The Applications copy, which
    // was missing, is still made.
    disk().WriteFile("/Users/anna/Desktop/Corvane Skyport.webloc", "the user's own", {0600, 501, 20});
    macsetup::CreateMacShortcut(macsetup::CurrentShortcutPlaces(kResources));
    EXPECT_EQ(disk().ReadFile("/Users/anna/Desktop/Corvane Skyport.webloc"), "the user's own");
    EXPECT_EQ(disk().ReadFile("/Applications/Corvane Skyport.webloc"), shippedWebloc);
    macsetup::CreateMacShortcut(macsetup::CurrentShortcutPlaces(kResources));  // a second run changes nothing
    EXPECT_EQ(disk().ReadFile("/Users/anna/Desktop/Corvane Skyport.webloc"), "the user's own");
}

// A first start that recorded nothing has no user application folder: the shortcut step makes it,
// as the user's, and the shortcut still reaches the Desktop and the Applications folder.
TEST_F(MacShortcut, WithoutTheUserApplicationFolderTheFolderIsMadeAndTheShortcutIsLaidOut) {
    // Removing the whole vendor folder as root leaves the user with no application folder. Both
    // folders must then be remade, owned by uid 501.
    disk().RemoveTree("/Users/anna/Library/Application Support/Corvane", sim::MacCredentials{0, 0, {0}});
    macsetup::CreateMacShortcut(macsetup::CurrentShortcutPlaces(kResources));
    EXPECT_EQ(disk().ReadFile("/Users/anna/Desktop/Corvane Skyport.webloc"), shippedWebloc);
    EXPECT_EQ(disk().ReadFile("/Applications/Corvane Skyport.webloc"), shippedWebloc);
    EXPECT_EQ(disk().ReadFile(std::string(kAppFolder) + "/vudo.icns"), shippedIcon);
    for (const std::string& folder : {std::string("/Users/anna/Library/Application Support/Corvane"), std::string(kAppFolder)}) {
        ASSERT_TRUE(IsFolder(folder)) << folder;
        EXPECT_EQ(disk().Resolve(folder, sim::MacCredentials{0, 0, {0}}, sim::Follow::Last).node.uid, 501u) << folder;
    }
}

}  // namespace
