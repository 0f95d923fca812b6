// Discovery of the router behind an address: the cached facts and default network names, when the
// router is asked again, the administrator-password tests, the radio facts and the host-name rule.
#include <gtest/gtest.h>

#include "setup/engine/ErrorCodes.h"
#include "tests/setup/router/support/RouterTest.h"

namespace {

namespace wireless = QUILL::Velmor_orla_wirelessap;

using routertest::RouterTest;
using setuptest::Utf8;

// Adds nothing to RouterTest; its name only groups these tests.
class HotspotDiscovery : public RouterTest {};

// Each default name is a brand followed by the serial's last five characters, and the 5 GHz name
// also ends in _5GHz: "19A10C345678" gives Corvane45678. A shorter serial such as AB1 is used
// whole, and an empty serial leaves the bare brand. The checks after the loop apply to the last
// router served.
TEST_F(HotspotDiscovery, FactsAndDefaultNamesFromTheSerialNumber) {
    const struct {
        const char* address;
        const char* serial;
        const char* velmor;
        const char* corvane;
        const char* fiveGHz;
    } cases[] = {
        {"127.1.41.1", "19A10C345678", "Velmor45678", "Corvane45678", "Corvane45678_5GHz"},
        {"127.1.41.2", "AB1", "VelmorAB1", "CorvaneAB1", "CorvaneAB1_5GHz"},
        {"127.1.41.3", "", "Velmor", "Corvane", "Corvane_5GHz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        routersim::RouterConfig config;
        config.serialNumber = c.serial;
        ASSERT_TRUE(Serve(c.address, config));
        EXPECT_EQ(hotspot.DiscoverAt(Address()), 0);
        EXPECT_TRUE(hotspot.HasDeviceInfo());
        EXPECT_EQ(Utf8(hotspot.GetSerialNumber()), c.serial);
        EXPECT_EQ(Utf8(hotspot.GetDefaultSsidVelmor()), c.velmor);
        EXPECT_EQ(Utf8(hotspot.GetDefaultSsid()), c.corvane);
        EXPECT_EQ(Utf8(hotspot.GetDefaultSsid5GHz()), c.fiveGHz);
    }
    EXPECT_EQ(Utf8(hotspot.GetModelNumber()), "CVR1900");
    EXPECT_EQ(Utf8(hotspot.GetFirmwareVersion()), "1.0.2.120");
    EXPECT_EQ(Utf8(hotspot.GetDescription()), "Corvane Dual-Band Wi-Fi Router");
    EXPECT_TRUE(hotspot.IsModelNumber("CVR1900"));
    EXPECT_TRUE(hotspot.HasUiSettingsService());
    EXPECT_TRUE(hotspot.IsAdminPasswordAccepted());
    EXPECT_TRUE(hotspot.HasDefaultAdminPassword());
    EXPECT_EQ(hotspot.GetRouterAddress(), Address());
    // Each discovery logs its own line, and the line with the first serial appears exactly once.
    EXPECT_EQ(CountLogLines("2 CacheDeviceInfo: (CVR1900 f/w 1.0.2.120 s/n 19A10C345678)"), 1);
}

// After Connect the hotspot holds this address and the password kelpo, as the later tests show.
// Asking again with both unchanged therefore sends no request. InvalidateDiscovery makes the next
// discovery send the three requests in the order checked below.
TEST_F(HotspotDiscovery, UnchangedAddressAndPasswordSendNothing) {
    ASSERT_TRUE(Serve("127.1.41.4"));
    ASSERT_TRUE(Connect());
    EXPECT_EQ(hotspot.DiscoverAt(Address()), 0);
    EXPECT_EQ(hotspot.DiscoverWithPassword("kelpo"), 0);
    EXPECT_TRUE(served->Requests().empty());
    hotspot.InvalidateDiscovery();
    EXPECT_EQ(hotspot.DiscoverAt(Address()), 0);
    std::vector<std::string> actions;
    for (const routersim::RequestRecord& record : served->Requests()) actions.push_back(record.action);
    EXPECT_EQ(actions, (std::vector<std::string>{"GetDeviceInfo", "CheckAdminPassword", "IsAdminPasswordDefault"}));
    // A new password is a reason to ask again.
    served->router.ClearRequests();
    // Only the password differs here, yet the device information is fetched again.
    EXPECT_EQ(hotspot.DiscoverWithPassword("other"), 0);
    EXPECT_EQ(served->Count("GetDeviceInfo"), 1);
}

// The simulated router can refuse a password in two ways: an unauthorized error or HTTP 401. Both
// count as a successful discovery of a router whose password was not accepted. The
// default-password question is then skipped, and the wrong password is still stored.
TEST_F(HotspotDiscovery, AWrongPasswordStillFindsTheRouter) {
    const struct {
        const char* address;
        bool http401;
    } cases[] = {{"127.1.41.5", false}, {"127.1.41.6", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.http401 ? "HTTP 401" : "_ErrorUnauthorized");
        routersim::RouterConfig config;
        config.unauthorizedAsHttp401 = c.http401;
        ASSERT_TRUE(Serve(c.address, config));
        EXPECT_EQ(hotspot.Discover(Address(), "wrong"), 0);
        EXPECT_EQ(hotspot.LastResult(), 0);
        EXPECT_TRUE(hotspot.HasDeviceInfo());
        EXPECT_FALSE(hotspot.IsAdminPasswordAccepted());
        EXPECT_FALSE(hotspot.HasDefaultAdminPassword());
        EXPECT_EQ(served->Count("CheckAdminPassword"), 1) << "a refusal is not retried";
        EXPECT_EQ(served->Count("IsAdminPasswordDefault"), 0);
        EXPECT_EQ(Utf8(hotspot.GetAdminPassword()), "wrong");
    }
}

// With the server offline the discovery fails with a connection error and HasDeviceInfo turns
// false. The cached serial, the address and the password kelpo stay as they were. The leading 0 of
// the log line is its level.
TEST_F(HotspotDiscovery, AFailedDiscoveryKeepsTheStoredAddressAndPassword) {
    ASSERT_TRUE(Serve("127.1.41.7"));
    ASSERT_TRUE(Connect());
    served->server.SetOnline(false);
    hotspot.InvalidateDiscovery();
    EXPECT_EQ(hotspot.Discover(Address(), "n3w"), S_E_QUILLCLIENT_CONNECTION);
    EXPECT_FALSE(hotspot.HasDeviceInfo());
    EXPECT_EQ(Utf8(hotspot.GetSerialNumber()), "19A10C345678") << "the facts of the earlier discovery stay";
    EXPECT_EQ(Utf8(hotspot.GetAdminPassword()), "kelpo");
    EXPECT_EQ(hotspot.GetRouterAddress(), Address());
    EXPECT_EQ(CountLogLines("0 Discover: failed with S_E_QUILLCLIENT_CONNECTION"), 1);
    // Any other failure of the password test fails the discovery too.
    served->server.SetOnline(true);
    // A status 500 from the password test is a SOAP fault, not a refusal. Unlike a wrong password
    // it fails the discovery, and the new password is not stored.
    ASSERT_TRUE(served->router.AddFault("CheckAdminPassword:status=500", nullptr));
    EXPECT_EQ(hotspot.Discover(Address(), "n3w"), S_E_QUILLCLIENT_SOAP_FAULT);
    EXPECT_EQ(Utf8(hotspot.GetAdminPassword()), "kelpo");
}

// CheckRouterPassword only reports, through its out flag, whether a candidate matches the router's
// current password; the stored kelpo is left untouched.
TEST_F(HotspotDiscovery, CheckingACandidatePasswordChangesNothing) {
    ASSERT_TRUE(Serve("127.1.41.8"));
    ASSERT_TRUE(Connect());
    bool accepted = true;
    EXPECT_EQ(hotspot.CheckRouterPassword("wrong", accepted), 0);
    EXPECT_FALSE(accepted);
    // The router's password is set as UTF-8 bytes, so a match proves the char16_t candidate was
    // sent encoded as UTF-8.
    served->router.Update([](routersim::RouterState& state) { state.adminPassword = "n\xC3\xA9w"; });
    EXPECT_EQ(hotspot.CheckRouterPassword(u"n\u00E9w", accepted), 0);
    EXPECT_TRUE(accepted) << "the candidate travels as UTF-8";
    EXPECT_EQ(Utf8(hotspot.GetAdminPassword()), "kelpo");
    // The device still uses the stored password.
    bool stored = true;
    // The router now holds a different password, so the test of the stored kelpo runs but reports
    // false.
    EXPECT_TRUE(hotspot.TestAdminPassword(stored));
    EXPECT_FALSE(stored);
}

// Both questions are answered from one GetRadioInfo reply. The fresh router's first radio gives
// Corvane45678 and an empty passphrase.
TEST_F(HotspotDiscovery, RadioFactsComeFromOneCachedList) {
    ASSERT_TRUE(Serve("127.1.41.9"));
    ASSERT_TRUE(Connect());
    bool factoryDefault = false;
    bool secured = true;
    EXPECT_EQ(hotspot.AreSsidsFactoryDefault(factoryDefault), 0);
    EXPECT_EQ(hotspot.IsAnyRadioSecured(secured), 0);
    EXPECT_TRUE(factoryDefault);
    EXPECT_FALSE(secured) << "a fresh router's networks are open";
    EXPECT_EQ(served->Count("GetRadioInfo"), 1);
    EXPECT_EQ(Utf8(hotspot.GetSsid()), "Corvane45678");
    EXPECT_EQ(Utf8(hotspot.GetPassphrase()), "");

    // Another name on one radio, a key on the other: seen after the next discovery.
    served->router.Update([](routersim::RouterState& state) {
        state.radios[1].ssid = "Elsewhere";
        state.radios[1].security = wireless::WirelessSecurity::kWPA2_Personal;
        state.radios[1].passphrase = "a long key";
    });
    // The change is not seen yet, because the list cached at Connect is still used; only
    // InvalidateDiscovery followed by a new DiscoverAt refreshes it.
    EXPECT_EQ(hotspot.AreSsidsFactoryDefault(factoryDefault), 0);
    EXPECT_TRUE(factoryDefault) << "still the cached list";
    hotspot.InvalidateDiscovery();
    ASSERT_EQ(hotspot.DiscoverAt(Address()), 0);
    EXPECT_EQ(hotspot.AreSsidsFactoryDefault(factoryDefault), 0);
    EXPECT_EQ(hotspot.IsAnyRadioSecured(secured), 0);
    EXPECT_FALSE(factoryDefault);
    EXPECT_TRUE(secured);
}

// Whatever the security type, the name and the key come from radios[0], read by CacheRadioInfo
// after each discovery.
TEST_F(HotspotDiscovery, TheFirstRadioGivesTheCurrentNameAndKey) {
    const struct {
        const char* address;
        int32_t security;
        const char* key;
    } cases[] = {
        {"127.1.41.10", wireless::WirelessSecurity::kWPA_Mixed_Personal, "mixed key 1"},
        {"127.1.41.11", wireless::WirelessSecurity::kWEP, "0123456789"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Serve(c.address));
        served->router.Update([&c](routersim::RouterState& state) {
            state.radios[0].ssid = "Home";
            state.radios[0].security = c.security;
            state.radios[0].passphrase = c.key;
            state.radios[0].wepKeys[0] = c.key;
        });
        ASSERT_EQ(hotspot.DiscoverAt(Address()), 0);
        ASSERT_TRUE(hotspot.CacheRadioInfo());
        EXPECT_EQ(Utf8(hotspot.GetSsid()), "Home");
        EXPECT_EQ(Utf8(hotspot.GetPassphrase()), c.key);
    }
}

// An empty radio list reports factory-default names, no secured radio and an empty SSID.
TEST_F(HotspotDiscovery, ARouterWithoutRadios) {
    ASSERT_TRUE(Serve("127.1.41.12"));
    served->router.Update([](routersim::RouterState& state) { state.radios.clear(); });
    ASSERT_TRUE(Connect());
    bool factoryDefault = false;
    bool secured = true;
    EXPECT_EQ(hotspot.AreSsidsFactoryDefault(factoryDefault), 0);
    EXPECT_EQ(hotspot.IsAnyRadioSecured(secured), 0);
    EXPECT_TRUE(factoryDefault);
    EXPECT_FALSE(secured);
    EXPECT_TRUE(hotspot.GetSsid().IsEmpty());
    // A failed radio request leaves the out flags alone and keeps its code.
    hotspot.InvalidateDiscovery();
    ASSERT_EQ(hotspot.DiscoverAt(Address()), 0);
    ASSERT_TRUE(served->router.AddFault("GetRadioInfo:status=500", nullptr));
    // Set to false beforehand, so the check shows that the failed request left the flag alone
    // rather than setting it.
    factoryDefault = false;
    EXPECT_EQ(hotspot.AreSsidsFactoryDefault(factoryDefault), S_E_QUILLCLIENT_SOAP_FAULT);
    EXPECT_FALSE(factoryDefault);
}

// Here only modelNumber is present in the reply. A reply without its required fields is refused
// with RESPONSE_INVALID and is not asked again, and the facts cached at Connect stay.
TEST_F(HotspotDiscovery, AReplyWithoutItsRequiredFieldsIsRefused) {
    ASSERT_TRUE(Serve("127.1.41.13"));
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(served->router.AddFault(
        "GetDeviceInfo:reply={\"result\": \"OK\", \"output\": {\"modelNumber\": \"X1\"}}", nullptr));
    hotspot.InvalidateDiscovery();
    EXPECT_EQ(hotspot.DiscoverAt(Address()), S_E_QUILLCLIENT_RESPONSE_INVALID);
    EXPECT_FALSE(hotspot.HasDeviceInfo());
    EXPECT_EQ(Utf8(hotspot.GetModelNumber()), "CVR1900") << "the earlier facts stay";
    EXPECT_EQ(served->Count("GetDeviceInfo"), 1) << "not retried";
}

// The cases show the rule. Characters other than ASCII letters and digits become hyphens, as é and
// the spaces do in "Café Wi-Fi". The name starts at the first letter and loses any trailing
// hyphens, and it keeps at most 15 characters. An all-digit SSID or an empty one gives an empty
// name.
TEST(HotspotHostName, FromSsid) {
    const struct {
        const char16_t* ssid;
        const char* host;
    } cases[] = {
        {u"My Home-Net 5", "My-Home-Net-5"},
        {u"123abc", "abc"},
        {u"_-x-", "x"},
        {u"A!!!!!!!!!!!!!!!!!!!!", "A"},
        {u"2024", ""},
        {u"", ""},
        {u"Caf\u00E9 Wi-Fi", "Caf--Wi-Fi"},
        {u"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmno"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8(Hotspot::HostNameFromSsid(c.ssid)), c.host) << Utf8(c.ssid);
}

}  // namespace
