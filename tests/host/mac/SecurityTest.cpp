// Security over the machine's keychains: status by the caller's identity, unlocking with the user's
// answer, generic-password items (duplicates, exact-byte searches, content and access, changes,
// deletion) and the failure switches; the identity calls the keychain code switches with.
#include "host/mac/SecKeychain.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "host/mac/posix.h"
#include "host/sim/MacKeychains.h"
#include "tests/host/mac/MacTest.h"

namespace {

// The login keychain sits in the tester's home, the system keychain under /Library, which the
// status checks treat as root's.
const char kLogin[] = "/Users/tester/Library/Keychains/login.keychain";
const char kSystem[] = "/Library/Keychains/System.keychain";

// The helpers check every call except the one a case is about with EXPECT, so each test states
// only the result it cares about.
class MacSecurity : public mactest::MacTest {
protected:
    sim::MacKeychains& keychains() { return machine->State<sim::MacKeychains>(); }
    // Opening does not check that the file exists: a missing path opens, and its error only
    // appears on later calls.
    static SecKeychainRef Open(const char* path) {
        SecKeychainRef keychain = nullptr;
        EXPECT_EQ(SecKeychainOpen(path, &keychain), errSecSuccess);
        return keychain;
    }
    static SecKeychainStatus Status(SecKeychainRef keychain) {
        SecKeychainStatus status = 0;
        EXPECT_EQ(SecKeychainGetStatus(keychain, &status), errSecSuccess);
        return status;
    }
    // Creates an item with a label, account and service.
    static OSStatus Create(SecKeychainRef keychain, std::string label, std::string account, std::string service,
                           const std::string& secret, SecAccessRef access = nullptr) {
        // The strings are taken by value so data() gives a writable char*, which the attribute's
        // void* field needs; they outlive the create call that reads them.
        SecKeychainAttribute attributes[] = {{kSecLabelItemAttr, UInt32(label.size()), label.data()},
                                             {kSecAccountItemAttr, UInt32(account.size()), account.data()},
                                             {kSecServiceItemAttr, UInt32(service.size()), service.data()}};
        // The count, 3, must match the array, or the create call reads past it or misses
        // attributes.
        SecKeychainAttributeList list{3, attributes};
        return SecKeychainItemCreateFromContent(kSecGenericPasswordItemClass, &list, UInt32(secret.size()),
                                                secret.data(), keychain, access, nullptr);
    }
    // The items whose label has these exact bytes.
    static std::vector<SecKeychainItemRef> Find(SecKeychainRef keychain, std::string label) {
        // Only the label is given, so every generic password whose label has exactly these bytes
        // matches.
        SecKeychainAttribute attribute{kSecLabelItemAttr, UInt32(label.size()), label.data()};
        SecKeychainAttributeList list{1, &attribute};
        SecKeychainSearchRef search = nullptr;
        std::vector<SecKeychainItemRef> found;
        // A search that cannot be made gives an empty list, the same as one that finds nothing.
        if (SecKeychainSearchCreateFromAttributes(keychain, kSecGenericPasswordItemClass, &list, &search) != errSecSuccess)
            return found;
        // Each item handed back belongs to the caller; ReleaseAll gives them back, and the loop
        // ends at the first status other than success.
        SecKeychainItemRef item = nullptr;
        while (SecKeychainSearchCopyNext(search, &item) == errSecSuccess) found.push_back(item);
        CFRelease(search);
        return found;
    }
    // Returns "" on any failure and reports the status only through the optional pointer, so ""
    // alone cannot tell a failure from an empty secret.
    static std::string Secret(SecKeychainItemRef item, OSStatus* status = nullptr) {
        UInt32 length = 0;
        void* data = nullptr;
        OSStatus result = SecKeychainItemCopyContent(item, nullptr, nullptr, &length, &data);
        if (status) *status = result;
        if (result != errSecSuccess) return "";
        // The bytes are copied before the content is freed, and by length, so a secret holding a
        // zero byte survives whole.
        std::string secret(static_cast<const char*>(data), length);
        SecKeychainItemFreeContent(nullptr, data);
        return secret;
    }
    static void ReleaseAll(std::vector<SecKeychainItemRef>& items) {
        for (SecKeychainItemRef item : items) CFRelease(item);
        // Clearing the vector lets it be filled again by another Find without releasing anything
        // twice.
        items.clear();
    }
};

TEST_F(MacSecurity, StatusFollowsTheLockAndTheCallersIdentity) {
    SecKeychainRef login = Open(kLogin), system = Open(kSystem), missing = Open("/nowhere.keychain");
    EXPECT_EQ(Status(login), kSecUnlockStateStatus | kSecReadPermStatus | kSecWritePermStatus);
    EXPECT_EQ(Status(system), kSecUnlockStateStatus) << "the user may not read or write root's keychain";
    SecKeychainStatus status = 0;
    EXPECT_EQ(SecKeychainGetStatus(missing, &status), errSecNoSuchKeychain);
    // Without write permission on the system keychain, creating fails before any item is made.
    EXPECT_EQ(Create(system, "Net", "a", "s", "x"), errSecWrPerm);

    EXPECT_EQ(SecKeychainLock(login), errSecSuccess);
    EXPECT_EQ(Status(login) & kSecUnlockStateStatus, 0u);
    // A locked keychain refuses the write with errSecInteractionNotAllowed instead of unlocking
    // it.
    EXPECT_EQ(Create(login, "Net", "a", "s", "x"), errSecInteractionNotAllowed);
    keychains().userAllowsUnlock = false;
    // With no password, unlocking asks the user; both asks, the refused one and the allowed one,
    // count, giving 2.
    EXPECT_EQ(SecKeychainUnlock(login, 0, nullptr, false), errSecAuthFailed);
    keychains().userAllowsUnlock = true;
    EXPECT_EQ(SecKeychainUnlock(login, 0, nullptr, false), errSecSuccess);
    EXPECT_EQ(keychains().unlockQuestions, 2);
    EXPECT_NE(Status(login) & kSecUnlockStateStatus, 0u);
    for (SecKeychainRef keychain : {login, system, missing}) CFRelease(keychain);
}

TEST_F(MacSecurity, ItemsAreUniqueByAccountAndServiceAndFoundByExactBytes) {
    SecKeychainRef login = Open(kLogin);
    ASSERT_EQ(Create(login, "Caf\xC3\xA9", "AirPort", "svc-1", "one"), errSecSuccess);
    // Account and service together make an item unique, so a different label does not help.
    EXPECT_EQ(Create(login, "Other", "AirPort", "svc-1", "two"), errSecDuplicateItem);
    // Same label and account but another service is a distinct item, so the label search finds
    // two.
    ASSERT_EQ(Create(login, "Caf\xC3\xA9", "AirPort", "svc-2", "three"), errSecSuccess);
    auto found = Find(login, "Caf\xC3\xA9");
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(Secret(found[0]), "one") << "in the order they were made";
    ReleaseAll(found);
    EXPECT_TRUE(Find(login, "Caf").empty());
    // Neither a prefix nor the same letters in another case match: the label is compared byte for
    // byte.
    EXPECT_TRUE(Find(login, "caf\xC3\xA9").empty());

    // Attributes come back as stored; a missing one has length 0.
    found = Find(login, "Caf\xC3\xA9");
    // The description was never set, so it comes back with length 0 and no error.
    SecKeychainAttribute attributes[] = {{kSecServiceItemAttr, 0, nullptr}, {kSecDescriptionItemAttr, 0, nullptr}};
    SecKeychainAttributeList list{2, attributes};
    ASSERT_EQ(SecKeychainItemCopyContent(found[1], nullptr, &list, nullptr, nullptr), errSecSuccess);
    EXPECT_EQ(std::string(static_cast<char*>(attributes[0].data), attributes[0].length), "svc-2");
    EXPECT_EQ(attributes[1].length, 0u);
    // Frees the attribute data the copy filled into the list; no secret was asked for, hence
    // nullptr.
    SecKeychainItemFreeContent(&list, nullptr);

    // A change is all or nothing.
    std::string clash = "svc-1";
    SecKeychainAttribute service{kSecServiceItemAttr, UInt32(clash.size()), clash.data()};
    SecKeychainAttributeList change{1, &service};
    // Moving this item to svc-1 would clash with the first item's account and service, so neither
    // the service nor the secret changes.
    EXPECT_EQ(SecKeychainItemModifyContent(found[1], &change, 3, "new"), errSecDuplicateItem);
    EXPECT_EQ(Secret(found[1]), "three");
    // With no attribute list only the secret is replaced.
    EXPECT_EQ(SecKeychainItemModifyContent(found[1], nullptr, 4, "four"), errSecSuccess);
    EXPECT_EQ(Secret(found[1]), "four");

    EXPECT_EQ(SecKeychainItemDelete(found[0]), errSecSuccess);
    // Deleting the same item twice fails the second time, but the reference still has to be
    // released.
    EXPECT_EQ(SecKeychainItemDelete(found[0]), errSecItemNotFound);
    ReleaseAll(found);
    found = Find(login, "Caf\xC3\xA9");
    EXPECT_EQ(found.size(), 1u);
    ReleaseAll(found);
    CFRelease(login);
}

TEST_F(MacSecurity, TheSecretIsForTrustedProgramsOrWithTheUsersLeave) {
    SecKeychainRef login = Open(kLogin);
    SecTrustedApplicationRef airportd = nullptr, self = nullptr;
    ASSERT_EQ(SecTrustedApplicationCreateFromPath("/usr/libexec/airportd", &airportd), errSecSuccess);
    ASSERT_EQ(SecTrustedApplicationCreateFromPath("/Applications/Setup.app", &self), errSecSuccess);
    const void* onlyAirport[] = {airportd};
    const void* both[] = {airportd, self};
    CFArrayRef list = CFArrayCreate(kCFAllocatorDefault, onlyAirport, 1, &kCFTypeArrayCallBacks);
    SecAccessRef access = nullptr;
    // The access list names only airportd, so a caller not on the list gets the secret only when
    // the user allows it.
    ASSERT_EQ(SecAccessCreate(CFSTR("Net"), list, &access), errSecSuccess);
    ASSERT_EQ(Create(login, "Net", "AirPort", "svc", "secret", access), errSecSuccess);
    auto found = Find(login, "Net");
    OSStatus status = 0;
    EXPECT_EQ(Secret(found[0], &status), "");
    EXPECT_EQ(status, errSecAuthFailed);
    keychains().userAllowsAccess = true;
    EXPECT_EQ(Secret(found[0]), "secret");
    // Switched back so the next read depends on the access list alone.
    keychains().userAllowsAccess = false;

    CFArrayRef bundle = CFArrayCreate(kCFAllocatorDefault, both, 2, &kCFTypeArrayCallBacks);
    SecAccessRef trusted = nullptr;
    ASSERT_EQ(SecAccessCreate(CFSTR("Net"), bundle, &trusted), errSecSuccess);
    EXPECT_EQ(SecKeychainItemSetAccess(found[0], trusted), errSecSuccess);
    EXPECT_EQ(Secret(found[0]), "secret") << "the program inside a trusted bundle";

    // The failure switch makes the copy fail with errSecAuthFailed even for a trusted caller.
    machine->failures().Fail("SecKeychainItemCopyContent", static_cast<uint32_t>(errSecAuthFailed), 1);
    EXPECT_EQ(Secret(found[0], &status), "");
    EXPECT_EQ(status, errSecAuthFailed);
    ReleaseAll(found);
    for (CFTypeRef object : {static_cast<CFTypeRef>(trusted), static_cast<CFTypeRef>(bundle),
                             static_cast<CFTypeRef>(access), static_cast<CFTypeRef>(list),
                             static_cast<CFTypeRef>(self), static_cast<CFTypeRef>(airportd),
                             static_cast<CFTypeRef>(login)})
        CFRelease(object);
}

TEST_F(MacSecurity, EffectiveIdsAndTheThreadsOwnIdentity) {
    // A user who is not root cannot take uid 0; the call fails with EPERM.
    EXPECT_EQ(posix::seteuid(0), -1);
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(posix::pthread_setugid_np(0, 0), -1) << "only root takes another identity";
    EXPECT_STREQ(posix::getlogin(), "tester");

    // Becoming root does not change the login name; that comes from the process facts, set
    // separately.
    BecomeUser(0, 0, {0});
    sim::MacProcessFacts facts = processes().Facts(own());
    facts.login = "root";
    processes().SetFacts(own(), facts);
    EXPECT_STREQ(posix::getlogin(), "root");
    // The identity set here belongs to this thread only; the process stays root.
    ASSERT_EQ(posix::pthread_setugid_np(501, 20), 0);
    EXPECT_EQ(posix::geteuid(), 501u);
    uid_t other = 99;
    std::thread([&] { other = posix::geteuid(); }).join();
    EXPECT_EQ(other, 0u) << "other threads keep the process's identity";
    SecKeychainRef system = Open(kSystem);
    // Keychain access goes by the thread's uid 501, so root's system keychain is not writable.
    EXPECT_EQ(Status(system) & kSecWritePermStatus, 0u) << "the thread's identity counts";
    // The none values drop the thread's own identity and fall back to the process's root.
    ASSERT_EQ(posix::pthread_setugid_np(posix::KAUTH_UID_NONE, posix::KAUTH_GID_NONE), 0);
    EXPECT_EQ(posix::geteuid(), 0u);
    EXPECT_NE(Status(system) & kSecWritePermStatus, 0u);
    CFRelease(system);

    // Real uid stays root, so the effective uid may go to 501 and back to 0.
    EXPECT_EQ(posix::seteuid(501), 0);
    EXPECT_EQ(posix::geteuid(), 501u);
    EXPECT_EQ(posix::seteuid(0), 0) << "the real user is root's";
}

}  // namespace
