// The CoreWLAN stand-in and the Wi-Fi tools: classes by name only while the framework is loaded,
// scans and associations on the machine's clock over the air, the remembered networks that the
// wireless service joins by itself, and networksetup and airport as programs of the machine.
#include <gtest/gtest.h>

#include "host/mac/CoreWLAN.h"
#include "host/mac/posix_dlfcn.h"
#include "host/mac/posix_io.h"
#include "host/mac/posix_process.h"
#include "host/mac/posix_spawn.h"
#include "host/sim/MacLibraries.h"
#include "host/sim/MacNetTools.h"
#include "host/sim/MacWifiStore.h"
#include "host/sim/MacWifiTools.h"
#include "host/sim/Scenario.h"
#include "host/sim/Wlan.h"
#include "tests/host/mac/MacTest.h"

namespace {

// The id the scenario gives the wireless adapter en1; Wlan state and the network table are looked
// up by it.
constexpr char kCard[] = "{5C0E1A7B-2D3F-4B61-8A9C-0D1E2F3A4B02}";

class CoreWlan : public mactest::MacTest {
protected:
    void SetUp() override {
        MacTest::SetUp();
        // With the manual clock, the durations measured below come only from the time the calls
        // themselves advance.
        machine->clock().UseManual(true);
        // One wireless card, en1, on the home segment; a Wi-Fi service remembering Home with its
        // key; and two networks in the air: Home, secured, with a 2500 ms association, and Cafe,
        // open. DHCP on the home segment answers in 700 ms.
        sim::ApplyScenarioText(*machine, R"({
          "os": {"kind": "mac", "version": "10.7.5"},
          "segments": {"home": {"gateway": "127.1.53.1", "gatewayMac": "00-11-22-33-53-01",
                                "dhcp": {"pool": "127.1.53.100-127.1.53.120", "dns": ["127.1.53.1"], "replyMs": 700}}},
          "adapters": [{"id": "{5C0E1A7B-2D3F-4B61-8A9C-0D1E2F3A4B02}", "kind": "wireless", "bsdName": "en1",
                        "mac": "00-25-00-5C-6D-7E", "index": 5}],
          "networkPreferences": {"currentSet": "S", "sets": [{"id": "S", "serviceOrder": ["WIFI"]}],
            "services": [{"id": "WIFI", "name": "Wi-Fi", "interface": {"type": "IEEE80211", "bsdName": "en1",
                          "remembered": [{"ssid": "Home", "security": "wpa2psk-aes", "key": "home-key-one"}]},
                          "entities": {"IPv4": {"ConfigMethod": "DHCP"}}}]},
          "air": [{"ssid": "Home", "bssid": "00-1F-33-53-00-01", "channel": 6, "security": "wpa2psk-aes",
                   "key": "home-key-one", "signal": 80, "segment": "home", "associationMs": 2500},
                  {"ssid": "Cafe", "bssid": "00-1F-33-53-00-02", "channel": 1, "security": "open", "signal": 40}]})");
    }
    // The machine's Wlan state, which holds each card's association and remembered profiles.
    sim::Wlan& wlan() { return machine->State<sim::Wlan>(); }
    // Made by the tests that call CoreWLAN and drained before each of them ends.
    NSAutoreleasePool* pool = nullptr;
};

TEST_F(CoreWlan, ClassesAndKeysExistWhileTheFrameworkIsLoaded) {
    EXPECT_EQ(NSClassFromString(CFSTR("CWInterface")), nullptr) << "not loaded yet";
    // Opening the framework registers its classes and exports, so the lookup that failed above now
    // succeeds.
    void* framework = posix::dlopen("/System/Library/Frameworks/CoreWLAN.framework/CoreWLAN", posix::RTLD_LOCAL);
    ASSERT_NE(framework, nullptr);
    Class cls = NSClassFromString(CFSTR("CWInterface"));
    ASSERT_NE(cls, nullptr);
    // An exported constant is found by name as the address of an NSString pointer; once
    // dereferenced it must equal the header's kCWAssocKeyPassphrase.
    auto* key = static_cast<const NSString* const*>(posix::dlsym(framework, "kCWAssocKeyPassphrase"));
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(CFEqual(*key, kCWAssocKeyPassphrase));
    pool = NSAutoreleasePool::alloc()->init();
    CWInterface* interface = CWInterface::interfaceWithName(CFSTR("en1"));
    ASSERT_NE(interface, nullptr);
    EXPECT_TRUE(isKindOfClass(interface, cls));
    EXPECT_FALSE(isKindOfClass(interface, NSClassFromString(CFSTR("CWNetwork"))));
    // en0 is not an adapter of the scenario, so there is no interface for it.
    EXPECT_EQ(CWInterface::interfaceWithName(CFSTR("en0")), nullptr);
    pool->drain();
    // Removing the CWNetwork export makes that class unknown while the framework stays open.
    machine->State<sim::MacLibraries>().RemoveSymbol(sim::MacLibraries::kCoreWlanPath, "CWNetwork");
    EXPECT_EQ(NSClassFromString(CFSTR("CWNetwork")), nullptr) << "a dropped export";
    posix::dlclose(framework);
    EXPECT_EQ(NSClassFromString(CFSTR("CWInterface")), nullptr) << "unloaded";
}

TEST_F(CoreWlan, ScansAndAssociationsTakeTheirTimeAndEndWithTheLease) {
    pool = NSAutoreleasePool::alloc()->init();
    CWInterface* interface = CWInterface::interfaceWithName(CFSTR("en1"));
    // Disconnects the card first so the association below starts from nothing.
    wlan().Disconnect(kCard);
    uint64_t start = machine->clock().TickCountMs();
    NSError* error = nullptr;
    const NSSet* found = interface->scanForNetworksWithName(CFSTR("Home"), &error);
    ASSERT_NE(found, nullptr);
    // The scan takes at least the Wlan's scan time on the manual clock.
    EXPECT_GE(machine->clock().TickCountMs() - start, wlan().ScanMs());
    ASSERT_EQ(found->count(), 1u);
    auto* home = static_cast<const CWNetwork*>(found->Objects()[0]);
    EXPECT_TRUE(home->supportsSecurity(4));
    EXPECT_FALSE(home->supportsSecurity(2));
    EXPECT_EQ(home->wlanChannel()->channelBand(), 1);

    // A wrong key fails and sets error; error is not reset before the next call.
    EXPECT_FALSE(interface->associateToNetwork(home, CFSTR("wrong-key-1"), &error));
    ASSERT_NE(error, nullptr);
    start = machine->clock().TickCountMs();
    // The call returns only once both the association and the lease are done, which is why the
    // card already has an address right after it.
    ASSERT_TRUE(interface->associateToNetwork(home, CFSTR("home-key-one"), &error));
    EXPECT_GE(machine->clock().TickCountMs() - start, 2500u) << "the access point's time";
    EXPECT_TRUE(CFEqual(interface->ssid(), CFSTR("Home")));
    EXPECT_NE(machine->State<sim::Network>().FindById(kCard)->address, 0u);
    EXPECT_EQ(interface->security(), 4);

    // Arms one failure at the scan point; scanning with a null SSID then returns null.
    machine->failures().Fail("CWInterface:scan", 3931, 1);
    EXPECT_EQ(interface->scanForNetworksWithSSID(nullptr, &error), nullptr);
    pool->drain();
}

TEST_F(CoreWlan, TheRememberedNetworksAreWhatTheServiceJoins) {
    // The scenario's remembered network is joined by itself once heard.
    machine->clock().Advance(5000);
    // After 5000 ms on the clock, the card is associated with Home without any call from the test.
    EXPECT_EQ(wlan().Association(kCard).state, sim::WlanState::Connected);
    EXPECT_EQ(wlan().Association(kCard).profile.ssid, "Home");
    ASSERT_EQ(wlan().Profiles(kCard).size(), 1u);
    EXPECT_EQ(wlan().Profiles(kCard)[0].key, "home-key-one") << "from the keychain";

    pool = NSAutoreleasePool::alloc()->init();
    CWInterface* interface = CWInterface::interfaceWithName(CFSTR("en1"));
    const CWConfiguration* configuration = interface->configuration();
    ASSERT_NE(configuration, nullptr);
    // mutableCopy gives an owned object, so it is released by hand below and not by the pool.
    CWMutableConfiguration* changed = configuration->mutableCopy();
    // Null profiles mean that nothing is remembered; once committed, the card's profile list is
    // empty.
    changed->setNetworkProfiles(nullptr);
    // The armed failure makes the first commit fail, and that must leave the profiles untouched;
    // the second commit, with nothing armed, applies the change.
    machine->failures().Fail("CWInterface:commitConfiguration", 3903, 1);
    NSError* error = nullptr;
    EXPECT_FALSE(interface->commitConfiguration(changed, nullptr, &error));
    EXPECT_EQ(wlan().Profiles(kCard).size(), 1u);
    ASSERT_TRUE(interface->commitConfiguration(changed, nullptr, &error));
    EXPECT_TRUE(wlan().Profiles(kCard).empty());
    changed->release();
    pool->drain();
}

// Runs a machine program to its end: its exit status, standard output in `output`.
int RunTool(const std::vector<std::string>& arguments, std::string& output) {
    // The child writes its standard output into pipe[1], and the test reads it from pipe[0].
    int pipe[2] = {-1, -1};
    EXPECT_EQ(posix::pipe(pipe), 0);
    posix::posix_spawn_file_actions_t actions = nullptr;
    posix::posix_spawn_file_actions_init(&actions);
    // Maps pipe[1] onto descriptor 1 in the child only.
    posix::posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
    std::vector<char*> argv;
    // argv points into arguments, which outlive the spawn; the list ends with the null pointer
    // that exec-style calls require.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // argv[0] serves as both the program path and the first argument.
    EXPECT_EQ(posix::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), nullptr), 0);
    posix::posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's write end lets read return 0 once the child has exited; while it stays
    // open, the read loop cannot see end of file.
    posix::close(pipe[1]);
    output.clear();
    char buffer[4096];
    // Reads until end of file or an error, appending only the bytes each read returned.
    for (ssize_t got; (got = posix::read(pipe[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(got));
    posix::close(pipe[0]);
    int status = 0;
    posix::waitpid(pid, &status, 0);
    // The exit code sits in bits 8 to 15 of a waitpid status, as WEXITSTATUS reads it: a status of
    // 0x0400 gives 4.
    return (status >> 8) & 0xFF;
}

TEST_F(CoreWlan, NetworksetupAndAirportActOnTheCardAndHideKeysInTheLog) {
    std::string output;
    EXPECT_EQ(RunTool({"/usr/sbin/networksetup", "-getairportpower", "en1"}, output), 0);
    EXPECT_EQ(output, "AirPort Power (en1): On\n");
    // Index 0 puts Cafe ahead of the remembered Home, so the list grows to two with Cafe first.
    EXPECT_EQ(RunTool({"/usr/sbin/networksetup", "-addpreferredwirelessnetworkatindex", "en1", "Cafe", "0", "Open"}, output), 0);
    ASSERT_EQ(wlan().Profiles(kCard).size(), 2u);
    EXPECT_EQ(wlan().Profiles(kCard)[0].ssid, "Cafe");
    // An unknown security type makes networksetup exit with 4.
    EXPECT_EQ(RunTool({"/usr/sbin/networksetup", "-addpreferredwirelessnetworkatindex", "en1", "Cafe", "0", "Bogus"}, output), 4);

    EXPECT_EQ(RunTool({std::string(sim::MacWifiTools::kAirport), "--associate=Home", "--password=home-key-one"}, output), 0);
    EXPECT_EQ(output, "");
    EXPECT_EQ(RunTool({std::string(sim::MacWifiTools::kAirport), "--getinfo"}, output), 0);
    EXPECT_NE(output.find("      link auth: wpa2-psk\n"), std::string::npos) << output;
    EXPECT_NE(output.find("           SSID: Home\n"), std::string::npos) << output;
    // Scanning for Cafe lists only Cafe, in XML form, and leaves Home out.
    EXPECT_EQ(RunTool({std::string(sim::MacWifiTools::kAirport), "--scan=Cafe", "--xml"}, output), 0);
    EXPECT_NE(output.find("<string>Cafe</string>"), std::string::npos) << output;
    EXPECT_EQ(output.find("<string>Home</string>"), std::string::npos);
    bool hidden = false;
    // Each logged argument of each run is checked: the key appears in none of them, and the
    // password argument is logged with (hidden) in place of its value.
    for (const sim::MacToolRun& run : machine->State<sim::MacToolLog>().Runs())
        for (const std::string& argument : run.arguments) {
            EXPECT_EQ(argument.find("home-key-one"), std::string::npos);
            hidden = hidden || argument == "--password=(hidden)";
        }
    EXPECT_TRUE(hidden);
}

}  // namespace
