// The WLAN API's scans and BSS list, and the beacons the access points send (which the NDIS
// objects of host/win/ndisoid.cpp carry as well).
#include <algorithm>
#include <cstring>

#include "host/win/inject.h"
#include "host/win/wlan.internal.h"

namespace hostwin::wlan {

namespace {

void Element(std::string& out, uint8_t id, const std::string& body) {
    out.push_back(static_cast<char>(id));
    out.push_back(static_cast<char>(body.size()));
    out += body;
}

std::string Bytes(std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// A cipher or key-management suite: the RSN or the WPA organisation's three bytes and a type.
std::string Suite(bool rsn, uint8_t type) { return rsn ? Bytes({0x00, 0x0F, 0xAC, type}) : Bytes({0x00, 0x50, 0xF2, type}); }

constexpr uint8_t kTkip = 2, kCcmp = 4, kAkm8021X = 1, kAkmPsk = 2;

// Version, group cipher, pairwise ciphers, key managements (and, for RSN, empty capabilities).
std::string SecurityBody(bool rsn, uint8_t group, std::initializer_list<uint8_t> pairwise, uint8_t akm) {
    std::string body = Bytes({0x01, 0x00}) + Suite(rsn, group);
    body += Bytes({static_cast<uint8_t>(pairwise.size()), 0x00});
    for (uint8_t cipher : pairwise) body += Suite(rsn, cipher);
    body += Bytes({0x01, 0x00}) + Suite(rsn, akm);
    if (rsn) body += Bytes({0x00, 0x00});
    return body;
}

void Rsn(std::string& out, uint8_t group, std::initializer_list<uint8_t> pairwise, uint8_t akm) {
    Element(out, 48, SecurityBody(true, group, pairwise, akm));
}

void Wpa(std::string& out, uint8_t group, std::initializer_list<uint8_t> pairwise, uint8_t akm) {
    Element(out, 221, Bytes({0x00, 0x50, 0xF2, 0x01}) + SecurityBody(false, group, pairwise, akm));
}

}  // namespace

std::string BeaconElements(const sim::AccessPoint& point) {
    std::string out;
    Element(out, 0, point.ssid);  // a hidden network's name is empty already
    bool fiveGHz = sim::Is5GHzChannel(point.channel);
    Element(out, 1, fiveGHz ? Bytes({0x8C, 0x12, 0x98, 0x24, 0xB0, 0x48, 0x60, 0x6C})
                            : Bytes({0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24}));
    if (!fiveGHz) Element(out, 3, Bytes({static_cast<uint8_t>(point.channel)}));
    switch (point.security) {
        case sim::WifiSecurity::Open:
        case sim::WifiSecurity::Wep:
            break;
        case sim::WifiSecurity::WpaPskTkip:
            Wpa(out, kTkip, {kTkip}, kAkmPsk);
            break;
        case sim::WifiSecurity::Wpa2PskAes:
            Rsn(out, kCcmp, {kCcmp}, kAkmPsk);
            break;
        case sim::WifiSecurity::MixedPsk:
            Rsn(out, kTkip, {kTkip, kCcmp}, kAkmPsk);
            Wpa(out, kTkip, {kTkip, kCcmp}, kAkmPsk);
            break;
        case sim::WifiSecurity::Wpa2Eap:
            Rsn(out, kCcmp, {kCcmp}, kAkm8021X);
            break;
    }
    if (point.Phy() & sim::kPhyN) Element(out, 45, std::string(26, '\0'));
    return out;
}

USHORT BeaconCapabilities(const sim::AccessPoint& point) {
    return static_cast<USHORT>(0x0001 | (point.security != sim::WifiSecurity::Open ? 0x0010 : 0));
}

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
    if ((ssid || ieData) && client.version < 2) return ERROR_NOT_SUPPORTED;
    if (ssid && ssid->uSSIDLength > DOT11_SSID_MAX_LENGTH) return ERROR_INVALID_PARAMETER;
    if (auto code = InjectedCode("WlanScan")) return *code;
    std::optional<std::string> directed;
    if (ssid) directed = SsidOf(*ssid);
    std::optional<uint32_t> failure = InjectedCode("WlanScan:notify");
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

    std::vector<sim::AccessPoint> heard;
    if (bssType != dot11_BSS_type_independent) {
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
        elements.push_back(BeaconElements(point));
        elementBytes += elements.back().size();
    }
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
        entry.dot11BssPhyType = phy & sim::kPhyN                  ? dot11_phy_type_ht
                                : sim::Is5GHzChannel(point.channel) ? dot11_phy_type_ofdm
                                : phy & sim::kPhyG                ? dot11_phy_type_erp
                                                                   : dot11_phy_type_hrdsss;
        int quality = std::clamp(point.SignalFor(*id), 0, 100);
        entry.lRssi = RssiOf(quality);
        entry.uLinkQuality = static_cast<ULONG>(quality);
        entry.bInRegDomain = TRUE;
        entry.usBeaconPeriod = 100;
        entry.usCapabilityInformation = BeaconCapabilities(point);
        entry.ulChCenterFrequency = sim::ChannelFrequencyMhz(point.channel) * 1000;
        entry.wlanRateSet.uRateSetLength = 2 * 4;
        const USHORT rates[] = {0x8002, 0x8004, 0x000B, 0x0016};  // 1, 2, 5.5, 11 Mbit/s
        std::copy(std::begin(rates), std::end(rates), entry.wlanRateSet.usRateSet);
        entry.ulIeOffset = static_cast<ULONG>(at - (reinterpret_cast<uint8_t*>(&entry) - base));
        entry.ulIeSize = static_cast<ULONG>(elements[i].size());
        std::memcpy(base + at, elements[i].data(), elements[i].size());
        at += elements[i].size();
    }
    *bssList = list;
    return ERROR_SUCCESS;
}
