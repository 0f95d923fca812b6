/*
 * Wraps one access point that a scan found, together with the adapter's signal quality for it, and
 * answers both CoreWLAN generations' queries from that copy: text and typed values for the second
 * generation, NSNumber and NSData values for the first. Each accessor derives its value when
 * asked, from the stored point, through the shared numbering helpers. Every object it hands back
 * is autoreleased. The class registers itself with the run-time class table while statics are
 * initialized.
 */
#include "host/mac/CWNetwork.h"

#include "host/mac/CoreWlanSupport.h"
#include "host/sim/AirBeacon.h"

using namespace hostmac::corewlan;

const objc_class CWNetwork::kClass{"CWNetwork", kFramework,
                                   [](const NSObject* object) { return dynamic_cast<const CWNetwork*>(object) != nullptr; }};

namespace {

// Registration happens as a side effect of initializing this constant at load time; the comma
// expression yields true only so there is something to store.
[[maybe_unused]] const bool networkRegistered = (hostmac::RegisterClass(&CWNetwork::kClass), true);

// Autoreleases an object and returns it, so each accessor can make and hand back its value in one
// expression.
template <class T>
const T* AutoreleasedNetworkValue(const T* object) {
    object->autorelease();
    return object;
}

// First-generation numbers are 32-bit integers, which is enough for values such as channel 11 or
// an RSSI of -63.
const NSNumber* NetworkNumber(int64_t value) { return AutoreleasedNetworkValue(NSNumber::MakeInteger(value, kCFNumberSInt32Type)); }

}  // namespace

CWNetwork* CWNetwork::Make(const sim::AccessPoint& point, int quality) {
    CWNetwork* network = new CWNetwork(point, quality);
    network->autorelease();
    return network;
}

// An empty SSID yields nil rather than an empty string.
const NSString* CWNetwork::ssid() const { return point_.ssid.empty() ? nullptr : String(point_.ssid); }
const NSString* CWNetwork::bssid() const { return String(BssidText(point_.bssid)); }
const CWChannel* CWNetwork::wlanChannel() const { return CWChannel::Make(point_.channel); }
NSInteger CWNetwork::rssiValue() const { return Rssi(quality_); }

BOOL CWNetwork::supportsPHYMode(NSInteger mode) const {
    // The index is the second-generation mode number (1 a, 2 b, 3 g, 4 n), and the range check
    // keeps slot 0 from being read. Example: mode 3 on a b/g point tests kPhyG and gives YES,
    // while mode 5 gives NO without indexing.
    static const uint32_t bits[] = {0, sim::kPhyA, sim::kPhyB, sim::kPhyG, sim::kPhyN};
    return mode >= 1 && mode <= 4 && (point_.Phy() & bits[mode]) != 0;
}

BOOL CWNetwork::supportsSecurity(NSInteger code) const {
    const int own = SecurityCode(point_.security);
    if (code == own) return YES;
    // A network of both WPA generations also takes either one alone.
    if (own == 3) return code == 2 || code == 4;
    return NO;
}

const NSData* CWNetwork::informationElementData() const { return AutoreleasedNetworkValue(NSData::Make(sim::BeaconElements(point_))); }

const NSData* CWNetwork::bssidData() const {
    return AutoreleasedNetworkValue(NSData::Make(std::string(point_.bssid.begin(), point_.bssid.end())));
}
const NSNumber* CWNetwork::channel() const { return NetworkNumber(point_.channel); }
const NSNumber* CWNetwork::rssi() const { return NetworkNumber(Rssi(quality_)); }
// BestPhyMode counts from a=1, and the first generation counts from 0, hence the minus one: an n
// point reports 3, and a point with no PHY bits reports -1.
const NSNumber* CWNetwork::phyMode() const { return NetworkNumber(BestPhyMode(point_.Phy()) - 1); }
const NSNumber* CWNetwork::securityMode() const { return NetworkNumber(SecurityMode(point_.security)); }
