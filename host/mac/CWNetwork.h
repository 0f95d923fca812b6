#pragma once
// CWNetwork: one access point a scan found, as both CoreWLAN generations describe it. The second
// generation's selectors: ssid, bssid (text), wlanChannel, rssiValue, supportsPHYMode:,
// supportsSecurity:, informationElementData; the first's: bssidData, channel, rssi, phyMode,
// securityMode, ieData (NSNumber and NSData values).
#include "host/mac/types.h"

#include "host/mac/CFData.h"
#include "host/mac/CFNumber.h"
#include "host/mac/CWChannel.h"
#include "host/mac/NSObject.h"
#include "host/mac/ObjcClasses.h"
#include "host/sim/Air.h"

class CWNetwork : public NSObject {
public:
    // Autoreleased; the adapter's signal of the access point.
    static CWNetwork* Make(const sim::AccessPoint& point, int quality);
    static const objc_class kClass;

    const NSString* ssid() const;  // nil for a hidden network found without its name
    const NSString* bssid() const;
    const CWChannel* wlanChannel() const;
    NSInteger rssiValue() const;
    BOOL supportsPHYMode(NSInteger mode) const;
    BOOL supportsSecurity(NSInteger code) const;
    const NSData* informationElementData() const;

    const NSData* bssidData() const;
    const NSNumber* channel() const;
    const NSNumber* rssi() const;
    const NSNumber* phyMode() const;
    const NSNumber* securityMode() const;
    const NSData* ieData() const { return informationElementData(); }

    // What the stand-in joins.
    const sim::AccessPoint& Point() const { return point_; }

private:
    CWNetwork(const sim::AccessPoint& point, int quality) : point_(point), quality_(quality) {}
    sim::AccessPoint point_;
    int quality_;
};
