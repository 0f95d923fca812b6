#pragma once
// Sxi::Networking::WLanBeacon: one scanned network: its securities, channel, SSID, BSSID, signal
// quality, PHY kinds and the information elements of its beacon. A handle to one shared record
// that never changes; a beacon without a record is the empty beacon.
#include <cstdint>

#include "sxi/core/Array.h"
#include "sxi/core/RefCounted.h"
#include "sxi/core/String.h"
#include "sxi/core/net/WLanBeaconIE.h"
#include "sxi/core/net/WLanSecurity.h"

namespace Sxi::Networking {

class WLanBeacon {
public:
    WLanBeacon() = default;
    // Stays empty when the SSID is longer than 32 units, the BSSID is all zero or there is no
    // security. A PHY mask of 0 with a known channel becomes 802.11b (2.4 GHz) or 802.11a (5 GHz).
    WLanBeacon(const String& ssid, const Bssid& bssid, WLanTypes phyTypes, const Array<WLanSecurity>& securities,
               int32_t channel, uint8_t signal, const Array<WLanBeaconIE>& elements);

    bool IsEmpty() const { return record_.IsNull(); }

    // The empty value of each for the empty beacon.
    String GetSsid() const;
    Bssid GetBssid() const;
    Array<WLanSecurity> GetSecurities() const;
    int32_t GetChannel() const;
    uint8_t GetSignal() const;  // 0 (none) to 255 (strongest)
    WLanTypes GetPhyTypes() const;
    Array<WLanBeaconIE> GetElements() const;

    // The channel's centre frequency in MHz (0 when unknown), and its band.
    int GetFrequency() const;
    bool Is24GHz() const;
    bool Is5GHz() const;

private:
    struct Record {
        Array<WLanSecurity> securities;
        int32_t channel = 0;
        String ssid;
        Bssid bssid;
        uint8_t signal = 0;
        WLanTypes phyTypes = 0;
        Array<WLanBeaconIE> elements;
    };
    RefCounted<Record> record_;
};

// Sort flags: an order bit, a stability bit and one key.
constexpr int kSortDescending = 0x1;
constexpr int kSortStable = 0x8000;
constexpr int kSortBySignal = 2;
constexpr int kSortBySsid = 4;
constexpr int kSortByBssid = 6;
constexpr int kSortByChannel = 8;

// Sorts by the key (ascending, or descending with kSortDescending; stable with kSortStable). With
// any other key the beacons are only reversed when kSortDescending is set.
void SortBeacons(Array<WLanBeacon>& beacons, int flags);
Array<WLanBeacon> SortBeacons(const Array<WLanBeacon>& beacons, int flags);

}  // namespace Sxi::Networking
