// The 802.11 objects of a wireless adapter's driver (host/win/ndisoid.h).
#include "host/win/ndisoid.h"

#include <algorithm>
#include <cstring>

#include "host/sim/Network.h"
#include "host/sim/RawScanLists.h"
#include "host/win/inject.h"
#include "host/win/wlan.internal.h"

namespace hostwin {

namespace {

// Copies the raw bytes of `value` into `bytes` starting at `at`, with no bounds check, so the
// caller must size the string so that `at + sizeof value` fits.
template <class T>
void Put(std::string& bytes, size_t at, const T& value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Whether a test asked for this kind of broken record.
bool Broken(const char* point) { return sim::Machine::Current().failures().Take(point).has_value(); }

// Builds the capability record in a zero-filled string: the header up to the pairs array, then one
// entry per pair from wlan::SecurityPairs. NoOfPMKIDs is never written and stays 0.
std::string Capability(const std::vector<sim::WifiSecurity>& securities) {
    std::vector<NDIS_802_11_AUTHENTICATION_ENCRYPTION> pairs;
    for (const wlan::SecurityPair& pair : wlan::SecurityPairs(securities))
        pairs.push_back({static_cast<NDIS_802_11_AUTHENTICATION_MODE>(pair.ndisMode),
                         static_cast<NDIS_802_11_ENCRYPTION_STATUS>(pair.ndisStatus)});
    // Each pair holds two 32-bit enums, so 8 bytes; with the pairs starting at 16, three pairs
    // make 16 + 3 × 8 = 40 bytes.
    size_t size = offsetof(NDIS_802_11_CAPABILITY, AuthenticationEncryptionSupported) +
                  pairs.size() * sizeof(NDIS_802_11_AUTHENTICATION_ENCRYPTION);
    std::string bytes(size, '\0');
    Put<ULONG>(bytes, offsetof(NDIS_802_11_CAPABILITY, Length), static_cast<ULONG>(size));
    Put<ULONG>(bytes, offsetof(NDIS_802_11_CAPABILITY, Version), 2);
    // The hugeCount switch changes only the count field; the bytes still hold exactly
    // `pairs.size()` entries.
    ULONG count = Broken("OID_802_11_CAPABILITY:hugeCount") ? 0x7FFFFFFF : static_cast<ULONG>(pairs.size());
    Put<ULONG>(bytes, offsetof(NDIS_802_11_CAPABILITY, NoOfAuthEncryptPairsSupported), count);
    for (size_t i = 0; i < pairs.size(); ++i)
        Put(bytes, offsetof(NDIS_802_11_CAPABILITY, AuthenticationEncryptionSupported) + i * sizeof pairs[i], pairs[i]);
    return bytes;
}

// One extended BSSID record for an access point, as heard by the adapter `adapterId`: the head,
// then the 12 fixed beacon bytes, then the beacon's elements.
std::string Record(const sim::AccessPoint& point, const std::string& adapterId) {
    std::string elements = sim::BeaconElements(point);
    size_t ieLength = sizeof(NDIS_802_11_FIXED_IEs) + elements.size();
    // Rounds up to a multiple of 4. For example, elements of 30 bytes give 116 + 12 + 30 = 158,
    // then (158 + 3) & ~3 = 160. The padding bytes stay zero.
    size_t length = (offsetof(NDIS_WLAN_BSSID_EX, IEs) + ieLength + 3) & ~size_t{3};
    std::string bytes(length, '\0');
    NDIS_WLAN_BSSID_EX head{};
    head.Length = static_cast<ULONG>(length);
    std::memcpy(head.MacAddress, point.bssid.data(), 6);
    // SSIDs longer than the 32-byte field are cut to 32 bytes.
    head.Ssid.SsidLength = static_cast<ULONG>(std::min<size_t>(point.ssid.size(), 32));
    std::memcpy(head.Ssid.Ssid, point.ssid.data(), head.Ssid.SsidLength);
    head.Privacy = point.security != sim::WifiSecurity::Open ? 1 : 0;
    head.Rssi = wlan::RssiOf(point.SignalFor(adapterId));
    uint32_t phy = point.Phy();
    // A 5 GHz channel wins over the phy bits; otherwise a G or N bit gives OFDM24, and anything
    // else gives DS.
    head.NetworkTypeInUse = sim::Is5GHzChannel(point.channel) ? Ndis802_11OFDM5
                            : phy & (sim::kPhyG | sim::kPhyN) ? Ndis802_11OFDM24
                                                               : Ndis802_11DS;
    head.Configuration.Length = sizeof(NDIS_802_11_CONFIGURATION);
    head.Configuration.BeaconPeriod = 100;
    // Megahertz times 1000 gives kHz; for example, 2412 becomes 2412000.
    head.Configuration.DSConfig = sim::ChannelFrequencyMhz(point.channel) * 1000;
    head.InfrastructureMode = Ndis802_11Infrastructure;
    const uint8_t rates[] = {0x82, 0x84, 0x8B, 0x96, 0x0C, 0x12, 0x18, 0x24};
    // The eight rate bytes fill half of the 16-byte field; the rest stays zero.
    std::memcpy(head.SupportedRates, rates, sizeof rates);
    head.IELength = static_cast<ULONG>(ieLength);
    // Only the head up to IEs is copied, so the placeholder IEs byte and any trailing struct
    // padding cannot overwrite the fixed bytes written next.
    std::memcpy(bytes.data(), &head, offsetof(NDIS_WLAN_BSSID_EX, IEs));
    NDIS_802_11_FIXED_IEs fixed{};
    fixed.BeaconInterval = 100;
    fixed.Capabilities = wlan::BeaconCapabilities(point);
    // The timestamp stays zero. The elements follow the fixed bytes directly, at 116 + 12.
    Put(bytes, offsetof(NDIS_WLAN_BSSID_EX, IEs), fixed);
    std::memcpy(bytes.data() + offsetof(NDIS_WLAN_BSSID_EX, IEs) + sizeof fixed, elements.data(), elements.size());
    return bytes;
}

// Builds the list: a 4-byte count, then each record appended in the order heard. Each record is
// already a multiple of 4, so no padding is added between records.
std::string BssidList(const std::vector<sim::AccessPoint>& heard, const std::string& adapterId) {
    std::string bytes(sizeof(ULONG), '\0');
    ULONG count = Broken("OID_802_11_BSSID_LIST:hugeCount") ? 0x7FFFFFFF : static_cast<ULONG>(heard.size());
    Put(bytes, 0, count);
    for (size_t i = 0; i < heard.size(); ++i) {
        std::string record = Record(heard[i], adapterId);
        // The broken-record switches are checked only when there is a first record, so an empty
        // list never consults them.
        if (i == 0) {
            if (Broken("OID_802_11_BSSID_LIST:zeroLength")) Put<ULONG>(record, 0, 0);
            if (Broken("OID_802_11_BSSID_LIST:overlong")) Put<ULONG>(record, 0, 0x00100000);
            // The element length is set to the whole record's size, which is more than the room
            // left after offset 116.
            if (Broken("OID_802_11_BSSID_LIST:ieOverrun"))
                Put<ULONG>(record, offsetof(NDIS_WLAN_BSSID_EX, IELength), static_cast<ULONG>(record.size()));
        }
        bytes += record;
    }
    return bytes;
}

}  // namespace

// Only wireless adapters answer. Objects other than these two give nothing, and the caller turns
// that into its own error.
std::optional<std::string> WirelessOidBytes(const sim::SimAdapter& adapter, DWORD oid) {
    if (adapter.kind != sim::AdapterKind::Wireless) return std::nullopt;
    sim::Wlan& service = wlan::Service();
    if (oid == OID_802_11_CAPABILITY) return Capability(service.Config(adapter.id).securities);
    if (oid == OID_802_11_BSSID_LIST) {
        // A raw list stored for this adapter is returned unchanged, in place of the list built
        // from what the service heard.
        if (auto raw = sim::Machine::Current().State<sim::RawScanLists>().Find(adapter.id)) return raw;
        return BssidList(service.Heard(adapter.id), adapter.id);
    }
    return std::nullopt;
}

}  // namespace hostwin
