// The router's options for the later steps of a setup: a router set up before the run, firmware
// updates that fail, an owned network, the ui Settings service and the factory firmware policy;
// and the state summary, which never shows a secret.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <vector>

#include "quill/client/Client.h"
#include "quill/generated/Orla.h"
#include "tests/tools/routersim/Served.h"
#include "tools/routersim/lib/Router.h"
#include "tools/routersim/lib/RouterServer.h"

namespace {

namespace core = QUILL::Velmor_orla_core;
namespace firmware = QUILL::Velmor_orla_firmwareupdate;
namespace owned = QUILL::Velmor_orla_ownednetwork;
namespace orla = QUILL::Velmor_orla_router;
namespace ui = QUILL::Velmor_orla_ui;
namespace wireless = QUILL::Velmor_orla_wirelessap;
using routertest::kTimeout;
using routertest::Served;

TEST(RouterSimEarlierSetup, ARouterConfiguredBeforeUntilItsFactoryReset) {
    routersim::RouterConfig config;
    config.earlier.adminPassword = "Chosen-1";
    // The empty first name leaves the 2.4 GHz network with its factory name.
    config.earlier.ssids = {"", "Attic"};  // only the 5 GHz network renamed
    config.earlier.wifiKey = "house-key-9";
    Served served("127.1.22.1", config);
    ASSERT_TRUE(served.started) << served.server.BindError();
    // The one Wi-Fi key changes the security of both radios, while only the 5 GHz name counts as a
    // changed name.
    EXPECT_EQ(served.router.ChangesFromFactory(),
              (std::vector<std::string>{"admin password", "radio RADIO_2.4GHz security", "radio RADIO_5GHz name",
                                        "radio RADIO_5GHz security"}));

    // The factory login is refused; the earlier password is the router's.
    int result = -2;
    core::CheckAdminPasswordResponseStruct refused;
    // The device still sends the factory password, so the check fails with a result error rather
    // than a connection error.
    EXPECT_EQ(core::CheckAdminPassword(&served.device, &refused, &result, kTimeout), QUILL_CLIENT_RESULT_NOT_OK);
    served.device.SetPassword("Chosen-1");
    core::IsAdminPasswordDefaultResponseStruct isDefault;
    ASSERT_EQ(core::IsAdminPasswordDefault(&served.device, &isDefault, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_FALSE(isDefault.GetOutput().GetIsAdminPasswordDefault());
    wireless::GetRadioInfoResponseStruct radios;
    ASSERT_EQ(wireless::GetRadioInfo(&served.device, &radios, &result, kTimeout), QUILL_CLIENT_OK);
    std::string seen;
    auto list = radios.GetOutput().GetRadios();
    for (auto it = list.Begin(); it != list.End(); ++it) {
        wireless::RadioSettingsStruct settings = (*it).GetSettings();
        seen += std::string(settings.GetSsid()) + " " + std::to_string(settings.GetSecurity()) + " " +
                settings.GetWpaPersonalSettings().GetPassphrase() + ";";
    }
    // Both radios carry the same security value and the earlier key. The 2.4 GHz network keeps its
    // factory name.
    EXPECT_EQ(seen, "Corvane45678 4 house-key-9;Attic 4 house-key-9;");

    // Resets to "kelpo" and to the factory names, and after that no change from the factory is
    // listed.
    served.router.FactoryReset();
    EXPECT_TRUE(served.router.ChangesFromFactory().empty());
    EXPECT_EQ(served.router.State().adminPassword, "kelpo");
    EXPECT_EQ(served.router.State().radios[1].ssid, "Corvane45678_5GHz");
}

TEST(RouterSimEarlierSetup, WhatTheSetupChangesCountsAsAChange) {
    routersim::RouterConfig config;
    routersim::Router router(config);
    EXPECT_TRUE(router.ChangesFromFactory().empty());
    // Update hands the live state to the lambda, so several fields change in one step.
    router.Update([](routersim::RouterState& state) {
        state.guest.isEnabled = true;
        state.timeZoneID = "CET-1CEST";
        state.firmware.updatePolicy = 2;
        state.devices[0].friendlyName = "Home";
        // Status, not settings.
        state.firmware.pendingOperation = 0;
        state.wan.detectPollsLeft = 3;
        state.firmwareVersion = "9.9";
    });
    // Only the four settings appear, in this order; the three status fields set below the comment
    // add nothing.
    EXPECT_EQ(router.ChangesFromFactory(),
              (std::vector<std::string>{"guest network", "time zone", "firmware update policy", "device list"}));
}

// Runs a firmware operation to its end (at most ten status polls) and names what the polls saw:
// the stages as numbers, then "ready", "idle" or "failed N" (the lastOperationFailure).
std::string RunFirmwareUpdate(QUILL::Device& device, bool onlyCheck) {
    int result = -2;
    firmware::UpdateFirmwareNowStruct now;
    now.SetOnlyCheck(onlyCheck);
    firmware::UpdateFirmwareNowResponseStruct started;
    // "refused" tells a rejected start apart from an operation that ran and failed.
    if (firmware::UpdateFirmwareNow(&device, &now, &started, &result, kTimeout) != QUILL_CLIENT_OK) return "refused";
    std::string stages;
    // Each poll that still finds a pending operation adds its stage number and a comma, so one
    // stage per poll gives "0,1,2,".
    for (int poll = 0; poll < 10; ++poll) {
        firmware::GetFirmwareUpdateStatusResponseStruct status;
        if (firmware::GetFirmwareUpdateStatus(&device, &status, &result, kTimeout) != QUILL_CLIENT_OK) return "error";
        firmware::GetFirmwareUpdateStatusOutputStruct out = status.GetOutput();
        // With no pending operation left, a recorded failure wins over the ready or idle report.
        if (!out.HasPendingOperation()) {
            if (out.HasLastOperationFailure()) return stages + "failed " + std::to_string(out.GetLastOperationFailure());
            return stages + (out.HasAvailableUpdate() ? "ready" : "idle");
        }
        stages += std::to_string(out.GetPendingOperation().GetOperation()) + ",";
    }
    return stages + "still running";
}

TEST(RouterSimFirmware, ScriptedFailuresEndTheOperation) {
    using Operation = firmware::FirmwareOperation;
    const struct {
        routersim::FirmwareFailure failure;
        bool onlyCheck;
        const char* first;
        const char* second;  // the same operation again
        const char* installed;
    } cases[] = {
        {{Operation::kChecking, -1}, true, "0,failed 0", "0,failed 0", "1.0.2.120"},
        {{Operation::kChecking, 1}, true, "0,failed 0", "0,ready", "1.0.2.120"},
        {{Operation::kDownloading, 1}, false, "0,1,failed 1", "0,1,2,3,idle", "1.1.0.7"},
        {{Operation::kInstalling, -1}, false, "0,1,2,failed 2", "0,1,2,failed 2", "1.0.2.120"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        routersim::RouterConfig config;
        config.newFirmwareVersion = "1.1.0.7";
        // One step per stage makes every stage show in exactly one poll, which keeps the expected
        // strings fixed.
        config.firmwareStepsPerStage = 1;
        config.firmwareFailure = c.failure;
        Served served("127.1.22.2", config);
        ASSERT_TRUE(served.started) << served.server.BindError();
        EXPECT_EQ(RunFirmwareUpdate(served.device, c.onlyCheck), c.first);
        // A factory reset does not undo what is scripted.
        served.router.FactoryReset();
        // The second run starts after the reset, so a failure counted once is used up while -1
        // still fails.
        EXPECT_EQ(RunFirmwareUpdate(served.device, c.onlyCheck), c.second);
        // Only a finished install changes the version: the download case succeeds on its second
        // run, the install case never does.
        EXPECT_EQ(served.router.State().firmwareVersion, c.installed);
    }
}

TEST(RouterSimOptions, OwnedNetworkUiSettingsAndTheFactoryPolicy) {
    routersim::RouterConfig config;
    config.ownedNetworkID = "net-7f3a";
    // With the ui service turned off, it is neither listed nor answered.
    config.uiSettingsService = false;
    config.firmwareUpdatePolicy = firmware::FirmwareUpdatePolicy::kManual;
    Served served("127.1.22.3", config);
    ASSERT_TRUE(served.started) << served.server.BindError();
    int result = -2;

    owned::GetOwnedNetworkIDResponseStruct network;
    ASSERT_EQ(owned::GetOwnedNetworkID(&served.device, &network, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_STREQ(network.GetOutput().GetOwnedNetworkID(), "net-7f3a");

    core::GetDeviceInfoResponseStruct info;
    ASSERT_EQ(core::GetDeviceInfo(&served.device, &info, &result, kTimeout), QUILL_CLIENT_OK);
    std::string services;
    auto list = info.GetOutput().GetServices();
    for (auto it = list.Begin(); it != list.End(); ++it) services += std::string(*it) + ";";
    // The ui service's URL is missing from the device's service list, while the owned-network
    // service is listed.
    EXPECT_EQ(services.find("/orla/ui/"), std::string::npos) << services;
    EXPECT_NE(services.find("http://velmor.com/orla/ownednetwork/OwnedNetwork;"), std::string::npos);
    ui::GetRemoteSettingResponseStruct remote;
    EXPECT_EQ(ui::GetRemoteSetting(&served.device, &remote, &result, kTimeout), QUILL_CLIENT_RESULT_NOT_OK);
    // The call reaches the router but is refused as an unknown action, not as a connection
    // failure.
    EXPECT_EQ(result, ui::GetRemoteSettingResult::k_ErrorUnknownAction);

    firmware::GetFirmwareUpdateSettingsResponseStruct policy;
    ASSERT_EQ(firmware::GetFirmwareUpdateSettings(&served.device, &policy, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_EQ(policy.GetOutput().GetUpdatePolicy(), firmware::FirmwareUpdatePolicy::kManual);

    // All three are the router's factory settings: a reset keeps them and they are no change.
    served.router.FactoryReset();
    EXPECT_EQ(served.router.State().ownedNetworkID, "net-7f3a");
    EXPECT_EQ(served.router.State().firmware.updatePolicy, firmware::FirmwareUpdatePolicy::kManual);
    // These settings come from the config, so after the reset they still hold and count as no
    // change.
    EXPECT_TRUE(served.router.ChangesFromFactory().empty());
}

TEST(RouterSimOptions, TheStateSummaryShowsNoSecret) {
    routersim::RouterConfig config;
    // ISP credentials from the config. The summary must hide both the line user and the password.
    config.isp = {routersim::Isp::kPppoe, "line-user@isp", "line-Secret", ""};
    config.earlier.adminPassword = "Admin-Secret";
    config.earlier.wifiKey = "WiFi-Secret";
    config.ownedNetworkID = "net-Secret";
    // Checking always fails, so the summary reports CheckFailed after the run below.
    config.firmwareFailure = {firmware::FirmwareOperation::kChecking, -1};
    config.firmwareStepsPerStage = 1;
    Served served("127.1.22.4", config);
    ASSERT_TRUE(served.started) << served.server.BindError();
    // The earlier admin password replaces the factory login, so the device must use it for the
    // firmware calls.
    served.device.SetPassword("Admin-Secret");
    ASSERT_EQ(RunFirmwareUpdate(served.device, true), "0,failed 0");
    // Credentials typed later, as a setup would enter them. They also mark the WAN settings as
    // changed.
    served.router.Update([](routersim::RouterState& state) {
        state.wan.wanType = 1;
        state.wan.hasPppoe = true;
        state.wan.pppoeUser = "typed-user";
        state.wan.pppoePassword = "typed-Secret";
    });
    // The simulator's control endpoint, queried with plain HTTP next to the router's own protocol.
    httplib::Client control(served.server.Address(), served.server.Port());
    auto state = control.Get("/sim/state");
    ASSERT_TRUE(state);
    // "Secret" is part of every password and the network ID, so one search covers them all. The
    // user names are checked on their own.
    for (const char* secret : {"Secret", "line-user", "typed-user"}) {
        EXPECT_EQ(state->body.find(secret), std::string::npos) << secret << " in\n" << state->body;
    }
    for (const char* shown :
         {"admin password is the factory default: no\n", "WAN type: PPPoE mtu 0 (PPPoE credentials set)\n",
          "WAN line: PPPoE, cable plugged, status Connecting, AuthenticationFailure\n",
          "last firmware operation failed: CheckFailed\n", "owned network: yes\n",
          "changed from the factory settings: admin password, radio RADIO_2.4GHz security, "
          "radio RADIO_5GHz security, WAN settings\n"}) {
        EXPECT_NE(state->body.find(shown), std::string::npos) << shown << " not in\n" << state->body;
    }
}

}  // namespace
