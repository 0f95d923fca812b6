/*
 * Reads Wi-Fi networks and the interface through whichever API generation GenerationOf reports for
 * the loaded library: dictionaries for the Dictionary generation, and CWNetwork and CWInterface
 * calls for CoreWlan1 and CoreWlan2. ScannedNetwork wraps one scan result and derives its SSID,
 * BSSID, channel, band, signal quality, PHY types and a numeric security code, caching the parsed
 * information elements in elements_; ToBeacon gathers these into a WLanBeacon. CoreWlanInterface
 * finds the CWInterface for a service's BSD name, then scans, associates and reports the current
 * association. ConnectToProfile combines Scan, the security checks of ScannedNetwork, Associate
 * and GetConnectedBeacon to join a profile's network.
 */
#include "sxi/mac/net/CoreWlanInterface.h"

#include <algorithm>
#include <cstdint>

#include "sxi/core/Trace.h"
#include "sxi/core/WifiChannel.h"
#include "sxi/mac/net/MacServices.h"
#include "sxi/mac/system/CFHolder.h"
#include "sxi/mac/system/Keychain.h"

namespace Sxi::Networking {

namespace {

using MacOsX::CFHolder;
// The number of scans ConnectToProfile tries before giving up; only the first of them may come
// from the cache.
constexpr int kJoinScans = 5;

String Text(const NSString* text) { return text ? MacOsX::FromCFString(text) : String(); }

String Describe(const NSError* error) { return error ? Text(error->description()) : String("(none)"); }

// The CF string is autoreleased so that callers can pass it to the framework without releasing it;
// it stays valid until the enclosing pool drains.
const NSString* Autoreleased(const String& text) {
    CFStringRef made = MacOsX::CreateCFString(text);
    made->autorelease();
    return made;
}

// Maps a channel number to 2400, 5000 or 0 by its frequency; a channel of 0 or below gives
// frequency 0 and so band 0.
int BandOfChannelNumber(int channel) {
    const int frequency = channel > 0 ? static_cast<int>(ChannelToFrequency(static_cast<uint32_t>(channel))) : 0;
    if (frequency >= 2400 && frequency <= 2500) return 2400;
    if (frequency >= 4900 && frequency <= 5900) return 5000;
    return 0;
}

// A number's value as an int: outside input may hold anything, so values beyond an int's range are
// brought to its ends and a float that is no number gives 0.
int IntOf(const NSNumber* number) {
    if (!number) return 0;
    if (number->IsFloat()) {
        const double value = number->Real();
        // NaN is the only value that is unequal to itself.
        if (!(value == value)) return 0;
        // Example: 3.0e10 is clamped to INT32_MAX before the cast, so the conversion never sees a
        // value out of range.
        return static_cast<int>(std::clamp(value, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
    }
    return static_cast<int>(std::clamp<int64_t>(number->Integer(), INT32_MIN, INT32_MAX));
}
// Values that are not numbers, and null, give 0.
int IntOf(const NSObject* value) { return IntOf(dynamic_cast<const NSNumber*>(value)); }

// A key object the framework exports, or null.
const NSString* FrameworkKey(const CoreWlanLibrary* library, const char* name) {
    void* address = CoreWlanSymbol(library, name);
    // The exported symbol is the address of the pointer to the key object, so it is dereferenced
    // once.
    return address ? *static_cast<const NSString* const*>(address) : nullptr;
}

bool IsHexDigits(const String& key) {
    for (int i = 0; i < key.Length(); ++i) {
        char16_t c = key[i];
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
    }
    return true;
}

bool IsPrintableAscii(const String& key) {
    for (int i = 0; i < key.Length(); ++i)
        if (key[i] < 0x20 || key[i] > 0x7E) return false;
    return true;
}

}  // namespace

Bssid BssidFromText(const String& text) {
    String rest = text;
    // Brackets are optional and each group is one or two hex digits: "<0:1b:63:a:b:c>" gives 00 1b
    // 63 0a 0b 0c. Five or seven groups, an empty group or a three-digit group give the zero
    // BSSID.
    if (rest.StartsWith(String("<"))) rest = rest.Mid(1);
    if (rest.EndsWith(String(">"))) rest = rest.Mid(0, rest.Length() - 1);
    Array<String> groups = rest.Split(':');
    if (groups.Count() != 6) return Bssid();
    uint8_t bytes[6];
    for (uint32_t i = 0; i < 6; ++i) {
        const String& group = groups[i];
        if (group.IsEmpty() || group.Length() > 2 || !IsHexDigits(group)) return Bssid();
        int value = 0;
        for (int32_t k = 0; k < group.Length(); ++k) {
            const char16_t c = group[k];
            // OR-ing with 0x20 lowers A-F, so one formula serves both cases.
            value = value * 16 + (c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10);
        }
        bytes[i] = static_cast<uint8_t>(value);
    }
    return Bssid(bytes);
}

bool ChannelInBand(const NSObject* channel, int band) {
    if (!channel) return false;
    // A bare number is read as a channel number. A CWChannel is judged by channelBand, where 1
    // stands for 2400 and 2 for 5000. Anything else lies in no band.
    if (auto* number = dynamic_cast<const NSNumber*>(channel)) return BandOfChannelNumber(IntOf(number)) == band;
    Class channelClass = NSClassFromString(CFSTR("CWChannel"));
    if (!isKindOfClass(channel, channelClass)) return false;
    const NSInteger channelBand = static_cast<const CWChannel*>(channel)->channelBand();
    return (band == 2400 && channelBand == 1) || (band == 5000 && channelBand == 2);
}

int CWSecurityFromInformationElements(const Array<WLanBeaconIE>& elements, bool privacy, bool wep) {
    // Without privacy the code is 0, and with WEP it is 1, before any element is looked at.
    if (!privacy) return 0;
    if (wep) return 1;
    int code = kUnknownSecurityCode;
    for (const WLanBeaconIE& element : elements) {
        if (!element.IsSecurityElement()) continue;
        for (const WLanSecurity& security : element.GetSecurities()) {
            const int found = CWSecurityFromWLanSecurity(security);
            if (found == kUnknownSecurityCode) continue;
            // The first known code found is kept. Only a later code that completes one of the
            // pairs 2/4 or 7/9 changes the answer, to 3 or 8 respectively, and that ends the
            // search.
            if (code == kUnknownSecurityCode) {
                code = found;
                continue;
            }
            if ((code == 2 && found == 4) || (code == 4 && found == 2)) return 3;
            if ((code == 7 && found == 9) || (code == 9 && found == 7)) return 8;
        }
    }
    return code;
}

// ---- ScannedNetwork ----

namespace {

// The key string is made for each lookup and released with the holder. The value returned belongs
// to the dictionary and is not retained, so it lives only as long as the dictionary does.
const NSObject* ValueOf(CFDictionaryRef dictionary, const char* key) {
    if (!dictionary) return nullptr;
    CFHolder name = CFHolder::Adopt(MacOsX::CreateCFString(String(key)));
    return static_cast<const NSObject*>(CFDictionaryGetValue(dictionary, name.Get()));
}

const NSNumber* NumberIn(CFDictionaryRef dictionary, const char* key) { return dynamic_cast<const NSNumber*>(ValueOf(dictionary, key)); }

String TextIn(CFDictionaryRef dictionary, const char* key) {
    auto* text = dynamic_cast<const NSString*>(ValueOf(dictionary, key));
    return text ? MacOsX::FromCFString(text) : String();
}

// The selectors of a list of an element dictionary ("WPA_IE" with "IE_KEY_WPA_AUTHSELS"...).
const NSArray* SelectorsIn(CFDictionaryRef dictionary, const char* element, const char* list) {
    auto* inner = dynamic_cast<const NSDictionary*>(ValueOf(dictionary, element));
    return inner ? dynamic_cast<const NSArray*>(ValueOf(inner, list)) : nullptr;
}

}  // namespace

CFDictionaryRef ScannedNetwork::Dictionary() const {
    // Null unless the library is of the Dictionary generation and the native object really is a
    // CFDictionary; in every other case the accessors fall through to Network().
    if (GenerationOf(library_) != WifiGeneration::Dictionary || !native_) return nullptr;
    return CFGetTypeID(native_) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(native_) : nullptr;
}

const CWNetwork* ScannedNetwork::Network() const {
    const WifiGeneration generation = GenerationOf(library_);
    if (generation != WifiGeneration::CoreWlan1 && generation != WifiGeneration::CoreWlan2) return nullptr;
    // A native object of the wrong class gives null rather than a mistyped pointer.
    return isKindOfClass(native_, NSClassFromString(CFSTR("CWNetwork"))) ? static_cast<const CWNetwork*>(native_) : nullptr;
}

String ScannedNetwork::Ssid() const {
    if (CFDictionaryRef dictionary = Dictionary()) return TextIn(dictionary, "SSID_STR");
    const CWNetwork* network = Network();
    return network ? Text(network->ssid()) : String();
}

Bssid ScannedNetwork::GetBssid() const {
    if (CFDictionaryRef dictionary = Dictionary()) return BssidFromText(TextIn(dictionary, "BSSID"));
    const CWNetwork* network = Network();
    if (!network) return Bssid();
    // CoreWlan2 reports the BSSID as text; CoreWlan1 reports it as raw data, accepted only when it
    // is exactly 6 bytes long.
    if (GenerationOf(library_) == WifiGeneration::CoreWlan2) return BssidFromText(Text(network->bssid()));
    const NSData* data = network->bssidData();
    return data && data->length() == 6 ? Bssid(static_cast<const uint8_t*>(data->bytes())) : Bssid();
}

unsigned ScannedNetwork::Channel() const {
    if (CFDictionaryRef dictionary = Dictionary()) {
        const int channel = IntOf(NumberIn(dictionary, "CHANNEL"));
        // Zero, negative and missing channels give 0.
        return channel > 0 ? static_cast<unsigned>(channel) : 0;
    }
    const CWNetwork* network = Network();
    if (!network) return 0;
    if (GenerationOf(library_) == WifiGeneration::CoreWlan2) {
        const CWChannel* channel = network->wlanChannel();
        return channel ? static_cast<unsigned>(channel->channelNumber()) : 0;
    }
    return static_cast<unsigned>(IntOf(network->channel()));
}

int ScannedNetwork::Band() const {
    // The dictionary form has only a channel number, so its band follows from that number; the
    // object forms ask the channel object instead.
    if (Dictionary()) return BandOfChannelNumber(static_cast<int>(Channel()));
    const CWNetwork* network = Network();
    if (!network) return 0;
    const NSObject* channel = GenerationOf(library_) == WifiGeneration::CoreWlan2
                                  ? static_cast<const NSObject*>(network->wlanChannel())
                                  : static_cast<const NSObject*>(network->channel());
    if (ChannelInBand(channel, 2400)) return 2400;
    if (ChannelInBand(channel, 5000)) return 5000;
    return 0;
}

uint8_t ScannedNetwork::SignalQuality() const {
    if (CFDictionaryRef dictionary = Dictionary()) return SignalQualityFromRssi(IntOf(NumberIn(dictionary, "RSSI")));
    const CWNetwork* network = Network();
    if (!network) return 0;
    if (GenerationOf(library_) == WifiGeneration::CoreWlan2) return SignalQualityFromRssi(static_cast<int>(network->rssiValue()));
    return SignalQualityFromRssi(IntOf(network->rssi()));
}

WLanTypes ScannedNetwork::Types() {
    if (Dictionary()) {
        // The band decides the base type: 2400 gives 802.11b, and any other band, 0 included,
        // gives 802.11a.
        WLanTypes types = Band() == 2400 ? WLanType80211b : WLanType80211a;
        for (const WLanBeaconIE& element : InformationElements()) {
            // The loop stops once no further flag could be added: after element 42 if n is already
            // set, and after element 45 if b is absent or g is already set. Example: on 2400 with
            // element 45 first, b is set and g is not, so the search goes on for element 42.
            if (element.Id() == 42) {
                types |= WLanType80211g;
                if (types & WLanType80211n) break;
            } else if (element.Id() == 45) {
                types |= WLanType80211n;
                if (!(types & WLanType80211b) || (types & WLanType80211g)) break;
            }
        }
        return types;
    }
    const CWNetwork* network = Network();
    if (!network) return 0;
    if (GenerationOf(library_) == WifiGeneration::CoreWlan2) {
        WLanTypes types = 0;
        // CoreWlan2 asks about PHY modes 1 to 4 one by one and ORs together their types.
        for (int mode = 1; mode <= 4; ++mode)
            if (network->supportsPHYMode(mode)) types |= WLanTypeFromPhyMode(mode);
        return types;
    }
    int mode = IntOf(network->phyMode());
    // When TranslatesFirstGeneration holds, the raw mode goes through CWPhyModeFromPhyMode before
    // it is turned into types.
    if (TranslatesFirstGeneration(library_)) mode = CWPhyModeFromPhyMode(mode);
    WLanTypes types = WLanTypeFromPhyMode(mode);
    // An n-only mode gains g or a from the band, and g always brings b along.
    if (types == WLanType80211n) {
        const int band = Band();
        if (band == 2400) types |= WLanType80211g;
        if (band == 5000) types |= WLanType80211a;
    }
    if ((types & WLanType80211g) && !(types & WLanType80211b)) types |= WLanType80211b;
    return types;
}

const Array<WLanBeaconIE>& ScannedNetwork::InformationElements() {
    // Cached elements are reused, but a network whose parse yielded nothing is parsed again on
    // each call.
    if (!elements_.IsEmpty()) return elements_;
    const CWNetwork* network = Network();
    const NSData* data = network ? network->informationElementData() : nullptr;
    // In the Dictionary generation Network() is null, so the "IE" data entry is the only source.
    if (CFDictionaryRef dictionary = Dictionary()) data = dynamic_cast<const NSData*>(ValueOf(dictionary, "IE"));
    if (!data) return elements_;
    const uint32_t parsed =
        ParseInformationElements(static_cast<const uint8_t*>(data->bytes()), static_cast<uint32_t>(data->length()), elements_);
    // The elements parsed before the short count are still kept and returned.
    if (parsed != data->length()) Trace(0, "Incomplete buffer of IE elements parsed from wireless beacon!");
    return elements_;
}

int ScannedNetwork::Code() {
    if (CFDictionaryRef dictionary = Dictionary()) {
        const NSNumber* capabilities = NumberIn(dictionary, "CAPABILITIES");
        // A capabilities value without bit 0x10 means no privacy, giving code 0; a missing value
        // decides nothing.
        if (capabilities && !(IntOf(capabilities) & 0x10)) return 0;
        const NSNumber* wep = NumberIn(dictionary, "WEP");
        if (wep && IntOf(wep) != 0) return 1;
        int code = kUnknownSecurityCode;
        if (const NSArray* wpa = SelectorsIn(dictionary, "WPA_IE", "IE_KEY_WPA_AUTHSELS"))
            for (const void* selector : wpa->Values()) {
                const int value = IntOf(static_cast<const NSObject*>(selector));
                // The first WPA selector of 1 or 2 sets the code to 7 or 2.
                if (value == 1 || value == 2) {
                    code = value == 1 ? 7 : 2;
                    break;
                }
            }
        if (const NSArray* rsn = SelectorsIn(dictionary, "RSN_IE", "IE_KEY_RSN_AUTHSELS"))
            for (const void* selector : rsn->Values()) {
                // RSN selectors then upgrade the code. Selector 1 gives 9 on its own or 8 after a
                // WPA code; selector 2 gives 4 on its own or 3 after one. The loop ends once the
                // code is anything but unknown, 2 or 7, so WPA 2 followed by RSN 2 yields 3 and
                // stops.
                if (code != kUnknownSecurityCode && code != 2 && code != 7) break;
                const int value = IntOf(static_cast<const NSObject*>(selector));
                if (value == 1) code = code == kUnknownSecurityCode ? 9 : 8;
                else if (value == 2) code = code == kUnknownSecurityCode ? 4 : 3;
            }
        // With no selector lists, or no selector of 1 or 2, the information elements decide, with
        // privacy assumed.
        if (code == kUnknownSecurityCode) code = CWSecurityFromInformationElements(InformationElements(), true, false);
        return code;
    }
    const CWNetwork* network = Network();
    if (!network) return kUnknownSecurityCode;
    if (GenerationOf(library_) == WifiGeneration::CoreWlan2) {
        // The first code the network supports, in this fixed order, wins, so a network that
        // supports both 3 and 4 reports 3.
        for (int code : {3, 8, 4, 2, 9, 7, 1, 0})
            if (network->supportsSecurity(code)) return code;
        return kUnknownSecurityCode;
    }
    const int mode = IntOf(network->securityMode());
    int code = CWSecurityFromInformationElements(InformationElements(), mode != 0, mode == 1);
    // The elements are tried first. Only when they give no known code is securityMode used,
    // translated when TranslatesFirstGeneration holds and raw otherwise.
    if (code == kUnknownSecurityCode) code = TranslatesFirstGeneration(library_) ? CWSecurityFromSecurityMode(mode) : mode;
    return code;
}

void ScannedNetwork::SecurityCode(Array<WLanSecurity>& securities) {
    securities.Clear();
    // The list is rebuilt from Code() on each call, so every call reads the native network again.
    for (const WLanSecurity& security : NetworkSecuritiesOfCode(Code())) securities.Append(security);
}

bool ScannedNetwork::SupportsSecurity(const WLanSecurity& security) {
    const CWNetwork* network = Network();
    // CoreWlan2 networks are asked directly; all others are compared against the list that
    // SecurityCode builds.
    if (network && GenerationOf(library_) == WifiGeneration::CoreWlan2)
        return network->supportsSecurity(CWSecurityFromWLanSecurity(security));
    Array<WLanSecurity> offered;
    SecurityCode(offered);
    for (const WLanSecurity& one : offered)
        if (one == security) return true;
    return false;
}

bool ScannedNetwork::AcceptsKey(const String& key) {
    if (key.IsEmpty()) return SupportsSecurity(WLanSecurity::Open);
    // Example: a 10-digit hex key on a network without WEP is not rejected here. Since it is 8 to
    // 63 printable characters, it is tried as a WPA passphrase below.
    if ((key.Length() == 10 || key.Length() == 26) && IsHexDigits(key) && SupportsSecurity(WLanSecurity::Wep)) return true;
    const bool passphrase = (key.Length() >= 8 && key.Length() <= 63 && IsPrintableAscii(key)) ||
                            (key.Length() == 64 && IsHexDigits(key));
    // Any other key must fit the passphrase rule or the 64-digit hex rule, and the network must
    // offer one of these two securities.
    return passphrase && (SupportsSecurity(WLanSecurity(2, 2, 2)) || SupportsSecurity(WLanSecurity(5, 3, 3)));
}

WLanBeacon ScannedNetwork::ToBeacon() {
    const String ssid = Ssid();
    // A network without an SSID gives the empty beacon, which the scan loops here skip through
    // IsEmpty.
    if (ssid.IsEmpty()) return WLanBeacon();
    Array<WLanSecurity> securities;
    SecurityCode(securities);
    return WLanBeacon(ssid, GetBssid(), Types(), securities, static_cast<int32_t>(Channel()), SignalQuality(),
                      InformationElements());
}

// ---- CoreWlanInterface ----

CoreWlanInterface::CoreWlanInterface(const String& adapterId, const CoreWlanLibrary* library)
    : adapterId_(adapterId), library_(library) {
    // interface_ stays null outside the CoreWlan generations, or when the CWInterface class is
    // missing, and the other methods then return early.
    if (!IsCoreWlan()) return;
    // The adapter id names a network service, and CWInterface is looked up by that service's BSD
    // name.
    const String bsdName = MacOsX::SCPreferences::GetBsdNameOfService(adapterId, String(MacServices::kClientName));
    if (!NSClassFromString(CFSTR("CWInterface"))) return;
    interface_ = CWInterface::interfaceWithName(Autoreleased(bsdName));
}

bool CoreWlanInterface::IsCoreWlan() const {
    const WifiGeneration generation = Generation();
    return generation == WifiGeneration::CoreWlan1 || generation == WifiGeneration::CoreWlan2;
}

bool CoreWlanInterface::IsPoweredOn() const {
    if (!interface_ || !IsCoreWlan()) return false;
    // The power flag is read through powerOn in CoreWlan2 and through power in CoreWlan1.
    return Generation() == WifiGeneration::CoreWlan2 ? interface_->powerOn() != NO : interface_->power() != NO;
}

void CoreWlanInterface::SetPower(bool on) {
    // Asking for the current state does nothing. A failing setPower is only traced, so the caller
    // is not told.
    if (!interface_ || !IsCoreWlan() || IsPoweredOn() == on) return;
    NSError* error = nullptr;
    if (!interface_->setPower(on ? YES : NO, &error))
        Trace(0, "Failed to setPower on wireless adapter %1! NSError = %2", adapterId_, Describe(error));
}

const NSArray* CoreWlanInterface::SupportedChannels() const {
    if (!interface_ || !IsCoreWlan()) return nullptr;
    if (Generation() == WifiGeneration::CoreWlan2) {
        const NSSet* channels = interface_->supportedWLANChannels();
        // CoreWlan2 returns a set, which is flattened to an array in the order allObjects gives.
        return channels ? channels->allObjects() : nullptr;
    }
    return interface_->supportedChannels();
}

bool CoreWlanInterface::SupportsBand(int band) const {
    const NSArray* channels = SupportedChannels();
    if (!channels) return false;
    for (const void* channel : channels->Values())
        if (ChannelInBand(static_cast<const NSObject*>(channel), band)) return true;
    return false;
}

bool CoreWlanInterface::Disassociate() {
    if (!interface_ || !IsCoreWlan()) return false;
    interface_->disassociate();
    // Returns true once the call is made; the framework's own outcome is not checked.
    return true;
}

const NSArray* CoreWlanInterface::Scan(const String& ssid, bool useCache) {
    if (!interface_ || !library_ || !library_->handle) return nullptr;
    if (Generation() == WifiGeneration::CoreWlan2) {
        if (useCache) {
            const NSSet* cached = interface_->cachedScanResults();
            if (!cached) return nullptr;
            // An empty cache, or an empty ssid, returns the cache as it is. Otherwise only
            // networks whose SSID equals ssid exactly are kept.
            if (cached->count() == 0 || ssid.IsEmpty()) return cached->allObjects();
            std::vector<const NSObject*> matching;
            for (const NSObject* network : cached->Objects()) {
                const NSString* name = static_cast<const CWNetwork*>(network)->ssid();
                if (name && Text(name) == ssid) matching.push_back(network);
            }
            return NSSet::Make(matching)->allObjects();
        }
        NSError* error = nullptr;
        const NSSet* found = ssid.IsEmpty() ? interface_->scanForNetworksWithSSID(nullptr, &error)
                                            : interface_->scanForNetworksWithName(Autoreleased(ssid), &error);
        // A scan error is traced, but whatever set came back is still returned.
        if (error) Trace(1, "Error occurred while performing wireless scan! NSError == %1", Describe(error));
        return found ? found->allObjects() : nullptr;
    }
    if (Generation() != WifiGeneration::CoreWlan1) return nullptr;
    // The framework's parameter keys; without them the scan cannot be asked for.
    const NSString* mergeKey = FrameworkKey(library_, "kCWScanKeyMerge");
    const NSString* ssidKey = FrameworkKey(library_, "kCWScanKeySSID");
    const NSString* typeKey = FrameworkKey(library_, "kCWScanKeyScanType");
    if (!mergeKey || !ssidKey || !typeKey) {
        Trace(0, "CoreWLAN does not export its scan parameter keys: no scan");
        return nullptr;
    }
    CFMutableDictionaryRef parameters =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    parameters->autorelease();
    // Merging is turned off, the SSID is set only when one is given, and useCache adds scan type
    // 2.
    CFDictionarySetValue(parameters, mergeKey, kCFBooleanFalse);
    if (!ssid.IsEmpty()) CFDictionarySetValue(parameters, ssidKey, Autoreleased(ssid));
    if (useCache) {
        const NSNumber* two = NSNumber::MakeInteger(2, kCFNumberIntType);
        two->autorelease();
        CFDictionarySetValue(parameters, typeKey, two);
    }
    return interface_->scanForNetworksWithParameters(parameters, nullptr);
}

bool CoreWlanInterface::ScanBeacons(const String& ssid, const Bssid& filter, bool useCache, Array<WLanBeacon>& beacons) {
    beacons.Clear();
    if (!interface_ || !IsCoreWlan()) return false;
    const NSArray* results = Scan(ssid, useCache);
    // A failed scan counts as zero networks and still returns true; only a missing interface or
    // non-CoreWlan generation gives false.
    const int count = results ? static_cast<int>(results->count()) : 0;
    Trace(2, "Wireless scan on %1: %2 networks (SSID '%3', BSSID %4)", adapterId_, count, ssid, filter.ToString());
    for (int i = 0; i < count; ++i) {
        const NSObject* native = static_cast<const NSObject*>(results->Values()[static_cast<size_t>(i)]);
        if (!native) continue;
        ScannedNetwork network(native, library_);
        WLanBeacon beacon = network.ToBeacon();
        Trace(2, "  '%1' %2", beacon.GetSsid(), beacon.GetBssid().ToString());
        // Scan has already filtered by SSID, so only the BSSID filter is applied here.
        if (!beacon.IsEmpty() && (filter == Bssid() || filter == beacon.GetBssid())) beacons.Append(beacon);
    }
    return true;
}

bool CoreWlanInterface::Associate(const CWNetwork* network, const NSString* key) {
    if (!interface_ || !IsCoreWlan() || !network) return false;
    NSError* error = nullptr;
    BOOL associated = NO;
    if (Generation() == WifiGeneration::CoreWlan2) {
        associated = interface_->associateToNetwork(network, key, &error);
    } else {
        // CoreWlan1 takes the passphrase inside a parameter dictionary; without a key the
        // dictionary stays null, which gives an open join.
        const NSDictionary* parameters = nullptr;
        if (key) {
            const NSString* passphraseKey = FrameworkKey(library_, "kCWAssocKeyPassphrase");
            if (!passphraseKey) {
                Trace(0, "CoreWLAN does not export its association keys: no association");
                return false;
            }
            CFMutableDictionaryRef made =
                CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
            made->autorelease();
            CFDictionarySetValue(made, passphraseKey, key);
            parameters = made;
        }
        associated = interface_->associateToNetwork(network, parameters, &error);
    }
    // A failure is traced with the network's SSID and the NSError, if there is one.
    if (!associated) {
        Trace(0, "Could not associate to network '%1'! NSError == %2", Text(network->ssid()), Describe(error));
        return false;
    }
    return true;
}

WLanBeacon CoreWlanInterface::GetConnectedBeacon() const {
    if (!interface_) return WLanBeacon();
    const String ssid = Text(interface_->ssid());
    if (ssid.IsEmpty()) return WLanBeacon();
    int channel = 0, code = kUnknownSecurityCode;
    uint8_t signal = 0;
    WLanTypes types = 0;
    Bssid bssid;
    // Fields that a generation cannot supply stay at 0, with the unknown security code.
    if (Generation() == WifiGeneration::CoreWlan2) {
        const CWChannel* current = interface_->wlanChannel();
        channel = current ? static_cast<int>(current->channelNumber()) : 0;
        bssid = BssidFromText(Text(interface_->bssid()));
        signal = SignalQualityFromRssi(static_cast<int>(interface_->rssiValue()));
        types = WLanTypeFromPhyMode(static_cast<int>(interface_->activePHYMode()));
        code = static_cast<int>(interface_->security());
    } else if (Generation() == WifiGeneration::CoreWlan1) {
        channel = IntOf(interface_->channel());
        const NSData* data = interface_->bssidData();
        if (data && data->length() == 6) bssid = Bssid(static_cast<const uint8_t*>(data->bytes()));
        signal = SignalQualityFromRssi(IntOf(interface_->rssi()));
        types = WLanTypeFromPhyMode(CWPhyModeFromPhyMode(IntOf(interface_->phyMode())));
        code = CWSecurityFromSecurityMode(IntOf(interface_->securityMode()));
    }
    return WLanBeacon(ssid, bssid, types, NetworkSecuritiesOfCode(code), channel, signal, Array<WLanBeaconIE>());
}

bool CoreWlanInterface::ConnectToProfile(const WLanConnectionProfile& profile) {
    const WLanSecurity& security = profile.GetSecurity();
    // Unknown authentication or group encryption cannot match any network, so the join is refused
    // at once.
    if (!interface_ || !IsCoreWlan() || security.authentication == WLanAuthenticationUnknown ||
        security.groupEncryption == WLanEncryptionUnknown)
        return false;
    bool found = false, joined = false;
    // Up to kJoinScans scans are made. The loop ends after the first scan in which some network
    // supports the security, even when joining it failed.
    for (int attempt = 0; attempt < kJoinScans && !found; ++attempt) {
        const NSArray* networks = Scan(profile.GetSsid(), attempt == 0);
        if (!networks) continue;
        for (const void* value : networks->Values()) {
            // Once a network is joined, the rest of the scan is skipped.
            if (joined) break;
            const NSObject* native = static_cast<const NSObject*>(value);
            if (!native) continue;
            ScannedNetwork network(native, library_);
            if (!network.SupportsSecurity(security)) continue;
            found = true;
            String key;
            if (!(security == WLanSecurity::Open)) {
                key = profile.GetKey();
                // An open profile sends no key. Otherwise an empty profile key falls back to
                // GetWirelessPassword for the profile's SSID.
                if (key.IsEmpty()) key = MacOsX::Authorization::GetWirelessPassword(profile.GetSsid());
            }
            if (!network.AcceptsKey(key)) {
                Trace(0, "Key-Security mismatch when attempting to connect wirelessly to %1", profile.GetSsid());
                continue;
            }
            if (!Associate(static_cast<const CWNetwork*>(native), key.IsEmpty() ? nullptr : Autoreleased(key))) continue;
            const String connected = GetConnectedBeacon().GetSsid();
            // An association that lands on another SSID is not counted as joined, and the next
            // network is tried; an empty SSID read back is accepted.
            if (!connected.IsEmpty() && connected != profile.GetSsid()) {
                Trace(0, "Successful association to '%1' has us connected to '%2'!  That's not right!", profile.GetSsid(),
                      connected);
                continue;
            }
            joined = true;
        }
        // Traced once, after the last scan, and only when no network ever matched.
        if (attempt == kJoinScans - 1 && !found) Trace(0, "Matching network '%1' was never found!", profile.GetSsid());
    }
    return joined;
}

}  // namespace Sxi::Networking
