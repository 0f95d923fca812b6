/*
 * Implements a scanned Wi-Fi beacon as one shared record. The constructor either fills the record
 * or leaves the beacon empty, and every getter answers a zero value for an empty beacon. Frequency
 * and band are worked out from the stored channel through the WifiChannel helpers on each call.
 * SortBeacons orders a list by one key chosen in flags, and two further flags make the order
 * descending and stable.
 */
#include "sxi/core/net/WLanBeacon.h"

#include <algorithm>
#include <functional>

#include "sxi/core/WifiChannel.h"

namespace Sxi::Networking {

WLanBeacon::WLanBeacon(const String& ssid, const Bssid& bssid, WLanTypes phyTypes,
                       const Array<WLanSecurity>& securities, int32_t channel, uint8_t signal,
                       const Array<WLanBeaconIE>& elements) {
    // An SSID longer than 32 characters, a zero BSSID or an empty security list makes no record,
    // so the beacon is empty.
    if (ssid.Length() > 32 || bssid.IsZero() || securities.IsEmpty()) return;
    // Without PHY types, a type is guessed from the channel's band: band 2400 gives 802.11b and
    // band 5000 gives 802.11a. Channel 0, or a band that is neither, leaves the types 0.
    if (phyTypes == 0 && channel != 0) {
        uint32_t band = FrequencyBand(ChannelToFrequency(static_cast<uint32_t>(channel)));
        if (band == 2400) phyTypes = WLanType80211b;
        if (band == 5000) phyTypes = WLanType80211a;
    }
    record_.MakeNew();
    record_->securities = securities;
    record_->channel = channel;
    record_->ssid = ssid;
    record_->bssid = bssid;
    record_->signal = signal;
    record_->phyTypes = phyTypes;
    record_->elements = elements;
}

String WLanBeacon::GetSsid() const { return IsEmpty() ? String() : record_->ssid; }
Bssid WLanBeacon::GetBssid() const { return IsEmpty() ? Bssid() : record_->bssid; }
Array<WLanSecurity> WLanBeacon::GetSecurities() const {
    return IsEmpty() ? Array<WLanSecurity>() : record_->securities;
}
int32_t WLanBeacon::GetChannel() const { return IsEmpty() ? 0 : record_->channel; }
uint8_t WLanBeacon::GetSignal() const { return IsEmpty() ? 0 : record_->signal; }
WLanTypes WLanBeacon::GetPhyTypes() const { return IsEmpty() ? 0 : record_->phyTypes; }
Array<WLanBeaconIE> WLanBeacon::GetElements() const {
    return IsEmpty() ? Array<WLanBeaconIE>() : record_->elements;
}

// Worked out from the stored channel on each call; nothing is stored.
int WLanBeacon::GetFrequency() const {
    if (IsEmpty()) return 0;
    return static_cast<int>(ChannelToFrequency(static_cast<uint32_t>(record_->channel)));
}

bool WLanBeacon::Is24GHz() const { return FrequencyBand(static_cast<uint32_t>(GetFrequency())) == 2400; }
bool WLanBeacon::Is5GHz() const { return FrequencyBand(static_cast<uint32_t>(GetFrequency())) == 5000; }

void SortBeacons(Array<WLanBeacon>& beacons, int flags) {
    using Less = std::function<bool(const WLanBeacon&, const WLanBeacon&)>;
    Less less;
    // Masking off the descending and stable bits leaves the key. A value naming none of the four
    // keys takes the default branch, which only reverses the current order when descending is set.
    switch (flags & ~(kSortDescending | kSortStable)) {
    case kSortBySignal: less = [](const WLanBeacon& a, const WLanBeacon& b) { return a.GetSignal() < b.GetSignal(); }; break;
    case kSortBySsid: less = [](const WLanBeacon& a, const WLanBeacon& b) { return a.GetSsid() < b.GetSsid(); }; break;
    // Compare answers above 0 when the left address is smaller, so this sorts in ascending byte
    // order.
    case kSortByBssid:
        // Byte-wise: Compare answers 1 when the left address is the smaller one.
        less = [](const WLanBeacon& a, const WLanBeacon& b) { return MacAddress::Compare(a.GetBssid(), b.GetBssid()) > 0; };
        break;
    case kSortByChannel:
        less = [](const WLanBeacon& a, const WLanBeacon& b) { return a.GetChannel() < b.GetChannel(); };
        break;
    default:
        if (flags & kSortDescending) std::reverse(beacons.Begin(), beacons.End());
        return;
    }
    Less before = less;
    // Descending swaps the arguments instead of reversing the sorted result, so a stable sort
    // still keeps equal beacons in their original order.
    if (flags & kSortDescending) before = [less](const WLanBeacon& a, const WLanBeacon& b) { return less(b, a); };
    if (flags & kSortStable)
        std::stable_sort(beacons.Begin(), beacons.End(), before);
    else
        std::sort(beacons.Begin(), beacons.End(), before);
}

Array<WLanBeacon> SortBeacons(const Array<WLanBeacon>& beacons, int flags) {
    // Builds a new array from the input's vector, sorts it in place with the same flags and
    // returns it.
    Array<WLanBeacon> sorted(beacons.Vector());
    SortBeacons(sorted, flags);
    return sorted;
}

}  // namespace Sxi::Networking
