// The Mac's network as the stand-in shows it: services naming the machine's adapters by BSD name,
// their entities in the preferences, the dynamic store's live values, applying changes to the
// adapters, the renewal found at run time, root's preferences lock, the ARP dump of the routing
// sysctl, the network tools and CoreWLAN by release.
#include <gtest/gtest.h>

#include <cstring>

#include "host/mac/CFDictionary.h"
#include "host/mac/CFNumber.h"
#include "host/mac/CFPropertyList.h"
#include "host/mac/SystemConfiguration.h"
#include "host/mac/posix_dlfcn.h"
#include "host/mac/posix_process.h"
#include "host/mac/posix_route.h"
#include "host/mac/posix_spawn.h"
#include "host/sim/MacLibraries.h"
#include "host/sim/MacNetTools.h"
#include "host/sim/MacNetworkPreferences.h"
#include "host/sim/MacNetworkState.h"
#include "host/sim/Network.h"
#include "host/sim/Scenario.h"
#include "tests/host/mac/MacTest.h"

namespace {

// One LAN segment with a gateway and a DHCP pool, and one wired adapter en0 cabled to it. The
// preferences hold an Ethernet service on en0 using DHCP and a PPPoE service whose interface names
// en0 as its device. The DHCP server answers after 1500 ms of machine time.
const char* kScenario = R"({
  "segments": {"lan1": {"gateway": "127.1.9.1", "gatewayMac": "00-11-22-33-44-55",
                        "dhcp": {"pool": "127.1.9.100-127.1.9.150", "dns": ["127.1.9.1"], "replyMs": 1500}}},
  "adapters": [{"id": "{5C0E1A7B-2D3F-4B61-8A9C-0D1E2F3A4B01}", "kind": "wired", "bsdName": "en0",
                "mac": "00-25-4B-A1-B2-C3", "index": 4, "cable": "lan1"}],
  "networkPreferences": {
    "currentSet": "SET-1",
    "sets": [{"id": "SET-1", "serviceOrder": ["SVC-ETH", "SVC-PPP"]}],
    "services": [
      {"id": "SVC-ETH", "name": "Ethernet", "interface": {"type": "Ethernet", "bsdName": "en0"},
       "entities": {"IPv4": {"ConfigMethod": "DHCP"}}},
      {"id": "SVC-PPP", "name": "PPPoE", "interface": {"type": "PPP", "deviceName": "en0"}}]}})";

// The id of the scenario's one adapter, by which network() finds it.
constexpr char kAdapter[] = "{5C0E1A7B-2D3F-4B61-8A9C-0D1E2F3A4B01}";

class MacNetworkState : public mactest::MacTest {
protected:
    void SetUp() override {
        MacTest::SetUp();
        machine->clock().UseManual(true);  // the DHCP exchange and ping sleep on it
        // Applies the scenario to the machine MacTest prepared, adding the segment, the adapter
        // and the preferences.
        sim::ApplyScenarioText(*machine, kScenario);
        // Root, since locking the preferences and deleting ARP entries with arp need it (see
        // OnlyRootLocksThePreferences and the arp runs).
        BecomeUser(0, 0, {0});
    }
    sim::Network& network() { return machine->State<sim::Network>(); }
    static std::string Text(CFStringRef text) { return text ? hostmac::Utf8(text) : "(null)"; }
    // A value of the dynamic store as a property list (nothing when absent).
    std::optional<sim::PlistValue> StoreValue(const char* key) {
        // A fresh store for each lookup. The store and the key are released before the value is
        // converted.
        SCDynamicStoreRef store = SCDynamicStoreCreate(kCFAllocatorDefault, CFSTR("test"), nullptr, nullptr);
        EXPECT_NE(store, nullptr);
        CFStringRef keyText = hostmac::MakeString(key);
        CFPropertyListRef value = SCDynamicStoreCopyValue(store, keyText);
        CFRelease(keyText);
        CFRelease(store);
        // An absent value leaves an SCError status, which the first test checks after its loop.
        if (!value) return std::nullopt;
        sim::PlistValue plist;
        // Converts the CF value into a PlistValue so that tests can compare whole trees with ==.
        EXPECT_TRUE(hostmac::ToPlist(value, plist));
        CFRelease(value);
        return plist;
    }
    // A property-list array of strings, the form that Addresses, SubnetMasks and ServerAddresses
    // take.
    static sim::PlistValue Strings(std::vector<std::string> texts) {
        sim::PlistValue array = sim::PlistValue::Array();
        for (auto& text : texts) array.items.push_back(sim::PlistValue::String(text));
        return array;
    }
};

TEST_F(MacNetworkState, TheStoreShowsTheAdapterOfEachServiceLive) {
    // The adapter holds the first address of the DHCP pool. The signature joins the router's
    // address with its hardware address in colon form.
    EXPECT_EQ(*StoreValue("State:/Network/Service/SVC-ETH/IPv4"),
              sim::PlistValue::Dictionary(
                  {{"Addresses", Strings({"127.1.9.100"})},
                   {"SubnetMasks", Strings({"255.255.255.0"})},
                   {"InterfaceName", sim::PlistValue::String("en0")},
                   {"Router", sim::PlistValue::String("127.1.9.1")},
                   {"NetworkSignature", sim::PlistValue::String("IPv4.Router=127.1.9.1;IPv4.RouterHardwareAddress=00:11:22:33:44:55")}}));
    EXPECT_EQ(*StoreValue("State:/Network/Service/SVC-ETH/DNS"),
              sim::PlistValue::Dictionary({{"ServerAddresses", Strings({"127.1.9.1"})}}));
    EXPECT_EQ(*StoreValue("State:/Network/Interface/en0/Link"), sim::PlistValue::Dictionary({{"Active", sim::PlistValue::Boolean(true)}}));
    EXPECT_EQ(StoreValue("State:/Network/Global/IPv4")->Find("PrimaryService")->text, "SVC-ETH");
    // The PPP service has no live IPv4, en7 is no adapter, NONE is no service, and no value comes
    // back for the Setup: key.
    for (const char* absent : {"State:/Network/Service/SVC-PPP/IPv4", "State:/Network/Interface/en7/Link",
                               "State:/Network/Service/NONE/IPv4", "Setup:/Network/Global/IPv4"})
        EXPECT_FALSE(StoreValue(absent).has_value()) << absent;
    // The last failed lookup left kSCStatusNoKey as the error.
    EXPECT_EQ(SCError(), kSCStatusNoKey);

    // Unplugging the cable drops the service's IPv4 state and marks the link inactive, while the
    // Link key itself stays.
    ASSERT_TRUE(network().SetCable(kAdapter, ""));
    EXPECT_FALSE(StoreValue("State:/Network/Service/SVC-ETH/IPv4").has_value());
    EXPECT_FALSE(StoreValue("State:/Network/Interface/en0/Link")->Find("Active")->boolean);

    // A test may put a value in place of the live one, or make a key absent.
    auto& store = machine->State<sim::MacDynamicStore>();
    // A set value overrides the live one.
    store.Set("State:/Network/Interface/en0/Link", sim::PlistValue::Dictionary({{"Active", sim::PlistValue::Boolean(true)}}));
    EXPECT_TRUE(StoreValue("State:/Network/Interface/en0/Link")->Find("Active")->boolean);
    // Setting nullopt makes the key absent even though the live state has it.
    store.Set("State:/Network/Interface/en0/Link", std::nullopt);
    EXPECT_FALSE(StoreValue("State:/Network/Interface/en0/Link").has_value());
    // Unset removes the override, and the live value shows again.
    store.Unset("State:/Network/Interface/en0/Link");
    EXPECT_TRUE(StoreValue("State:/Network/Interface/en0/Link").has_value());
}

TEST_F(MacNetworkState, EntitiesAreReadAndWrittenByPathAndApplyingChangesTheAdapter) {
    SCPreferencesRef prefs = SCPreferencesCreate(kCFAllocatorDefault, CFSTR("test"), nullptr);
    // Entity paths take the form /NetworkServices/<service id>/<entity>.
    CFDictionaryRef ipv4 = SCPreferencesPathGetValue(prefs, CFSTR("/NetworkServices/SVC-ETH/IPv4"));
    ASSERT_NE(ipv4, nullptr);
    EXPECT_EQ(Text(static_cast<CFStringRef>(CFDictionaryGetValue(ipv4, kSCPropNetIPv4ConfigMethod))), "DHCP");
    CFDictionaryRef pppInterface = SCPreferencesPathGetValue(prefs, CFSTR("/NetworkServices/SVC-PPP/Interface"));
    ASSERT_NE(pppInterface, nullptr);
    EXPECT_EQ(Text(static_cast<CFStringRef>(CFDictionaryGetValue(pppInterface, kSCPropNetInterfaceDeviceName))), "en0");
    // A service without that entity, an unknown service, and paths that name no entity (the Sets
    // root, a whole service) all give null with kSCStatusNoKey.
    for (CFStringRef missing : {CFSTR("/NetworkServices/SVC-PPP/IPv4"), CFSTR("/NetworkServices/NONE/IPv4"), CFSTR("/Sets"),
                                CFSTR("/NetworkServices/SVC-ETH")}) {
        EXPECT_EQ(SCPreferencesPathGetValue(prefs, missing), nullptr) << Text(missing);
        EXPECT_EQ(SCError(), kSCStatusNoKey);
    }

    sim::PlistValue manual = sim::PlistValue::Dictionary({{"ConfigMethod", sim::PlistValue::String("Manual")},
                                                          {"Addresses", Strings({"127.1.9.60"})},
                                                          {"SubnetMasks", Strings({"255.255.255.0"})},
                                                          {"Router", sim::PlistValue::String("127.1.9.1")}});
    CFTypeRef value = hostmac::FromPlist(manual, false);
    ASSERT_TRUE(SCPreferencesPathSetValue(prefs, CFSTR("/NetworkServices/SVC-ETH/IPv4"), static_cast<CFDictionaryRef>(value)));
    CFRelease(value);
    // The lock is taken before committing.
    ASSERT_TRUE(SCPreferencesLock(prefs, false));
    ASSERT_TRUE(SCPreferencesCommitChanges(prefs));
    EXPECT_EQ(network().FindById(kAdapter)->address, 0x7F010964u) << "committed, not applied yet";
    ASSERT_TRUE(SCPreferencesApplyChanges(prefs));
    EXPECT_EQ(network().FindById(kAdapter)->address, 0x7F01093Cu);
    EXPECT_FALSE(network().FindById(kAdapter)->dhcp);

    SCNetworkServiceRef service = SCNetworkServiceCopy(prefs, CFSTR("SVC-ETH"));
    // Disabling a service goes through commit and apply like any other change.
    ASSERT_TRUE(SCNetworkServiceSetEnabled(service, false));
    ASSERT_TRUE(SCPreferencesCommitChanges(prefs) && SCPreferencesApplyChanges(prefs));
    EXPECT_FALSE(network().FindById(kAdapter)->Enabled()) << "the service took its adapter down";
    CFRelease(service);
    CFRelease(prefs);
}

TEST_F(MacNetworkState, OnlyRootLocksThePreferences) {
    // The console user, uid 501 with group 20.
    BecomeUser(501, 20, {20});
    SCPreferencesRef prefs = SCPreferencesCreate(kCFAllocatorDefault, CFSTR("test"), nullptr);
    EXPECT_FALSE(SCPreferencesLock(prefs, true));
    EXPECT_EQ(SCError(), kSCStatusAccessError);
    // SCErrorString gives the text for the access error.
    EXPECT_STREQ(SCErrorString(SCError()), "Permission denied");
    CFRelease(prefs);
}

TEST_F(MacNetworkState, TheInterfaceHasItsAdaptersAddressAndTheRenewalIsFoundInTheFramework) {
    SCPreferencesRef prefs = SCPreferencesCreate(kCFAllocatorDefault, CFSTR("test"), nullptr);
    SCNetworkServiceRef service = SCNetworkServiceCopy(prefs, CFSTR("SVC-ETH"));
    SCNetworkInterfaceRef interface = SCNetworkServiceGetInterface(service);
    // The service's interface carries en0's MAC in lower case with colons.
    EXPECT_EQ(Text(SCNetworkInterfaceGetHardwareAddressString(interface)), "00:25:4b:a1:b2:c3");

    // The refresh is reached through dlsym on the framework, as a caller that finds it at run time
    // would reach it.
    void* framework = posix::dlopen("/System/Library/Frameworks/SystemConfiguration.framework/SystemConfiguration", posix::RTLD_LOCAL);
    ASSERT_NE(framework, nullptr);
    auto refresh = reinterpret_cast<Boolean (*)(SCNetworkInterfaceRef)>(
        posix::dlsym(framework, "SCNetworkInterfaceForceConfigurationRefresh"));
    ASSERT_NE(refresh, nullptr);
    // Releases the address of the adapter with index 4 (en0 in the scenario), so the refresh has
    // to run a DHCP exchange.
    network().Release(4);
    // Machine time before the refresh. On the manual clock the DHCP wait advances it by exactly
    // the scenario's replyMs.
    uint64_t before = machine->clock().TickCountMs();
    EXPECT_TRUE(refresh(interface));
    EXPECT_EQ(machine->clock().TickCountMs() - before, 1500u) << "the DHCP server's reply";
    EXPECT_NE(network().FindById(kAdapter)->address, 0u);
    // The next refresh fails once with kSCStatusFailed and answers false.
    machine->failures().Fail("SCNetworkInterfaceForceConfigurationRefresh", kSCStatusFailed, 1);
    EXPECT_FALSE(refresh(interface));
    EXPECT_EQ(posix::dlclose(framework), 0);

    SCNetworkServiceRef ppp = SCNetworkServiceCopy(prefs, CFSTR("SVC-PPP"));
    // The PPP service's interface names a device rather than a hardware address, so no address
    // string comes back.
    EXPECT_EQ(SCNetworkInterfaceGetHardwareAddressString(SCNetworkServiceGetInterface(ppp)), nullptr);
    CFRelease(ppp);
    CFRelease(service);
    CFRelease(prefs);
}

// The ARP dump as the routing sysctl gives it.
std::vector<uint8_t> RouteDump(size_t* asked = nullptr) {
    // CTL_NET, PF_ROUTE, protocol 0, AF_INET and NET_RT_FLAGS with RTF_LLINFO ask for the IPv4
    // routes that carry link-layer info, that is, the ARP entries.
    int name[6] = {posix::CTL_NET, posix::PF_ROUTE, 0, AF_INET, posix::NET_RT_FLAGS, posix::RTF_LLINFO};
    size_t size = 0;
    // The first call, with no buffer, only reports the size needed.
    EXPECT_EQ(posix::sysctl(name, 6, nullptr, &size, nullptr, 0), 0);
    if (asked) *asked = size;
    std::vector<uint8_t> buffer(size);
    // The second call fills the buffer; an error gives an empty dump.
    if (posix::sysctl(name, 6, buffer.data(), &size, nullptr, 0) != 0) return {};
    // size now holds the bytes written, which can be fewer than the size reported.
    buffer.resize(size);
    return buffer;
}

TEST_F(MacNetworkState, TheRoutingDumpListsTheArpTableInTheKernelsLayout) {
    network().DeleteArpRows(std::nullopt);
    network().AddArpRow({4, 0x7F010901, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, 3});
    network().AddArpRow({4, 0x7F010914, {}, 2});
    std::vector<uint8_t> dump = RouteDump();
    ASSERT_GE(dump.size(), sizeof(posix::rt_msghdr));
    posix::rt_msghdr first;
    std::memcpy(&first, dump.data(), sizeof first);
    EXPECT_EQ(first.rtm_index, 4);
    EXPECT_TRUE(first.rtm_flags & posix::RTF_LLINFO);
    // A second message follows the first.
    ASSERT_LT(first.rtm_msglen, dump.size());
    // After each header come a sockaddr_inarp and then a sockaddr_dl.
    const uint8_t* inet = dump.data() + sizeof(posix::rt_msghdr);
    EXPECT_EQ(inet[0], sizeof(posix::sockaddr_inarp));
    // Bytes 4 to 7 are sin_addr, after the length, family and port.
    EXPECT_EQ(std::vector<uint8_t>(inet + 4, inet + 8), (std::vector<uint8_t>{127, 1, 9, 1}));
    // The inet address takes 16 bytes, so the link address starts there.
    const uint8_t* link = inet + 16;
    EXPECT_EQ(link[1], posix::AF_LINK);
    EXPECT_EQ(link[5], 3) << "the name's length";
    EXPECT_EQ(link[6], 6) << "the address's length";
    // sdl_data holds the name first, then the address right after it, at 8 + 3 = 11.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(link) + 8, 3), "en0");
    EXPECT_EQ(std::vector<uint8_t>(link + 11, link + 17), (std::vector<uint8_t>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    // The second message's link address starts at rtm_msglen plus a header plus 16. Byte 6 of it
    // is sdl_alen, 0 here.
    EXPECT_EQ(dump[first.rtm_msglen + sizeof(posix::rt_msghdr) + 16 + 6], 0) << "the entry still resolving has no address";

    int name[6] = {posix::CTL_NET, posix::PF_ROUTE, 0, AF_INET, posix::NET_RT_FLAGS, posix::RTF_LLINFO};
    size_t shortSize = 8;
    uint8_t small[8];
    // An 8-byte buffer is too small for the dump, so the call fails with ENOMEM.
    EXPECT_EQ(posix::sysctl(name, 6, small, &shortSize, nullptr, 0), -1);
    EXPECT_EQ(errno, ENOMEM);
    // The next dump carries a zero rtm_msglen in its second message: the two bytes at
    // first.rtm_msglen.
    machine->failures().Fail("sysctl:route-zero-length", 0, 1);
    std::vector<uint8_t> zero = RouteDump();
    EXPECT_EQ(zero[first.rtm_msglen], 0);
    EXPECT_EQ(zero[first.rtm_msglen + 1], 0);
    size_t asked = 0;
    // The next dump comes back short, with fewer bytes than the size query reported.
    machine->failures().Fail("sysctl:route-cut", 0, 1);
    EXPECT_LT(RouteDump(&asked).size(), asked);
}

TEST_F(MacNetworkState, TheNetworkToolsRecordTheirArguments) {
    auto run = [&](std::vector<std::string> arguments) {
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        EXPECT_EQ(posix::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), nullptr), 0);
        int status = 0;
        EXPECT_EQ(posix::waitpid(pid, &status, 0), pid);
        // The exit code, taken from the second byte of the wait status.
        return (status >> 8) & 0xff;
    };
    network().DeleteArpRows(std::nullopt);
    // A ping to the subnet's broadcast address gets the router's answer, which puts the router in
    // the ARP table.
    EXPECT_EQ(run({"/sbin/ping", "-t", "2", "127.1.9.255"}), 0);
    EXPECT_EQ(network().ArpTable().size(), 1u) << "the router answered";
    EXPECT_EQ(run({"/sbin/ping", "-t", "1", "127.1.7.255"}), 2) << "nobody there";
    // Deletes every entry on en0.
    EXPECT_EQ(run({"/usr/sbin/arp", "-d", "-i", "en0", "-a"}), 0);
    EXPECT_TRUE(network().ArpTable().empty());
    // en5 is no adapter, so arp exits with 1.
    EXPECT_EQ(run({"/usr/sbin/arp", "-d", "-i", "en5", "-a"}), 1);
    EXPECT_EQ(run({"/usr/bin/dscacheutil", "-flushcache"}), 0);
    BecomeUser(501, 20, {20});
    EXPECT_EQ(run({"/usr/sbin/arp", "-d", "-a"}), 1) << "root only";
    std::vector<sim::MacToolRun> runs = machine->State<sim::MacToolLog>().Runs();
    // Every run is logged, the refused one too: ping twice, arp three times and dscacheutil once.
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs[0].path, "/sbin/ping");
    EXPECT_EQ(runs[0].arguments, (std::vector<std::string>{"-t", "2", "127.1.9.255"}));
    EXPECT_EQ(runs[0].euid, 0u);
    // The last run came after BecomeUser, so it carries the user's euid.
    EXPECT_EQ(runs[5].euid, 501u);
    EXPECT_EQ(runs[4].arguments, std::vector<std::string>{"-flushcache"});
}

TEST(MacCoreWlanTable, FollowsTheRelease) {
    const struct {
        uint32_t minor, patch;
        std::optional<double> version;
    } kCases[] = {{5, 8, std::nullopt}, {6, 8, 121.0}, {7, 5, 200.0}, {8, 2, 210.0}, {11, 6, 240.0}};
    for (const auto& c : kCases) {
        // A fresh machine for each case, set to that release before its library table is first
        // asked for.
        sim::ScopedMachine machine;
        machine->os.kind = sim::OsKind::Mac;
        machine->os.major = 10;
        machine->os.minor = c.minor;
        machine->os.build = c.patch;
        sim::MacLibraries& libraries = machine->State<sim::MacLibraries>();
        EXPECT_EQ(libraries.CoreWlanVersion(), c.version) << c.minor;
        // Loading the CoreWLAN path succeeds only where a version exists.
        EXPECT_EQ(libraries.Load(sim::MacLibraries::kCoreWlanPath), c.version.has_value()) << c.minor;
    }
}

}  // namespace
