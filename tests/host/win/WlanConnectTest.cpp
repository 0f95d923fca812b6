/*
 * Drives the simulated connect and disconnect flow of the WLAN API through the fixture's virtual
 * clock. WlanConnect returns at once, and its outcome arrives later as ACM notifications once
 * enough simulated time has passed. Tests register a testsupport::NotificationLog or a raw
 * callback on the handle before acting, then call service().Settle() or machine->clock().Advance()
 * so queued work runs, and read the codes in order. Synchronous errors such as a missing profile,
 * bad XML or a radio that is off come straight back from WlanConnect instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "tests/host/win/WlanScenario.h"

namespace {

using testsupport::kWlanId;
using testsupport::ProfileXml;
using WinWlanConnect = testsupport::WlanMachine;

WLAN_CONNECTION_PARAMETERS Temporary(const std::u16string& xml) {
    return {wlan_connection_mode_temporary_profile, xml.c_str(), nullptr, nullptr, dot11_BSS_type_infrastructure, 0};
}

TEST_F(WinWlanConnect, AConnectReturnsAtOnceAndItsNotificationsFollowInOrder) {
    HANDLE handle = Open();
    GUID guid = Guid();
    testsupport::NotificationLog log;
    ASSERT_EQ(log.Register(handle), ERROR_SUCCESS);
    std::u16string xml = ProfileXml("Home", "WPA2PSK", "AES", "test-pass-1");
    WLAN_CONNECTION_PARAMETERS parameters = Temporary(xml);
    ASSERT_EQ(WlanConnect(handle, &guid, &parameters, nullptr), ERROR_SUCCESS);
    // Settle runs only work that is already due, so just connection_start is logged. Completion
    // falls at 2500 ms: after Advance(2499) there is still one code, and Advance(1) brings
    // completion.
    service().Settle();
    EXPECT_EQ(log.Codes(), std::vector<DWORD>{wlan_notification_acm_connection_start});
    machine->clock().Advance(2499);
    EXPECT_EQ(log.Codes().size(), 1u);
    machine->clock().Advance(1);
    ASSERT_EQ(log.Codes(), (std::vector<DWORD>{wlan_notification_acm_connection_start, wlan_notification_acm_connection_complete}));
    auto complete = log.Seen()[1];
    EXPECT_EQ(complete.ssid, "Home");
    EXPECT_EQ(complete.profileName, u"Home");
    EXPECT_EQ(complete.reason, WLAN_REASON_CODE_SUCCESS);

    DWORD size = 0;
    PVOID data = nullptr;
    // Succeeds now that the interface is connected, whereas before a connect the same query gives
    // ERROR_INVALID_STATE.
    ASSERT_EQ(WlanQueryInterface(handle, &guid, wlan_intf_opcode_current_connection, nullptr, &size, &data, nullptr), ERROR_SUCCESS);
    auto* attributes = static_cast<WLAN_CONNECTION_ATTRIBUTES*>(data);
    EXPECT_EQ(attributes->isState, wlan_interface_state_connected);
    EXPECT_EQ(attributes->wlanConnectionMode, wlan_connection_mode_temporary_profile);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(attributes->wlanAssociationAttributes.dot11Ssid.ucSSID), 4), "Home");
    EXPECT_EQ(attributes->wlanAssociationAttributes.dot11Bssid[5], 0x01);
    // The BSSID byte, signal quality 70 and HT PHY are the scenario's values for the Home access
    // point.
    EXPECT_EQ(attributes->wlanAssociationAttributes.wlanSignalQuality, 70u);
    EXPECT_EQ(attributes->wlanAssociationAttributes.dot11PhyType, dot11_phy_type_ht);
    EXPECT_TRUE(attributes->wlanSecurityAttributes.bSecurityEnabled);
    EXPECT_EQ(attributes->wlanSecurityAttributes.dot11AuthAlgorithm, DOT11_AUTH_ALGO_RSNA_PSK);
    EXPECT_EQ(attributes->wlanSecurityAttributes.dot11CipherAlgorithm, DOT11_CIPHER_ALGO_CCMP);
    WlanFreeMemory(data);
    EXPECT_EQ(sim::Ipv4Text(network().FindById(kWlanId)->address), "127.1.9.101") << "the lease of the segment behind it";
    EXPECT_TRUE(service().Profiles(kWlanId).empty()) << "a temporary profile is not stored";

    // Cleared so that only the disconnect notifications are compared.
    log.Clear();
    ASSERT_EQ(WlanDisconnect(handle, &guid, nullptr), ERROR_SUCCESS);
    service().Settle();
    EXPECT_EQ(log.Codes(), (std::vector<DWORD>{wlan_notification_acm_disconnecting, wlan_notification_acm_disconnected}));
    EXPECT_EQ(network().FindById(kWlanId)->address, 0u);
    WlanCloseHandle(handle, nullptr);
}

TEST_F(WinWlanConnect, FailedJoinsTellTheirReason) {
    HANDLE handle = Open();
    GUID guid = Guid();
    testsupport::NotificationLog log;
    ASSERT_EQ(log.Register(handle), ERROR_SUCCESS);
    // afterMs is the simulated time until the failure notification. Cases with 0 expect the
    // failure without time passing, a wrong key fails at 2500 ms like a successful join, and the
    // enterprise profile fails at 2000 ms.
    const struct {
        const char* what;
        std::u16string xml;
        uint64_t afterMs;
        DWORD reason;
    } kCases[] = {
        {"wrong key", ProfileXml("Home", "WPA2PSK", "AES", "wrong-pass-1"), 2500, WLAN_REASON_CODE_KEY_MISMATCH},
        {"not in range", ProfileXml("Nowhere", "open", "none"), 0, WLAN_REASON_CODE_NETWORK_NOT_AVAILABLE},
        {"security not offered", ProfileXml("Cafe", "WPA2PSK", "AES", "test-pass-1"), 0, WLAN_REASON_CODE_NETWORK_NOT_COMPATIBLE},
        // An 802.1X profile: the service has no credentials to give the network.
        {"enterprise", testsupport::OneX(ProfileXml("Fast", "WPA2", "AES")), 2000, WLAN_REASON_CODE_KEY_MISMATCH},
    };
    // All cases share one handle and one log, so the log is cleared per case and each case must
    // end with its fail notification.
    for (auto& c : kCases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        const std::u16string& xml = c.xml;
        WLAN_CONNECTION_PARAMETERS parameters = Temporary(xml);
        ASSERT_EQ(WlanConnect(handle, &guid, &parameters, nullptr), ERROR_SUCCESS);
        machine->clock().Advance(c.afterMs);
        ASSERT_EQ(log.Codes(),
                  (std::vector<DWORD>{wlan_notification_acm_connection_start, wlan_notification_acm_connection_attempt_fail}));
        EXPECT_EQ(log.Seen()[1].reason, c.reason);
    }

    // These failures come back from WlanConnect itself: an unknown stored name, malformed XML, and
    // an SSID the profile lacks.
    WLAN_CONNECTION_PARAMETERS byName{wlan_connection_mode_profile, u"Nothing stored", nullptr, nullptr,
                                      dot11_BSS_type_infrastructure, 0};
    EXPECT_EQ(WlanConnect(handle, &guid, &byName, nullptr), ERROR_NOT_FOUND);
    std::u16string malformed = u"<WLANProfile>";
    WLAN_CONNECTION_PARAMETERS broken = Temporary(malformed);
    EXPECT_EQ(WlanConnect(handle, &guid, &broken, nullptr), ERROR_BAD_PROFILE);
    std::u16string home = ProfileXml("Home", "WPA2PSK", "AES", "test-pass-1");
    WLAN_CONNECTION_PARAMETERS other = Temporary(home);
    DOT11_SSID cafe{4, {'C', 'a', 'f', 'e'}};
    other.pDot11Ssid = &cafe;
    EXPECT_EQ(WlanConnect(handle, &guid, &other, nullptr), ERROR_INVALID_PARAMETER) << "an SSID the profile does not have";
    // The hardware radio stays off for the rest of the test, so this must come last.
    service().SetHardwareRadio(kWlanId, false);
    WLAN_CONNECTION_PARAMETERS parameters = Temporary(home);
    EXPECT_EQ(WlanConnect(handle, &guid, &parameters, nullptr), ERROR_NDIS_DOT11_POWER_STATE_INVALID) << "radio off";
    WlanCloseHandle(handle, nullptr);
}

TEST_F(WinWlanConnect, ADesiredBssidListRestrictsTheAccessPoint) {
    HANDLE handle = Open();
    GUID guid = Guid();
    testsupport::NotificationLog log;
    ASSERT_EQ(log.Register(handle), ERROR_SUCCESS);
    std::u16string home = ProfileXml("Home", "WPA2PSK", "AES", "test-pass-1");
    WLAN_CONNECTION_PARAMETERS parameters = Temporary(home);
    // Header left empty, one entry of one in total, with a BSSID different from Home's, so no
    // access point qualifies.
    DOT11_BSSID_LIST elsewhere{{}, 1, 1, {{0x00, 0x24, 0x01, 0xAA, 0xBB, 0x02}}};
    parameters.pDesiredBssidList = &elsewhere;
    ASSERT_EQ(WlanConnect(handle, &guid, &parameters, nullptr), ERROR_SUCCESS);
    // The failure is due immediately, so Settle alone yields both start and attempt_fail.
    service().Settle();
    ASSERT_EQ(log.Codes().size(), 2u);
    EXPECT_EQ(log.Seen()[1].reason, WLAN_REASON_CODE_NETWORK_NOT_AVAILABLE) << "Home has another BSSID";
    WlanCloseHandle(handle, nullptr);
}

TEST_F(WinWlanConnect, UnregisteringWaitsForARunningCallbackAndOnlyRegisteredSourcesArrive) {
    HANDLE handle = Open();
    GUID guid = Guid();
    // entered reports that the first callback has started, release holds it until the main thread
    // allows, and calls makes sure only the first invocation blocks.
    struct Blocking {
        std::promise<void> entered, release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<int> calls{0};
    } blocking;
    // A lambda without captures converts to the plain function pointer the API expects; its state
    // arrives through the context pointer.
    auto callback = [](PWLAN_NOTIFICATION_DATA, PVOID context) {
        auto* b = static_cast<Blocking*>(context);
        if (b->calls++ == 0) {
            b->entered.set_value();
            b->released.wait();
        }
    };
    ASSERT_EQ(WlanRegisterNotification(handle, WLAN_NOTIFICATION_SOURCE_ALL, FALSE, callback, &blocking, nullptr, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(WlanScan(handle, &guid, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    std::thread mover([&] { machine->clock().Advance(4000); });  // waits for the service, whose callback blocks
    // From here the first callback is running on the mover thread and blocked on release.
    blocking.entered.get_future().wait();
    std::atomic<bool> unregistered{false};
    // Unregistering sets the sources to NONE, and previous receives the old mask, ALL.
    std::thread unregister([&] {
        DWORD previous = 0;
        EXPECT_EQ(WlanRegisterNotification(handle, WLAN_NOTIFICATION_SOURCE_NONE, FALSE, nullptr, nullptr, nullptr, &previous),
                  ERROR_SUCCESS);
        EXPECT_EQ(previous, WLAN_NOTIFICATION_SOURCE_ALL);
        unregistered = true;
    });
    // Gives the unregister thread time to finish if it did not wait; it must still be blocked.
    // Releasing first and then joining both threads avoids a deadlock.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(unregistered) << "the callback still runs";
    blocking.release.set_value();
    unregister.join();
    mover.join();
    EXPECT_TRUE(unregistered);

    // Registered for other sources only: nothing of the auto-configuration module arrives.
    testsupport::NotificationLog log;
    ASSERT_EQ(log.Register(handle, WLAN_NOTIFICATION_SOURCE_MSM), ERROR_SUCCESS);
    ASSERT_EQ(WlanScan(handle, &guid, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    machine->clock().Advance(4000);
    EXPECT_TRUE(log.Codes().empty());
    // Each notification names its interface.
    ASSERT_EQ(log.Register(handle), ERROR_SUCCESS);
    GUID other = Guid(testsupport::kOtherWlanId);
    ASSERT_EQ(WlanScan(handle, &other, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    machine->clock().Advance(4000);
    ASSERT_EQ(log.Seen().size(), 1u);
    EXPECT_EQ(log.Seen()[0].adapterId, testsupport::kOtherWlanId);
    EXPECT_EQ(WlanCloseHandle(handle, nullptr), ERROR_SUCCESS) << "closing ends the registration";
}

class WinWlanConnectXp : public testsupport::WlanMachine {
protected:
    // Built with 1, so the tests below see version-1 behaviour.
    WinWlanConnectXp() : WlanMachine(1) {}
};

TEST_F(WinWlanConnectXp, VersionOneConnectsOnlyWithStoredProfiles) {
    HANDLE handle = Open();
    GUID guid = Guid();
    std::u16string xml = ProfileXml("Home", "WPA2PSK", "AES", "test-pass-1");
    WLAN_CONNECTION_PARAMETERS temporary = Temporary(xml);
    // Version 1 refuses temporary-profile connects, so the profile is stored with WlanSetProfile
    // first.
    EXPECT_EQ(WlanConnect(handle, &guid, &temporary, nullptr), ERROR_NOT_SUPPORTED);
    DWORD reason = 0;
    ASSERT_EQ(WlanSetProfile(handle, &guid, 0, xml.c_str(), nullptr, TRUE, nullptr, &reason), ERROR_SUCCESS);
    machine->clock().Advance(2500);  // auto-configuration joins the new profile
    testsupport::NotificationLog log;
    // Registered only after auto-configuration has joined, so the log starts with the disconnect.
    ASSERT_EQ(log.Register(handle), ERROR_SUCCESS);
    ASSERT_EQ(WlanDisconnect(handle, &guid, nullptr), ERROR_SUCCESS);
    WLAN_CONNECTION_PARAMETERS byName{wlan_connection_mode_profile, u"home", nullptr, nullptr, dot11_BSS_type_any, 0};
    ASSERT_EQ(WlanConnect(handle, &guid, &byName, nullptr), ERROR_SUCCESS) << "names match without regard to case";
    machine->clock().Advance(2500);
    // The expected list has no disconnected code between disconnecting and the new
    // connection_start.
    EXPECT_EQ(log.Codes(), (std::vector<DWORD>{wlan_notification_acm_disconnecting, wlan_notification_acm_connection_start,
                                               wlan_notification_acm_connection_complete}))
        << "no code 21 for a disconnection: it means a refreshed list here";
    WlanCloseHandle(handle, nullptr);
}

}  // namespace
