// The router operations on the LAN side against the simulated router: Wi-Fi and guest network,
// the router's name and host name, the time zone and the administrator password.
#include <gtest/gtest.h>

#include "setup/engine/ErrorCodes.h"
#include "setup/router/PcTimeSettings.h"
#include "tests/setup/router/support/RouterTest.h"

namespace {

namespace wireless = QUILL::Velmor_orla_wirelessap;

using routertest::RouterTest;
using setuptest::Utf8;

// Uses RouterTest unchanged; each test serves a router at its own loopback address.
class HotspotSettings : public RouterTest {};

// These routers are found by address, with no adapter of the computer behind them: every
// reconnection reports that there is no gateway to find the router at.
constexpr int32_t kNoReconnection = S_E_NO_GATEWAY_FOUND;

// ConfigureWifi changes the guest network, then the radios, then reconnects after the radio
// change. Here that reconnection fails, so the returned code is S_E_NO_GATEWAY_FOUND even though
// every change reached the router.
TEST_F(HotspotSettings, ConfigureWifiGivesEveryRadioTheNewNameAndKey) {
    ASSERT_TRUE(Serve("127.1.42.1"));
    // Non-default channels let the channel checks below show that the radio change sends back each
    // radio's other settings unchanged.
    served->router.Update([](routersim::RouterState& state) {
        state.radios[0].channel = 6;
        state.radios[1].channel = 149;
    });
    ASSERT_TRUE(Connect());
    // The guest change needs no reconnection here, so the radios are reached.
    ASSERT_TRUE(served->router.AddFault("SetGuestNetworkSettings:no-side-effects", nullptr));
    // Arguments: main SSID, main key, guest SSID, guest password.
    EXPECT_EQ(hotspot.ConfigureWifi("Home Net", "correct horse", "Visitors", "welcome1"), kNoReconnection);

    routersim::RouterState state = served->router.State();
    ASSERT_EQ(state.radios.size(), 2u);
    for (const routersim::Radio& radio : state.radios) {
        EXPECT_EQ(radio.ssid, "Home Net");
        EXPECT_EQ(radio.security, wireless::WirelessSecurity::kWPA_Mixed_Personal);
        EXPECT_EQ(radio.passphrase, "correct horse");
    }
    // The other settings went back as they were.
    EXPECT_EQ(state.radios[0].channel, 6);
    EXPECT_EQ(state.radios[1].channel, 149);
    // Radio 1's mode must still equal the factory default that FactoryState gives for an empty
    // config.
    EXPECT_EQ(state.radios[1].mode, routersim::FactoryState({}).radios[1].mode);
    EXPECT_TRUE(state.guest.isEnabled);
    EXPECT_TRUE(state.guest.broadcastSSID);
    EXPECT_EQ(state.guest.ssid, "Visitors");
    EXPECT_EQ(state.guest.password, "welcome1");
    EXPECT_EQ(state.guest.maxSimultaneousGuests, 5);
    // The object's cached SSID and passphrase follow the change.
    EXPECT_EQ(Utf8(hotspot.GetSsid()), "Home Net");
    EXPECT_EQ(Utf8(hotspot.GetPassphrase()), "correct horse");
    EXPECT_TRUE(hotspot.WasModified());
    // The failed reconnection ends the operation.
    EXPECT_EQ(served->Count("SetUnsecuredWiFiWarning"), 0);
    // The radio change is followed by the reboot reconnection, not the side-effect one, and its
    // failure stops ConfigureWifi before the unsecured-Wi-Fi warning is sent.
    EXPECT_EQ(CountLogLines("0 ReconnectToHotspotAfterReboot: failed with S_E_NO_GATEWAY_FOUND"), 1);
}

// Left with the simulated router's own reply, the guest change announces effects that need a
// reconnection. Its failure returns before any SetRadioSettings is sent.
TEST_F(HotspotSettings, ConfigureWifiStopsWhenTheGuestChangeNeedsAReconnection) {
    ASSERT_TRUE(Serve("127.1.42.2"));
    ASSERT_TRUE(Connect());
    EXPECT_EQ(hotspot.ConfigureWifi("Home Net", "correct horse", "Visitors", "welcome1"), kNoReconnection);
    EXPECT_EQ(served->Count("SetRadioSettings"), 0);
    EXPECT_EQ(CountLogLines("0 ReconnectToHotspotAfterSideEffects: failed with S_E_NO_GATEWAY_FOUND"), 1);
}

// Both rows send the warning and have it refused with status 500. The returned code differs: the
// radios' S_E_ORLARESULT_UNEXPECTED when they were refused, the warning's
// S_E_QUILLCLIENT_SOAP_FAULT when the radios did change.
TEST_F(HotspotSettings, ConfigureWifiReportsARefusedRadioChange) {
    // The radio change is refused, or applied with its answer lost; the warning is refused, so no
    // reconnection is tried. Only a router that shows the new settings counts the change as done.
    const struct {
        const char* address;
        const char* radioFault;
        int32_t result;
        bool applied;
    } cases[] = {
        {"127.1.42.3", "SetRadioSettings:result=ErrorInvalidSSID:count=2", S_E_ORLARESULT_UNEXPECTED, false},
        {"127.1.42.4", "SetRadioSettings:cut", S_E_QUILLCLIENT_SOAP_FAULT, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radioFault);
        // A fresh router per row, so the first row's changes cannot reach the second.
        ASSERT_TRUE(Serve(c.address));
        ASSERT_TRUE(Connect());
        ASSERT_TRUE(served->router.AddFault("SetGuestNetworkSettings:no-side-effects", nullptr));
        ASSERT_TRUE(served->router.AddFault(c.radioFault, nullptr));
        ASSERT_TRUE(served->router.AddFault("SetUnsecuredWiFiWarning:status=500", nullptr));
        EXPECT_EQ(Utf8(ErrorCodeName(hotspot.ConfigureWifi("Home Net", "correct horse", "Visitors", "welcome1"))),
                  Utf8(ErrorCodeName(c.result)));
        EXPECT_EQ(served->Count("SetUnsecuredWiFiWarning"), 1) << "sent whether or not the radios changed";
        // In the unapplied row, the object and radio 1 keep the served router's factory names.
        EXPECT_EQ(Utf8(hotspot.GetSsid()), c.applied ? "Home Net" : "Corvane45678");
        EXPECT_EQ(served->router.State().radios[1].ssid, c.applied ? "Home Net" : "Corvane45678_5GHz");
    }
}

// The computer's entry is given its own name, so the test can show that only the entry carrying
// the router's serial number is renamed.
TEST_F(HotspotSettings, SetDeviceNameNamesTheRoutersEntryNotTheComputers) {
    routersim::RouterConfig config;
    config.computer.name = "KITCHEN-PC";
    ASSERT_TRUE(Serve("127.1.42.5", config));
    ASSERT_TRUE(Connect());
    EXPECT_EQ(hotspot.SetDeviceName("Home Net"), 0);
    routersim::RouterState state = served->router.State();
    ASSERT_EQ(state.devices.size(), 2u);
    EXPECT_EQ(state.devices[0].serialNumber, "19A10C345678");
    EXPECT_EQ(state.devices[0].friendlyName, "Home Net");
    EXPECT_EQ(state.devices[0].properties["userDeviceName"], "Home Net");
    EXPECT_EQ(state.devices[1].friendlyName, "KITCHEN-PC");
    // The host name comes from the name, with the space turned into a hyphen: "Home Net" becomes
    // "Home-Net".
    EXPECT_EQ(state.lan.hostName, "Home-Net");
    EXPECT_TRUE(hotspot.WasModified());

    // A name without letters gives no host name: the LAN settings are left alone.
    served->router.ClearRequests();
    EXPECT_EQ(hotspot.SetDeviceName("2024"), 0);
    EXPECT_EQ(served->router.State().devices[0].friendlyName, "2024");
    EXPECT_EQ(served->Count("SetDeviceProperties"), 1);
    EXPECT_EQ(served->Count("SetLANSettings"), 0);
    EXPECT_EQ(served->router.State().lan.hostName, "Home-Net");
}

// With the router's own entry removed, SetDeviceProperties is skipped, yet the LAN host name is
// still sent and the call returns 0.
TEST_F(HotspotSettings, SetDeviceNameWithoutTheRoutersEntryStillSetsTheHostName) {
    ASSERT_TRUE(Serve("127.1.42.6"));
    served->router.Update([](routersim::RouterState& state) { state.devices.erase(state.devices.begin()); });
    ASSERT_TRUE(Connect());
    EXPECT_EQ(hotspot.SetDeviceName("Home Net"), 0);
    EXPECT_EQ(served->Count("SetDeviceProperties"), 0);
    EXPECT_EQ(served->router.State().lan.hostName, "Home-Net");
}

// The computer's clock settings, with the daylight-saving switch of the test's choice.
class ClockSettings : public PcTimeSettings {
public:
    // Installed for as long as this object lives, so SetTimeZoneFromPc reads these overrides.
    ClockSettings() { PcTimeSettings::Install(this); }
    ~ClockSettings() override { PcTimeSettings::Install(nullptr); }
    // Passes the standard offset through to the previously installed settings; only the daylight
    // switch is the test's.
    bool StandardOffsetMinutes(int32_t& minutes) override { return builtIn_.StandardOffsetMinutes(minutes); }
    bool IsDaylightAdjustmentDisabled() override { return daylightDisabled; }

    bool daylightDisabled = false;

private:
    // Initialised before the constructor body runs Install(this), so it holds the instance
    // installed before this one rather than this object, which would make StandardOffsetMinutes
    // call itself.
    PcTimeSettings& builtIn_ = PcTimeSettings::Instance();
};

// In each row SetTimeZoneFromPc returns 0, whether it sends a zone or not. A CET computer zone is
// sent as "CET-1CEST", and its DST flag follows daylightDisabled. A router already on that zone
// gets nothing. The <+0545> zone and an unreadable zone also send nothing.
TEST_F(HotspotSettings, SetTimeZoneFromPc) {
    ClockSettings clock;
    const struct {
        const char* address;
        const char* pcZone;  // POSIX rule; null: the zone cannot be read
        bool daylightDisabled;
        std::vector<routersim::TimeZone> offered;  // empty: the built-in list
        const char* routerZone;
        bool routerDst;
        const char* sentZone;  // null: no SetTimeSettings
        bool sentDst;
    } cases[] = {
        {"127.1.42.7", "CET-1CEST,M3.5.0,M10.5.0/3", false, {}, "PST8PDT", true, "CET-1CEST", true},
        {"127.1.42.8", "CET-1CEST,M3.5.0,M10.5.0/3", true, {}, "PST8PDT", true, "CET-1CEST", false},
        {"127.1.42.9", "CET-1CEST,M3.5.0,M10.5.0/3", false, {}, "CET-1CEST", true, nullptr, false},
        {"127.1.42.10",
         "CET-1CEST,M3.5.0,M10.5.0/3",
         false,
         {{"UTC0", 0, false, "UTC"}, {"WAT-1", 60, false, "West Africa"}, {"CET-1CEST", 60, true, "Berlin"}},
         "UTC0",
         false,
         "WAT-1",
         false},
        {"127.1.42.11", "<+0545>-5:45", false, {}, "PST8PDT", true, nullptr, false},
        {"127.1.42.12", nullptr, false, {}, "PST8PDT", true, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Only the Windows stand-in can be made to fail reading the computer's zone.
        if (!c.pcZone && !platform::kIsWindows) continue;
        // Clears the failure injected by an earlier row, so only the unreadable-zone row sees
        // GetTimeZoneInformation fail.
        machine->failures().ClearAll();
        if (c.pcZone) {
            machine->timeZone = *sim::TimeZoneRecord::FromPosix(c.pcZone);
        } else {
            machine->failures().Fail("GetTimeZoneInformation", 0);
        }
        clock.daylightDisabled = c.daylightDisabled;
        routersim::RouterConfig config;
        if (!c.offered.empty()) config.timeZones = c.offered;
        config.timeZoneID = c.routerZone;
        ASSERT_TRUE(Serve(c.address, config));
        // The router's DST flag is set before Connect, as part of the state the object then talks
        // to.
        served->router.Update([&c](routersim::RouterState& state) { state.autoAdjustForDST = c.routerDst; });
        ASSERT_TRUE(Connect());
        EXPECT_EQ(hotspot.SetTimeZoneFromPc(), 0);
        EXPECT_EQ(served->Count("SetTimeSettings"), c.sentZone ? 1 : 0);
        // When nothing is sent, the router keeps the zone it was served with.
        EXPECT_EQ(served->router.State().timeZoneID, c.sentZone ? c.sentZone : c.routerZone);
        if (c.sentZone) {
            EXPECT_EQ(served->router.State().autoAdjustForDST, c.sentDst);
        }
        // WasModified is true only for rows in which SetTimeSettings was sent.
        EXPECT_EQ(hotspot.WasModified(), c.sentZone != nullptr);
        // The row whose router already had CET-1CEST is left out of the log check; each other
        // unsent row must log its reason.
        if (!c.sentZone && c.routerZone != std::string("CET-1CEST")) {
            EXPECT_EQ(CountLogLines("2 SetTimeZoneFromPc:"), 1) << "the reason nothing was sent";
        }
    }
}

TEST_F(HotspotSettings, SetTimeZoneSendsWhatItIsGiven) {
    ASSERT_TRUE(Serve("127.1.42.13"));
    ASSERT_TRUE(Connect());
    // The given zone ID is sent as is. The router's refusal of "Nowhere" is an unexpected answer,
    // which comes back as S_E_ORLARESULT_UNEXPECTED.
    EXPECT_EQ(hotspot.SetTimeZone("JST-9", false), 0);
    EXPECT_EQ(served->router.State().timeZoneID, "JST-9");
    EXPECT_EQ(hotspot.SetTimeZone("Nowhere", false), S_E_ORLARESULT_UNEXPECTED);
}

TEST_F(HotspotSettings, SetRouterPassword) {
    ASSERT_TRUE(Serve("127.1.42.14"));
    ASSERT_TRUE(Connect());
    // On success the object stores the new password, so later requests and TestAdminPassword use
    // it.
    EXPECT_EQ(hotspot.SetRouterPassword("n3w-Secret"), 0);
    EXPECT_EQ(served->router.State().adminPassword, "n3w-Secret");
    EXPECT_EQ(Utf8(hotspot.GetAdminPassword()), "n3w-Secret");
    EXPECT_TRUE(hotspot.WasModified());
    bool accepted = false;
    EXPECT_TRUE(hotspot.TestAdminPassword(accepted));
    EXPECT_TRUE(accepted) << "the device uses the new password";
}

// Each row's two refused attempts lead to a CheckAdminPassword with the new password, and that
// check decides the outcome. The old router password gives S_E_ORLARESULT_UNEXPECTED. The row in
// which the router took the password in spite of its refusal returns 0 and stores it. A failed
// check returns its own code.
TEST_F(HotspotSettings, SetRouterPasswordWhenTheRouterRefusesIt) {
    const struct {
        const char* address;
        bool routerTookIt;       // the router uses the new password in spite of its answer
        const char* checkFault;  // the check itself fails
        int32_t result;
        bool stored;
    } cases[] = {
        {"127.1.42.15", false, nullptr, S_E_ORLARESULT_UNEXPECTED, false},
        {"127.1.42.16", true, nullptr, 0, true},
        {"127.1.42.17", false, "CheckAdminPassword:status=500", S_E_QUILLCLIENT_SOAP_FAULT, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        ASSERT_TRUE(Serve(c.address));
        ASSERT_TRUE(Connect());
        // The refusals carry an unknown side effect, so that the listener sees them.
        ASSERT_TRUE(served->router.AddFault(
            "SetAdminPassword:result=ErrorInvalidAdminPassword:side-effects=Noted:count=2", nullptr));
        if (c.routerTookIt) {
            // The router changes the password while it answers the second attempt with a refusal.
            auto refusals = std::make_shared<int>(0);
            served->router.SetSideEffectListener([this, refusals](const std::string&, const std::vector<std::string>&) {
                if (++*refusals == 2)
                    served->router.Update([](routersim::RouterState& state) { state.adminPassword = "n3w"; });
            });
        }
        if (c.checkFault) {
            ASSERT_TRUE(served->router.AddFault(c.checkFault, nullptr));
        }
        EXPECT_EQ(Utf8(ErrorCodeName(hotspot.SetRouterPassword("n3w"))), Utf8(ErrorCodeName(c.result)));
        std::vector<routersim::RequestRecord> attempts = served->Requests("SetAdminPassword");
        ASSERT_EQ(attempts.size(), 2u) << "the unexpected answer is retried once";
        // The retry comes 3000 ms after the first attempt on the machine's clock.
        EXPECT_EQ(attempts[1].atMs - attempts[0].atMs, 3000u);
        // Unless the check accepted the new password, the object keeps the factory password and
        // stays unmodified.
        EXPECT_EQ(Utf8(hotspot.GetAdminPassword()), c.stored ? "n3w" : "kelpo");
        EXPECT_EQ(hotspot.WasModified(), c.stored);
        EXPECT_EQ(CountLogLines("0 SetRouterPassword: SetAdminPassword failed with S_E_ORLARESULT_UNEXPECTED, checking "
                                "to see if the new password works"),
                  1);
    }
}

// Each announced effect is on the LAN side, so each change reconnects and returns the failure. The
// changes themselves stay on the router and in the object.
TEST_F(HotspotSettings, AnnouncedRestartsAfterAChangeAskForAReconnection) {
    // Each change whose reply announces a restart stores what it changed, then reconnects.
    ASSERT_TRUE(Serve("127.1.42.18"));
    ASSERT_TRUE(Connect());
    struct Case {
        const char* fault;
        std::function<int32_t()> change;
    };
    const Case cases[] = {
        {"SetAdminPassword:side-effects=DeviceRestart", [this] { return hotspot.SetRouterPassword("n3w"); }},
        {"SetTimeSettings:side-effects=DHCPRestart", [this] { return hotspot.SetTimeZone("JST-9", false); }},
        {"SetDeviceProperties:side-effects=WiredInterruption", [this] { return hotspot.SetDeviceName("Home"); }},
        {"SetFirmwareUpdateSettings:side-effects=WirelessInterruption",
         [this] { return hotspot.SetFirmwareAutoUpdate(true, 60, 120); }},
        {"SetRemoteSetting:side-effects=DeviceRestart", [this] { return hotspot.SetRemoteSettingEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_TRUE(served->router.AddFault(c.fault, nullptr));
        // Counted before each change, so each row must add exactly one failure line.
        const int before = CountLogLines("ReconnectToHotspotAfterSideEffects: failed");
        EXPECT_EQ(c.change(), kNoReconnection);
        EXPECT_EQ(CountLogLines("ReconnectToHotspotAfterSideEffects: failed") - before, 1);
    }
    EXPECT_EQ(Utf8(hotspot.GetAdminPassword()), "n3w") << "stored before the reconnection";
    EXPECT_EQ(served->router.State().timeZoneID, "JST-9");
    EXPECT_TRUE(served->router.State().remoteSettingEnabled);
    // A WAN interruption alone needs no reconnection.
    ASSERT_TRUE(served->router.AddFault("SetRemoteSetting:side-effects=WANInterruption", nullptr));
    // Returns 0 because the WAN interruption alone causes no reconnection.
    EXPECT_EQ(hotspot.SetRemoteSettingEnabled(false), 0);
    EXPECT_EQ(CountLogLines("2 ReconnectToHotspotAfterSideEffects: no side effects, so no reconnect needed"), 1);
}

// Every key and password contains "SECRET", so one search of every log line covers the Wi-Fi,
// guest, admin, PPPoE and discovery paths. The results are ignored because only the log matters
// here.
TEST_F(HotspotSettings, NoKeyOrPasswordInTheLog) {
    ASSERT_TRUE(Serve("127.1.42.19"));
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(served->router.AddFault("SetGuestNetworkSettings:no-side-effects", nullptr));
    hotspot.ConfigureWifi("Home Net", "wifi-SECRET-1", "Visitors", "guest-SECRET-2");
    // count=2 covers both attempts of the first SetRouterPassword, sending it down the
    // refusal-and-check path with its logging; the second call then succeeds.
    ASSERT_TRUE(served->router.AddFault("SetAdminPassword:result=ErrorInvalidAdminPassword:count=2", nullptr));
    hotspot.SetRouterPassword("admin-SECRET-3");
    hotspot.SetRouterPassword("admin-SECRET-4");
    hotspot.SetPppoeCredentials("user@isp", "ppp-SECRET-5");
    hotspot.DiscoverWithPassword("admin-SECRET-6");
    bool accepted = false;
    hotspot.CheckRouterPassword("admin-SECRET-7", accepted);
    for (const std::string& line : app.LogLines()) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
}

}  // namespace
