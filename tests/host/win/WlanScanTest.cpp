/*
 * Tests scanning and the BSS list of the WLAN API against the scenario's air. A scan is
 * asynchronous: WlanScan returns at once, and its completion or failure arrives as a notification,
 * gathered by NotificationLog, once the manual clock passes the scenario's scan time. The BSS list
 * is checked field by field against the scenario, and its information elements are walked by a
 * separate parser, Elements. The list shows what the last finished scan heard, not the current
 * air. A version 1 fixture checks the extra refresh notification of the older service.
 */
#include <gtest/gtest.h>

#include <map>

#include "tests/host/win/WlanScenario.h"

namespace {

using testsupport::kWlanId;
using WinWlanScan = testsupport::WlanMachine;

// Builds a byte string from int values, each narrowed to a char.
std::string WlanScanBytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

// The elements of a beacon by id, walked here rather than by the code under test.
std::map<int, std::vector<std::string>> Elements(const uint8_t* at, size_t size) {
    std::map<int, std::vector<std::string>> elements;
    size_t i = 0;
    // Each element is an id byte, a length byte and that many body bytes, and the loop stops when
    // fewer than two bytes remain. Repeated ids collect in order under the same key. Example: the
    // bytes 0, 4, 'H', 'o', 'm', 'e' give elements[0] = {"Home"} and leave i at 6.
    while (i + 2 <= size) {
        size_t length = at[i + 1];
        // A length that runs past the end of the list is reported as a test failure.
        EXPECT_LE(i + 2 + length, size) << "an element runs past the list";
        elements[at[i]].push_back(std::string(reinterpret_cast<const char*>(at + i + 2), length));
        i += 2 + length;
    }
    // Ending exactly at size shows that no stray trailing bytes were left over.
    EXPECT_EQ(i, size);
    return elements;
}

// The scenario's scan takes 4000 ms. At 3999 ms nothing has been notified; one more millisecond
// brings exactly one scan_complete, from the ACM source, for the card.
TEST_F(WinWlanScan, AScanReturnsAtOnceAndItsEndIsNotifiedAfterTheScanTime) {
    HANDLE handle = Open();
    GUID guid = Guid();
    testsupport::NotificationLog log;
    ASSERT_EQ(log.Register(handle), ERROR_SUCCESS);
    ASSERT_EQ(WlanScan(handle, &guid, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    machine->clock().Advance(3999);
    EXPECT_TRUE(log.Codes().empty());
    machine->clock().Advance(1);
    ASSERT_EQ(log.Codes(), std::vector<DWORD>{wlan_notification_acm_scan_complete});
    EXPECT_EQ(log.Seen()[0].source, WLAN_NOTIFICATION_SOURCE_ACM);
    EXPECT_EQ(log.Seen()[0].adapterId, kWlanId);

    log.Clear();
    // Arms the notify failure point once with this reason. The scan call itself still succeeds,
    // and the failure only shows up in the notification.
    machine->failures().Fail("WlanScan:notify", 0x0002800A, 1);
    ASSERT_EQ(WlanScan(handle, &guid, nullptr, nullptr, nullptr), ERROR_SUCCESS) << "accepted, failing later";
    machine->clock().Advance(4000);
    ASSERT_EQ(log.Codes(), std::vector<DWORD>{wlan_notification_acm_scan_fail});
    // The reason arrives as DWORD-sized notification data, which NotificationLog copies into
    // reason.
    EXPECT_EQ(log.Seen()[0].reason, 0x0002800Au);

    // A length of 33 is more than the 32 bytes a DOT11_SSID holds, so the call is refused at once.
    DOT11_SSID tooLong{33, {}};
    EXPECT_EQ(WlanScan(handle, &guid, &tooLong, nullptr, nullptr), ERROR_INVALID_PARAMETER);
    // Registering with WLAN_NOTIFICATION_SOURCE_NONE succeeds. It is done while the log on this
    // stack frame is still alive.
    EXPECT_EQ(WlanRegisterNotification(handle, WLAN_NOTIFICATION_SOURCE_NONE, FALSE, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    WlanCloseHandle(handle, nullptr);
}

// Checks the six networks the card heard at start, in scenario order, including the hidden one
// with an empty name. Each entry's security must show in its information elements.
TEST_F(WinWlanScan, TheBssListCarriesEachNetworksSecurityInItsElements) {
    HANDLE handle = Open();
    GUID guid = Guid();
    PWLAN_BSS_LIST list = nullptr;
    ASSERT_EQ(WlanGetNetworkBssList(handle, &guid, nullptr, dot11_BSS_type_any, FALSE, nullptr, &list), ERROR_SUCCESS);
    // All six air entries are heard: Attic, which is hidden, is listed without a name, and Fast is
    // on 5 GHz, a band this card has.
    ASSERT_EQ(list->dwNumberOfItems, 6u) << "what the card heard at start";
    // Expected element bodies, compared byte for byte. Elements strips the id and length bytes, so
    // these hold only the bodies.
    const std::string rsnCcmpPsk = WlanScanBytes({1, 0, 0, 0x0F, 0xAC, 4, 1, 0, 0, 0x0F, 0xAC, 4, 1, 0, 0, 0x0F, 0xAC, 2, 0, 0});
    const std::string rsnMixed =
        WlanScanBytes({1, 0, 0, 0x0F, 0xAC, 2, 2, 0, 0, 0x0F, 0xAC, 2, 0, 0x0F, 0xAC, 4, 1, 0, 0, 0x0F, 0xAC, 2, 0, 0});
    const std::string wpaMixed = WlanScanBytes({0, 0x50, 0xF2, 1, 1, 0, 0, 0x50, 0xF2, 2, 2, 0, 0, 0x50, 0xF2, 2, 0, 0x50, 0xF2, 4, 1, 0,
                                        0, 0x50, 0xF2, 2});
    const std::string rsnEnterprise = WlanScanBytes({1, 0, 0, 0x0F, 0xAC, 4, 1, 0, 0, 0x0F, 0xAC, 4, 1, 0, 0, 0x0F, 0xAC, 1, 0, 0});
    const struct {
        const char* ssid;
        std::string rsn, wpa;
        bool privacy;
        ULONG quality, kHz;
        DOT11_PHY_TYPE phy;
    } kExpected[] = {
        {"Home", rsnCcmpPsk, "", true, 70, 2462000, dot11_phy_type_ht},
        {"Cafe", "", "", false, 50, 2412000, dot11_phy_type_erp},
        {"OldLink", "", "", true, 30, 2437000, dot11_phy_type_hrdsss},
        {"Mixed", rsnMixed, wpaMixed, true, 100, 2437000, dot11_phy_type_ht},
        {"", "", "", false, 20, 2437000, dot11_phy_type_ht},  // hidden: no name
        {"Fast", rsnEnterprise, "", true, 60, 5180000, dot11_phy_type_ht},
    };
    // Element offsets are counted from each entry, so the block start is kept to check that every
    // element list ends inside dwTotalSize.
    auto* base = reinterpret_cast<const uint8_t*>(list);
    for (size_t i = 0; i < 6; ++i) {
        const WLAN_BSS_ENTRY& entry = list->wlanBssEntries[i];
        const auto& want = kExpected[i];
        SCOPED_TRACE(want.ssid);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.dot11Ssid.ucSSID), entry.dot11Ssid.uSSIDLength), want.ssid);
        EXPECT_EQ(entry.uLinkQuality, want.quality);
        // RSSI is derived from quality as quality / 2 - 100: 70 gives -65, and 20 gives -90.
        EXPECT_EQ(entry.lRssi, static_cast<LONG>(want.quality) / 2 - 100);
        EXPECT_EQ(entry.ulChCenterFrequency, want.kHz);
        EXPECT_EQ(entry.dot11BssPhyType, want.phy);
        // Bit 0x10 of the capability field is expected to be set exactly for the entries marked
        // privacy.
        EXPECT_EQ((entry.usCapabilityInformation & 0x10) != 0, want.privacy);
        const uint8_t* elementsAt = reinterpret_cast<const uint8_t*>(&entry) + entry.ulIeOffset;
        ASSERT_LE(elementsAt + entry.ulIeSize, base + list->dwTotalSize) << "inside the block";
        auto elements = Elements(elementsAt, entry.ulIeSize);
        // Element 0 carries the name, which is empty for the hidden network.
        EXPECT_EQ(elements[0], std::vector<std::string>{want.ssid}) << "the name element";
        // Element 48 must hold exactly the rsn body and 221 exactly the wpa body, or be absent.
        // Indexing the map inserts an empty vector for an absent id, and that compares equal to
        // the empty expectation.
        EXPECT_EQ(elements[48], want.rsn.empty() ? std::vector<std::string>{} : std::vector<std::string>{want.rsn});
        EXPECT_EQ(elements[221], want.wpa.empty() ? std::vector<std::string>{} : std::vector<std::string>{want.wpa});
        // count is tested first so that an absent id 45 reads as false without inserting anything.
        EXPECT_EQ(elements.count(45) && !elements[45].empty(), want.phy == dot11_phy_type_ht) << "HT capabilities for 802.11n";
    }
    WlanFreeMemory(list);

    DOT11_SSID home{4, {'H', 'o', 'm', 'e'}};
    // Filtered to Home and infrastructure, with the security flag TRUE one entry comes back. With
    // FALSE none does, because Home is secured.
    ASSERT_EQ(WlanGetNetworkBssList(handle, &guid, &home, dot11_BSS_type_infrastructure, TRUE, nullptr, &list), ERROR_SUCCESS);
    EXPECT_EQ(list->dwNumberOfItems, 1u);
    WlanFreeMemory(list);
    ASSERT_EQ(WlanGetNetworkBssList(handle, &guid, &home, dot11_BSS_type_infrastructure, FALSE, nullptr, &list), ERROR_SUCCESS);
    EXPECT_EQ(list->dwNumberOfItems, 0u) << "Home is secured";
    WlanFreeMemory(list);
    // The independent BSS type asks for ad hoc networks, and the scenario has none.
    ASSERT_EQ(WlanGetNetworkBssList(handle, &guid, nullptr, dot11_BSS_type_independent, FALSE, nullptr, &list), ERROR_SUCCESS);
    EXPECT_EQ(list->dwNumberOfItems, 0u) << "no ad hoc networks";
    WlanFreeMemory(list);
    WlanCloseHandle(handle, nullptr);
}

// Removing Cafe from the air leaves the list unchanged until a scan finishes. A directed scan for
// Attic then lists the hidden network under its name, and Cafe is gone.
TEST_F(WinWlanScan, TheListIsWhatTheLastScanHeardAndADirectedScanNamesAHiddenNetwork) {
    HANDLE handle = Open();
    GUID guid = Guid();
    // Collects the SSIDs of the current BSS list, in list order.
    auto names = [&] {
        PWLAN_BSS_LIST list = nullptr;
        EXPECT_EQ(WlanGetNetworkBssList(handle, &guid, nullptr, dot11_BSS_type_any, FALSE, nullptr, &list), ERROR_SUCCESS);
        std::vector<std::string> heard;
        for (DWORD i = 0; i < list->dwNumberOfItems; ++i)
            heard.emplace_back(reinterpret_cast<const char*>(list->wlanBssEntries[i].dot11Ssid.ucSSID),
                               list->wlanBssEntries[i].dot11Ssid.uSSIDLength);
        WlanFreeMemory(list);
        return heard;
    };
    // Cafe's BSSID, taken off the air.
    machine->State<sim::Air>().Remove(*sim::ParseMac("00-24-01-AA-BB-02"));
    EXPECT_EQ(names().size(), 6u) << "Cafe went, but nobody scanned since";
    DOT11_SSID attic{5, {'A', 't', 't', 'i', 'c'}};
    ASSERT_EQ(WlanScan(handle, &guid, &attic, nullptr, nullptr), ERROR_SUCCESS);
    // The scenario's scan time; the list is refreshed only when the scan finishes.
    machine->clock().Advance(4000);
    EXPECT_EQ(names(), (std::vector<std::string>{"Home", "OldLink", "Mixed", "Attic", "Fast"}));
    WlanCloseHandle(handle, nullptr);
}

class WinWlanScanXp : public testsupport::WlanMachine {
protected:
    // Passing 1 runs the scan tests on the version 1 service.
    WinWlanScanXp() : WlanMachine(1) {}
};

// On the version 1 service, scan_list_refresh follows scan_complete, and both come from the same
// scan.
TEST_F(WinWlanScanXp, TheVersionOneServiceAlsoReportsTheRefreshedList) {
    HANDLE handle = Open();
    GUID guid = Guid();
    testsupport::NotificationLog log;
    ASSERT_EQ(log.Register(handle), ERROR_SUCCESS);
    ASSERT_EQ(WlanScan(handle, &guid, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    machine->clock().Advance(4000);
    EXPECT_EQ(log.Codes(), (std::vector<DWORD>{wlan_notification_acm_scan_complete, wlan_notification_acm_scan_list_refresh}));
    WlanCloseHandle(handle, nullptr);
}

}  // namespace
