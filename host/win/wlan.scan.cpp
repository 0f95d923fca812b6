// The WLAN API's scans and BSS list, and the beacons the access points send (which the NDIS
// objects of host/win/ndisoid.cpp carry as well).
#include <algorithm>
#include <cstring>

#include "host/sim/RawScanLists.h"
#include "host/win/inject.h"
#include "host/win/wlan.internal.h"

namespace hostwin::wlan {

// Sets the ESS capability bit, plus the privacy bit for any access point that is not open.
USHORT BeaconCapabilities(const sim::AccessPoint& point) {
    return static_cast<USHORT>(0x0001 | (point.security != sim::WifiSecurity::Open ? 0x0010 : 0));
}

// Maps a quality of 0 to 100 onto -100 to -50 dBm using integer division: 100 gives -50, 75 gives
// 37 - 100 = -63, and 0 or less gives -100.
LONG RssiOf(int quality) { return static_cast<LONG>(std::clamp(quality, 0, 100) / 2 - 100); }

}  // namespace hostwin::wlan

using namespace hostwin;
using namespace hostwin::wlan;

DWORD WlanScan(HANDLE clientHandle, const GUID* interfaceGuid, const DOT11_SSID* ssid, const void* ieData, PVOID reserved) {
    if (reserved || !clientHandle) return ERROR_INVALID_PARAMETER;
    DWORD error = 0;
    Client client;
    auto id = ClientInterface(clientHandle, interfaceGuid, &error, &client);
    if (!id) return error;
    // A directed scan, meaning one with an SSID or information elements, needs a version 2 handle.
    if ((ssid || ieData) && client.version < 2) return ERROR_NOT_SUPPORTED;
    if (ssid && ssid->uSSIDLength > DOT11_SSID_MAX_LENGTH) return ERROR_INVALID_PARAMETER;
    if (auto code = InjectedCode("WlanScan")) return *code;
    std::optional<std::string> directed;
    if (ssid) directed = SsidOf(*ssid);
    // A second injected code, under its own name, is handed to the service's Scan as its failure
    // argument instead of ending the call here.
    std::optional<uint32_t> failure = InjectedCode("WlanScan:notify");
    // A scan the service refuses comes back as ERROR_NDIS_DOT11_POWER_STATE_INVALID.
    if (!Service().Scan(*id, directed, failure)) return ERROR_NDIS_DOT11_POWER_STATE_INVALID;
    return ERROR_SUCCESS;
}

DWORD WlanGetNetworkBssList(HANDLE clientHandle, const GUID* interfaceGuid, const DOT11_SSID* ssid,
                            DOT11_BSS_TYPE bssType, BOOL securityEnabled, PVOID reserved, PWLAN_BSS_LIST* bssList) {
    if (reserved || !clientHandle || !bssList) return ERROR_INVALID_PARAMETER;
    if (bssType != dot11_BSS_type_infrastructure && bssType != dot11_BSS_type_independent && bssType != dot11_BSS_type_any)
        return ERROR_INVALID_PARAMETER;
    DWORD error = 0;
    Client client;
    auto id = ClientInterface(clientHandle, interfaceGuid, &error, &client);
    if (!id) return error;
    if (client.version < 2) return ERROR_NOT_SUPPORTED;
    if (ssid && ssid->uSSIDLength > DOT11_SSID_MAX_LENGTH) return ERROR_INVALID_PARAMETER;
    if (auto code = InjectedCode("WlanGetNetworkBssList")) return *code;
    // A raw list stored for this interface replaces the built one. Its bytes are copied as they
    // are, the block is at least a full header long even when the stored list is shorter, and
    // dwTotalSize is set to the allocated size.
    if (auto raw = sim::Machine::Current().State<sim::RawScanLists>().Find(*id)) {
        const size_t size = std::max(raw->size(), offsetof(WLAN_BSS_LIST, wlanBssEntries));
        auto* list = AllocateAs<WLAN_BSS_LIST>(size);
        std::memcpy(list, raw->data(), raw->size());
        list->dwTotalSize = static_cast<DWORD>(size);
        *bssList = list;
        return ERROR_SUCCESS;
    }

    std::vector<sim::AccessPoint> heard;
    // A request for independent networks only yields an empty list, because every entry built here
    // is infrastructure.
    if (bssType != dot11_BSS_type_independent) {
        // Without an SSID, every heard point is listed and securityEnabled is ignored.
        for (auto& point : Service().Heard(*id)) {
            // With an SSID the list holds that network, secured or not as asked.
            if (ssid && (point.ssid != SsidOf(*ssid) ||
                         (point.security != sim::WifiSecurity::Open) != (securityEnabled != FALSE)))
                continue;
            heard.push_back(point);
        }
    }
    std::vector<std::string> elements;
    size_t elementBytes = 0;
    for (auto& point : heard) {
        elements.push_back(sim::BeaconElements(point));
        elementBytes += elements.back().size();
    }
    // The block holds the header, then the entries (with room for at least one), then all
    // information elements packed back to back in entry order.
    size_t entriesAt = offsetof(WLAN_BSS_LIST, wlanBssEntries);
    size_t elementsAt = entriesAt + std::max<size_t>(heard.size(), 1) * sizeof(WLAN_BSS_ENTRY);
    size_t size = elementsAt + elementBytes;
    auto* list = AllocateAs<WLAN_BSS_LIST>(size);
    auto* base = reinterpret_cast<uint8_t*>(list);
    list->dwTotalSize = static_cast<DWORD>(size);
    list->dwNumberOfItems = static_cast<DWORD>(heard.size());
    size_t at = elementsAt;
    for (size_t i = 0; i < heard.size(); ++i) {
        const sim::AccessPoint& point = heard[i];
        WLAN_BSS_ENTRY& entry = list->wlanBssEntries[i];
        FillSsid(entry.dot11Ssid, point.ssid);
        std::memcpy(entry.dot11Bssid, point.bssid.data(), 6);
        entry.dot11BssType = dot11_BSS_type_infrastructure;
        uint32_t phy = point.Phy();
        // Picks one PHY type in this order: HT when the point has N, else OFDM on a 5 GHz channel,
        // else ERP when it has G, else HR/DSSS.
        entry.dot11BssPhyType = phy & sim::kPhyN                  ? dot11_phy_type_ht
                                : sim::Is5GHzChannel(point.channel) ? dot11_phy_type_ofdm
                                : phy & sim::kPhyG                ? dot11_phy_type_erp
                                                                   : dot11_phy_type_hrdsss;
        // The same clamped quality feeds both the RSSI and the link quality.
        int quality = std::clamp(point.SignalFor(*id), 0, 100);
        entry.lRssi = RssiOf(quality);
        entry.uLinkQuality = static_cast<ULONG>(quality);
        entry.bInRegDomain = TRUE;
        entry.usBeaconPeriod = 100;
        entry.usCapabilityInformation = BeaconCapabilities(point);
        // The channel's centre frequency in MHz times 1000, so 2412 MHz becomes 2412000.
        entry.ulChCenterFrequency = sim::ChannelFrequencyMhz(point.channel) * 1000;
        // The length counts bytes, two for each USHORT rate.
        entry.wlanRateSet.uRateSetLength = 2 * 4;
        const USHORT rates[] = {0x8002, 0x8004, 0x000B, 0x0016};  // 1, 2, 5.5, 11 Mbit/s
        std::copy(std::begin(rates), std::end(rates), entry.wlanRateSet.usRateSet);
        // The offset is measured from the start of this entry, not of the list. With two entries
        // of size S and elements of 30 and 40 bytes, entry 0 gets 2S and entry 1 gets S + 30.
        entry.ulIeOffset = static_cast<ULONG>(at - (reinterpret_cast<uint8_t*>(&entry) - base));
        entry.ulIeSize = static_cast<ULONG>(elements[i].size());
        std::memcpy(base + at, elements[i].data(), elements[i].size());
        at += elements[i].size();
    }
    *bssList = list;
    return ERROR_SUCCESS;
}
