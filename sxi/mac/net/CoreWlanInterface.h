#pragma once
// Sxi::Networking::CoreWlanInterface: one adapter's CoreWLAN interface for the length of one back-end
// operation (radio, bands, scans, association, the current network, joining a profile), and
// ScannedNetwork, one scan result as the portable model sees it. Both switch on the generation the
// library record selects; outside the CoreWLAN generations they answer their failure values.
// Every object they hand out is autoreleased: callers run inside an autorelease pool. Mac-only.
#include "host/mac/CoreWLAN.h"
#include "sxi/core/Array.h"
#include "sxi/core/String.h"
#include "sxi/core/net/WLanBeacon.h"
#include "sxi/core/net/WLanConnectionProfile.h"
#include "sxi/mac/net/CoreWlanLibrary.h"
#include "sxi/mac/net/MacWifiCodes.h"

namespace Sxi::Networking {

// One scan result: a CoreWLAN network object, or (Mac OS X 10.5) a dictionary of the airport
// tool's scan output.
class ScannedNetwork {
public:
    ScannedNetwork(const NSObject* native, const CoreWlanLibrary* library) : native_(native), library_(library) {}

    String Ssid() const;
    Bssid GetBssid() const;
    unsigned Channel() const;
    int Band() const;  // 2400, 5000 or 0
    uint8_t SignalQuality() const;
    WLanTypes Types();
    const Array<WLanBeaconIE>& InformationElements();
    void SecurityCode(Array<WLanSecurity>& securities);
    bool SupportsSecurity(const WLanSecurity& security);
    bool AcceptsKey(const String& key);
    WLanBeacon ToBeacon();

private:
    int Code();
    const CWNetwork* Network() const;
    // The airport tool's dictionary of a scan in the dictionary generation.
    CFDictionaryRef Dictionary() const;
    const NSObject* native_;
    const CoreWlanLibrary* library_;
    Array<WLanBeaconIE> elements_;
};

// The security code of a network's RSN and WPA elements (the unknown code when they name none).
int CWSecurityFromInformationElements(const Array<WLanBeaconIE>& elements, bool privacy, bool wep);
// Whether a channel object (an NSNumber or a CWChannel) lies in the band (2400 or 5000).
bool ChannelInBand(const NSObject* channel, int band);
// "<00:1a:..>" or "00:1a:...": six groups of hexadecimal digits; anything else the zero BSSID.
Bssid BssidFromText(const String& text);

class CoreWlanInterface {
public:
    CoreWlanInterface(const String& adapterId, const CoreWlanLibrary* library);

    const String& AdapterId() const { return adapterId_; }
    const CoreWlanLibrary* Library() const { return library_; }
    WifiGeneration Generation() const { return GenerationOf(library_); }
    CWInterface* Interface() const { return interface_; }

    bool IsPoweredOn() const;
    void SetPower(bool on);
    const NSArray* SupportedChannels() const;
    bool SupportsBand(int band) const;
    bool Disassociate();
    const NSArray* Scan(const String& ssid, bool useCache);
    bool ScanBeacons(const String& ssid, const Bssid& filter, bool useCache, Array<WLanBeacon>& beacons);
    bool Associate(const CWNetwork* network, const NSString* key);
    WLanBeacon GetConnectedBeacon() const;
    bool ConnectToProfile(const WLanConnectionProfile& profile);

private:
    bool IsCoreWlan() const;
    String adapterId_;
    const CoreWlanLibrary* library_;
    CWInterface* interface_ = nullptr;
};

}  // namespace Sxi::Networking
