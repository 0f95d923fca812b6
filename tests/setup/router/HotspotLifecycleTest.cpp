// The router object's life: Reset, the close path, the reconnection decisions and undo without an
// adapter of the computer behind the router, the binding to the setup run, and the small rules it
// is built on (address conversions, the factory-name characters).
#include <gtest/gtest.h>

#include "setup/engine/ErrorCodes.h"
#include "setup/router/HotspotSetupRouter.h"
#include "setup/router/TextRules.h"
#include "tests/setup/router/support/RouterTest.h"

namespace {

using routertest::RouterTest;
using setuptest::Utf8;

// Uses RouterTest unchanged: the tests rely on its hotspot, thread, served router, Serve, Connect
// and log-counting helpers.
class HotspotLifecycle : public RouterTest {};

// Builds up state first (an accepted password change, cached radio info, a factory SSID), so that
// each check after Reset shows one piece of it being dropped.
TEST_F(HotspotLifecycle, ResetForgetsTheRun) {
    ASSERT_TRUE(Serve("127.1.44.1"));
    ASSERT_TRUE(Connect());
    // The router now holds "n3w-Secret", and the object stores it too; after Reset the object
    // returns to "kelpo" while the router keeps the new one.
    ASSERT_EQ(hotspot.SetRouterPassword("n3w-Secret"), 0);
    ASSERT_TRUE(hotspot.CacheRadioInfo());
    hotspot.SetFactorySsid("Corvane45678");
    // Reset also drops the setup thread, as checked below, so the thread must be set again before
    // TestAdminPassword can talk to the router.
    hotspot.Reset();
    EXPECT_FALSE(hotspot.HasDeviceInfo());
    EXPECT_FALSE(hotspot.WasModified());
    EXPECT_FALSE(hotspot.IsAdminPasswordAccepted());
    EXPECT_EQ(Utf8(hotspot.GetAdminPassword()), "kelpo");
    EXPECT_TRUE(hotspot.GetSsid().IsEmpty());
    EXPECT_TRUE(hotspot.GetSerialNumber().IsEmpty());
    EXPECT_TRUE(hotspot.GetFactorySsid().IsEmpty());
    EXPECT_TRUE(hotspot.GetRouterAddress().IsNull());
    EXPECT_EQ(hotspot.GetCachedWanConnectionType(), WanConnection::Unclear);
    EXPECT_EQ(hotspot.GetSetupThread(), nullptr);
    // The device is back on the factory credential: the router, which now wants the new password,
    // refuses it.
    hotspot.SetSetupThread(&thread);
    // Starts true so that the check only passes if TestAdminPassword actually writes false.
    bool accepted = true;
    EXPECT_TRUE(hotspot.TestAdminPassword(accepted));
    EXPECT_FALSE(accepted);
}

// After DeleteDevice, each call fails with S_E_QUILLCLIENT_INVALID_ARG before reaching the
// network. The empty request list at the end shows that nothing was sent, including by the second
// DeleteDevice after Reset.
TEST_F(HotspotLifecycle, AfterTheDeviceIsGoneRequestsFailQuietly) {
    ASSERT_TRUE(Serve("127.1.44.2"));
    ASSERT_TRUE(Connect());
    hotspot.DeleteDevice();
    QUILL::Velmor_orla_router::GetWANStatusOutputStruct status;
    EXPECT_FALSE(hotspot.GetWANStatus(status));
    EXPECT_EQ(hotspot.LastResult(), S_E_QUILLCLIENT_INVALID_ARG);
    hotspot.InvalidateDiscovery();
    // Even the served address cannot bring the device back once it has been deleted.
    EXPECT_EQ(hotspot.DiscoverAt(Address()), S_E_QUILLCLIENT_INVALID_ARG);
    hotspot.Reset();
    hotspot.DeleteDevice();
    EXPECT_TRUE(served->Requests().empty());
}

// Without a setup thread, Wait and PollForWanIpAddress return kHotspotNoSetupThread instead of
// waiting.
TEST_F(HotspotLifecycle, WaitsNeedASetupThread) {
    routersim::RouterConfig config;
    config.isp.kind = routersim::Isp::kNone;
    ASSERT_TRUE(Serve("127.1.44.3", config));
    ASSERT_TRUE(Connect());
    hotspot.SetSetupThread(nullptr);
    EXPECT_EQ(hotspot.Wait(1000), kHotspotNoSetupThread);
    Sxi::Networking::Ip4Address address;
    EXPECT_EQ(hotspot.PollForWanIpAddress(address), kHotspotNoSetupThread);
    // A request is still retried, without a pause.
    ASSERT_TRUE(served->router.AddFault("GetWANStatus:result=_ErrorNotReady:count=2", nullptr));
    QUILL::Velmor_orla_router::GetWANStatusOutputStruct status;
    EXPECT_TRUE(hotspot.GetWANStatus(status));
}

// WANInterruption and Reboot return 0 without reconnecting. Reboot is not one of the bits
// SideEffects keeps (see HotspotRequestsTest). Every LAN-side effect tries to reconnect, and with
// no adapter behind the router that fails with S_E_NO_GATEWAY_FOUND.
TEST_F(HotspotLifecycle, ReconnectionAfterSideEffects) {
    ASSERT_TRUE(Serve("127.1.44.4"));
    ASSERT_TRUE(Connect());
    const struct {
        const char* effects;
        int32_t result;
    } cases[] = {
        {"WANInterruption", 0},
        {"Reboot", 0},
        {"DHCPRestart", S_E_NO_GATEWAY_FOUND},
        {"WiredInterruption", S_E_NO_GATEWAY_FOUND},
        {"WirelessInterruption,WANInterruption", S_E_NO_GATEWAY_FOUND},
        {"DeviceRestart", S_E_NO_GATEWAY_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effects);
        // Each SetRemoteSetting reply carries this row's effects, which
        // ReconnectToHotspotAfterSideEffects then reads from the object.
        ASSERT_TRUE(served->router.AddFault(std::string("SetRemoteSetting:side-effects=") + c.effects, nullptr));
        QUILL::Velmor_orla_ui::SetRemoteSettingStruct input;
        input.SetIsEnabled(true);
        ASSERT_TRUE(hotspot.SetRemoteSetting(input));
        EXPECT_EQ(hotspot.ReconnectToHotspotAfterSideEffects(), c.result);
    }
    // The two rows returning 0 give the two "no side effects" lines, and the four others give the
    // four failure lines.
    EXPECT_EQ(CountLogLines("2 ReconnectToHotspotAfterSideEffects: no side effects, so no reconnect needed"), 2);
    EXPECT_EQ(CountLogLines("0 ReconnectToHotspotAfterSideEffects: failed with S_E_NO_GATEWAY_FOUND"), 4);
}

TEST_F(HotspotLifecycle, UndoOnlyWhatThisRunChanged) {
    ASSERT_TRUE(Serve("127.1.44.5"));
    ASSERT_TRUE(Connect());
    // Nothing has been changed yet, so both undo calls return 0 without sending any request.
    EXPECT_EQ(hotspot.UndoChanges(), 0);
    EXPECT_EQ(hotspot.UndoChangesAndReconnect(), 0);
    EXPECT_TRUE(served->Requests().empty());
    ASSERT_EQ(hotspot.SetTimeZone("JST-9", false), 0);
    // No adapter of the computer reaches the router: the reset is not sent, and the failure says so.
    EXPECT_EQ(hotspot.UndoChanges(), S_E_NO_GATEWAY_FOUND);
    EXPECT_EQ(hotspot.UndoChangesAndReconnect(), S_E_NO_GATEWAY_FOUND);
    EXPECT_EQ(served->Count("FactoryReset"), 0);
    EXPECT_TRUE(hotspot.WasModified());
}

// HotspotSetupRouter forwards SetupRouter calls to hotspot. Installing it makes
// SetupRouter::Instance reach the same object, so state set on either side, such as the thread and
// the discovery, is visible on the other.
TEST_F(HotspotLifecycle, TheSetupRunReachesTheRouterObjectThroughItsBinding) {
    ASSERT_TRUE(Serve("127.1.44.6"));
    HotspotSetupRouter binding(hotspot);
    SetupRouter::Install(&binding);
    SetupRouter& router = SetupRouter::Instance();
    router.SetSetupThread(&thread);
    EXPECT_EQ(hotspot.GetSetupThread(), &thread);
    EXPECT_FALSE(router.HasDeviceInfo());
    hotspot.DiscoverAt(Address());
    EXPECT_TRUE(router.HasDeviceInfo());
    EXPECT_TRUE(router.IsAdminPasswordAccepted());
    EXPECT_EQ(Utf8(router.GetModelNumber()), "CVR1900");
    EXPECT_EQ(Utf8(router.GetSerialNumber()), "19A10C345678");
    EXPECT_EQ(Utf8(router.GetFirmwareVersion()), "1.0.2.120");
    // Each output starts at a value different from the expected one, so each check proves
    // GetWanStatus wrote it.
    bool detecting = true;
    int32_t status = -1;
    int32_t type = -2;
    EXPECT_EQ(router.GetWanStatus(detecting, status, type), 0);
    EXPECT_FALSE(detecting);
    EXPECT_EQ(status, kWanStatusConnected);
    EXPECT_EQ(type, 0);
    // Clears the requests so the count below covers only the GetDeviceInfo that DiscoverDevice
    // sends.
    served->router.ClearRequests();
    EXPECT_EQ(router.DiscoverDevice(), 0);
    EXPECT_EQ(served->Count("GetDeviceInfo"), 1) << "asks again";
    // Returns 0 because this run changed nothing. The reboot reconnection then fails because no
    // adapter reaches the router.
    EXPECT_EQ(router.UndoChanges(), 0);
    EXPECT_EQ(router.ReconnectToHotspotAfterReboot("Home", "key", false), S_E_NO_GATEWAY_FOUND);
    router.DeleteFactoryProfile();
    router.DeleteDevice();
    EXPECT_EQ(router.DiscoverDevice(), S_E_QUILLCLIENT_INVALID_ARG);
    // binding is a local, so it is uninstalled before it goes out of scope.
    SetupRouter::Install(nullptr);
    // ForInstance returns the same object on every call, even with no binding installed.
    EXPECT_EQ(&HotspotSetupRouter::ForInstance(), &HotspotSetupRouter::ForInstance());
}

TEST(HotspotConversions, AddressesBetweenThePlatformAndTheProtocol) {
    for (const char* dotted : {"127.1.44.7", "0.0.0.0", "255.255.255.255", "192.168.1.1"}) {
        const Sxi::Networking::Ip4Address address{Sxi::String(dotted)};
        const QUILL::IPAddressValue value = ToQuillIpAddress(address);
        EXPECT_FALSE(value.IsBlank()) << dotted;
        char text[16];
        EXPECT_STREQ(value.ToText(text, sizeof text), dotted);
        EXPECT_EQ(FromQuillIpAddress(value), address) << dotted;
    }
    EXPECT_TRUE(FromQuillIpAddress(QUILL::IPAddressValue()).IsNull()) << "a blank value";

    const Sxi::Networking::MacAddress mac{Sxi::String("A4:5E:60:01:02:0F")};
    const QUILL::MACAddressValue value = ToQuillMacAddress(mac);
    // 18 bytes: 17 characters for six hex pairs and five colons, plus the terminator.
    char text[18];
    EXPECT_STREQ(value.ToText(text, sizeof text), "A4:5E:60:01:02:0F");
    EXPECT_EQ(FromQuillMacAddress(value), mac);
    EXPECT_TRUE(FromQuillMacAddress(QUILL::MACAddressValue()).IsNull());
    EXPECT_FALSE(ToQuillMacAddress(Sxi::Networking::MacAddress()).IsBlank()) << "all zero is still an address";
}

// Only ASCII digits and uppercase ASCII letters pass. The empty string passes. Lowercase, hyphen,
// space and non-ASCII letters fail.
TEST(HotspotTextRules, IsAlphanumeric) {
    const struct {
        const char16_t* text;
        bool expected;
    } cases[] = {
        {u"", true},          {u"45678", true},  {u"AB1CD", true},   {u"ab1cd", false},
        {u"AB-CD", false},    {u"AB CD", false}, {u"\u00C4BC", false}, {u"\uFF21", false},
    };
    // Utf8 names the failing case in the message.
    for (const auto& c : cases) EXPECT_EQ(IsAlphanumeric(c.text), c.expected) << Utf8(c.text);
}

}  // namespace
