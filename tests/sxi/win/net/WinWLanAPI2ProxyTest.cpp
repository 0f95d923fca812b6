// The WLAN API version 2 back end over the simulated WLAN service and air: scanning, joining with
// and without storing the profile, the stored profiles, the radio, and what a stopped service or a
// refused call leaves behind. Time is the machine's: each wait sleeps on its manual clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/sim/Air.h"
#include "host/win/wlanapi.h"
#include "sxi/win/net/WLanInterface.h"
#include "sxi/win/net/WLanProfileList.h"
#include "sxi/core/net/WLanSsid.h"
#include "sxi/win/net/WinWLanAPI2Proxy.h"
#include "tests/sxi/win/net/WifiMachine.h"

namespace Sxi::Networking {
namespace {

using testsupport::kCardId;
using testsupport::Wpa2;

// Fixture for the version 2 proxy on the default Windows 7 machine from WifiMachine.
class WifiProxy2 : public testsupport::WifiMachine {
protected:
    WifiProxy2() { proxy.SetAutosave(false); }
    ~WifiProxy2() override { proxy.SetAutosave(false); }

    // Compares through String::FromUtf8, so non-ASCII SSIDs match by their UTF-8 bytes.
    const WLanBeacon* Find(const Array<WLanBeacon>& beacons, const char* ssid) {
        for (const WLanBeacon& beacon : beacons) {
            if (beacon.GetSsid() == String::FromUtf8(ssid)) return &beacon;
        }
        return nullptr;
    }
    std::vector<std::string> StoredNames() {
        std::vector<std::string> names;
        for (const auto& profile : service().Profiles(kCardId)) names.push_back(profile.name);
        return names;
    }
    // Writes a profile straight into the simulated service, past the proxy, so tests can set up
    // stored state; the key type is a passphrase only when a key is given, and foreignXml adds
    // extra elements to the document.
    void Store(const char* name, const char* ssid, const char* authentication, const char* encryption,
               const char* key, const char* foreignXml = "") {
        sim::WlanProfile profile;
        profile.foreignXml = foreignXml;
        profile.name = name;
        profile.ssid = ssid;
        profile.authentication = authentication;
        profile.encryption = encryption;
        profile.key = key;
        profile.keyType = *key ? "passPhrase" : "";
        ASSERT_TRUE(service().SetProfile(kCardId, profile, true));
    }

    WinWLanAPI2Proxy proxy{kCardId, &handle};
};

TEST_F(WifiProxy2, AScanWaitsForTheServiceAndListsEachNetworkWithItsSecurities) {
    uint64_t start = Now();
    Array<WLanBeacon> beacons = proxy.Scan("", Bssid(), false);
    // The service's scanMs is 4000, so the proxy waited for the service's answer; staying under
    // 5000 shows it did not sleep out its 30 s limit.
    EXPECT_GE(Now() - start, 4000u) << "the scan time of the service";
    EXPECT_LT(Now() - start, 5000u) << "not the 30 s limit";
    const WLanBeacon* home = Find(beacons, "Home");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->GetSecurities().Vector(), std::vector<WLanSecurity>{WLanSecurity(5, 3, 3)});
    EXPECT_EQ(home->GetChannel(), 11);
    // The scenario's 70 % signal is scaled to 0..255: 70 * 255 / 100 = 178 in integer arithmetic.
    EXPECT_EQ(home->GetSignal(), 70 * 255 / 100);
    // The scenario writes the BSSID with dashes; the beacon gives it with colons.
    EXPECT_EQ(home->GetBssid().ToString(), String("00:24:01:AA:BB:01"));
    ASSERT_NE(Find(beacons, "Cafe"), nullptr);
    EXPECT_EQ(Find(beacons, "Cafe")->GetSecurities().Vector(), std::vector<WLanSecurity>{WLanSecurity::Open});
    ASSERT_NE(Find(beacons, "OldLink"), nullptr);
    EXPECT_EQ(Find(beacons, "OldLink")->GetSecurities().Vector(), std::vector<WLanSecurity>{WLanSecurity::Wep});
    ASSERT_NE(Find(beacons, "Mixed"), nullptr);
    auto mixed = Find(beacons, "Mixed")->GetSecurities().Vector();
    auto offers = [&](int32_t authentication) {
        return std::any_of(mixed.begin(), mixed.end(), [&](const WLanSecurity& s) { return s.authentication == authentication; });
    };
    // Mixed carries both elements, so authentication 2 and 5 both appear among its securities.
    EXPECT_TRUE(offers(2) && offers(5)) << "WPA and WPA2 from its two elements";
    EXPECT_EQ(Find(beacons, "Attic"), nullptr) << "a hidden network without a directed scan";
    ASSERT_NE(Find(beacons, "Corp"), nullptr);
    // Corp is on channel 36, a 5 GHz channel.
    EXPECT_TRUE(Find(beacons, "Corp")->Is5GHz());
}

TEST_F(WifiProxy2, FiltersAreExactAndADirectedScanFindsAHiddenNetwork) {
    // Naming the hidden network makes the scan a directed one, and then it is found.
    EXPECT_EQ(proxy.Scan("Attic", Bssid(), false).Count(), 1u);
    EXPECT_TRUE(proxy.Scan("home", Bssid(), true).IsEmpty()) << "letter case counts";
    EXPECT_EQ(proxy.Scan("", Bssid(String("00:24:01:AA:BB:02")), true).Count(), 1u);
    // Both filters must hold: Home's SSID with Cafe's BSSID matches nothing.
    EXPECT_TRUE(proxy.Scan("Home", Bssid(String("00:24:01:AA:BB:02")), true).IsEmpty());
}

TEST_F(WifiProxy2, ANameOverThirtyTwoBytesIsNotScannedFor) {
    // Eleven characters, but 33 bytes in UTF-8: no network has that name.
    String name = String::FromUtf8("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
                                   "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
    // The WlanScan call count and the clock are read before the scan; both staying unchanged shows
    // the proxy refused the name without asking the service or waiting.
    int scans = machine->failures().Calls("WlanScan");
    uint64_t start = Now();
    EXPECT_TRUE(proxy.Scan(name, Bssid(), false).IsEmpty());
    EXPECT_EQ(machine->failures().Calls("WlanScan"), scans);
    EXPECT_EQ(Now(), start);
}

TEST_F(WifiProxy2, APlainConnectJoinsWithoutStoringAndReadsTheAssociation) {
    uint64_t start = Now();
    ASSERT_TRUE(proxy.Connect(Wpa2("Home", "test-pass-1")));
    // Home's association takes 2500 ms; returning before 4000 shows the proxy ends the wait soon
    // after the association.
    EXPECT_GE(Now() - start, 2500u);
    EXPECT_LT(Now() - start, 4000u);
    // Autosave is off in this fixture, so a plain Connect stores nothing.
    EXPECT_TRUE(StoredNames().empty());
    EXPECT_EQ(proxy.GetProfileCount(), 0);
    WLanBeacon connected = proxy.GetConnectedBeacon();
    EXPECT_TRUE(connected.GetSsid() == String("Home"));
    EXPECT_EQ(connected.GetSecurities().Vector(), std::vector<WLanSecurity>{WLanSecurity(5, 3, 3)});
    EXPECT_EQ(connected.GetChannel(), 11);
    EXPECT_TRUE(proxy.Disconnect());
    EXPECT_TRUE(proxy.GetConnectedBeacon().IsEmpty());
}

TEST_F(WifiProxy2, FailedJoinsEndWhenTheServiceSaysSoAndATimeoutAtTwoMinutes) {
    const struct {
        const char* what;
        WLanConnectionProfile profile;
        // Each case gives the window the failed join must end in: wrong key after Home's 2500 ms
        // association, a missing network or unoffered security within a second, and the silent
        // Mute only at the 120000 ms timeout.
        uint64_t atLeastMs, belowMs;
    } kCases[] = {
        {"wrong key", Wpa2("Home", "wrong-pass-1"), 2500, 4000},
        {"not in range", Wpa2("Nowhere", "test-pass-1"), 0, 1000},
        {"security not offered", Wpa2("Cafe", "test-pass-1"), 0, 1000},
        {"no answer", Wpa2("Mute", "mute-pass-1"), 120000, 121000},
    };
    for (const auto& c : kCases) {
        uint64_t start = Now();
        EXPECT_FALSE(proxy.Connect(c.profile)) << c.what;
        EXPECT_GE(Now() - start, c.atLeastMs) << c.what;
        EXPECT_LT(Now() - start, c.belowMs) << c.what;
        EXPECT_TRUE(proxy.GetConnectedBeacon().IsEmpty()) << c.what;
    }
}

TEST_F(WifiProxy2, ANetworkThatVanishedAfterTheScanFailsFast) {
    ASSERT_NE(Find(proxy.Scan("Home", Bssid(), false), "Home"), nullptr);
    // Removes Home's access point after the scan saw it; the join then fails in under a second
    // rather than waiting for the two-minute timeout.
    ASSERT_TRUE(machine->State<sim::Air>().Remove(sim::Mac{0x00, 0x24, 0x01, 0xAA, 0xBB, 0x01}));
    uint64_t start = Now();
    EXPECT_FALSE(proxy.Connect(Wpa2("Home", "test-pass-1")));
    EXPECT_LT(Now() - start, 1000u);
}

TEST_F(WifiProxy2, BeingOnAnotherNetworkIsNotJoiningTheOneAskedFor) {
    ASSERT_TRUE(proxy.Connect(Wpa2("Home", "test-pass-1")));
    // While still on Home, a join to Nowhere returns false.
    EXPECT_FALSE(proxy.Connect(WLanConnectionProfile("Nowhere", "", 0, 0, 0)));
    ASSERT_TRUE(proxy.Connect(Wpa2("Home", "test-pass-1")));
    // Without notifications the join is judged by the association alone: still "Home" is no answer.
    Fail("WlanRegisterNotification", ERROR_ACCESS_DENIED);
    uint64_t start = Now();
    EXPECT_FALSE(proxy.Connect(Wpa2("Mixed", "wrong-pass-9")));
    EXPECT_LT(Now() - start, 121000u);
    // Cleared so the denied registration does not reach the fixture's teardown.
    machine->failures().Clear("WlanRegisterNotification");
}

TEST_F(WifiProxy2, WithoutNotificationsAJoinLooksAfterTenMillisecondsAndAScanSleepsThirtySeconds) {
    Fail("WlanRegisterNotification", ERROR_ACCESS_DENIED);
    uint64_t start = Now();
    // Cafe associates after 1000 ms; without notifications the proxy polls the association, so the
    // join ends between 1000 and 3000 ms.
    EXPECT_TRUE(proxy.Connect(WLanConnectionProfile("Cafe", "", 0, 0, 0)));
    EXPECT_GE(Now() - start, 1000u);
    EXPECT_LT(Now() - start, 3000u);
    start = Now();
    EXPECT_FALSE(proxy.Scan("", Bssid(), false).IsEmpty());
    // Without notifications the scan sleeps a fixed 30000 ms instead of ending at the service's
    // 4000 ms.
    EXPECT_EQ(Now() - start, 30000u);
    machine->failures().Clear("WlanRegisterNotification");
}

TEST_F(WifiProxy2, ConnectAndSaveStoresTheProfileFirstEvenWhenTheJoinFails) {
    Store("Cafe", "Cafe", "open", "none", "");
    // The profile is stored before the join, so a wrong key still leaves Home stored, placed ahead
    // of Cafe.
    EXPECT_FALSE(proxy.ConnectAndSave(Wpa2("Home", "wrong-pass-1")));
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Home", "Cafe"}));
    EXPECT_TRUE(proxy.ConnectAndSave(Wpa2("Home", "test-pass-1")));
    // The second save replaced the key of the Home already stored.
    EXPECT_EQ(service().FindProfile(kCardId, "Home")->key, "test-pass-1");
    WLanConnectionProfile read = proxy.GetProfileAt(0);
    EXPECT_TRUE(read.GetSsid() == String("Home"));
    EXPECT_EQ(read.GetSecurity(), WLanSecurity(5, 3, 3));
    EXPECT_TRUE(read.GetKey().IsEmpty()) << "stored keys come back sealed";
}

TEST_F(WifiProxy2, ARefusedWriteKeepsTheStoredProfileAndItsKey) {
    ASSERT_TRUE(proxy.ConnectAndSave(Wpa2("Home", "test-pass-1")));
    proxy.Disconnect();
    Fail("WlanSetProfile", ERROR_ACCESS_DENIED);
    // With the write refused, ConnectAndSave does not try to join at all.
    EXPECT_FALSE(proxy.ConnectAndSave(Wpa2("Home", "other-pass-2")));
    machine->failures().Clear("WlanSetProfile");
    ASSERT_EQ(StoredNames(), std::vector<std::string>{"Home"});
    EXPECT_EQ(service().FindProfile(kCardId, "Home")->key, "test-pass-1");
    EXPECT_TRUE(proxy.GetConnectedBeacon().IsEmpty()) << "no join after a refused write";
}

TEST_F(WifiProxy2, AutosaveMakesAPlainConnectStoreAndAnInvalidProfileJoinsByName) {
    // Security 0x7fff matches no known security, so the join goes by a stored profile's name; with
    // none stored under Home it fails.
    EXPECT_FALSE(proxy.Connect(WLanConnectionProfile("Home", "", 0x7fff, 0x7fff, 0x7fff))) << "nothing stored by that name";
    Store("Home", "Home", "WPA2PSK", "AES", "test-pass-1");
    EXPECT_TRUE(proxy.Connect(WLanConnectionProfile("Home", "", 0x7fff, 0x7fff, 0x7fff)));
    ASSERT_TRUE(proxy.SetAutosave(true));
    // A fresh proxy for the same card reads the flag just set.
    EXPECT_TRUE(WinWLanAPI2Proxy(kCardId, &handle).IsAutosaveEnabled()) << "one flag for the process";
    // With autosave on, a plain Connect stores Cafe, in front of Home.
    EXPECT_TRUE(proxy.Connect(WLanConnectionProfile("Cafe", "", 0, 0, 0)));
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Cafe", "Home"}));
}

TEST_F(WifiProxy2, SavingRemovesOtherCopiesAndPlacesTheProfile) {
    Store("Cafe", "Cafe", "open", "none", "");
    Store("OldLink", "OldLink", "open", "WEP", "A1B2C3D4E5");
    Store("Home (2)", "Home", "WPA2PSK", "AES", "test-pass-1");
    // Saving Home removes the other copy with the same SSID, "Home (2)", and puts Home at position
    // 0: Cafe, OldLink, Home (2) becomes Home, Cafe, OldLink.
    EXPECT_TRUE(proxy.SaveProfile(Wpa2("Home", "test-pass-1"), 0));
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Home", "Cafe", "OldLink"}));
    // A new profile asked for at 5 of a list of 3 goes to the last place the list had before.
    EXPECT_TRUE(proxy.SaveProfile(WLanConnectionProfile("Attic", "", 0, 0, 0), 5));
    // The list had 3 entries, so position 5 becomes index 2, just before OldLink.
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Home", "Cafe", "Attic", "OldLink"}));
    EXPECT_EQ(proxy.IndexOfProfile(Wpa2("Home", "another-key")), 0) << "keys are not compared";
    // Home was stored as WPA2 with cipher and group 3; asking with group 2 does not match.
    EXPECT_EQ(proxy.IndexOfProfile(Wpa2("Home", "test-pass-1", 2)), -1) << "the group cipher reads as the pair's";
    // A profile that is not valid is only moved.
    EXPECT_TRUE(proxy.SaveProfile(WLanConnectionProfile("OldLink", "", 0, 1, 1), 0));
    EXPECT_EQ(StoredNames().front(), "OldLink");
    // An invalid profile with no stored copy to move is refused.
    EXPECT_FALSE(proxy.SaveProfile(WLanConnectionProfile("Nowhere", "", 0x7fff, 0x7fff, 0x7fff), 0));
}

TEST_F(WifiProxy2, DeletingFindsEveryCopyAndStopsWhenARoundRemovesNothing) {
    Store("Home", "Home", "WPA2PSK", "AES", "test-pass-1");
    Store("Home WPA", "Home", "WPAPSK", "TKIP", "test-pass-1");
    Store("Cafe", "Cafe", "open", "none", "");
    // Both Home copies go though their names differ; they are matched by SSID.
    EXPECT_TRUE(proxy.DeleteProfiles("Home"));
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Cafe"});
    EXPECT_TRUE(proxy.DeleteProfile(Wpa2("Home", "x"))) << "nothing left to delete";
    Fail("WlanDeleteProfile", ERROR_ACCESS_DENIED);
    // With deletes refused, both DeleteProfiles and DeleteProfileAt report failure.
    EXPECT_FALSE(proxy.DeleteProfiles("Cafe"));
    EXPECT_FALSE(proxy.DeleteProfileAt(0));
    machine->failures().Clear("WlanDeleteProfile");
    // Only one profile (Cafe) is stored, so index 3 is out of range.
    EXPECT_FALSE(proxy.DeleteProfileAt(3));
    EXPECT_TRUE(proxy.DeleteProfileAt(0));
    EXPECT_EQ(proxy.GetProfileCount(), 0);
}

TEST_F(WifiProxy2, UnreadableProfilesAreListedByName) {
    Store("Home", "Home", "WPA2PSK", "AES", "test-pass-1");
    Store("Cafe", "Cafe", "open", "none", "");
    // Only the first read fails, so Home is listed by name with unknown security and Cafe is read
    // in full.
    Fail("WlanGetProfile", ERROR_ACCESS_DENIED, 1);
    testsupport::AllLogLines log;
    Array<WLanConnectionProfile> profiles = proxy.GetProfiles();
    ASSERT_EQ(profiles.Count(), 2u);
    EXPECT_TRUE(profiles[0].GetSsid() == String("Home"));
    EXPECT_EQ(profiles[0].GetSecurity(), WLanSecurity::Unknown);
    EXPECT_EQ(profiles[1].GetSecurity(), WLanSecurity::Open);
    EXPECT_EQ(log.Holding("Unable to retrieve profile at index 0 for adapter 8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02!  "
                          "(Name = Home).").size(), 1u);
    EXPECT_TRUE(proxy.GetProfile("Cafe").GetSecurity() == WLanSecurity::Open);
    // The name lookup is case-sensitive.
    EXPECT_TRUE(proxy.GetProfile("cafe").IsEmpty());
}

TEST_F(WifiProxy2, ADocumentThatCannotBeReadHidesNoLaterProfileAndCanBeDeleted) {
    Store("Cafe", "Cafe", "open", "none", "");
    // Broken carries a value its document does not allow; Newer carries an element of a later
    // schema that the reader passes over.
    Store("Broken", "Broken", "open", "none", "", "<autoSwitch>sometimes</autoSwitch>");
    Store("Newer", "Newer", "WPA2PSK", "AES", "test-pass-1",
          "<MacRandomization xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v3\">"
          "<enableRandomization>false</enableRandomization></MacRandomization>");
    Store("Home", "Home", "WPA2PSK", "AES", "test-pass-1");
    testsupport::AllLogLines log;
    EXPECT_EQ(proxy.GetProfile("Home").GetSecurity(), WLanSecurity(5, 3, 3));
    EXPECT_EQ(proxy.GetProfile("Newer").GetSecurity(), WLanSecurity(5, 3, 3)) << "its unknown element is passed over";
    Array<WLanConnectionProfile> profiles = proxy.GetProfiles();
    ASSERT_EQ(profiles.Count(), 4u);
    EXPECT_TRUE(profiles[1].GetSsid() == String("Broken"));
    EXPECT_EQ(profiles[1].GetSecurity(), WLanSecurity::Unknown);
    EXPECT_FALSE(log.Holding("(Name = Broken).").empty());
    // Home is still found at index 3, so the unreadable Broken did not cut the list short.
    EXPECT_EQ(proxy.IndexOfProfile(Wpa2("Home", "")), 3);

    EXPECT_TRUE(proxy.DeleteProfiles("Broken"));
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Cafe", "Newer", "Home"}));
    EXPECT_TRUE(proxy.DeleteProfiles("Newer"));
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Cafe", "Home"}));
}

TEST_F(WifiProxy2, ANameADocumentCannotCarryIsStoredJoinedPlacedAndDeletedUnderOneName) {
    const struct {
        const char* what;
        // Raw SSID bytes: control characters, a bare carriage return, invalid UTF-8, and valid
        // UTF-8 text.
        std::string bytes;
    } kCases[] = {
        {"control characters", "Line\r\nTwo\x01"},
        {"a carriage return alone", "A\rB"},
        {"bytes that are not text", "\xC3(\xFF"},
        {"text that a document carries", "Caf\xC3\xA9 \xF0\x9F\x98\x80"},
    };
    // The last BSSID byte, raised per case (0x10 to 0x13) so every added access point has its own
    // BSSID.
    uint8_t last = 0x10;
    for (const auto& c : kCases) {
        sim::AccessPoint point;
        point.ssid = c.bytes;
        point.bssid = sim::Mac{0x00, 0x24, 0x01, 0xCC, 0xDD, last++};
        point.channel = 1;
        point.associationMs = 500;
        ASSERT_TRUE(machine->State<sim::Air>().Add(point)) << c.what;
        // A second stored profile so the tests below can see where the new one is placed; it is
        // deleted again at the end of the loop.
        Store("Elsewhere", "Elsewhere", "open", "none", "");
        const String ssid = SsidFromBytes(c.bytes);
        // The name the proxy stores this SSID under, which the document can carry even when the
        // SSID bytes cannot.
        const String storedName = ProfileNameOfSsid(ssid);
        // Without a terminator, so the bytes compare equal to the simulated service's std::string
        // names.
        const ByteArray nameBytes = storedName.ToUtf8(EncodeFlag::NoTerminator);
        const std::string name(reinterpret_cast<const char*>(nameBytes.Data()), static_cast<size_t>(nameBytes.Size()));
        const WLanConnectionProfile profile(ssid, "", 0, 0, 0);

        ASSERT_TRUE(proxy.ConnectAndSave(profile)) << c.what << ": joined by the stored name";
        EXPECT_EQ(StoredNames(), (std::vector<std::string>{name, "Elsewhere"})) << c.what << ": placed first";
        ASSERT_TRUE(service().FindProfile(kCardId, name).has_value()) << c.what;
        // The name may differ from the SSID, but the stored SSID keeps the raw bytes.
        EXPECT_EQ(service().FindProfile(kCardId, name)->ssid, c.bytes) << c.what;
        EXPECT_TRUE(proxy.GetConnectedBeacon().GetSsid() == ssid) << c.what;
        EXPECT_TRUE(proxy.GetProfile(ssid).GetSsid() == ssid) << c.what;
        EXPECT_EQ(proxy.IndexOfProfile(profile), 0) << c.what;
        EXPECT_EQ(proxy.Scan(ssid, Bssid(), false).Count(), 1u) << c.what << ": a directed scan, matched by its bytes";
        // Index 1 in a list of two moves the profile behind Elsewhere.
        EXPECT_TRUE(proxy.SaveProfile(profile, 1)) << c.what;
        EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Elsewhere", name})) << c.what << ": moved";
        EXPECT_TRUE(proxy.DeleteProfiles(ssid)) << c.what;
        EXPECT_EQ(StoredNames(), std::vector<std::string>{"Elsewhere"}) << c.what;
        EXPECT_TRUE(proxy.Disconnect());
        EXPECT_TRUE(proxy.DeleteProfiles("Elsewhere"));
    }
}

TEST_F(WifiProxy2, TheRadioAndTheAdaptersAbilities) {
    // The adapter's phy list a, b, g and n, and its two bands.
    EXPECT_EQ(proxy.SupportedWLanTypes(), WLanType80211a | WLanType80211b | WLanType80211g | WLanType80211n);
    EXPECT_TRUE(proxy.Supports24GHz());
    EXPECT_TRUE(proxy.Supports5GHz());
    EXPECT_TRUE(proxy.IsAutoConfigEnabled());
    auto securities = proxy.SupportedSecurity().Vector();
    EXPECT_NE(std::find(securities.begin(), securities.end(), WLanSecurity(5, 3, 3)), securities.end());
    EXPECT_NE(std::find(securities.begin(), securities.end(), WLanSecurity(5, 3, 2)), securities.end());
    EXPECT_TRUE(proxy.IsPoweredOn());
    // Switching the radio off reaches the service, and a scan with the radio off finds nothing.
    EXPECT_TRUE(proxy.SetPower(false));
    EXPECT_FALSE(proxy.IsPoweredOn());
    EXPECT_FALSE(service().RadioOn(kCardId));
    EXPECT_TRUE(proxy.Scan("", Bssid(), false).IsEmpty());
    EXPECT_TRUE(proxy.SetPower(true));
    EXPECT_TRUE(proxy.IsPoweredOn());
}

TEST_F(WifiProxy2, AStoppedServiceGivesNullResults) {
    Store("Home", "Home", "WPA2PSK", "AES", "test-pass-1");
    service().SetRunning(false);
    EXPECT_TRUE(proxy.Scan("", Bssid(), false).IsEmpty());
    EXPECT_TRUE(proxy.GetConnectedBeacon().IsEmpty());
    EXPECT_EQ(proxy.GetProfileCount(), 0);
    EXPECT_FALSE(proxy.Connect(Wpa2("Home", "test-pass-1")));
    EXPECT_FALSE(proxy.ConnectAndSave(Wpa2("Home", "test-pass-1")));
    EXPECT_FALSE(proxy.IsAutoConfigEnabled());
    EXPECT_EQ(proxy.SupportedWLanTypes(), 0u);
    service().SetRunning(true);
    // The stopped service left the handle unusable; it is opened again, and the Home stored before
    // the stop is counted.
    ASSERT_TRUE(handle.Open()) << "a new handle once it runs again";
    EXPECT_EQ(proxy.GetProfileCount(), 1);
}

TEST_F(WifiProxy2, NoKeyReachesAnyLogLine) {
    testsupport::AllLogLines log;
    Store("Old", "Old", "WPA2PSK", "AES", "stored-key-77");
    proxy.Scan("", Bssid(), false);
    EXPECT_FALSE(proxy.Connect(Wpa2("Home", "wrong-key-55")));
    EXPECT_TRUE(proxy.ConnectAndSave(Wpa2("Home", "test-pass-1")));
    proxy.GetProfiles();
    Fail("WlanSetProfile", ERROR_BAD_PROFILE, 1);
    EXPECT_FALSE(proxy.SaveProfile(Wpa2("Home", "refused-key-33"), 0));
    // Only what parsing logs matters here; the returned profile is discarded.
    WLanConnectionProfile::FromXml(String("<WLANProfile><keyMaterial>doc-key-11</keyMaterial>"));
    // A non-empty log shows lines were being captured, so the key checks below are not vacuous.
    EXPECT_GT(log.Count(), 0u) << "the level-3 scan lines at least";
    for (const char* key : {"stored-key-77", "wrong-key-55", "test-pass-1", "refused-key-33", "doc-key-11"}) {
        EXPECT_EQ(log.Holding(key), std::vector<std::string>{}) << key;
    }
}

TEST(ScanLog, PadsIndexesToTheTotalsWidthAndMarksMatches) {
    sim::ScopedMachine machine;
    testsupport::AllLogLines log;
    // A total of 12 makes the index two digits wide, so the first beacon prints as 01; the leading
    // 3 in each line is the trace level.
    ScanLog scanLog("{ID}", 12, "Home", Bssid());
    scanLog.Log("Home", Bssid(String("00:24:01:AA:BB:01")));
    scanLog.Log("home", Bssid(String("00:24:01:AA:BB:02")));
    EXPECT_EQ(log.Holding("3 Adapter {ID} beacon count: 12").size(), 1u);
    EXPECT_EQ(log.Holding("3 Filtering on SSID 'Home'").size(), 1u);
    EXPECT_EQ(log.Holding("3 -----------------------------------------------").size(), 1u);
    // Only the exact SSID gets [MATCH]; "home" differs in case and gets none.
    EXPECT_EQ(log.Holding("3 [01] - BSSID: 00:24:01:AA:BB:01 SSID: Home [MATCH]").size(), 1u);
    ASSERT_EQ(log.Holding("3 [02] - BSSID: 00:24:01:AA:BB:02 SSID: home").size(), 1u);
    EXPECT_EQ(log.Holding("[MATCH]").size(), 1u);
}

}  // namespace
}  // namespace Sxi::Networking
