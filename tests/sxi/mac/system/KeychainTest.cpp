// Root rights and the AirPort passwords of the system and login keychains: what the application
// (the console user) and the daemon (root) save, read and delete, the items' shapes, the locks and
// the failures. No password may reach a trace.
#include "sxi/mac/system/Keychain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mac/posix.h"
#include "host/sim/MacKeychains.h"
#include "tests/sxi/mac/system/MacMachine.h"
#include "tests/sxi/mac/system/MacTraces.h"

namespace {

using Sxi::String;
namespace Auth = Sxi::MacOsX::Authorization;

// Attribute tags held as 32-bit numbers. Shape prints each one as four characters, so items placed
// by hand below read like those the code writes.
constexpr uint32_t kLabel = 0x6C61626C, kDescription = 0x64657363, kAccount = 0x61636374, kService = 0x73766365;
// Exact paths under which the simulated machine keeps the console user's login keychain and the
// system keychain. Items looks keychains up by these texts.
const char kLogin[] = "/Users/tester/Library/Keychains/login.keychain";
const char kSystem[] = "/Library/Keychains/System.keychain";

// An SSID holding a two-byte UTF-8 character, so the tests can check that a saved item is found
// again by a non-ASCII name.
String Cafe() { return String::FromUtf8("Caf\xC3\xA9"); }

// Same conversion as in the other tests: UTF-8 bytes without a terminator.
std::string KeychainUtf8(const String& text) {
    Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

class MacKeychain : public mactest::MacMachine {
protected:
    // The login user's IDs are cached across calls. Forgetting them on both construction and
    // destruction keeps one test's user from carrying into the next.
    MacKeychain() { Sxi::System::ForgetLoginUserIdsForTesting(); }
    ~MacKeychain() override { Sxi::System::ForgetLoginUserIdsForTesting(); }

    // Sets the simulated release and drops the cached system facts. Without the reset, a release
    // read earlier would still be used.
    void Release(uint32_t minor) {
        machine->os.minor = minor;
        Sxi::System::ResetCachedFacts();
    }
    // The own process as the network daemon: root, started by launchd (its login name is root's).
    void BecomeDaemon() {
        // Starts from the current facts and changes only identity and login, so the other facts of
        // the process stay as they were.
        sim::MacProcessFacts facts = processes().Facts(own());
        facts.uid = facts.euid = facts.gid = facts.egid = 0;
        facts.groups = {0};
        // A daemon started by launchd reports root as its login name. RootRightsAndTheLoginUser
        // shows the console user is taken as login user then.
        facts.login = "root";
        processes().SetFacts(own(), facts);
    }
    sim::MacKeychains& keychains() { return machine->State<sim::MacKeychains>(); }
    // Returns a copy of the items, so a vector already taken does not follow later changes. The
    // Find result is dereferenced unchecked, so the path must name an existing keychain.
    std::vector<sim::MacKeychainItem> Items(const char* path) { return keychains().Find(path)->items; }
    // An item's attributes as "tag=value" texts in the order written.
    static std::vector<std::string> Shape(const sim::MacKeychainItem& item) {
        std::vector<std::string> shape;
        for (const auto& [tag, value] : item.attributes) {
            // Takes the tag's bytes from most to least significant and ends them with a NUL. For
            // example, 0x41424344 gives "ABCD".
            char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
            shape.push_back(std::string(name) + "=" + value);
        }
        return shape;
    }
    // Adds one failure for every secret that appears anywhere in the collected trace text.
    static void ExpectNoSecret(const mactest::TraceLines& traces, const std::vector<std::string>& secrets) {
        for (const std::string& secret : secrets) EXPECT_EQ(traces.All().find(secret), std::string::npos) << secret;
    }
};

// Release 6 stores the SSID as account and the password ID as service. Release 7 stores a fixed
// account and a service built from the SSID. Both shapes are checked for the application and for
// the daemon.
TEST_F(MacKeychain, TheApplicationAndTheDaemonSaveReadAndDelete) {
    struct Case {
        uint32_t minor;
        bool daemon;
        std::vector<std::string> shape;
    } cases[] = {
        {6, false, {"labl=Home", "desc=AirPort network password", "acct=Home", "svce=PW-ID-1"}},
        {7, false, {"labl=Home", "desc=AirPort network password", "acct=AirPort", "svce=com.apple.network.wlan.ssid.Home"}},
        {6, true, {"labl=Home", "desc=AirPort network password", "acct=Home", "svce=PW-ID-1"}},
        {7, true, {"labl=Home", "desc=AirPort network password", "acct=AirPort", "svce=com.apple.network.wlan.ssid.Home"}},
    };
    // Kept once so that each case starts as the application again, even after an earlier case made
    // the process the daemon.
    const sim::MacProcessFacts application = processes().Facts(own());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minor) + (c.daemon ? " daemon" : " application"));
        processes().SetFacts(own(), application);
        // Both keychains are emptied so that items left by the previous case do not count.
        for (const char* path : {kSystem, kLogin})
            keychains().Change(path, [](sim::MacKeychain& keychain) { keychain.items.clear(); });
        Release(c.minor);
        // A case may change who the login user is, so the cached IDs are dropped before the daemon
        // identity is taken.
        Sxi::System::ForgetLoginUserIdsForTesting();
        if (c.daemon) BecomeDaemon();
        mactest::TraceLines traces;

        // The plain save reaches the system keychain and, for root, the login keychain too. For
        // the application it fails before touching the login keychain, so the test then saves
        // there explicitly (first argument false).
        bool saved = Auth::SaveWirelessPassword("Home", "PW-ID-1", "s3cret-Pass");
        if (!c.daemon) {
            EXPECT_FALSE(saved) << "only root writes the system keychain";
            EXPECT_TRUE(Items(kSystem).empty());
            EXPECT_TRUE(Items(kLogin).empty()) << "the login keychain is left alone after the failure";
            ASSERT_TRUE(Auth::SaveWirelessPasswordIn(false, "Home", "PW-ID-1", "s3cret-Pass"));
        } else {
            ASSERT_TRUE(saved);
            ASSERT_EQ(Items(kSystem).size(), 1u);
            EXPECT_EQ(Shape(Items(kSystem)[0]), c.shape);
            // Checks a fixed position in the list of trusted programs. The login item's list ends
            // with the running program itself.
            EXPECT_EQ(Items(kSystem)[0].trusted.at(4), "/usr/libexec/airportd");
        }
        ASSERT_EQ(Items(kLogin).size(), 1u);
        EXPECT_EQ(Shape(Items(kLogin)[0]), c.shape);
        EXPECT_EQ(Items(kLogin)[0].secret, "s3cret-Pass");
        EXPECT_EQ(Items(kLogin)[0].trusted.at(4), "/System/Library/CoreServices/SystemUIServer.app");
        EXPECT_EQ(Items(kLogin)[0].trusted.back(), "/Applications/Setup.app") << "the program itself";
        EXPECT_EQ(KeychainUtf8(Auth::GetWirelessPassword("Home")), "s3cret-Pass");

        String id, secret;
        // The raw operation also returns the stored ID, which is the service text after its
        // five-character "svce=" prefix: "PW-ID-1" for release 6,
        // "com.apple.network.wlan.ssid.Home" for release 7.
        ASSERT_TRUE(Auth::KeychainOperation(Auth::KeychainOperation::GetPassword, false, "Home", &id, &secret).Run());
        EXPECT_EQ(KeychainUtf8(id), c.shape[3].substr(5));

        if (c.daemon) {
            // Deleting only from the login keychain leaves the system copy, which root still
            // reads. Dropping to the user for the login keychain must not leave the process
            // unprivileged.
            ASSERT_TRUE(Auth::DeleteWirelessPasswordIn(false, "Home"));
            EXPECT_EQ(KeychainUtf8(Auth::GetWirelessPassword("Home")), "s3cret-Pass") << "root falls back on the system keychain";
            EXPECT_EQ(processes().Facts(own()).euid, 0u) << "the process stayed root's";
        }
        // The plain delete clears both keychains. A second delete with nothing left still returns
        // true.
        EXPECT_TRUE(Auth::DeleteWirelessPassword("Home"));
        EXPECT_TRUE(Items(kSystem).empty());
        EXPECT_TRUE(Items(kLogin).empty());
        EXPECT_TRUE(Auth::GetWirelessPassword("Home").IsEmpty());
        EXPECT_TRUE(Auth::DeleteWirelessPassword("Home")) << "nothing to delete";
        // No step of any case may put the password into a trace line.
        ExpectNoSecret(traces, {"s3cret-Pass"});
    }
}

TEST_F(MacKeychain, EmptyTextsAreLeftOutAndSeveralItemsOfAnSsidAllGo) {
    Release(6);
    // An empty password ID leaves the service attribute out entirely, so the item has three
    // attributes instead of four.
    ASSERT_TRUE(Auth::SaveWirelessPasswordIn(false, "Office", String(), "first-pass"));
    EXPECT_EQ(Shape(Items(kLogin)[0]),
              (std::vector<std::string>{"labl=Office", "desc=AirPort network password", "acct=Office"}));
    // An item of the later shape beside it, as after a system upgrade.
    sim::MacKeychainItem other = Items(kLogin)[0];
    // A new id so that the keychain holds two distinct items for one SSID, one of each shape.
    other.id = keychains().NextItemId();
    other.attributes = {{kLabel, "Office"}, {kDescription, "AirPort network password"}, {kAccount, "AirPort"},
                        {kService, "com.apple.network.wlan.ssid.Office"}};
    keychains().Change(kLogin, [&](sim::MacKeychain& keychain) { keychain.items.push_back(other); });
    ASSERT_EQ(Items(kLogin).size(), 2u);
    // One delete removes the items of both shapes that belong to the SSID.
    EXPECT_TRUE(Auth::DeleteWirelessPasswordIn(false, "Office"));
    EXPECT_TRUE(Items(kLogin).empty());

    // An item whose description does not survive the trip through text is found but never matched
    // for deletion: the clean-up stops instead of searching forever.
    other.attributes = {{kLabel, "Office"}, {kDescription, "\xFF"}};
    keychains().Change(kLogin, [&](sim::MacKeychain& keychain) { keychain.items.push_back(other); });
    // The delete reports failure and the unmatched item stays in the keychain.
    EXPECT_FALSE(Auth::DeleteWirelessPasswordIn(false, "Office"));
    EXPECT_EQ(Items(kLogin).size(), 1u);
}

TEST_F(MacKeychain, AResaveChangesTheItemInPlaceAndAFailedOneKeepsTheOldPassword) {
    Release(7);
    mactest::TraceLines traces;
    ASSERT_TRUE(Auth::SaveWirelessPasswordIn(false, Cafe(), String(), "old-pass-1"));
    // The second save changes the found item's content instead of adding another item. This works
    // only if the UTF-8 label matches on search.
    ASSERT_TRUE(Auth::SaveWirelessPasswordIn(false, Cafe(), String(), "new-pass-2"));
    ASSERT_EQ(Items(kLogin).size(), 1u) << "a UTF-8 SSID is found again";
    // The label, the first attribute written, keeps the SSID's raw UTF-8 bytes.
    EXPECT_EQ(Items(kLogin)[0].attributes[0].second, "Caf\xC3\xA9");
    EXPECT_EQ(KeychainUtf8(Auth::GetWirelessPasswordIn(false, Cafe())), "new-pass-2");

    // Makes the next content change fail, so the save fails after the item was found. The stored
    // password must survive unchanged.
    machine->failures().Fail("SecKeychainItemModifyContent", static_cast<uint32_t>(-61), 1);
    EXPECT_FALSE(Auth::SaveWirelessPasswordIn(false, Cafe(), String(), "lost-pass-3"));
    EXPECT_EQ(KeychainUtf8(Auth::GetWirelessPassword(Cafe())), "new-pass-2");
    ASSERT_EQ(Items(kLogin).size(), 1u);

    // An older item of another shape is changed to the new one; the SSID keeps one item.
    Release(6);
    // Under release 6 the release-7 item is rewritten to the older shape: its third attribute
    // becomes the SSID as account.
    ASSERT_TRUE(Auth::SaveWirelessPasswordIn(false, Cafe(), "PW-9", "newer-pass-4"));
    ASSERT_EQ(Items(kLogin).size(), 1u);
    EXPECT_EQ(Shape(Items(kLogin)[0])[2], "acct=Caf\xC3\xA9");
    EXPECT_TRUE(Auth::DeleteWirelessPasswordIn(false, Cafe()));
    EXPECT_TRUE(Items(kLogin).empty());
    ExpectNoSecret(traces, {"old-pass-1", "new-pass-2", "lost-pass-3", "newer-pass-4"});
}

TEST_F(MacKeychain, ALockedKeychainIsUnlockedForTheOperationOnly) {
    Release(7);
    ASSERT_TRUE(Auth::SaveWirelessPasswordIn(false, "Home", String(), "pass-word-1"));
    // Locks the login keychain behind the code's back, so the read has to unlock it.
    keychains().Change(kLogin, [](sim::MacKeychain& keychain) { keychain.locked = true; });
    EXPECT_EQ(KeychainUtf8(Auth::GetWirelessPassword("Home")), "pass-word-1");
    // The read unlocked, read and locked the keychain again, asking the user exactly once.
    EXPECT_TRUE(keychains().Find(kLogin)->locked) << "locked again afterwards";
    EXPECT_EQ(keychains().unlockQuestions, 1);

    keychains().Change(kLogin, [](sim::MacKeychain& keychain) { keychain.locked = false; });
    EXPECT_EQ(KeychainUtf8(Auth::GetWirelessPassword("Home")), "pass-word-1");
    // Only a keychain found locked is locked again afterwards.
    EXPECT_FALSE(keychains().Find(kLogin)->locked) << "an unlocked keychain stays unlocked";

    keychains().Change(kLogin, [](sim::MacKeychain& keychain) { keychain.locked = true; });
    // The user refuses to unlock: the read returns empty, the lock stays, and exactly one level-1
    // trace is written.
    keychains().userAllowsUnlock = false;
    mactest::TraceLines traces;
    EXPECT_TRUE(Auth::GetWirelessPassword("Home").IsEmpty());
    EXPECT_TRUE(keychains().Find(kLogin)->locked);
    EXPECT_EQ(traces.lines, std::vector<std::string>{"1 KeychainOperation::GetPassword('Home'): Could not unlock the "
                                                     "USER keychain for wireless password retrieval"});
}

TEST_F(MacKeychain, BadRequestsAndMissingKeychains) {
    Release(7);
    mactest::TraceLines traces;
    String id, secret("pass-word-2");
    // Operation number 2 is not one of the named operations: Run fails and writes the only level-0
    // trace checked below.
    EXPECT_FALSE(Auth::KeychainOperation(2, false, "Home", &id, &secret).Run());
    // An empty SSID, an empty password or a null secret pointer each fail. They write no trace,
    // since the list holds exactly one line.
    EXPECT_FALSE(Auth::SaveWirelessPasswordIn(false, String(), String(), "pass-word-2"));
    EXPECT_FALSE(Auth::SaveWirelessPasswordIn(false, "Home", String(), String()));
    EXPECT_FALSE(Auth::KeychainOperation(Auth::KeychainOperation::SetPassword, false, "Home", &id, nullptr).Run());
    EXPECT_TRUE(Items(kLogin).empty());
    EXPECT_EQ(traces.lines, std::vector<std::string>{"0 KeychainOperation(2) is not a valid operation!"});

    // A console user whose home is /var/empty has no login keychain.
    identity().AddUser(sim::MacUser{"service", 502, 20, "Service", "/var/empty"}, false);
    // The console user now has /var/empty as home, so the save finds no login keychain and traces
    // at level 0.
    identity().consoleUser = "service";
    traces.lines.clear();
    EXPECT_FALSE(Auth::SaveWirelessPasswordIn(false, "Home", String(), "pass-word-2"));
    EXPECT_EQ(traces.lines, std::vector<std::string>{"0 KeychainOperation::SetPassword('Home'): Could not open the "
                                                     "USER keychain!"});
    // An empty name and an unknown user both give a null path, while "tester" maps to the login
    // keychain path.
    EXPECT_TRUE(Sxi::Keychain::UserKeychainPath(String()).IsNull());
    EXPECT_EQ(KeychainUtf8(Sxi::Keychain::UserKeychainPath("tester").Path()), kLogin);
    EXPECT_TRUE(Sxi::Keychain::UserKeychainPath("nobody-here").IsNull());
    ExpectNoSecret(traces, {"pass-word-2"});
}

TEST_F(MacKeychain, ASecretIsReadOnlyByTrustedProgramsOrWithTheUsersLeave) {
    Release(7);
    ASSERT_TRUE(Auth::SaveWirelessPasswordIn(false, "Home", String(), "pass-word-3"));
    // Only airportd stays trusted, so the running program cannot read the secret until the
    // simulated user grants access.
    keychains().Change(kLogin, [](sim::MacKeychain& keychain) { keychain.items[0].trusted = {"/usr/libexec/airportd"}; });
    EXPECT_TRUE(Auth::GetWirelessPassword("Home").IsEmpty());
    keychains().userAllowsAccess = true;
    EXPECT_EQ(KeychainUtf8(Auth::GetWirelessPassword("Home")), "pass-word-3");

    // An item whose attributes cannot be read is passed over by the searches.
    machine->failures().Fail("SecKeychainItemCopyContent", static_cast<uint32_t>(-25293), 1);
    // The search skips the item whose content cannot be copied and finds nothing.
    EXPECT_TRUE(Sxi::Keychain::UserKeychainPath(String()).FindWirelessPassword("Home").IsEmpty());
}

TEST_F(MacKeychain, RootRightsAndTheLoginUser) {
    uint32_t uid = 0, gid = 0;
    // As the application, the login IDs are those of the console user tester: 501 and group 20.
    Sxi::System::GetLoginUserIds(uid, gid);
    EXPECT_EQ(uid, 501u);
    EXPECT_EQ(gid, 20u);
    EXPECT_FALSE(Sxi::System::IsElevated());
    mactest::TraceLines traces;
    // An unprivileged process cannot elevate and traces at level 0. Dropping to the user still
    // succeeds, since it already runs as that user.
    EXPECT_FALSE(Sxi::System::ElevateToRoot());
    EXPECT_EQ(traces.lines, std::vector<std::string>{"0 Unable to evelate to root!"});
    EXPECT_TRUE(Sxi::System::DropToUser());

    BecomeDaemon();
    Sxi::System::ForgetLoginUserIdsForTesting();
    Sxi::System::GetLoginUserIds(uid, gid);
    EXPECT_EQ(uid, 501u) << "getlogin names root in a daemon: the console user is the login user";
    EXPECT_TRUE(Sxi::System::IsElevated());
    // Dropping sets the effective IDs to the login user's. Because the real uid stays 0, elevating
    // afterwards succeeds.
    EXPECT_TRUE(Sxi::System::DropToUser());
    EXPECT_EQ(posix::geteuid(), 501u);
    EXPECT_EQ(posix::getegid(), 20u);
    EXPECT_TRUE(Sxi::System::ElevateToRoot()) << "the real user is root's";
    EXPECT_TRUE(Sxi::System::IsElevated());
}

}  // namespace
