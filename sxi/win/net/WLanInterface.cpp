/*
 * Reads and drives one Wi-Fi interface through a WLAN client handle. It lists the access points
 * heard as WLanBeacon values and reports the connected one and the supported auth and cipher
 * pairs. It joins a network by profile name or by temporary XML profile, and it starts scans. With
 * API version 1, scan lists and capabilities come from NDIS OID queries, and from version 2 on
 * they come from WLAN service lists. Joins and scans register a callback with the service, which
 * fills a WaitRecord on the caller's stack from the service's thread while the caller polls;
 * notifications are turned off again before the record goes out of scope. ScanLog traces every
 * listed entry, numbered, and marks those matching the filters.
 */
#include "sxi/win/net/WLanInterface.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "host/win/ndisoid.h"
#include "host/win/time.h"
#include "host/win/wlanapi.h"
#include "sxi/core/Guid.h"
#include "sxi/core/System.h"
#include "sxi/core/Trace.h"
#include "sxi/core/WifiChannel.h"
#include "sxi/win/net/NdisQuery.h"
#include "sxi/core/net/WLanBeaconIE.h"
#include "sxi/win/net/WLanProfileList.h"
#include "sxi/core/net/WLanSsid.h"
#include "sxi/win/system/Conversions.h"

namespace Sxi::Networking {

namespace {

// The beacon element id of HT capabilities; in the version 1 listing its presence adds 802.11n.
constexpr uint8_t kIdHtCapabilities = 45;
// The privacy bit of the beacon's capability field. When it is set, the network asks for
// encryption.
constexpr USHORT kCapabilityPrivacy = 0x10;

// What a waiting thread and the service's notification thread share for one wait. The service
// writes it while the waiting thread polls, so its flags are atomic.
struct WaitRecord {
    // The interface the callbacks accept; notifications about other interfaces are ignored.
    GUID guid{};
    std::atomic<bool> done{false};
    // 0 on success, else the service's reason code. It is stored before done, so a waiter that
    // sees done also sees the reason.
    std::atomic<uint32_t> reason{0};
    std::string ssid;                // a join: the network asked for (other joins are not ours)
    bool acceptListRefresh = false;  // a scan before Vista: the refreshed list also ends it
};

// Codes of 0 and negative codes pass unchanged; other codes keep their low 16 bits under
// 0x80070000. For example, code 2 becomes 0x80070002.
int32_t AsHresult(DWORD code) {
    return code == 0 || static_cast<int32_t>(code) < 0 ? static_cast<int32_t>(code)
                                                         : static_cast<int32_t>(0x80070000u | (code & 0xFFFF));
}

// The number in an enumeration field of a list the system hands over: any value may arrive there
// (kinds newer than the enumeration, a driver's own), and reading one the enumeration does not name
// as the enumeration would be undefined.
template <class Enum>
uint32_t FieldNumber(const Enum& field) {
    // The copy reads exactly the field's four bytes, so the static_assert keeps it from reading
    // past a narrower enumeration.
    static_assert(sizeof(Enum) == sizeof(uint32_t));
    uint32_t number = 0;
    std::memcpy(&number, &field, sizeof number);
    return number;
}

String SsidText(const uint8_t* bytes, ULONG length) {
    // The length is capped at the 32-byte field, so a bad length from the system never reads past
    // it.
    if (length > DOT11_SSID_MAX_LENGTH) length = DOT11_SSID_MAX_LENGTH;
    return SsidFromBytes(bytes, length);
}

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A 64-bit tick count, so "now minus start" does not wrap during a wait.
uint64_t Ticks() { return GetTickCount64(); }

// Shared key is not mapped here. GetConnectedBeacon handles it before falling back to this
// function.
int32_t AuthenticationFromDot11(int32_t algorithm) {
    switch (algorithm) {
    case DOT11_AUTH_ALGO_80211_OPEN: return WLanAuthenticationOpen;
    case DOT11_AUTH_ALGO_WPA: return WLanAuthenticationWpa;
    case DOT11_AUTH_ALGO_WPA_PSK: return WLanAuthenticationWpaPsk;
    case DOT11_AUTH_ALGO_RSNA: return WLanAuthenticationWpa2;
    case DOT11_AUTH_ALGO_RSNA_PSK: return WLanAuthenticationWpa2Psk;
    default: return WLanAuthenticationUnknown;
    }
}

// All three WEP variants collapse to one value, and CCMP is reported as AES.
int32_t EncryptionFromDot11(int32_t algorithm) {
    switch (algorithm) {
    case DOT11_CIPHER_ALGO_NONE: return WLanEncryptionNone;
    case DOT11_CIPHER_ALGO_WEP40:
    case DOT11_CIPHER_ALGO_WEP104:
    case DOT11_CIPHER_ALGO_WEP: return WLanEncryptionWep;
    case DOT11_CIPHER_ALGO_TKIP: return WLanEncryptionTkip;
    case DOT11_CIPHER_ALGO_CCMP: return WLanEncryptionAes;
    default: return WLanEncryptionUnknown;
    }
}

// In open mode the encryption status alone tells WEP from no encryption. Other modes take their
// authentication from the mode and their cipher from the status: status 2 gives TKIP and status 3
// gives AES. Any other status keeps the authentication with an unknown cipher, and modes not
// listed give Unknown.
WLanSecurity SecurityFromNdis(uint32_t mode, uint32_t status) {
    if (mode == Ndis802_11AuthModeOpen) {
        if (status == Ndis802_11Encryption1Enabled) return WLanSecurity::Wep;
        if (status == Ndis802_11EncryptionDisabled) return WLanSecurity::Open;
        return WLanSecurity::Unknown;
    }
    int32_t authentication;
    switch (mode) {
    case Ndis802_11AuthModeWPA: authentication = WLanAuthenticationWpa; break;
    case Ndis802_11AuthModeWPAPSK: authentication = WLanAuthenticationWpaPsk; break;
    case Ndis802_11AuthModeWPA2: authentication = WLanAuthenticationWpa2; break;
    case Ndis802_11AuthModeWPA2PSK: authentication = WLanAuthenticationWpa2Psk; break;
    default: return WLanSecurity::Unknown;
    }
    int32_t cipher = status == Ndis802_11Encryption2Enabled   ? WLanEncryptionTkip
                     : status == Ndis802_11Encryption3Enabled ? WLanEncryptionAes
                                                              : WLanEncryptionUnknown;
    return WLanSecurity(authentication, cipher, cipher);
}

// A linear search keeps the list free of duplicates and in first-seen order.
void AddUnique(Array<WLanSecurity>& list, const WLanSecurity& security) {
    if (list.Find(security) == list.End()) list.Append(security);
}

// memcpy avoids a misaligned 32-bit read from the byte buffer; the value is in host byte order.
uint32_t Read32(const uint8_t* bytes) {
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

Array<WLanBeaconIE> Elements(const uint8_t* bytes, uint32_t length) {
    Array<WLanBeaconIE> elements;
    // A short parse is only traced; the elements parsed so far are still returned.
    if (ParseInformationElements(bytes, length, elements) != length) {
        Trace(0, "Incomplete buffer of IE elements parsed from wireless beacon!");
    }
    return elements;
}

// The listing's beacon; traced and left out when the record cannot form one.
void AppendBeacon(Array<WLanBeacon>& beacons, const String& ssid, const Bssid& bssid, WLanTypes phy,
                  const Array<WLanSecurity>& securities, int32_t channel, uint8_t signal,
                  const Array<WLanBeaconIE>& elements) {
    WLanBeacon beacon(ssid, bssid, phy, securities, channel, signal, elements);
    if (beacon.IsEmpty()) {
        Trace(1, "Encountered an invalid beacon! (%1 - %2)", ssid, bssid.ToString());
        return;
    }
    beacons.Append(beacon);
}

// An empty SSID filter or a zero BSSID filter lets everything through on that side; both sides
// must pass.
bool Wanted(const String& ssidFilter, const Bssid& bssidFilter, const String& ssid, const Bssid& bssid) {
    return (ssidFilter.IsEmpty() || ssidFilter == ssid) && (bssidFilter.IsZero() || bssidFilter == bssid);
}

VOID ConnectCallback(PWLAN_NOTIFICATION_DATA data, PVOID context) {
    auto* record = static_cast<WaitRecord*>(context);
    // This runs on the service's thread. Sources other than ACM and codes other than a join's end
    // are ignored.
    if (!data || !record || data->NotificationSource != WLAN_NOTIFICATION_SOURCE_ACM) return;
    DWORD code = data->NotificationCode;
    if (code != wlan_notification_acm_connection_complete && code != wlan_notification_acm_connection_attempt_fail) {
        return;
    }
    if (!SameGuid(data->InterfaceGuid, record->guid)) return;
    if (data->pData == nullptr || data->dwDataSize < sizeof(WLAN_CONNECTION_NOTIFICATION_DATA)) return;
    const auto* connection = static_cast<const WLAN_CONNECTION_NOTIFICATION_DATA*>(data->pData);
    // Another join of the interface (the service's own, or a client's) is not the one waited for.
    ULONG length = connection->dot11Ssid.uSSIDLength;
    // The SSID is compared as raw bytes with the bytes of the name asked for. A length over 32 is
    // rejected before any string is built.
    if (length > DOT11_SSID_MAX_LENGTH ||
        std::string(reinterpret_cast<const char*>(connection->dot11Ssid.ucSSID), length) != record->ssid) {
        return;
    }
    record->reason.store(code == wlan_notification_acm_connection_attempt_fail ? connection->wlanReasonCode : 0);
    record->done.store(true);
}

VOID ScanCallback(PWLAN_NOTIFICATION_DATA data, PVOID context) {
    auto* record = static_cast<WaitRecord*>(context);
    if (!data || !record || data->NotificationSource != WLAN_NOTIFICATION_SOURCE_ACM) return;
    DWORD code = data->NotificationCode;
    // Before Vista, a scan list refresh is also accepted as the end of a scan, through
    // acceptListRefresh.
    bool ends = code == wlan_notification_acm_scan_complete || code == wlan_notification_acm_scan_fail ||
                (code == wlan_notification_acm_scan_list_refresh && record->acceptListRefresh);
    if (!ends || !SameGuid(data->InterfaceGuid, record->guid)) return;
    // The failure reason is copied out only when the data is at least a DWORD long; otherwise the
    // reason stays 0.
    if (code == wlan_notification_acm_scan_fail && data->pData && data->dwDataSize >= sizeof(DWORD)) {
        DWORD reason;
        std::memcpy(&reason, data->pData, sizeof reason);
        record->reason.store(reason);
    }
    record->done.store(true);
}

// Polls the record until it is done or the limit has passed since start (on the tick count).
bool WaitFor(const WaitRecord& record, uint64_t start, uint32_t limitMs) {
    // The record is checked every kPollMs, so the wait can run past the limit by up to one poll. A
    // limit of 0 returns false at once unless the record is already done.
    while (!record.done.load()) {
        if (Ticks() - start >= limitMs) return false;
        Sleep(WLanInterface::kPollMs);
    }
    return true;
}

}  // namespace

WLanInterface::WLanInterface(const String& adapterId, WLanClientHandle* clientHandle)
    : adapterId_(adapterId), guid_(ToGUID(Guid::Parse(adapterId))), clientHandle_(clientHandle) {}

Array<WLanSecurity> WLanInterface::SupportedSecurity() {
    Array<WLanSecurity> list;
    uint32_t version = ApiVersion();
    if (version == 1) {
        uint8_t buffer[kNdisCapabilityBytes] = {};
        DWORD returned = 0;
        // Layout of the OID reply: a 32-bit count at byte 12, then 8-byte pairs of auth mode and
        // encryption status from byte 16. For example, returned 40 lets at most (40-16)/8 = 3
        // pairs be read.
        if (WirelessIpAdapter::Helpers::SvInternal_QueryOid_GlobalStats(adapterId_, OID_802_11_CAPABILITY, &returned,
                                                                        buffer, sizeof buffer) == 0 &&
            returned >= 16 && returned <= sizeof buffer) {
            // Only the pairs that lie within the bytes returned count, whatever the count says.
            uint32_t count = Read32(buffer + 12);
            uint32_t fit = (returned - 16) / 8;
            if (count > fit) count = fit;
            for (uint32_t i = 0; i < count; ++i) {
                AddUnique(list, SecurityFromNdis(Read32(buffer + 16 + 8 * i), Read32(buffer + 20 + 8 * i)));
            }
        }
    } else if (version >= 2) {
        DWORD size = 0;
        PVOID data = nullptr;
        if (WlanQueryInterface(Client(), &guid_, wlan_intf_opcode_supported_infrastructure_auth_cipher_pairs, nullptr,
                               &size, &data, nullptr) == ERROR_SUCCESS &&
            data) {
            const auto* pairs = static_cast<const WLAN_AUTH_CIPHER_PAIR_LIST*>(data);
            // The list starts with a DWORD count followed by the pairs. The count is capped by
            // what the returned size can hold, and a size below one DWORD gives 0.
            DWORD count = size >= sizeof(DWORD) ? pairs->dwNumberOfItems : 0;
            DWORD fit = size >= sizeof(DWORD) ? (size - sizeof(DWORD)) / sizeof(DOT11_AUTH_CIPHER_PAIR) : 0;
            if (count > fit) count = fit;
            for (DWORD i = 0; i < count; ++i) {
                int32_t cipher = EncryptionFromDot11(pairs->pAuthCipherPairList[i].CipherAlgoId);
                AddUnique(list, WLanSecurity(AuthenticationFromDot11(pairs->pAuthCipherPairList[i].AuthAlgoId), cipher,
                                             cipher));
            }
        }
        // The buffer is freed whenever the service handed one over, even if the call failed.
        if (data) WlanFreeMemory(data);
    }
    // If neither query gave any pair, six fixed triples are used so callers never get an empty
    // list.
    if (list.IsEmpty()) {
        Trace(0, "Couldn't obtain (%1) Adapter's supported Security...assuming basic set", adapterId_);
        for (const WLanSecurity& security : {WLanSecurity(0, 0, 0), WLanSecurity(0, 1, 1), WLanSecurity(2, 2, 2),
                                             WLanSecurity(2, 3, 3), WLanSecurity(5, 2, 2), WLanSecurity(5, 3, 3)}) {
            list.Append(security);
        }
    }
    AddMixedCipherSecurities(list);
    return list;
}

bool WLanInterface::IsAutoConfigEnabled() {
    // A version below 1 means there is no WLAN API to ask, and the result is false.
    if (ApiVersion() < 1) return false;
    DWORD size = 0;
    PVOID data = nullptr;
    bool enabled = false;
    if (WlanQueryInterface(Client(), &guid_, wlan_intf_opcode_autoconf_enabled, nullptr, &size, &data, nullptr) ==
        ERROR_SUCCESS) {
        // Auto-config counts as enabled only when a buffer of at least a BOOL came back with a
        // nonzero value.
        enabled = data && size >= sizeof(BOOL) && *static_cast<BOOL*>(data) != 0;
    }
    if (data) WlanFreeMemory(data);
    return enabled;
}

Array<WLanBeacon> WLanInterface::GetBssList(const String& ssid, const Bssid& bssid, bool log) {
    uint32_t version = ApiVersion();
    if (version == 1) return ListVersion1(ssid, bssid, log);
    // Each path takes the filters as given; a version of 0 gives an empty list.
    if (version >= 2) return ListVersion2(ssid, bssid, log);
    return {};
}

Array<WLanBeacon> WLanInterface::ListVersion2(const String& ssidFilter, const Bssid& bssidFilter, bool log) {
    Array<WLanBeacon> beacons;
    PWLAN_BSS_LIST list = nullptr;
    // Only infrastructure networks are asked for, with no SSID passed to the service. Filtering
    // happens below, so the scan log can still trace every entry.
    if (WlanGetNetworkBssList(Client(), &guid_, nullptr, dot11_BSS_type_infrastructure, FALSE, nullptr, &list) !=
            ERROR_SUCCESS ||
        !list) {
        return beacons;
    }
    const auto* base = reinterpret_cast<const uint8_t*>(list);
    const size_t total = list->dwTotalSize;
    const size_t entriesAt = offsetof(WLAN_BSS_LIST, wlanBssEntries);
    DWORD count = list->dwNumberOfItems;
    // The item count is capped by what dwTotalSize can hold, so a wrong count never walks past the
    // buffer.
    if (total < entriesAt) count = 0;
    else if (count > (total - entriesAt) / sizeof(WLAN_BSS_ENTRY)) count = static_cast<DWORD>((total - entriesAt) / sizeof(WLAN_BSS_ENTRY));
    std::unique_ptr<ScanLog> scanLog;
    // The log is given the capped count of all entries, not the number left after filtering.
    if (log) scanLog = std::make_unique<ScanLog>(adapterId_, static_cast<int>(count), ssidFilter, bssidFilter);
    for (DWORD i = 0; i < count; ++i) {
        const WLAN_BSS_ENTRY& entry = list->wlanBssEntries[i];
        String ssid = SsidText(entry.dot11Ssid.ucSSID, entry.dot11Ssid.uSSIDLength);
        Bssid bssid(entry.dot11Bssid);
        if (scanLog) scanLog->Log(ssid, bssid);
        if (!Wanted(ssidFilter, bssidFilter, ssid, bssid)) continue;

        // The centre frequency arrives in kHz. For example, 2437000 becomes 2437 MHz before
        // FrequencyToChannel turns it into a channel.
        uint32_t megahertz = entry.ulChCenterFrequency / 1000;
        int32_t channel = static_cast<int32_t>(FrequencyToChannel(megahertz));
        // Link quality from 0 to 100 is scaled to 0 to 255; for example, 80 gives 80*255/100 =
        // 204. Anything above 100 gives 255.
        uint8_t signal = entry.uLinkQuality <= 100 ? static_cast<uint8_t>(entry.uLinkQuality * 255 / 100) : 255;
        WLanTypes phy = 0;
        // FieldNumber is used because the system may report a phy type the enumeration does not
        // name.
        switch (FieldNumber(entry.dot11BssPhyType)) {
        case dot11_phy_type_dsss: phy = WLanType80211b; break;
        case dot11_phy_type_ofdm: phy = WLanType80211a; break;
        case dot11_phy_type_hrdsss:
        case dot11_phy_type_erp: phy = WLanType80211b | WLanType80211g; break;
        // HT gets one of two masks, chosen by whether the band is 2400 MHz.
        case dot11_phy_type_ht: phy = FrequencyBand(megahertz) == 2400 ? 0xE : 0x9; break;
        default: break;
        }
        Array<WLanBeaconIE> elements;
        // The IE offset counts from the entry's own start. The whole range must lie inside
        // dwTotalSize, or the entry keeps no elements and the fault is traced.
        size_t entryAt = reinterpret_cast<const uint8_t*>(&entry) - base;
        if (entryAt + entry.ulIeOffset + static_cast<size_t>(entry.ulIeSize) <= total) {
            elements = Elements(reinterpret_cast<const uint8_t*>(&entry) + entry.ulIeOffset, entry.ulIeSize);
        } else {
            Trace(0, "Incomplete buffer of IE elements parsed from wireless beacon!");
        }
        Array<WLanSecurity> securities;
        // A private network takes its securities from its elements, and WEP if none name any. A
        // network without privacy is Open.
        if (entry.usCapabilityInformation & kCapabilityPrivacy) {
            for (const WLanBeaconIE& element : elements) element.AppendSecurities(securities);
            if (securities.IsEmpty()) securities.Append(WLanSecurity::Wep);
        } else {
            securities.Append(WLanSecurity::Open);
        }
        AppendBeacon(beacons, ssid, bssid, phy, securities, channel, signal, elements);
    }
    // The list is freed only after every field has been copied out of it.
    WlanFreeMemory(list);
    return beacons;
}

Array<WLanBeacon> WLanInterface::ListVersion1(const String& ssidFilter, const Bssid& bssidFilter, bool log) {
    Array<WLanBeacon> beacons;
    // A failed allocation returns an empty list instead of throwing.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kNdisListBytes]);
    if (!buffer) return beacons;
    DWORD returned = 0;
    // The reply must hold at least the leading count and must not claim more bytes than the buffer
    // has.
    if (WirelessIpAdapter::Helpers::SvInternal_QueryOid_GlobalStats(adapterId_, OID_802_11_BSSID_LIST, &returned,
                                                                    buffer.get(), kNdisListBytes) != 0 ||
        returned < sizeof(ULONG) || returned > kNdisListBytes) {
        return beacons;
    }
    const uint8_t* bytes = buffer.get();
    // The size of each record's fixed part, which comes before its variable IE bytes.
    constexpr size_t kFixed = offsetof(NDIS_WLAN_BSSID_EX, IEs);
    // The IE bytes begin with the beacon's fixed fields, which are skipped before the elements are
    // parsed.
    constexpr uint32_t kBeaconFixedBytes = sizeof(NDIS_802_11_FIXED_IEs);
    uint32_t count = Read32(bytes);
    // No count larger than the records that could fit in the bytes returned.
    uint32_t fit = static_cast<uint32_t>((returned - sizeof(ULONG)) / kFixed);
    if (count > fit) count = fit;
    std::unique_ptr<ScanLog> scanLog;
    if (log) scanLog = std::make_unique<ScanLog>(adapterId_, static_cast<int>(count), ssidFilter, bssidFilter);
    size_t offset = sizeof(ULONG);
    for (uint32_t i = 0; i < count; ++i) {
        // Each record is walked by its own length; one that does not fit the bytes ends the walk
        // (a length of 0 would otherwise never move on).
        if (offset + kFixed > returned) break;
        NDIS_WLAN_BSSID_EX record;
        std::memcpy(&record, bytes + offset, kFixed);
        // A record is usable only if its length covers the fixed part, fits in the bytes left, and
        // leaves room for its IELength.
        if (record.Length < kFixed || record.Length > returned - offset || record.IELength > record.Length - kFixed) {
            break;
        }
        const uint8_t* ies = bytes + offset + kFixed;
        String ssid = SsidText(record.Ssid.Ssid, record.Ssid.SsidLength);
        Bssid bssid(record.MacAddress);
        if (scanLog) scanLog->Log(ssid, bssid);
        if (Wanted(ssidFilter, bssidFilter, ssid, bssid)) {
            // DSConfig is in kHz and is divided to MHz, as in the version 2 listing.
            int32_t channel = static_cast<int32_t>(FrequencyToChannel(record.Configuration.DSConfig / 1000));
            int32_t rssi = record.Rssi;
            // RSSI is shifted into 0 to 255. For example, -60 gives 195; 0 or above gives 255, and
            // -255 or below gives 0.
            uint8_t signal = rssi >= 0 ? 255 : rssi <= -255 ? 0 : static_cast<uint8_t>(rssi + 255);
            const uint32_t networkType = FieldNumber(record.NetworkTypeInUse);
            // Network types not listed give 0, which the band check below corrects.
            WLanTypes phy = networkType == Ndis802_11DS      ? WLanType80211b
                            : networkType == Ndis802_11OFDM5  ? WLanType80211a
                            : networkType == Ndis802_11OFDM24 ? (WLanType80211b | WLanType80211g)
                                                                          : 0;
            Array<WLanBeaconIE> elements;
            if (record.IELength > kBeaconFixedBytes) {
                elements = Elements(ies + kBeaconFixedBytes, record.IELength - kBeaconFixedBytes);
            }
            bool privacy = record.Privacy != 0;
            bool ht = false;
            Array<WLanSecurity> securities;
            if (!privacy) securities.Append(WLanSecurity::Open);
            // Securities are read only for private networks. Without privacy, the loop stops at
            // the HT element, since that is all it still needs.
            for (const WLanBeaconIE& element : elements) {
                if (privacy) element.AppendSecurities(securities);
                if (element.Id() == kIdHtCapabilities) {
                    ht = true;
                    if (!privacy) break;
                }
            }
            // Only a private network without security elements reaches this, because an open
            // network already holds Open.
            if (securities.IsEmpty()) securities.Append(WLanSecurity::Wep);
            uint32_t band = FrequencyBand(record.Configuration.DSConfig / 1000);
            // The band overrides the reported type. On 2.4 GHz without b the type becomes b;
            // elsewhere, with a known channel and without a, it becomes a.
            if (band == 2400 && !(phy & WLanType80211b)) {
                phy = WLanType80211b;
            } else if (band != 2400 && channel != 0 && !(phy & WLanType80211a)) {
                phy = WLanType80211a;
            }
            // An HT element adds n, and also g when b is set.
            if (ht) {
                if (phy & WLanType80211b) phy |= WLanType80211g;
                phy |= WLanType80211n;
            }
            AppendBeacon(beacons, ssid, bssid, phy, securities, channel, signal, elements);
        }
        // Each record advances by its own length; the checks above keep that inside the buffer.
        offset += record.Length;
    }
    return beacons;
}

WLanBeacon WLanInterface::GetConnectedBeacon() {
    if (ApiVersion() < 1) return {};
    DWORD size = 0;
    PVOID data = nullptr;
    if (WlanQueryInterface(Client(), &guid_, wlan_intf_opcode_current_connection, nullptr, &size, &data, nullptr) !=
            ERROR_SUCCESS ||
        !data) {
        return {};
    }
    // The unique_ptr frees the service's buffer on every return below.
    std::unique_ptr<void, void (*)(void*)> owned(data, [](void* p) { WlanFreeMemory(p); });
    // A buffer shorter than the attributes struct gives an empty beacon, as does any state other
    // than connected.
    if (size < sizeof(WLAN_CONNECTION_ATTRIBUTES)) return {};
    const auto* attributes = static_cast<const WLAN_CONNECTION_ATTRIBUTES*>(data);
    if (attributes->isState != wlan_interface_state_connected) return {};
    const WLAN_ASSOCIATION_ATTRIBUTES& association = attributes->wlanAssociationAttributes;
    String ssid = SsidText(association.dot11Ssid.ucSSID, association.dot11Ssid.uSSIDLength);
    Bssid bssid(association.dot11Bssid);
    ULONG quality = association.wlanSignalQuality;
    // Signal quality is scaled as in the listing. For example, 50 gives 127; 0 gives 0, and 100 or
    // more gives 255.
    uint8_t signal = quality == 0 ? 0 : quality < 100 ? static_cast<uint8_t>(quality * 255 / 100) : 255;
    WLanTypes phy = 0;
    // Here each phy type maps to a single type, unlike the listing's masks. This is what the
    // cross-check below compares against.
    switch (association.dot11PhyType) {
    case dot11_phy_type_dsss: phy = WLanType80211b; break;
    case dot11_phy_type_ofdm: phy = WLanType80211a; break;
    case dot11_phy_type_hrdsss:
    case dot11_phy_type_erp: phy = WLanType80211g; break;
    case dot11_phy_type_ht: phy = WLanType80211n; break;
    default: break;
    }
    WLanSecurity security = WLanSecurity::Open;
    const WLAN_SECURITY_ATTRIBUTES& secured = attributes->wlanSecurityAttributes;
    // Shared key is recognised only here; the other algorithms go through AuthenticationFromDot11.
    if (secured.bSecurityEnabled) {
        int32_t authentication;
        switch (secured.dot11AuthAlgorithm) {
        case DOT11_AUTH_ALGO_80211_OPEN: authentication = WLanAuthenticationOpen; break;
        case DOT11_AUTH_ALGO_80211_SHARED_KEY: authentication = WLanAuthenticationSharedKey; break;
        default: authentication = AuthenticationFromDot11(secured.dot11AuthAlgorithm); break;
        }
        int32_t cipher = EncryptionFromDot11(secured.dot11CipherAlgorithm);
        security = WLanSecurity(authentication, cipher, cipher);
    }

    int32_t channel = 0;
    Array<WLanBeaconIE> elements;
    // The channel and elements come from the listing, filtered by this SSID and BSSID and without
    // logging; the first match is used.
    Array<WLanBeacon> listed = GetBssList(ssid, bssid, false);
    if (!listed.IsEmpty()) {
        const WLanBeacon& heard = listed[0];
        channel = heard.GetChannel();
        elements = heard.GetElements();
        WLanTypes heardPhy = heard.GetPhyTypes();
        // When the listing disagrees on band, the reported type is replaced: a heard a overrides a
        // type without a, and a heard b or g overrides one without them.
        if (heardPhy != phy) {
            if (!(phy & WLanType80211a) && (heardPhy & WLanType80211a)) {
                Trace(1, "The Adapter %1 reported the wrong 802.11 PHY Type, coercing to 802.11a", adapterId_);
                phy = WLanType80211a;
            } else if (!(phy & (WLanType80211b | WLanType80211g)) && (heardPhy & (WLanType80211b | WLanType80211g))) {
                Trace(1, "The Adapter %1 reported the wrong 802.11 PHY Type, coercing to 802.11b", adapterId_);
                phy = WLanType80211b;
            }
            // If the type is still unknown, the band of the heard channel decides between b and a.
            if (phy == 0 && channel != 0) {
                uint32_t band = FrequencyBand(ChannelToFrequency(static_cast<uint32_t>(channel)));
                if (band == 2400) {
                    Trace(1, "The Adapter %1 reported the wrong 802.11 PHY Type, coercing to 802.11b", adapterId_);
                    phy = WLanType80211b;
                } else if (band == 5000) {
                    Trace(1, "The Adapter %1 reported the wrong 802.11 PHY Type, coercing to 802.11a", adapterId_);
                    phy = WLanType80211a;
                }
            }
        }
    }
    if (phy == 0) Trace(1, "The Adapter %1 could not report the connected 802.11 PHY Type", adapterId_);
    Array<WLanSecurity> securities;
    securities.Append(security);
    return WLanBeacon(ssid, bssid, phy, securities, channel, signal, elements);
}

bool WLanInterface::Disconnect() { return WlanDisconnect(Client(), &guid_, nullptr) == ERROR_SUCCESS; }

bool WLanInterface::ConnectByName(const String& ssid) {
    if (ApiVersion() < 1 || ssid.IsEmpty()) return false;
    // The join goes by a stored profile whose name ProfileNameOfSsid gives. `name` holds the text
    // the parameters point at until Connect returns.
    String name = ProfileNameOfSsid(ssid);
    WLAN_CONNECTION_PARAMETERS parameters{wlan_connection_mode_profile, reinterpret_cast<LPCWSTR>(name.Units()),
                                          nullptr, nullptr, dot11_BSS_type_infrastructure, 0};
    return Connect(&parameters, ssid, Bssid());
}

bool WLanInterface::ConnectTemporary(const WLanConnectionProfile& profile) {
    // Temporary profiles need version 2. `document` keeps the XML alive for the whole call.
    if (ApiVersion() < 2 || !profile.IsValid()) return false;
    String document = profile.ToXml();
    if (document.IsEmpty()) return false;
    WLAN_CONNECTION_PARAMETERS parameters{wlan_connection_mode_temporary_profile,
                                          reinterpret_cast<LPCWSTR>(document.Units()), nullptr, nullptr,
                                          dot11_BSS_type_infrastructure, 0};
    return Connect(&parameters, profile.GetSsid(), Bssid());
}

bool WLanInterface::Connect(const WLAN_CONNECTION_PARAMETERS* parameters, const String& ssid, const Bssid& bssid) {
    if (!parameters || !parameters->strProfile) return false;
    WaitRecord record;
    record.guid = guid_;
    // The callback compares the SSID as raw bytes, so the name is converted to bytes once here.
    record.ssid = SsidBytes(ssid);
    DWORD status = WlanRegisterNotification(Client(), WLAN_NOTIFICATION_SOURCE_ACM, TRUE, &ConnectCallback, &record,
                                            nullptr, nullptr);
    bool registered = status == ERROR_SUCCESS;
    if (!registered) Trace(1, "Connect: WlanRegisterNotification failed with hr == %1", AsHresult(status));
    // Registering source NONE turns the client's notifications off. This must happen before
    // return, because the callback holds a pointer to the stack record.
    auto unregister = [&] {
        if (registered) {
            WlanRegisterNotification(Client(), WLAN_NOTIFICATION_SOURCE_NONE, TRUE, nullptr, nullptr, nullptr, nullptr);
            registered = false;
        }
    };
    status = WlanConnect(Client(), &guid_, parameters, nullptr);
    if (status != ERROR_SUCCESS) {
        Trace(1, "Connect: WlanConnect failed with hr == %1", AsHresult(status));
        unregister();
        return false;
    }
    const uint64_t start = Ticks();
    // Kept because unregister clears registered, and the check below needs to know whether a
    // notification was awaited.
    bool wasRegistered = registered;
    bool completed = false;
    if (registered) {
        completed = WaitFor(record, start, kConnectLimitMs);
        unregister();
    } else {
        // Without notifications there is a fixed pause, and the association poll below decides the
        // result.
        Sleep(kUnregisteredConnectSleepMs);
    }
    // With notifications, a time-out or a nonzero failure reason fails at once, without polling.
    if (wasRegistered && (!completed || record.reason.load() != 0)) return false;

    // Only the network asked for counts: the adapter may still (or again) be on another one.
    auto joined = [&](const WLanBeacon& beacon) {
        // A zero BSSID accepts any access point of the SSID.
        return !beacon.IsEmpty() && beacon.GetSsid() == ssid && (bssid.IsZero() || beacon.GetBssid() == bssid);
    };
    WLanBeacon beacon = GetConnectedBeacon();
    // The poll runs until the join shows, the limit since start passes, or the interface reports
    // not ready, disconnecting or disconnected.
    while (!joined(beacon) && Ticks() - start < kConnectLimitMs) {
        Sleep(kAssociationPollMs);
        DWORD size = 0;
        PVOID data = nullptr;
        if (WlanQueryInterface(Client(), &guid_, wlan_intf_opcode_interface_state, nullptr, &size, &data, nullptr) ==
                ERROR_SUCCESS &&
            data && size == sizeof(DWORD)) {
            DWORD state = *static_cast<DWORD*>(data);
            WlanFreeMemory(data);
            if (state == wlan_interface_state_not_ready || state == wlan_interface_state_disconnecting ||
                state == wlan_interface_state_disconnected) {
                break;
            }
            Trace(3, "Connect: wlan_interface_state == %1", static_cast<int>(state));
        } else if (data) {
            WlanFreeMemory(data);
        }
        beacon = GetConnectedBeacon();
    }
    return joined(beacon);
}

void WLanInterface::Scan(const String& ssid) {
    DOT11_SSID directed{};
    bool isDirected = false;
    if (ApiVersion() >= 2 && !ssid.IsEmpty()) {
        // The name's bytes, as the air carries it; a name of more than 32 bytes is no network's
        // name, so nothing is scanned for it.
        std::string bytes = SsidBytes(ssid);
        if (bytes.size() > static_cast<size_t>(kMaxSsidBytes)) return;
        directed.uSSIDLength = static_cast<ULONG>(bytes.size());
        std::memcpy(directed.ucSSID, bytes.data(), bytes.size());
        isDirected = true;
    }
    WaitRecord record;
    record.guid = guid_;
    // Before Vista, a scan list refresh also ends the wait (see ScanCallback).
    record.acceptListRefresh = System::OsKind() < System::kOsWindowsVista;
    bool registered = WlanRegisterNotification(Client(), WLAN_NOTIFICATION_SOURCE_ACM, TRUE, &ScanCallback, &record,
                                               nullptr, nullptr) == ERROR_SUCCESS;
    auto unregister = [&] {
        if (registered) {
            WlanRegisterNotification(Client(), WLAN_NOTIFICATION_SOURCE_NONE, TRUE, nullptr, nullptr, nullptr, nullptr);
        }
    };
    // If the scan cannot be started, notifications are turned off and nothing is waited for.
    if (WlanScan(Client(), &guid_, isDirected ? &directed : nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        unregister();
        return;
    }
    if (registered) {
        // The wait's result is ignored, so a scan that times out still lets the listing go ahead.
        // Without notifications the full limit is slept.
        WaitFor(record, Ticks(), kScanLimitMs);
        unregister();
    } else {
        Sleep(kScanLimitMs);
    }
}

Array<WLanBeacon> WLanInterface::ScanAndList(const String& ssid, const Bssid& bssid, bool cachedOnly) {
    // With cachedOnly set, the service's current list is read without a new scan; the listing is
    // always logged.
    if (!cachedOnly) Scan(ssid);
    return GetBssList(ssid, bssid, true);
}

WLanProfileList WLanInterface::ProfileList() { return WLanProfileList(&guid_, clientHandle_); }

// ---- ScanLog ----

ScanLog::ScanLog(const String& adapterId, int count, const String& ssid, const Bssid& bssid)
    : ssidFilter_(ssid), bssidFilter_(bssid) {
    // Adds one digit per factor of ten in the count, at most up to ten digits. For example, a
    // count of 250 adds two.
    for (int total = count; total >= 10 && digits_ < 10; total /= 10) ++digits_;
    Trace(3, "Adapter %1 beacon count: %2", adapterId, count);
    if (!ssid.IsEmpty() && !bssid.IsZero()) {
        Trace(3, "Filtering on SSID '%1' and BSSID '%2'", ssid, bssid.ToString());
    } else if (!ssid.IsEmpty()) {
        Trace(3, "Filtering on SSID '%1'", ssid);
    } else if (!bssid.IsZero()) {
        Trace(3, "Filtering on BSSID '%1'", bssid.ToString());
    }
    Trace(3, "-----------------------------------------------");
}

void ScanLog::Log(const String& ssid, const Bssid& bssid) {
    ++index_;
    char number[16];
    // The index is zero-padded to digits_ places. For example, with 3 places, index 7 prints as
    // "007".
    std::snprintf(number, sizeof number, "%0*d", digits_, index_);
    bool filtered = !ssidFilter_.IsEmpty() || !bssidFilter_.IsZero();
    // [MATCH] is shown only when some filter is set, so unfiltered listings mark nothing.
    bool match = filtered && Wanted(ssidFilter_, bssidFilter_, ssid, bssid);
    Trace(3, "[%1] - BSSID: %2 SSID: %3 %4", number, bssid.ToString(), ssid, match ? "[MATCH]" : "");
}

}  // namespace Sxi::Networking
