// SystemConfiguration over the machine's network preferences: sessions and their copies, the one
// preferences lock of the machine, the set, service and interface views, error codes and switches.
#include "host/mac/SystemConfiguration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/mac/CFArray.h"
#include "host/mac/CFPropertyList.h"
#include "host/sim/MacNetworkPreferences.h"
#include "host/sim/PropertyList.h"
#include "host/sim/Scenario.h"
#include "tests/host/mac/MacTest.h"

namespace {

// One set orders three services: Ethernet with an interface but no configuration, Wi-Fi whose
// interface has a JoinModeFallback array, and a service with no interface at all. The tests below
// rely on each of these shapes.
const char* kSystemConfigurationScenario = R"({"networkPreferences": {
  "currentSet": "SET-1",
  "sets": [{"id": "SET-1", "serviceOrder": ["SVC-ETH", "SVC-WIFI", "SVC-BARE"]}],
  "services": [
    {"id": "SVC-ETH", "name": "Ethernet", "interface": {"type": "Ethernet", "bsdName": "en0"}},
    {"id": "SVC-WIFI", "name": "AirPort",
     "interface": {"type": "IEEE80211", "bsdName": "en1", "configuration": {"JoinModeFallback": ["Prompt"]}}},
    {"id": "SVC-BARE", "name": "Bare"}]}})";

class MacSystemConfiguration : public mactest::MacTest {
protected:
    void SetUp() override {
        MacTest::SetUp();
        // Applied after MacTest::SetUp, so the scenario lands on the fixture's machine.
        sim::ApplyScenarioText(*machine, kSystemConfigurationScenario);
        BecomeUser(0, 0, {0});  // the preferences lock is root's, as the daemon has it
    }
    sim::MacNetworkPreferences& stored() { return machine->State<sim::MacNetworkPreferences>(); }
    // Creates a new session on each call. The caller releases it with CFRelease, which also drops
    // any lock the session holds.
    static SCPreferencesRef Session() { return SCPreferencesCreate(kCFAllocatorDefault, CFSTR("test"), nullptr); }
    // A null string reads as "(null)", so a missing value fails the comparison with a readable
    // message instead of crashing.
    static std::string Text(CFStringRef text) { return text ? hostmac::Utf8(text) : "(null)"; }
    // The first "JoinModeFallback" entry of the stored Wi-Fi interface.
    std::string StoredMode() {
        // Reads the machine's stored preferences, not a session's copy, so it shows only committed
        // changes. It yields "" when there is no configuration or the array is empty.
        auto configuration = stored().Stored().Service("SVC-WIFI")->interface->configuration;
        const sim::PlistValue* value = configuration ? configuration->Find("JoinModeFallback") : nullptr;
        return value && !value->items.empty() ? value->items[0].text : "";
    }
};

TEST_F(MacSystemConfiguration, ViewsOfTheSetServicesAndInterfaces) {
    SCPreferencesRef prefs = Session();
    ASSERT_NE(prefs, nullptr);
    SCNetworkSetRef set = SCNetworkSetCopyCurrent(prefs);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Text(SCNetworkSetGetSetID(set)), "SET-1");
    // Values from Get calls belong to their object and are not released; only Copy and Create
    // results are released.
    CFArrayRef order = SCNetworkSetGetServiceOrder(set);
    ASSERT_EQ(CFArrayGetCount(order), 3);
    // Index 1 is the second entry of the scenario's serviceOrder.
    EXPECT_EQ(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(order, 1))), "SVC-WIFI");
    CFRelease(set);

    SCNetworkServiceRef wifi = SCNetworkServiceCopy(prefs, CFSTR("SVC-WIFI"));
    ASSERT_NE(wifi, nullptr);
    EXPECT_EQ(Text(SCNetworkServiceGetName(wifi)), "AirPort");
    EXPECT_TRUE(SCNetworkServiceGetEnabled(wifi));
    SCNetworkInterfaceRef interface = SCNetworkServiceGetInterface(wifi);
    EXPECT_EQ(Text(SCNetworkInterfaceGetBSDName(interface)), "en1");
    EXPECT_TRUE(CFEqual(SCNetworkInterfaceGetInterfaceType(interface), kSCNetworkInterfaceTypeIEEE80211));
    CFDictionaryRef configuration = SCNetworkInterfaceGetConfiguration(interface);
    ASSERT_NE(configuration, nullptr);
    CFArrayRef mode = static_cast<CFArrayRef>(CFDictionaryGetValue(configuration, CFSTR("JoinModeFallback")));
    EXPECT_EQ(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(mode, 0))), "Prompt");

    SCNetworkServiceRef ethernet = SCNetworkServiceCopy(prefs, CFSTR("SVC-ETH"));
    // The Ethernet interface has no configuration and the bare service has no interface; both come
    // back as null, not as empty objects.
    EXPECT_EQ(SCNetworkInterfaceGetConfiguration(SCNetworkServiceGetInterface(ethernet)), nullptr);
    SCNetworkServiceRef bare = SCNetworkServiceCopy(prefs, CFSTR("SVC-BARE"));
    EXPECT_EQ(SCNetworkServiceGetInterface(bare), nullptr);
    // An unknown service ID yields null and sets SCError to kSCStatusNoKey.
    EXPECT_EQ(SCNetworkServiceCopy(prefs, CFSTR("SVC-NONE")), nullptr);
    EXPECT_EQ(SCError(), kSCStatusNoKey);
    CFRelease(bare);
    CFRelease(ethernet);
    CFRelease(wifi);
    CFRelease(prefs);
}

TEST_F(MacSystemConfiguration, AChangeReachesTheMachineOnlyWhenCommitted) {
    SCPreferencesRef prefs = Session();
    // The lock comes first, so this session's commit is allowed later and another session's commit
    // is refused.
    ASSERT_TRUE(SCPreferencesLock(prefs, false));
    SCNetworkServiceRef wifi = SCNetworkServiceCopy(prefs, CFSTR("SVC-WIFI"));
    sim::PlistValue changed = sim::PlistValue::Dictionary(
        {{"JoinModeFallback", sim::PlistValue::Array({sim::PlistValue::String("DoNothing")})}});
    CFTypeRef dictionary = hostmac::FromPlist(changed, false);
    // Setting the configuration changes only this session's copy; nothing reaches the stored
    // preferences until the commit.
    ASSERT_TRUE(SCNetworkInterfaceSetConfiguration(SCNetworkServiceGetInterface(wifi), static_cast<CFDictionaryRef>(dictionary)));
    EXPECT_EQ(StoredMode(), "Prompt") << "only the session's copy changed";

    SCPreferencesRef other = Session();
    SCNetworkServiceRef seen = SCNetworkServiceCopy(other, CFSTR("SVC-WIFI"));
    // other never locked, and prefs holds the machine's single lock, so its commit is refused.
    EXPECT_FALSE(SCPreferencesCommitChanges(other)) << "another session holds the lock";
    EXPECT_EQ(SCError(), kSCStatusPrefsBusy);

    // Commit writes the stored preferences, and apply raises the Applies counter by exactly one.
    int applies = stored().Applies();
    ASSERT_TRUE(SCPreferencesCommitChanges(prefs));
    ASSERT_TRUE(SCPreferencesApplyChanges(prefs));
    EXPECT_EQ(StoredMode(), "DoNothing");
    EXPECT_EQ(stored().Applies(), applies + 1);

    // Until Synchronize, other keeps the configuration it copied. Afterwards the same service
    // object reports the committed value.
    CFDictionaryRef old = SCNetworkInterfaceGetConfiguration(SCNetworkServiceGetInterface(seen));
    EXPECT_NE(old, nullptr) << "a session keeps its copy until it synchronises";
    SCPreferencesSynchronize(other);
    CFArrayRef mode = static_cast<CFArrayRef>(CFDictionaryGetValue(
        SCNetworkInterfaceGetConfiguration(SCNetworkServiceGetInterface(seen)), CFSTR("JoinModeFallback")));
    EXPECT_EQ(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(mode, 0))), "DoNothing");

    CFRelease(seen);
    CFRelease(other);
    CFRelease(dictionary);
    CFRelease(wifi);
    CFRelease(prefs);
}

TEST_F(MacSystemConfiguration, OneLockPerMachineWithItsErrorCodes) {
    SCPreferencesRef first = Session();
    SCPreferencesRef second = Session();
    // Unlocking a session that holds no lock fails with kSCStatusNeedLock. Locking one that
    // already holds it fails with kSCStatusLocked, and a second session gets kSCStatusPrefsBusy.
    EXPECT_FALSE(SCPreferencesUnlock(first));
    EXPECT_EQ(SCError(), kSCStatusNeedLock);
    ASSERT_TRUE(SCPreferencesLock(first, false));
    EXPECT_FALSE(SCPreferencesLock(first, false));
    EXPECT_EQ(SCError(), kSCStatusLocked);
    EXPECT_FALSE(SCPreferencesLock(second, false));
    EXPECT_EQ(SCError(), kSCStatusPrefsBusy);
    EXPECT_STREQ(SCErrorString(kSCStatusPrefsBusy), "Preferences update currently in progress");

    // A waiting locker sleeps in the machine until the holder goes.
    std::atomic<bool> locked{false};
    std::thread waiter([&] {
        // With wait true the call blocks while first holds the lock, instead of failing.
        locked = SCPreferencesLock(second, true) != 0;
    });
    // The waiter must be asleep in the machine before first lets go, so the test observes a real
    // wait.
    ASSERT_TRUE(mactest::Asleep(processes()));
    EXPECT_FALSE(locked);
    CFRelease(first);  // a session that goes releases its lock
    waiter.join();
    EXPECT_TRUE(locked);
    EXPECT_TRUE(SCPreferencesUnlock(second));
    CFRelease(second);
}

TEST_F(MacSystemConfiguration, TheLockGoesWithItsProcess) {
    uint32_t pid = machine->State<sim::Processes>().Start("/usr/libexec/other");
    SCPreferencesRef foreign = nullptr;
    {
        // Inside the scope, calls act for the other process, so that process ends up holding the
        // lock.
        sim::ProcessScope scope(pid);
        foreign = Session();
        ASSERT_TRUE(SCPreferencesLock(foreign, false));
    }
    SCPreferencesRef own = Session();
    EXPECT_FALSE(SCPreferencesLock(own, false));
    // Ending the holding process frees the lock for this one.
    machine->State<sim::Processes>().End(pid, 0);
    EXPECT_TRUE(SCPreferencesLock(own, false));
    CFRelease(own);
    CFRelease(foreign);
    // Once both sessions are released, no process holds the lock.
    EXPECT_EQ(stored().Holder(), 0u);
}

TEST_F(MacSystemConfiguration, SwitchesFailWithTheirCodes) {
    const char* points[] = {"SCPreferencesCreate", "SCPreferencesLock", "SCPreferencesCommitChanges",
                            "SCPreferencesApplyChanges", "SCNetworkSetCopyCurrent", "SCNetworkServiceCopy"};
    for (const char* point : points) {
        SCOPED_TRACE(point);
        // Each round arms one switch for a single call, then drives a session through every armed
        // point in order.
        machine->failures().Fail(point, kSCStatusAccessError, 1);
        SCPreferencesRef prefs = Session();
        bool failed = !prefs;
        if (prefs) {
            // Short-circuiting stops at the first failing call, so later points run only if
            // earlier ones succeeded, and the chain stops at this round's armed point.
            failed = !SCPreferencesLock(prefs, false) || !SCPreferencesCommitChanges(prefs) ||
                     !SCPreferencesApplyChanges(prefs);
            SCNetworkSetRef set = failed ? nullptr : SCNetworkSetCopyCurrent(prefs);
            SCNetworkServiceRef service = set ? SCNetworkServiceCopy(prefs, CFSTR("SVC-WIFI")) : nullptr;
            failed = failed || !set || !service;
            if (service) CFRelease(service);
            if (set) CFRelease(set);
            // Releasing the session also drops the lock it took, so the next round can lock again.
            CFRelease(prefs);
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(SCError(), kSCStatusAccessError);
    }
}

TEST_F(MacSystemConfiguration, TheConsoleUserOfTheDynamicStore) {
    uid_t uid = 0;
    gid_t gid = 0;
    // Both IDs come from the machine's console user: 501 and 20 for the default user.
    CFStringRef name = SCDynamicStoreCopyConsoleUser(nullptr, &uid, &gid);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(Text(name), "tester");
    EXPECT_EQ(uid, 501u);
    EXPECT_EQ(gid, 20u);
    CFRelease(name);
    machine->State<sim::MacIdentity>().consoleUser.clear();
    // With no console user the call returns null, and null out pointers are accepted.
    EXPECT_EQ(SCDynamicStoreCopyConsoleUser(nullptr, nullptr, nullptr), nullptr);
}

}  // namespace
