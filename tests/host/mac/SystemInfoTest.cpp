// The Mac stand-in's system facts: Gestalt, the I/O registry's platform entry, the directory's
// users and groups, Foundation's user names and the kernel's traced flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mac/CFData.h"
#include "host/mac/Gestalt.h"
#include "host/mac/IOKitLib.h"
#include "host/mac/NSPathUtilities.h"
#include "host/mac/posix.h"
#include "host/sim/MacRegistry.h"
#include "tests/host/mac/MacTest.h"

namespace {

class MacSystemInfo : public mactest::MacTest {};

TEST_F(MacSystemInfo, GestaltAnswersTheMachinesRelease) {
    machine->os.minor = 11;
    machine->os.build = 6;
    SInt32 value = -1;
    // The test does not set the major version; the machine reports it as 10.
    ASSERT_EQ(Gestalt(gestaltSystemVersionMajor, &value), noErr);
    EXPECT_EQ(value, 10);
    ASSERT_EQ(Gestalt(gestaltSystemVersionMinor, &value), noErr);
    EXPECT_EQ(value, 11);
    ASSERT_EQ(Gestalt(gestaltSystemVersionBugFix, &value), noErr);
    EXPECT_EQ(value, 6);
    value = 77;
    // An unknown four-character selector fails with gestaltUndefSelectorErr.
    EXPECT_EQ(Gestalt(FourCC("xxxx"), &value), gestaltUndefSelectorErr);
    EXPECT_EQ(value, 77) << "an unknown selector leaves the response alone";
    // The negative OSErr survives the cast to the switch's unsigned code and comes back unchanged
    // from Gestalt.
    machine->failures().Fail("Gestalt", static_cast<uint32_t>(static_cast<OSErr>(-50)), 1);
    EXPECT_EQ(Gestalt(gestaltSystemVersionMajor, &value), -50);
}

TEST_F(MacSystemInfo, ThePlatformEntryHoldsTheComputersIdentity) {
    machine->computer.model = "iMac11,2";
    machine->computer.serialNumber = "W80311AB5PF";
    // Only the registry root path resolves. The IOResources path yields MACH_PORT_NULL, and so
    // does the root once rootPresent is false.
    io_registry_entry_t root = IORegistryEntryFromPath(kIOMasterPortDefault, "IOService:/");
    ASSERT_NE(root, MACH_PORT_NULL);
    CFTypeRef model = IORegistryEntryCreateCFProperty(root, CFSTR("model"), kCFAllocatorDefault, 0);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(CFGetTypeID(model), CFDataGetTypeID()) << "the model is NUL-ended data";
    // The data holds the model text plus its terminating NUL, so an 8-character model gives 9
    // bytes. The serial number, by contrast, is a string.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(static_cast<CFDataRef>(model))),
                          static_cast<size_t>(CFDataGetLength(static_cast<CFDataRef>(model)))),
              std::string("iMac11,2\0", 9));
    CFRelease(model);
    CFTypeRef serial = IORegistryEntryCreateCFProperty(root, CFSTR("IOPlatformSerialNumber"), kCFAllocatorDefault, 0);
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(hostmac::Utf8(static_cast<CFStringRef>(serial)), "W80311AB5PF");
    CFRelease(serial);
    EXPECT_EQ(IORegistryEntryCreateCFProperty(root, CFSTR("no-such-key"), kCFAllocatorDefault, 0), nullptr);
    EXPECT_EQ(IOObjectRelease(root), KERN_SUCCESS);
    // Releasing the same entry again fails with KERN_INVALID_ARGUMENT.
    EXPECT_EQ(IOObjectRelease(root), KERN_INVALID_ARGUMENT) << "released once";

    EXPECT_EQ(IORegistryEntryFromPath(kIOMasterPortDefault, "IOService:/IOResources"), MACH_PORT_NULL);
    machine->State<sim::MacRegistry>().rootPresent = false;
    EXPECT_EQ(IORegistryEntryFromPath(kIOMasterPortDefault, "IOService:/"), MACH_PORT_NULL);
}

TEST_F(MacSystemInfo, UsersAndGroupsComeFromTheDirectory) {
    // Adds a user with uid 502 and primary group 20 to the machine's directory; the passwd and
    // group calls below read it back.
    machine->State<sim::MacIdentity>().AddUser({"claire", 502, 20, "Claire Dubois", "/Users/claire"}, true);
    struct passwd* user = posix::getpwnam("claire");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->pw_uid, 502u);
    EXPECT_EQ(user->pw_gid, 20u);
    EXPECT_STREQ(user->pw_gecos, "Claire Dubois");
    EXPECT_STREQ(posix::getpwuid(501)->pw_name, "tester");
    EXPECT_EQ(posix::getpwnam("nobody-here"), nullptr);
    EXPECT_EQ(posix::getpwuid(777), nullptr);

    struct group* admin = posix::getgrnam("admin");
    ASSERT_NE(admin, nullptr);
    EXPECT_EQ(admin->gr_gid, 80u);
    std::vector<std::string> members;
    // gr_mem is a null-terminated array of member names.
    for (char** m = admin->gr_mem; *m; ++m) members.push_back(*m);
    EXPECT_EQ(members, (std::vector<std::string>{"root", "tester", "claire"}));

    int groups[1];
    int count = 1;
    // A buffer of one is too small for the two groups. getgrouplist fails and sets count to the
    // needed 2, which sizes the second call.
    EXPECT_EQ(posix::getgrouplist("claire", 20, groups, &count), -1) << "too small";
    EXPECT_EQ(count, 2);
    std::vector<int> all(static_cast<size_t>(count));
    ASSERT_EQ(posix::getgrouplist("claire", 20, all.data(), &count), 0);
    EXPECT_EQ(all, (std::vector<int>{20, 80})) << "the base group first, then the groups that list her";
    // getlogin reports the console user, and returns null once there is none.
    EXPECT_STREQ(posix::getlogin(), "tester");
    machine->State<sim::MacIdentity>().consoleUser.clear();
    EXPECT_EQ(posix::getlogin(), nullptr);

    // Armed for one call: getgrnam fails with ENOMEM even though the group exists.
    machine->failures().Fail("getgrnam", ENOMEM, 1);
    EXPECT_EQ(posix::getgrnam("admin"), nullptr);
    EXPECT_EQ(errno, ENOMEM);
}

TEST_F(MacSystemInfo, FoundationNamesTheProcesssUser) {
    // The pool wraps the Foundation calls that return autoreleased strings, and drain frees them
    // at the end.
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    EXPECT_EQ(hostmac::Utf8(NSUserName()), "tester");
    EXPECT_EQ(hostmac::Utf8(NSFullUserName()), "") << "the default user has no full name";
    machine->State<sim::MacIdentity>().AddUser({"claire", 502, 20, "Claire Dubois", "/Users/claire"}, false);
    // After switching to uid 502, both names follow the process's new user.
    BecomeUser(502, 20, {20});
    EXPECT_EQ(hostmac::Utf8(NSUserName()), "claire");
    EXPECT_EQ(hostmac::Utf8(NSFullUserName()), "Claire Dubois");
    pool->drain();
}

TEST_F(MacSystemInfo, TheKernelRecordCarriesTheTracedFlag) {
    int name[4] = {posix::CTL_KERN, posix::KERN_PROC, posix::KERN_PROC_PID, posix::getpid()};
    posix::kinfo_proc record{};
    size_t size = sizeof record;
    // sysctl reports the length back into size, which stays sizeof record, so the second call can
    // reuse it.
    ASSERT_EQ(posix::sysctl(name, 4, &record, &size, nullptr, 0), 0);
    EXPECT_EQ(record.kp_proc.p_flag & posix::P_TRACED, 0);
    // Only traced changes in the facts copy that SetFacts writes back; the next record then
    // carries P_TRACED.
    sim::MacProcessFacts facts = processes().Facts(own());
    facts.traced = true;
    processes().SetFacts(own(), facts);
    ASSERT_EQ(posix::sysctl(name, 4, &record, &size, nullptr, 0), 0);
    EXPECT_NE(record.kp_proc.p_flag & posix::P_TRACED, 0);
}

}  // namespace
