// Round trips of the actions the setup uses, through the generated calls, a QUILL::Device and the
// router simulator served over HTTP on a loopback address; and the simulator's scripted faults,
// side effects, credentials and restarts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "quill/client/Client.h"
#include "quill/generated/Orla.h"
#include "tools/routersim/lib/Router.h"
#include "tools/routersim/lib/RouterServer.h"
#include "tests/support/RealTime.h"

namespace {

namespace core = QUILL::Velmor_orla_core;
namespace devicelist = QUILL::Velmor_orla_devicelist;
namespace firmware = QUILL::Velmor_orla_firmwareupdate;
namespace guest = QUILL::Velmor_orla_guestnetwork;
namespace locale = QUILL::Velmor_orla_locale;
namespace owned = QUILL::Velmor_orla_ownednetwork;
namespace router = QUILL::Velmor_orla_router;
namespace ui = QUILL::Velmor_orla_ui;
namespace wireless = QUILL::Velmor_orla_wirelessap;

// The time-out passed to every call; ScriptedFaults passes 1 instead, to run into a 3000 ms delay.
constexpr int kTimeout = 5;

// The serial is what the device-list test searches for, and the PPPoE ISP is why the WAN starts in
// authentication failure. The new firmware version gives the update check something to find, and
// one step per stage makes each status poll show one stage.
routersim::RouterConfig TestConfig() {
    routersim::RouterConfig config;
    config.serialNumber = "ABC12345678";
    config.isp.kind = routersim::Isp::kPppoe;
    config.newFirmwareVersion = "1.1.0.7";
    config.firmwareStepsPerStage = 1;
    return config;
}

class RouterSimTest : public testing::Test {
protected:
    // router_ is declared before server_ and so is built first, which the server needs because it
    // is constructed from the router.
    explicit RouterSimTest(routersim::RouterConfig config = TestConfig()) : router_(config), server_(router_) {}

    // Port 0 lets the server choose a free port. The Device is then pointed at it by host and
    // port, not by URL, with the credentials the simulator accepts at start.
    void SetUp() override {
        ASSERT_TRUE(server_.Start("127.1.0.1", 0));
        QUILL::IPAddressValue address;
        address.Parse("127.1.0.1");
        device_.SetHostAddress(address);
        device_.SetPort(static_cast<uint16_t>(server_.Port()));
        device_.SetUsername("kelpo");
        device_.SetPassword("kelpo");
    }

    // Every item is followed by ';', so an empty list gives "" and one item "X" gives "X;". The
    // list type only needs Begin, End and items that convert to const char*.
    template <typename List>
    static std::string Joined(const List& list) {
        std::string text;
        for (auto it = list.Begin(); it != list.End(); ++it) text += std::string(*it) + ";";
        return text;
    }

    routersim::Router router_;
    routersim::RouterServer server_;
    QUILL::Device device_;
};

TEST_F(RouterSimTest, DiscoveryAndTheAdministratorPassword) {
    core::GetDeviceInfoResponseStruct info;
    int result = -2;
    ASSERT_EQ(core::GetDeviceInfo(&device_, &info, &result, kTimeout), QUILL_CLIENT_OK);
    core::GetDeviceInfoOutputStruct out = info.GetOutput();
    EXPECT_STREQ(out.GetModelNumber(), "CVR1900");
    EXPECT_STREQ(out.GetSerialNumber(), "ABC12345678");
    // The trailing ';' in the search means the match must end where a list entry ends.
    EXPECT_NE(Joined(out.GetServices()).find("http://velmor.com/orla/ui/Settings;"), std::string::npos);

    core::CheckAdminPasswordResponseStruct check;
    EXPECT_EQ(core::CheckAdminPassword(&device_, &check, &result, kTimeout), QUILL_CLIENT_OK);
    core::IsAdminPasswordDefaultResponseStruct isDefault;
    ASSERT_EQ(core::IsAdminPasswordDefault(&device_, &isDefault, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_TRUE(isDefault.GetOutput().GetIsAdminPasswordDefault());

    core::SetAdminPasswordStruct bad;
    // An empty password is refused with SetAdminPassword's own result code.
    bad.SetAdminPassword("");
    core::SetAdminPasswordResponseStruct badResponse;
    EXPECT_EQ(core::SetAdminPassword(&device_, &bad, &badResponse, &result, kTimeout), QUILL_CLIENT_RESULT_NOT_OK);
    EXPECT_EQ(result, core::SetAdminPasswordResult::kErrorInvalidAdminPassword);

    core::SetAdminPasswordStruct input;
    input.SetAdminPassword("n3w-Secret");
    core::SetAdminPasswordResponseStruct response;
    ASSERT_EQ(core::SetAdminPassword(&device_, &input, &response, &result, kTimeout), QUILL_CLIENT_OK);
    // The old password no longer works; the new one does.
    core::CheckAdminPasswordResponseStruct rejected;
    // The Device still sends the old password. With the default configuration, a wrong password
    // comes back as the _ErrorUnauthorized result, not as an HTTP error.
    EXPECT_EQ(core::CheckAdminPassword(&device_, &rejected, &result, kTimeout), QUILL_CLIENT_RESULT_NOT_OK);
    EXPECT_EQ(result, core::CheckAdminPasswordResult::k_ErrorUnauthorized);
    device_.SetPassword("n3w-Secret");
    core::CheckAdminPasswordResponseStruct accepted;
    EXPECT_EQ(core::CheckAdminPassword(&device_, &accepted, &result, kTimeout), QUILL_CLIENT_OK);
    core::IsAdminPasswordDefaultResponseStruct changed;
    ASSERT_EQ(core::IsAdminPasswordDefault(&device_, &changed, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_FALSE(changed.GetOutput().GetIsAdminPasswordDefault());
    // The router records each request, including the action name it was made for.
    EXPECT_FALSE(router_.Requests().back().action.empty());
}

TEST_F(RouterSimTest, WifiNamesAndKeysAsTheSetupChangesThem) {
    wireless::GetRadioInfoResponseStruct info;
    int result = -2;
    ASSERT_EQ(wireless::GetRadioInfo(&device_, &info, &result, kTimeout), QUILL_CLIENT_OK);
    // radios views the output node inside info, so it is only valid while info lives.
    wireless::GetRadioInfoOutputStruct radios(info.GetOutput().Get());
    ASSERT_EQ(radios.GetRadios().Count(), 2u);
    wireless::RadioInfoStruct first = *radios.GetRadios().Begin();
    EXPECT_STREQ(first.GetSettings().GetSsid(), "Corvane45678");
    EXPECT_EQ(first.GetSettings().GetSecurity(), wireless::WirelessSecurity::kNone);
    EXPECT_FALSE(first.GetSettings().HasWpaPersonalSettings());
    // The first radio is expected to list 12 supported channels.
    EXPECT_EQ(first.GetSupportedChannels().Count(), 12u);

    // Every radio gets a copy of its settings with the new name, security and key.
    wireless::SetRadioSettingsStruct input;
    QUILL::StructArray<wireless::NewRadioSettingsStruct, 323> entries;
    for (auto it = radios.GetRadios().Begin(); it != radios.GetRadios().End(); ++it) {
        wireless::NewRadioSettingsStruct entry;
        entry.SetRadioID((*it).GetRadioID());
        // SetSettings copies the radio's current settings into entry and returns a view of that
        // copy. The edits below therefore reach entry before Append copies entry into the list.
        wireless::RadioSettingsStruct settings = entry.SetSettings((*it).GetSettings());
        settings.SetSsid("Home Net");
        settings.SetSecurity(wireless::WirelessSecurity::kWPA_Mixed_Personal);
        wireless::WPAPersonalSettingsStruct wpa;
        wpa.SetPassphrase("correct horse");
        settings.SetWpaPersonalSettings(wpa);
        entries.Append(entry);
    }
    // SetRadios copies the whole list into input; entries is no longer needed after this.
    input.SetRadios(entries);
    wireless::SetRadioSettingsResponseStruct response;
    ASSERT_EQ(wireless::SetRadioSettings(&device_, &input, &response, &result, kTimeout), QUILL_CLIENT_OK);
    // Changing the wireless settings reports a WirelessInterruption side effect.
    EXPECT_EQ(Joined(response.GetSideEffects()), "WirelessInterruption;");
    routersim::RouterState state = router_.State();
    for (const routersim::Radio& radio : state.radios) {
        EXPECT_EQ(radio.ssid, "Home Net");
        EXPECT_EQ(radio.passphrase, "correct horse");
        EXPECT_EQ(radio.security, wireless::WirelessSecurity::kWPA_Mixed_Personal);
    }

    // A key that is too short changes nothing.
    wireless::WPAPersonalSettingsStruct shortKey;
    shortKey.SetPassphrase("short");
    (*input.GetRadios().Begin()).GetSettings().SetWpaPersonalSettings(shortKey);
    wireless::SetRadioSettingsResponseStruct refused;
    EXPECT_EQ(wireless::SetRadioSettings(&device_, &input, &refused, &result, kTimeout), QUILL_CLIENT_RESULT_NOT_OK);
    EXPECT_EQ(result, wireless::SetRadioSettingsResult::kErrorInvalidPassphrase);
    // The refused request left the stored passphrase as it was before.
    EXPECT_EQ(router_.State().radios[0].passphrase, "correct horse");

    core::SetUnsecuredWiFiWarningStruct warning;
    warning.SetEnabled(false);
    core::SetUnsecuredWiFiWarningResponseStruct warningResponse;
    EXPECT_EQ(core::SetUnsecuredWiFiWarning(&device_, &warning, &warningResponse, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_FALSE(router_.State().unsecuredWiFiWarning);
}

TEST_F(RouterSimTest, GuestNetwork) {
    guest::GetGuestNetworkSettingsResponseStruct current;
    int result = -2;
    ASSERT_EQ(guest::GetGuestNetworkSettings(&device_, &current, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_EQ(current.GetOutput().GetMaxSimultaneousGuests(), 5);
    guest::SetGuestNetworkSettingsStruct input;
    input.SetIsGuestNetworkEnabled(true);
    input.SetBroadcastGuestSSID(true);
    input.SetGuestSSID("Corvane45678");  // the name of a main network
    input.SetGuestPassword("visitors");
    // The guest limit is sent back as it was read, so only the fields under test change.
    input.SetMaxSimultaneousGuests(current.GetOutput().GetMaxSimultaneousGuests());
    guest::SetGuestNetworkSettingsResponseStruct conflict;
    EXPECT_EQ(guest::SetGuestNetworkSettings(&device_, &input, &conflict, &result, kTimeout), QUILL_CLIENT_RESULT_NOT_OK);
    // The conflict is reported as the action's own result code, not as a failed call.
    EXPECT_EQ(result, guest::SetGuestNetworkSettingsResult::kErrorGuestSSIDConflict);
    input.SetGuestSSID("Visitors");
    guest::SetGuestNetworkSettingsResponseStruct response;
    ASSERT_EQ(guest::SetGuestNetworkSettings(&device_, &input, &response, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_TRUE(router_.State().guest.isEnabled);
    EXPECT_EQ(router_.State().guest.ssid, "Visitors");
}

TEST_F(RouterSimTest, TheRoutersOwnEntryInTheDeviceListAndTheLanHostName) {
    devicelist::GetDevicesStruct query;
    devicelist::GetDevicesResponseStruct devices;
    int result = -2;
    ASSERT_EQ(devicelist::GetDevices(&device_, &query, &devices, &result, kTimeout), QUILL_CLIENT_OK);
    QUILL::UUIDValue routerId;
    // The router's own entry is found by its configured serial, and its id is kept for the rename.
    auto list = devices.GetOutput().GetDevices();
    for (auto it = list.Begin(); it != list.End(); ++it) {
        const char* serial = (*it).GetUnit().GetSerialNumber();
        if (serial && strcmp(serial, "ABC12345678") == 0) routerId = (*it).GetDeviceID();
    }
    // A null UUID would mean no entry carried the serial.
    ASSERT_FALSE(routerId.IsNull());

    devicelist::SetDevicePropertiesStruct rename;
    rename.SetDeviceID(routerId);
    devicelist::PropertyStruct property;
    property.SetName("userDeviceName");
    property.SetValue("Home Net");
    QUILL::StructArray<devicelist::PropertyStruct, 46> properties;
    properties.Append(property);
    rename.SetPropertiesToModify(properties);
    devicelist::SetDevicePropertiesResponseStruct renamed;
    ASSERT_EQ(devicelist::SetDeviceProperties(&device_, &rename, &renamed, &result, kTimeout), QUILL_CLIENT_OK);
    devicelist::GetDevicesStruct since;
    // Asking for changes since the first listing's revision returns only the renamed device.
    since.SetSinceRevision(devices.GetOutput().GetRevision());
    devicelist::GetDevicesResponseStruct changed;
    ASSERT_EQ(devicelist::GetDevices(&device_, &since, &changed, &result, kTimeout), QUILL_CLIENT_OK);
    ASSERT_EQ(changed.GetOutput().GetDevices().Count(), 1u);
    EXPECT_STREQ((*changed.GetOutput().GetDevices().Begin()).GetFriendlyName(), "Home Net");

    // The host name changes; address and DHCP are sent back as they were, so DHCP does not restart.
    router::GetLANSettingsResponseStruct lan;
    ASSERT_EQ(router::GetLANSettings(&device_, &lan, &result, kTimeout), QUILL_CLIENT_OK);
    router::GetLANSettingsOutputStruct current = lan.GetOutput();
    router::SetLANSettingsStruct input;
    input.SetIpAddress(current.GetIpAddress());
    input.SetNetworkPrefixLength(current.GetNetworkPrefixLength());
    input.SetIsDHCPEnabled(current.GetIsDHCPEnabled());
    input.SetDhcpSettings(current.GetDhcpSettings());
    // A host name that starts and ends with a hyphen is refused with InvalidHostName.
    input.SetHostName("-bad-");
    router::SetLANSettingsResponseStruct refused;
    EXPECT_EQ(router::SetLANSettings(&device_, &input, &refused, &result, kTimeout), QUILL_CLIENT_RESULT_NOT_OK);
    EXPECT_EQ(result, router::SetLANSettingsResult::kErrorInvalidHostName);
    input.SetHostName("Home-Net");
    router::SetLANSettingsResponseStruct response;
    ASSERT_EQ(router::SetLANSettings(&device_, &input, &response, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_FALSE(response.HasSideEffects());
    EXPECT_EQ(router_.State().lan.hostName, "Home-Net");
}

TEST_F(RouterSimTest, TimeZone) {
    locale::GetTimeSettingsResponseStruct settings;
    int result = -2;
    ASSERT_EQ(locale::GetTimeSettings(&device_, &settings, &result, kTimeout), QUILL_CLIENT_OK);
    std::string firstAtPlusOne;
    bool observes = false;
    auto zones = settings.GetOutput().GetSupportedTimeZones();
    for (auto it = zones.Begin(); it != zones.End(); ++it) {
        // Only the first zone at +60 minutes, in list order, is taken, along with its own DST
        // flag.
        if ((*it).GetUtcOffsetMinutes() == 60 && firstAtPlusOne.empty()) {
            firstAtPlusOne = (*it).GetTimeZoneID();
            observes = (*it).GetObservesDST();
        }
    }
    ASSERT_FALSE(firstAtPlusOne.empty());
    locale::SetTimeSettingsStruct input;
    input.SetTimeZoneID(firstAtPlusOne.c_str());
    input.SetAutoAdjustForDST(observes);
    locale::SetTimeSettingsResponseStruct response;
    ASSERT_EQ(locale::SetTimeSettings(&device_, &input, &response, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_EQ(router_.State().timeZoneID, firstAtPlusOne);
    // An empty zone id is refused as unknown.
    input.SetTimeZoneID("");
    locale::SetTimeSettingsResponseStruct unknown;
    EXPECT_EQ(locale::SetTimeSettings(&device_, &input, &unknown, &result, kTimeout), QUILL_CLIENT_RESULT_NOT_OK);
    EXPECT_EQ(result, locale::SetTimeSettingsResult::kErrorUnknownTimeZone);
}

TEST_F(RouterSimTest, PppoeCredentialsDecideTheWanConnection) {
    router::GetWANStatusResponseStruct status;
    int result = -2;
    ASSERT_EQ(router::GetWANStatus(&device_, &status, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_FALSE(status.GetOutput().GetIsDetectingWANType());
    // The detected type follows the configured ISP kind, even though the router is still set to
    // DHCP.
    EXPECT_EQ(status.GetOutput().GetDetectedWANType(), router::WANType::kPPPoE);
    // A PPPoE line that the router (still on DHCP) has no credentials for: connecting, not
    // disconnected, which would read as an unplugged cable.
    EXPECT_EQ(status.GetOutput().GetWanStatus(), router::WANStatus::kConnecting);
    EXPECT_EQ(status.GetOutput().GetState(), router::WANState::kAuthenticationFailure);

    router::GetWANSettingsResponseStruct settings;
    ASSERT_EQ(router::GetWANSettings(&device_, &settings, &result, kTimeout), QUILL_CLIENT_OK);
    // setPppoe sends complete PPPoE settings each time and keeps the MTU that was read. Every set
    // is accepted and reports a WANInterruption; only the password decides whether the WAN
    // connects afterwards.
    auto setPppoe = [&](const char* user, const char* password) {
        router::SetWANSettingsStruct input;
        input.SetWanType(router::WANType::kPPPoE);
        router::PPPoESettingsStruct pppoe;
        pppoe.SetUsername(user);
        pppoe.SetPassword(password);
        pppoe.SetServiceName("");
        pppoe.SetBehavior(router::PPPConnectionBehavior::kKeepAlive);
        pppoe.SetReconnectAfterSeconds(20);
        pppoe.SetMaxIdleMinutes(1);
        input.SetPppoeSettings(pppoe);
        input.SetMtu(settings.GetOutput().GetMtu());
        router::SetWANSettingsResponseStruct response;
        EXPECT_EQ(router::SetWANSettings(&device_, &input, &response, &result, kTimeout), QUILL_CLIENT_OK);
        EXPECT_EQ(Joined(response.GetSideEffects()), "WANInterruption;");
    };
    // The wrong password is stored without complaint, but the WAN stays in authentication failure,
    // still connecting and without connection info.
    setPppoe("user@isp", "wrong");
    router::GetWANStatusResponseStruct failing;
    ASSERT_EQ(router::GetWANStatus(&device_, &failing, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_EQ(failing.GetOutput().GetState(), router::WANState::kAuthenticationFailure);
    EXPECT_EQ(failing.GetOutput().GetWanStatus(), router::WANStatus::kConnecting);
    EXPECT_FALSE(failing.GetOutput().HasWanConnection());
    // With these credentials the WAN connects and reports an address.
    setPppoe("user@isp", "isp-secret");
    router::GetWANStatusResponseStruct connected;
    ASSERT_EQ(router::GetWANStatus(&device_, &connected, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_EQ(connected.GetOutput().GetWanStatus(), router::WANStatus::kConnected);
    char text[16];
    EXPECT_STREQ(connected.GetOutput().GetWanConnection().GetIpAddress().ToText(text, sizeof text), "203.0.113.57");
    router::GetWANSettingsResponseStruct after;
    ASSERT_EQ(router::GetWANSettings(&device_, &after, &result, kTimeout), QUILL_CLIENT_OK);
    // The empty service name reads back as empty text, not as null.
    EXPECT_STREQ(after.GetOutput().GetPppoeSettings().GetServiceName(), "");
    EXPECT_EQ(after.GetOutput().GetWanType(), router::WANType::kPPPoE);

    router::SetWANSettingsStruct missing;
    missing.SetWanType(router::WANType::kPPPoE);
    // The MTU is set only because the client refuses a request without it; the missing PPPoE
    // settings are what the simulator refuses.
    missing.SetMtu(0);
    router::SetWANSettingsResponseStruct refused;
    EXPECT_EQ(router::SetWANSettings(&device_, &missing, &refused, &result, kTimeout), QUILL_CLIENT_RESULT_NOT_OK);
    EXPECT_EQ(result, router::SetWANSettingsResult::kErrorMissingPPPoESettings);
}

TEST_F(RouterSimTest, MacAddressCloning) {
    router::GetMACAddressCloneSettingsResponseStruct current;
    int result = -2;
    ASSERT_EQ(router::GetMACAddressCloneSettings(&device_, &current, &result, kTimeout), QUILL_CLIENT_OK);
    // With cloning off, the MAC member is absent from the output.
    EXPECT_FALSE(current.GetOutput().HasMacAddress());
    router::SetMACAddressCloneSettingsStruct input;
    input.SetIsMACAddressCloneEnabled(true);
    QUILL::MACAddressValue mac;
    mac.Parse("A4:5E:60:01:02:03");
    input.SetMacAddress(mac);
    router::SetMACAddressCloneSettingsResponseStruct response;
    ASSERT_EQ(router::SetMACAddressCloneSettings(&device_, &input, &response, &result, kTimeout), QUILL_CLIENT_OK);
    router::GetMACAddressCloneSettingsResponseStruct after;
    ASSERT_EQ(router::GetMACAddressCloneSettings(&device_, &after, &result, kTimeout), QUILL_CLIENT_OK);
    // Comparing with == checks the blank flag as well as the bytes, so the read-back value must be
    // a parsed, non-blank MAC.
    EXPECT_TRUE(after.GetOutput().GetMacAddress() == mac);
}

TEST_F(RouterSimTest, FirmwareUpdatePolicyCheckAndUpdate) {
    int result = -2;
    firmware::SetFirmwareUpdateSettingsStruct policy;
    policy.SetUpdatePolicy(firmware::FirmwareUpdatePolicy::kAutomaticallyCheckAndInstall);
    firmware::FirmwareAutoUpdateWindowStruct window;
    // Start minute 1500 is refused with its own result code, while 120 is accepted below.
    window.SetStartMinute(1500);
    window.SetDurationMinutes(60);
    policy.SetAutoUpdateWindow(window);
    firmware::SetFirmwareUpdateSettingsResponseStruct refused;
    EXPECT_EQ(firmware::SetFirmwareUpdateSettings(&device_, &policy, &refused, &result, kTimeout),
              QUILL_CLIENT_RESULT_NOT_OK);
    EXPECT_EQ(result, firmware::SetFirmwareUpdateSettingsResult::kErrorInvalidAutoUpdateWindowStartMinute);
    window.SetStartMinute(120);
    policy.SetAutoUpdateWindow(window);
    firmware::SetFirmwareUpdateSettingsResponseStruct accepted;
    ASSERT_EQ(firmware::SetFirmwareUpdateSettings(&device_, &policy, &accepted, &result, kTimeout), QUILL_CLIENT_OK);
    firmware::GetFirmwareUpdateSettingsResponseStruct read;
    ASSERT_EQ(firmware::GetFirmwareUpdateSettings(&device_, &read, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_EQ(read.GetOutput().GetUpdatePolicy(), firmware::FirmwareUpdatePolicy::kAutomaticallyCheckAndInstall);
    EXPECT_EQ(read.GetOutput().GetAutoUpdateWindow().GetDurationMinutes(), 60);

    // Poll the status until the operation ends; collect the stages seen.
    auto run = [&](bool onlyCheck) {
        firmware::UpdateFirmwareNowStruct now;
        now.SetOnlyCheck(onlyCheck);
        firmware::UpdateFirmwareNowResponseStruct started;
        EXPECT_EQ(firmware::UpdateFirmwareNow(&device_, &now, &started, &result, kTimeout), QUILL_CLIENT_OK);
        std::string stages;
        for (int poll = 0; poll < 10; ++poll) {
            firmware::GetFirmwareUpdateStatusResponseStruct status;
            EXPECT_EQ(firmware::GetFirmwareUpdateStatus(&device_, &status, &result, kTimeout), QUILL_CLIENT_OK);
            if (!status.GetOutput().HasPendingOperation()) {
                stages += status.GetOutput().HasAvailableUpdate() ? "ready" : "idle";
                break;
            }
            stages += std::to_string(status.GetOutput().GetPendingOperation().GetOperation()) + ",";
        }
        return stages;
    };
    EXPECT_EQ(run(true), "0,ready");
    // After the full install no update is left, and the new version is in the router's state.
    EXPECT_EQ(run(false), "0,1,2,3,idle");
    EXPECT_EQ(router_.State().firmwareVersion, "1.1.0.7");
}

TEST_F(RouterSimTest, RemoteSettingOwnershipAndFactoryReset) {
    int result = -2;
    ui::SetRemoteSettingStruct remote;
    remote.SetIsEnabled(true);
    ui::SetRemoteSettingResponseStruct set;
    ASSERT_EQ(ui::SetRemoteSetting(&device_, &remote, &set, &result, kTimeout), QUILL_CLIENT_OK);
    ui::GetRemoteSettingResponseStruct get;
    ASSERT_EQ(ui::GetRemoteSetting(&device_, &get, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_TRUE(get.GetOutput().GetIsEnabled());

    owned::GetOwnedNetworkIDResponseStruct free;
    ASSERT_EQ(owned::GetOwnedNetworkID(&device_, &free, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_FALSE(free.GetOutput().HasOwnedNetworkID());
    // Update changes the router state directly, without a request, to make the network look owned.
    router_.Update([](routersim::RouterState& state) { state.ownedNetworkID = "net-1"; });
    owned::GetOwnedNetworkIDResponseStruct taken;
    ASSERT_EQ(owned::GetOwnedNetworkID(&device_, &taken, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_STREQ(taken.GetOutput().GetOwnedNetworkID(), "net-1");

    std::vector<std::string> heard;
    // The listener receives the action name and its side effects; only the first effect is
    // recorded.
    router_.SetSideEffectListener([&heard](const std::string& action, const std::vector<std::string>& effects) {
        heard.push_back(action + ":" + effects.front());
    });
    core::FactoryResetResponseStruct reset;
    ASSERT_EQ(core::FactoryReset(&device_, &reset, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_EQ(Joined(reset.GetSideEffects()), "DeviceRestart;");
    EXPECT_EQ(heard, std::vector<std::string>{"FactoryReset:DeviceRestart"});
    // The factory reset also turned the remote setting back off.
    EXPECT_FALSE(router_.State().remoteSettingEnabled);
}

TEST_F(RouterSimTest, ScriptedFaults) {
    int result = -2;
    // count=2 limits the fault to two matching calls, so the third GetDeviceInfo is answered
    // normally.
    ASSERT_TRUE(router_.AddFault("GetDeviceInfo:result=_ErrorNotReady:count=2", nullptr));
    for (int i = 0; i < 2; ++i) {
        core::GetDeviceInfoResponseStruct notReady;
        EXPECT_EQ(core::GetDeviceInfo(&device_, &notReady, &result, kTimeout), QUILL_CLIENT_RESULT_NOT_OK);
        EXPECT_EQ(result, core::GetDeviceInfoResult::k_ErrorNotReady);
    }
    core::GetDeviceInfoResponseStruct ready;
    EXPECT_EQ(core::GetDeviceInfo(&device_, &ready, &result, kTimeout), QUILL_CLIENT_OK);

    struct Case {
        const char* fault;
        int expected;
        int result;
    } cases[] = {
        {"*:status=500", QUILL_CLIENT_SOAP_FAULT, -1},
        {"GetWANStatus:status=401", QUILL_CLIENT_HTTP_AUTH, -1},
        {"GetWANStatus:status=503", QUILL_CLIENT_HTTP_UNKNOWN, -1},
        {"GetWANStatus:malformed", QUILL_CLIENT_XML_PARSE, -1},
        {"GetWANStatus:result=Unheard", QUILL_CLIENT_RESULT_NOT_OK, -1},
        {"GetWANStatus:result=_ErrorUnexpected", QUILL_CLIENT_RESULT_NOT_OK, router::GetWANStatusResult::k_ErrorUnexpected},
        {"GetDeviceInfo:status=500", QUILL_CLIENT_OK, 0},  // another action: not affected
    };
    // The faults are added one after another without clearing, yet each GetWANStatus call is
    // expected to see only its own fault. Earlier faults must therefore be used up by then, and a
    // GetDeviceInfo fault leaves GetWANStatus alone. A failed call sets the result to -1 unless
    // the result name is in the action's list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        std::string error;
        ASSERT_TRUE(router_.AddFault(c.fault, &error)) << error;
        router::GetWANStatusResponseStruct status;
        // result is reset before each call so every case checks what that call wrote.
        result = -2;
        EXPECT_EQ(router::GetWANStatus(&device_, &status, &result, kTimeout), c.expected);
        EXPECT_EQ(result, c.result);
    }
    router_.ClearFaults();

    // Side effects added to a normal reply, after skipping one request.
    ASSERT_TRUE(router_.AddFault("SetRemoteSetting:side-effects=DeviceRestart,WiredInterruption:after=1", nullptr));
    // after=1 lets the first matching request through unchanged. The side effects are added to the
    // second request only, and the third is normal again.
    for (const char* expected : {"", "DeviceRestart;WiredInterruption;", ""}) {
        ui::SetRemoteSettingStruct input;
        input.SetIsEnabled(false);
        ui::SetRemoteSettingResponseStruct response;
        ASSERT_EQ(ui::SetRemoteSetting(&device_, &input, &response, &result, kTimeout), QUILL_CLIENT_OK);
        EXPECT_EQ(Joined(response.GetSideEffects()), expected);
    }

    // A slow reply runs into a short time-out.
    ASSERT_TRUE(router_.AddFault("GetRemoteSetting:delay=3000", nullptr));
    ui::GetRemoteSettingResponseStruct slow;
    // A one-unit time-out cannot wait out the 3000 ms delay.
    EXPECT_EQ(ui::GetRemoteSetting(&device_, &slow, &result, 1), QUILL_CLIENT_TIMEOUT);
}

TEST(RouterSimFaults, TextsAreCheckedWhenTheyAreParsed) {
    routersim::Fault fault;
    std::string error;
    // "always" is parsed as count -1.
    ASSERT_TRUE(routersim::ParseFault("*:status=500:always", &fault, &error));
    EXPECT_EQ(fault.count, -1);
    EXPECT_EQ(fault.httpStatus, 500);
    // The side-effect names are split at commas with the space before the second name dropped, and
    // count and delay can follow in the same text.
    ASSERT_TRUE(routersim::ParseFault("SetRadioSettings:side-effects=DeviceRestart, WirelessInterruption:count=3:delay=10",
                                      &fault, &error));
    EXPECT_EQ(fault.sideEffects, (std::vector<std::string>{"DeviceRestart", "WirelessInterruption"}));
    EXPECT_EQ(fault.count, 3);
    EXPECT_EQ(fault.delayMilliseconds, 10);
    // Each text here is rejected with an error message: empty text, an unknown action, status 99,
    // count 0, an unknown option, a delay that is not a number.
    for (const char* bad : {"", "NoSuchAction:malformed", "*:status=99", "*:count=0", "*:wobble", "*:delay=x"}) {
        EXPECT_FALSE(routersim::ParseFault(bad, &fault, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST(RouterSimCredentials, WrongCredentialsCanAlsoBeAnHttp401) {
    routersim::RouterConfig config = TestConfig();
    // With this flag, wrong credentials come back as HTTP 401, reported as HTTP_AUTH, instead of
    // as an _ErrorUnauthorized result.
    config.unauthorizedAsHttp401 = true;
    routersim::Router router(config);
    routersim::RouterServer server(router);
    ASSERT_TRUE(server.Start("127.1.0.2", 0));
    QUILL::Device device;
    ASSERT_TRUE(device.SetUrl(server.Url().c_str()));
    device.SetUsername("kelpo");
    device.SetPassword("wrong");
    core::CheckAdminPasswordResponseStruct response;
    int result = -2;
    EXPECT_EQ(core::CheckAdminPassword(&device, &response, &result, kTimeout), QUILL_CLIENT_HTTP_AUTH);
    // The router records the request as not authorized.
    EXPECT_FALSE(router.Requests().back().authorized);
    // Actions that need no credentials are answered anyway.
    core::GetDeviceInfoResponseStruct info;
    EXPECT_EQ(core::GetDeviceInfo(&device, &info, &result, kTimeout), QUILL_CLIENT_OK);
}

TEST(RouterSimRestart, ARestartClosesThePortForAWhile) {
    // The restart's length runs on a clock of the test's own, so a loaded machine cannot end it
    // before the request made during it.
    auto now = std::make_shared<std::atomic<uint64_t>>(0);
    routersim::RouterConfig config = TestConfig();
    // The restart lasts 300 ms on that simulated clock.
    config.rebootMilliseconds = 300;
    config.elapsedMs = [now] { return now->load(); };
    routersim::Router router(config);
    routersim::RouterServer server(router);
    ASSERT_TRUE(server.Start("127.1.0.3", 0));
    QUILL::Device device;
    ASSERT_TRUE(device.SetUrl(server.Url().c_str()));
    device.SetUsername("kelpo");
    device.SetPassword("kelpo");
    int result = -2;
    core::FactoryResetResponseStruct reset;
    ASSERT_EQ(core::FactoryReset(&device, &reset, &result, kTimeout), QUILL_CLIENT_OK);
    // The port closes right after the reply, then comes back.
    auto deadline = std::chrono::steady_clock::now() + testsupport::kRealTimeLimit;
    while (server.IsOnline() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    core::GetDeviceInfoResponseStruct during;
    // With the clock still at 0, the restart has not ended, so a call during it fails to connect.
    EXPECT_EQ(core::GetDeviceInfo(&device, &during, &result, kTimeout), QUILL_CLIENT_CONNECTION);
    // Moving the clock to the restart length lets the port reopen. Calls are retried every 50 ms
    // until one gets through or the deadline passes.
    now->store(300);
    int code = QUILL_CLIENT_CONNECTION;
    while (code == QUILL_CLIENT_CONNECTION && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        core::GetDeviceInfoResponseStruct after;
        code = core::GetDeviceInfo(&device, &after, &result, kTimeout);
    }
    EXPECT_EQ(code, QUILL_CLIENT_OK);

    // Offline by hand, as the simulated machine unplugs a router.
    server.SetOnline(false);
    core::GetDeviceInfoResponseStruct unplugged;
    EXPECT_EQ(core::GetDeviceInfo(&device, &unplugged, &result, kTimeout), QUILL_CLIENT_CONNECTION);
    server.SetOnline(true);
    core::GetDeviceInfoResponseStruct back;
    EXPECT_EQ(core::GetDeviceInfo(&device, &back, &result, kTimeout), QUILL_CLIENT_OK);
}

}  // namespace
