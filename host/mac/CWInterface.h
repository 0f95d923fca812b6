#pragma once
// CWInterface: a Wi-Fi interface of the machine by its BSD name, over the machine's air and
// wireless service (host/sim/Wlan.h), with the selectors of both CoreWLAN generations. Scans take
// the service's scan time and an association the access point's time on the machine's clock, and
// an association returns once the adapter has its lease from the network's segment (or has given
// up waiting for one). The configuration is the interface's remembered networks of the network
// preferences (host/sim/MacWifiStore.h).
//
// Failure switches: "CWInterface:setPower", "CWInterface:scan", "CWInterface:associate",
// "CWInterface:commitConfiguration" (an NSError each) and "CWInterface:configuration-changed"
// (a read of the configuration finds that something else, as auto-join does, remembered the
// network "Interloper" a moment before).
#include "host/mac/types.h"

#include <string>

#include "host/mac/CFArray.h"
#include "host/mac/CFDictionary.h"
#include "host/mac/CWChannel.h"
#include "host/mac/CWConfiguration.h"
#include "host/mac/CWNetwork.h"
#include "host/mac/NSError.h"
#include "host/mac/NSSet.h"
#include "host/mac/ObjcClasses.h"

// The keys of the first generation's scan and association parameters (exported by the framework).
extern const NSString* const kCWScanKeyMerge;
extern const NSString* const kCWScanKeySSID;
extern const NSString* const kCWScanKeyScanType;
extern const NSString* const kCWAssocKeyPassphrase;

class CWInterface : public NSObject {
public:
    static const objc_class kClass;
    // The interface of a Wi-Fi adapter with that BSD name (autoreleased), or nil.
    static CWInterface* interfaceWithName(const NSString* name);

    const NSString* interfaceName() const;

    // ---- Power ----
    BOOL powerOn() const;  // second generation
    BOOL power() const;    // first generation
    BOOL setPower(BOOL on, NSError** error);

    // ---- What it can do ----
    const NSSet* supportedWLANChannels() const;  // CWChannel objects
    const NSArray* supportedChannels() const;    // NSNumber channel numbers (first generation)
    const NSArray* supportedPHYModes() const;    // NSNumber, first-generation numbering
    BOOL supportsWEP() const;
    BOOL supportsWPA() const;
    BOOL supportsWPA2() const;
    BOOL supportsAES_CCM() const;
    BOOL supportsTKIP() const;

    // ---- Scans ----
    const NSSet* scanForNetworksWithSSID(const NSData* ssid, NSError** error);
    const NSSet* scanForNetworksWithName(const NSString* name, NSError** error);
    // The networks of the last scan, without scanning.
    const NSSet* cachedScanResults() const;
    // First generation: parameters by the kCWScanKey keys; scan type 2 answers the cached results.
    const NSArray* scanForNetworksWithParameters(const NSDictionary* parameters, NSError** error);

    // ---- Association ----
    BOOL associateToNetwork(const CWNetwork* network, const NSString* password, NSError** error);
    BOOL associateToNetwork(const CWNetwork* network, const NSDictionary* parameters, NSError** error);
    void disassociate();

    // ---- The current network (nil, 0 when not associated) ----
    const NSString* ssid() const;
    const NSString* bssid() const;
    const CWChannel* wlanChannel() const;
    NSInteger rssiValue() const;
    NSInteger activePHYMode() const;
    NSInteger security() const;
    const NSData* bssidData() const;
    const NSNumber* channel() const;
    const NSNumber* rssi() const;
    const NSNumber* phyMode() const;
    const NSNumber* securityMode() const;

    // ---- Remembered networks (second generation) ----
    // A snapshot of the stored configuration (autoreleased), nil without an interface configuration.
    const CWConfiguration* configuration() const;
    BOOL commitConfiguration(const CWConfiguration* configuration, const NSObject* authorization, NSError** error);

private:
    CWInterface(std::string bsdName, std::string adapterId) : bsdName_(std::move(bsdName)), adapterId_(std::move(adapterId)) {}
    const NSSet* Scan(const std::string* ssid, NSError** error);
    BOOL Associate(const CWNetwork* network, const NSString* password, NSError** error);

    std::string bsdName_;
    std::string adapterId_;
};
