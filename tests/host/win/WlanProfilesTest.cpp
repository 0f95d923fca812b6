/*
 * Tests the simulated WLAN profile API on the WlanMachine fixture: storing profile documents with
 * WlanSetProfile, reading them back with WlanGetProfile, and listing, reordering and deleting
 * them. Three local helpers wrap the raw calls: Get fetches a document as UTF-8, Element pulls one
 * leaf element's text out with a regex, and WlanProfilesNames returns the stored names in list
 * order. Each test opens a handle on the card's GUID, drives the API, and checks results both
 * through the API and through the simulated service state. A second fixture built with service
 * version 1 checks the behaviour of the older service.
 */
#include <gtest/gtest.h>

#include <regex>

#include "host/win/wide.h"
#include "tests/host/win/WlanScenario.h"

namespace {

using testsupport::kWlanId;
using testsupport::ProfileXml;
using WinWlanProfiles = testsupport::WlanMachine;

// A sentinel stored in an out pointer before a call that must fail, so the test can see that the
// call left the pointer as it was.
const HANDLE kWlanProfilesPoison = reinterpret_cast<HANDLE>(0xdeadbeef);

// Fetches a profile document and converts it to UTF-8. flags goes in through the in/out flag word,
// and the flags the service writes back are copied to outFlags when the caller passes one.
std::string Get(HANDLE handle, GUID guid, const char16_t* name, DWORD flags = 0, DWORD* outFlags = nullptr) {
    LPWSTR xml = nullptr;
    DWORD inOut = flags;
    EXPECT_EQ(WlanGetProfile(handle, &guid, name, nullptr, &xml, &inOut, nullptr), ERROR_SUCCESS);
    if (outFlags) *outFlags = inOut;
    std::string text = hostwin::ToUtf8(xml);
    // The document was allocated by the API, so it is released with WlanFreeMemory after it has
    // been copied into text.
    WlanFreeMemory(xml);
    return text;
}

// Returns the text of the first element with this tag, or the marker "(none)" when there is none.
// The pattern only accepts text without '<', so it matches leaf elements only; SSID, which wraps
// name and hex, never matches. Example: "hex" on "<hex>0A0B</hex>" yields "0A0B".
std::string Element(const std::string& xml, const std::string& name) {
    std::smatch match;
    if (!std::regex_search(xml, match, std::regex("<" + name + ">([^<]*)</" + name + ">"))) return "(none)";
    return match[1];
}

// Returns the profile names in the order the service keeps them; the ordering tests compare
// against this order.
std::vector<std::u16string> WlanProfilesNames(HANDLE handle, GUID guid) {
    PWLAN_PROFILE_INFO_LIST list = nullptr;
    EXPECT_EQ(WlanGetProfileList(handle, &guid, nullptr, &list), ERROR_SUCCESS);
    std::vector<std::u16string> names;
    for (DWORD i = 0; i < list->dwNumberOfItems; ++i) names.push_back(list->ProfileInfo[i].strProfileName);
    WlanFreeMemory(list);
    return names;
}

// Stores a WPA2-PSK profile with a plain passphrase. A plain read must return the key protected
// and without the passphrase. The plaintext flag reveals the key only while the user is elevated.
// The protected document can be stored back and still yields the original key.
TEST_F(WinWlanProfiles, StoredKeysComeBackProtectedUnlessAskedForInPlainText) {
    HANDLE handle = Open();
    GUID guid = Guid();
    // Seeded with a value that no reason code is expected to take, so the check after the call
    // shows that the service really wrote the reason.
    DWORD reason = 0xdead;
    std::u16string xml = ProfileXml("Home", "WPA2PSK", "AES", "test-pass-1");
    // FALSE for overwrite is enough here because the card starts with no stored profile.
    ASSERT_EQ(WlanSetProfile(handle, &guid, 0, xml.c_str(), nullptr, FALSE, nullptr, &reason), ERROR_SUCCESS);
    EXPECT_EQ(reason, WLAN_REASON_CODE_SUCCESS);

    // The lower-case name still finds "Home", because profile lookups ignore case.
    std::string stored = Get(handle, guid, u"home");
    EXPECT_EQ(Element(stored, "protected"), "true");
    EXPECT_EQ(stored.find("test-pass-1"), std::string::npos) << "the key is not in the document";
    // The returned document carries the SSID in a hex element as well as by name.
    EXPECT_EQ(Element(stored, "hex"), "486F6D65");
    EXPECT_EQ(Element(stored, "authentication"), "WPA2PSK");
    EXPECT_EQ(Element(stored, "keyType"), "passPhrase");

    std::string plain = Get(handle, guid, u"Home", WLAN_PROFILE_GET_PLAINTEXT_KEY);
    EXPECT_EQ(Element(plain, "protected"), "false");
    EXPECT_EQ(Element(plain, "keyMaterial"), "test-pass-1");
    // Dropping elevation on the shared machine state affects the handle that is already open, so
    // the same plaintext request now comes back protected.
    machine->user.isElevated = false;
    EXPECT_EQ(Element(Get(handle, guid, u"Home", WLAN_PROFILE_GET_PLAINTEXT_KEY), "protected"), "true")
        << "only an elevated administrator reads keys";

    // The protected document can be stored again: the service reads its own blob.
    std::u16string again = hostwin::FromUtf8(stored);
    // Overwrite is TRUE because "Home" already exists. With FALSE the call would be refused with
    // ERROR_ALREADY_EXISTS, as the list test shows.
    ASSERT_EQ(WlanSetProfile(handle, &guid, 0, again.c_str(), nullptr, TRUE, nullptr, &reason), ERROR_SUCCESS);
    // Reads the key straight from the simulated service, to show that the protected blob
    // round-tripped to the original passphrase.
    EXPECT_EQ(service().FindProfile(kWlanId, "Home")->key, "test-pass-1");
    WlanCloseHandle(handle, nullptr);
}

// Each malformed document must fail with ERROR_BAD_PROFILE and its own reason code. Afterwards the
// list must still be empty, so no refused document was partly stored. Then three unusual but valid
// documents must be accepted.
TEST_F(WinWlanProfiles, MalformedDocumentsAreRefusedWithAReasonAndNothingIsStored) {
    HANDLE handle = Open();
    GUID guid = Guid();
    // The profile namespace. The "another namespace" case differs from it only by a trailing
    // slash.
    const std::string wlan = "http://www.microsoft.com/networking/WLAN/profile/v1";
    const struct {
        const char* what;
        std::u16string xml;
        DWORD reason;
    } kCases[] = {
        {"not XML", u"<WLANProfile", WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
        {"empty", u"", WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
        {"another namespace", hostwin::FromUtf8("<WLANProfile xmlns=\"" + wlan + "/\"><name>A</name></WLANProfile>"),
         WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
        {"no name", hostwin::FromUtf8("<WLANProfile xmlns=\"" + wlan + "\"><SSIDConfig/></WLANProfile>"),
         WLAN_REASON_CODE_INVALID_PROFILE_NAME},
        {"an unknown element", ProfileXml("Home", "open", "none", "", "", "<colour>red</colour>"), WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
        {"SSID of 33 bytes", ProfileXml("123456789012345678901234567890123", "open", "none"), WLAN_REASON_CODE_PROFILE_SSID_INVALID},
        {"ad hoc", [] {
             // Turns the ESS connection type into IBSS, which makes it an ad hoc profile; the
             // service refuses that as a schema error.
             std::u16string x = ProfileXml("Home", "open", "none");
             return x.replace(x.find(u"ESS"), 3, u"IBSS");
         }(),
         WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
        {"WPA2-PSK without a key", ProfileXml("Home", "WPA2PSK", "AES"), WLAN_REASON_CODE_SECURITY_PROFILE_INVALID},
        {"WPA2-PSK with WEP", ProfileXml("Home", "WPA2PSK", "WEP", "A1B2C3D4E5", "networkKey"), WLAN_REASON_CODE_SECURITY_PROFILE_INVALID},
        {"802.1X on a PSK", testsupport::OneX(ProfileXml("Home", "WPA2PSK", "AES", "test-pass-1")), WLAN_REASON_CODE_SECURITY_PROFILE_INVALID},
        {"a 7-character passphrase", ProfileXml("Home", "WPA2PSK", "AES", "1234567"), WLAN_REASON_CODE_PROFILE_KEY_INVALID},
        {"a network key of 63 digits", ProfileXml("Home", "WPA2PSK", "AES", std::string(63, 'a'), "networkKey"),
         WLAN_REASON_CODE_PROFILE_KEY_INVALID},
        {"a WEP key of 11 digits", ProfileXml("OldLink", "open", "WEP", "A1B2C3D4E5F", "networkKey"), WLAN_REASON_CODE_PROFILE_KEY_INVALID},
        {"an unknown protected key", [] {
             // The search text includes the closing tag, so the "false" of useOneX is not the one
             // hit. Only the first five characters, "false", are replaced by "true". The key text
             // is then claimed to be a protected blob that the service cannot read.
             std::u16string x = ProfileXml("Home", "WPA2PSK", "AES", "0100000011223344");
             return x.replace(x.find(u"false</protected>"), 5, u"true");
         }(),
         WLAN_REASON_CODE_PROTECTED_KEY_UNREADABLE},
        {"a document type", hostwin::FromUtf8("<!DOCTYPE x [<!ENTITY a \"b\">]><WLANProfile xmlns=\"" + wlan + "\"/>"),
         WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
    };
    // SCOPED_TRACE labels any failure with the case name. The reason is re-seeded for every case,
    // so a value left over from the previous case cannot pass the check.
    for (auto& c : kCases) {
        SCOPED_TRACE(c.what);
        DWORD reason = 0xdead;
        // Overwrite is TRUE so that a refusal cannot come from a name clash with an earlier case.
        EXPECT_EQ(WlanSetProfile(handle, &guid, 0, c.xml.c_str(), nullptr, TRUE, nullptr, &reason), ERROR_BAD_PROFILE);
        EXPECT_EQ(reason, c.reason);
    }
    // None of the refused cases left a profile behind.
    EXPECT_TRUE(WlanProfilesNames(handle, guid).empty());
    // What is allowed: an SSID given in hex only, WEP and an enterprise profile.
    std::string hexOnly = "<WLANProfile xmlns=\"" + wlan + "\"><name>Raw</name><SSIDConfig><SSID><hex>0A0B</hex></SSID>"
                          "<nonBroadcast>true</nonBroadcast></SSIDConfig><connectionType>ESS</connectionType></WLANProfile>";
    DWORD reason = 0;
    // The three documents that must be accepted: one whose SSID is given only in hex, a shared-key
    // WEP profile with a 10-digit key (the 11-digit one above is refused), and an 802.1X WPA2
    // profile with no shared key.
    for (const std::u16string& good : {hostwin::FromUtf8(hexOnly), ProfileXml("OldLink", "shared", "WEP", "a1b2c3d4e5", "networkKey"),
                                       testsupport::OneX(ProfileXml("Fast", "WPA2", "AES"))})
        EXPECT_EQ(WlanSetProfile(handle, &guid, 0, good.c_str(), nullptr, TRUE, nullptr, &reason), ERROR_SUCCESS);
    auto raw = service().FindProfile(kWlanId, "Raw");
    ASSERT_TRUE(raw);
    // The hex text 0A0B becomes the two raw bytes 0x0A and 0x0B. The explicit length keeps the
    // string at exactly those two bytes.
    EXPECT_EQ(raw->ssid, std::string("\x0A\x0B", 2));
    EXPECT_TRUE(raw->nonBroadcast);
    EXPECT_EQ(Element(Get(handle, guid, u"Raw"), "hex"), "0A0B") << "a name XML cannot carry keeps its hex form";
    // A null document is reported as a parameter error, not as a bad profile.
    EXPECT_EQ(WlanSetProfile(handle, &guid, 0, nullptr, nullptr, TRUE, nullptr, &reason), ERROR_INVALID_PARAMETER);
    WlanCloseHandle(handle, nullptr);
}

// New profiles go last in the list, and an overwrite keeps its slot. Repositioning moves a profile
// to the given index. Names in set, position, delete and get are matched without regard to case.
TEST_F(WinWlanProfiles, TheListKeepsItsOrderAndProfilesAreFoundByName) {
    HANDLE handle = Open();
    GUID guid = Guid();
    DWORD reason = 0;
    for (const char* ssid : {"Home", "Cafe", "Mixed"}) {
        // Cafe is open; Home and Mixed are WPA2-PSK with a passphrase.
        std::u16string xml = std::string(ssid) == "Cafe" ? ProfileXml(ssid, "open", "none") : ProfileXml(ssid, "WPA2PSK", "AES", "some-pass-1");
        ASSERT_EQ(WlanSetProfile(handle, &guid, 0, xml.c_str(), nullptr, FALSE, nullptr, &reason), ERROR_SUCCESS);
    }
    EXPECT_EQ(WlanProfilesNames(handle, guid), (std::vector<std::u16string>{u"Home", u"Cafe", u"Mixed"})) << "new ones go last";
    std::u16string cafe = ProfileXml("cafe", "open", "none");
    // "cafe" differs from "Cafe" only in case, so it counts as the same profile. It is refused
    // without overwrite, and with overwrite it replaces the old one in place, after which the list
    // shows the new spelling.
    EXPECT_EQ(WlanSetProfile(handle, &guid, 0, cafe.c_str(), nullptr, FALSE, nullptr, &reason), ERROR_ALREADY_EXISTS);
    ASSERT_EQ(WlanSetProfile(handle, &guid, 0, cafe.c_str(), nullptr, TRUE, nullptr, &reason), ERROR_SUCCESS);
    EXPECT_EQ(WlanProfilesNames(handle, guid), (std::vector<std::u16string>{u"Home", u"cafe", u"Mixed"})) << "overwritten in its place";

    // "MIXED" finds Mixed. Position 0 moves it to the front and shifts the other two down by one.
    EXPECT_EQ(WlanSetProfilePosition(handle, &guid, u"MIXED", 0, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(WlanProfilesNames(handle, guid), (std::vector<std::u16string>{u"Mixed", u"Home", u"cafe"}));
    // With three profiles, position 3 lies past the end and is refused.
    EXPECT_EQ(WlanSetProfilePosition(handle, &guid, u"Mixed", 3, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(WlanSetProfilePosition(handle, &guid, u"Nothing", 0, nullptr), ERROR_NOT_FOUND);
    EXPECT_EQ(WlanDeleteProfile(handle, &guid, u"home", nullptr), ERROR_SUCCESS);
    // A second delete of the same name finds nothing.
    EXPECT_EQ(WlanDeleteProfile(handle, &guid, u"home", nullptr), ERROR_NOT_FOUND);
    EXPECT_EQ(WlanProfilesNames(handle, guid), (std::vector<std::u16string>{u"Mixed", u"cafe"}));

    LPWSTR xml = reinterpret_cast<LPWSTR>(kWlanProfilesPoison);
    // Home was deleted above, so this get fails and must leave the out pointer as it was.
    EXPECT_EQ(WlanGetProfile(handle, &guid, u"Home", nullptr, &xml, nullptr, nullptr), ERROR_NOT_FOUND);
    EXPECT_EQ(xml, reinterpret_cast<LPWSTR>(kWlanProfilesPoison)) << "untouched on failure";
    std::u16string user = ProfileXml("Mine", "open", "none");
    // The profile is stored with WLAN_PROFILE_USER, and Get's flag out parameter must then report
    // exactly that flag.
    ASSERT_EQ(WlanSetProfile(handle, &guid, WLAN_PROFILE_USER, user.c_str(), nullptr, FALSE, nullptr, &reason), ERROR_SUCCESS);
    DWORD flags = 0;
    Get(handle, guid, u"Mine", 0, &flags);
    EXPECT_EQ(flags, WLAN_PROFILE_USER);
    // A group-policy profile cannot be stored through this call, even with overwrite.
    EXPECT_EQ(WlanSetProfile(handle, &guid, WLAN_PROFILE_GROUP_POLICY, user.c_str(), nullptr, TRUE, nullptr, &reason),
              ERROR_INVALID_PARAMETER);
    WlanCloseHandle(handle, nullptr);
}

// An auto-connect profile with the right key is joined without any connect call. Once associated,
// the card takes the lease after the wired adapter's.
TEST_F(WinWlanProfiles, AStoredAutomaticProfileIsJoinedByTheService) {
    HANDLE handle = Open();
    GUID guid = Guid();
    DWORD reason = 0;
    std::u16string xml = ProfileXml("Home", "WPA2PSK", "AES", "test-pass-1");
    ASSERT_EQ(WlanSetProfile(handle, &guid, 0, xml.c_str(), nullptr, FALSE, nullptr, &reason), ERROR_SUCCESS);
    // Exactly Home's association time in the scenario. The clock is manual, so nothing happens
    // until it is advanced.
    machine->clock().Advance(2500);
    EXPECT_EQ(service().Association(kWlanId).state, sim::WlanState::Connected);
    EXPECT_EQ(sim::Ipv4Text(network().FindById(kWlanId)->address), "127.1.9.101");
    WlanCloseHandle(handle, nullptr);
}

class WinWlanProfilesXp : public testsupport::WlanMachine {
protected:
    // Passing 1 builds the same scenario on the version 1 service.
    WinWlanProfilesXp() : WlanMachine(1) {}
};

// The version 1 service refuses per-user profiles outright and ignores the plaintext-key flag, so
// the key still comes back protected.
TEST_F(WinWlanProfilesXp, VersionOneHasNeitherUserProfilesNorPlainKeys) {
    HANDLE handle = Open();
    GUID guid = Guid();
    DWORD reason = 0;
    std::u16string xml = ProfileXml("Home", "WPA2PSK", "AES", "test-pass-1");
    EXPECT_EQ(WlanSetProfile(handle, &guid, WLAN_PROFILE_USER, xml.c_str(), nullptr, FALSE, nullptr, &reason), ERROR_NOT_SUPPORTED);
    ASSERT_EQ(WlanSetProfile(handle, &guid, 0, xml.c_str(), nullptr, FALSE, nullptr, &reason), ERROR_SUCCESS);
    EXPECT_EQ(Element(Get(handle, guid, u"Home", WLAN_PROFILE_GET_PLAINTEXT_KEY), "protected"), "true");
    WlanCloseHandle(handle, nullptr);
}

}  // namespace
