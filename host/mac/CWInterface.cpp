/*
 * Implements CWInterface over the machine's simulated WLAN service for one wireless adapter, known
 * by its BSD name and adapter id. Scans, association and power changes go through sim::Wlan and
 * wait on the machine's clock. The current-network getters read the service's association and
 * answer nil or 0 unless it is connected. The stored configuration is read from and written back
 * to the machine's Wi-Fi preferences as plist entries, after which the service is told its stored
 * profiles changed. Named failure points make several operations fail with an NSError carrying the
 * negated code.
 */
#include "host/mac/CWInterface.h"

#include <algorithm>

#include "host/mac/CFNumber.h"
#include "host/mac/CoreWlanSupport.h"
#include "host/mac/world.h"
#include "host/sim/MacLibraries.h"
#include "host/sim/MacWifiStore.h"
#include "host/sim/Network.h"
#include "host/sim/Wlan.h"

using namespace hostmac::corewlan;

// The key objects' text is what callers' parameter dictionaries are looked up by; their variables
// are exported to the loader below.
const NSString* const kCWScanKeyMerge = CFSTR("SCAN_MERGE");
const NSString* const kCWScanKeySSID = CFSTR("SSID_STR");
const NSString* const kCWScanKeyScanType = CFSTR("SCAN_TYPE");
const NSString* const kCWAssocKeyPassphrase = CFSTR("ASSOC_KEY_PASSPHRASE");

const objc_class CWInterface::kClass{"CWInterface", kFramework,
                                     [](const NSObject* object) { return dynamic_cast<const CWInterface*>(object) != nullptr; }};

namespace {

// An export's address as the loader's table keeps it.
template <class T>
sim::MacLibraries::Address ExportOf(const T* variable) {
    return reinterpret_cast<sim::MacLibraries::Address>(const_cast<T*>(variable));
}

// Runs at static initialisation: registers the class and exports all seven CoreWLAN class names,
// each with the address of CWInterface::kClass, plus the four key variables.
[[maybe_unused]] const bool cwInterfaceRegistered = [] {
    hostmac::RegisterClass(&CWInterface::kClass);
    for (const char* name : {"CWInterface", "CWNetwork", "CWChannel", "CWNetworkProfile", "CWMutableNetworkProfile",
                             "CWConfiguration", "CWMutableConfiguration"})
        sim::MacLibraries::AddCoreWlanExport(name, ExportOf(&CWInterface::kClass));
    // The loader hands out the address of each key object's variable.
    sim::MacLibraries::AddCoreWlanExport("kCWScanKeyMerge", ExportOf(&kCWScanKeyMerge));
    sim::MacLibraries::AddCoreWlanExport("kCWScanKeySSID", ExportOf(&kCWScanKeySSID));
    sim::MacLibraries::AddCoreWlanExport("kCWScanKeyScanType",
                                         ExportOf(&kCWScanKeyScanType));
    sim::MacLibraries::AddCoreWlanExport("kCWAssocKeyPassphrase",
                                         ExportOf(&kCWAssocKeyPassphrase));
    return true;
}();

// How long an association waits for the lease of the network's segment.
constexpr uint64_t kLeaseWaitMs = 15000;
// Polling step for both the association wait and the lease wait in Associate.
constexpr uint64_t kStepMs = 100;

sim::Machine& Machine() { return hostmac::CurrentMachine(); }
sim::Wlan& Service() { return Machine().State<sim::Wlan>(); }

// Sleeps on the machine's clock as a waiting call of the process.
void Sleep(uint64_t milliseconds) {
    // The sleeper lives until the clock sleep returns, so the process counts as waiting
    // throughout.
    sim::MacProcesses::Sleeper asleep(hostmac::Processes());
    Machine().clock().Sleep(milliseconds);
}

template <class T>
const T* Autoreleased(const T* object) {
    object->autorelease();
    return object;
}

// Answers autoreleased 32-bit integer numbers, so getters hand out objects the caller does not
// own.
const NSNumber* Number(int64_t value) { return Autoreleased(NSNumber::MakeInteger(value, kCFNumberSInt32Type)); }

bool Armed(const char* point, NSError** error) {
    // A failure point that fires reports an NSError in the CoreWLAN domain with its code negated,
    // e.g. 3 becomes -3, and the caller answers failure.
    if (auto code = Machine().failures().Take(point)) {
        NSError::Report(error, kErrorDomain, -static_cast<NSInteger>(*code), std::string(point) + " failed");
        return true;
    }
    return false;
}

std::optional<sim::AccessPoint> Current(const std::string& adapterId) {
    sim::WlanAssociation association = Service().Association(adapterId);
    // Only a Connected association counts; while associating or disconnected there is no current
    // network.
    if (association.state != sim::WlanState::Connected) return std::nullopt;
    return association.point;
}

int QualityOf(const std::string& adapterId, const sim::AccessPoint& point) { return point.SignalFor(adapterId); }

// The 2.4 GHz band gives channels 1 to 11 and the 5 GHz band nine more, so an adapter with both
// lists 20 channels.
std::vector<int> Channels(const sim::WlanInterfaceConfig& config) {
    std::vector<int> channels;
    if (config.band24)
        for (int channel = 1; channel <= 11; ++channel) channels.push_back(channel);
    if (config.band5)
        for (int channel : {36, 40, 44, 48, 149, 153, 157, 161, 165}) channels.push_back(channel);
    return channels;
}

bool Offers(const sim::WlanInterfaceConfig& config, sim::WifiSecurity security) {
    return std::find(config.securities.begin(), config.securities.end(), security) != config.securities.end();
}

// The stored configuration's profiles (dictionary entries that are not networks are left out).
std::vector<const CWNetworkProfile*> ProfilesOf(const sim::PlistValue& configuration) {
    std::vector<const CWNetworkProfile*> profiles;
    const sim::PlistValue* list = configuration.Find("PreferredNetworks");
    // A missing or non-array PreferredNetworks gives no profiles.
    if (!list || list->kind != sim::PlistValue::Kind::Array) return profiles;
    for (const sim::PlistValue& entry : list->items) {
        if (entry.kind != sim::PlistValue::Kind::Dictionary) continue;
        // Missing or non-string fields read as empty strings.
        auto text = [&](const char* key) {
            const sim::PlistValue* value = entry.Find(key);
            return value && value->kind == sim::PlistValue::Kind::String ? value->text : std::string();
        };
        // An unknown security type, a negative code, is stored as 0.
        int code = CodeOfSecurityType(text("SecurityType"));
        profiles.push_back(CWNetworkProfile::Make(text("SSID_STR"), code < 0 ? 0 : code, text("Unique Network ID"),
                                                  text("Unique Password ID")));
    }
    return profiles;
}

}  // namespace

CWInterface* CWInterface::interfaceWithName(const NSString* name) {
    auto adapter = Machine().State<sim::Network>().FindByBsdName(Utf8(name));
    // Answers nil for unknown names and for adapters that are not wireless; the interface is
    // autoreleased.
    if (!adapter || adapter->kind != sim::AdapterKind::Wireless) return nullptr;
    CWInterface* made = new CWInterface(Utf8(name), adapter->id);
    made->autorelease();
    return made;
}

const NSString* CWInterface::interfaceName() const { return String(bsdName_); }

// ---- Power ----

BOOL CWInterface::powerOn() const { return Service().RadioOn(adapterId_); }
BOOL CWInterface::power() const { return powerOn(); }

BOOL CWInterface::setPower(BOOL on, NSError** error) {
    if (Armed("CWInterface:setPower", error)) return NO;
    sim::WlanInterfaceConfig config = Service().Config(adapterId_);
    size_t phys = 0;
    // One software radio per PHY mode the adapter has: B, G and N give indices 0, 1 and 2, all
    // switched together. The call answers YES whenever the failure point stays quiet.
    for (uint32_t bit : {sim::kPhyA, sim::kPhyB, sim::kPhyG, sim::kPhyN}) phys += (config.phy & bit) ? 1 : 0;
    for (size_t index = 0; index < phys; ++index) Service().SetSoftwareRadio(adapterId_, index, on != NO);
    return YES;
}

// ---- What it can do ----

const NSSet* CWInterface::supportedWLANChannels() const {
    std::vector<const NSObject*> channels;
    // Each channel is a new autoreleased CWChannel.
    for (int number : Channels(Service().Config(adapterId_))) channels.push_back(CWChannel::Make(number));
    return NSSet::Make(channels);
}

const NSArray* CWInterface::supportedChannels() const {
    std::vector<const NSObject*> channels;
    for (int number : Channels(Service().Config(adapterId_))) channels.push_back(Number(number));
    // The numbers pass through a set before becoming an array, so the order is the set's, not the
    // channel list's.
    return NSSet::Make(channels)->allObjects();
}

const NSArray* CWInterface::supportedPHYModes() const {
    std::vector<const NSObject*> modes;
    uint32_t phy = Service().Config(adapterId_).phy;
    int mode = 0;
    // Mode numbers follow the bit's position: A is 0, B 1, G 2, N 3, so an adapter with B and G
    // answers 1 and 2.
    for (uint32_t bit : {sim::kPhyA, sim::kPhyB, sim::kPhyG, sim::kPhyN}) {
        if (phy & bit) modes.push_back(Number(mode));
        ++mode;
    }
    return NSSet::Make(modes)->allObjects();
}

BOOL CWInterface::supportsWEP() const { return Offers(Service().Config(adapterId_), sim::WifiSecurity::Wep); }
BOOL CWInterface::supportsWPA() const { return Offers(Service().Config(adapterId_), sim::WifiSecurity::WpaPskTkip); }
BOOL CWInterface::supportsWPA2() const { return Offers(Service().Config(adapterId_), sim::WifiSecurity::Wpa2PskAes); }
// AES-CCM support follows WPA2 and TKIP follows WPA.
BOOL CWInterface::supportsAES_CCM() const { return supportsWPA2(); }
BOOL CWInterface::supportsTKIP() const { return supportsWPA(); }

// ---- Scans ----

const NSSet* CWInterface::Scan(const std::string* ssid, NSError** error) {
    if (Armed("CWInterface:scan", error)) return nullptr;
    std::optional<std::string> directed;
    // A null or empty SSID makes an undirected scan; otherwise only that exact SSID is kept.
    if (ssid && !ssid->empty()) directed = *ssid;
    // The service refuses scans while the radio is off, reported as -3931.
    if (!Service().Scan(adapterId_, directed)) {
        NSError::Report(error, kErrorDomain, -3931, "The radio is off");
        return nullptr;
    }
    // The call sleeps the service's scan time on the machine clock and lets the service settle
    // before reading what the adapter heard.
    Sleep(Service().ScanMs());
    Service().Settle();
    std::vector<const NSObject*> found;
    for (const sim::AccessPoint& point : Service().Heard(adapterId_))
        if (!directed || point.ssid == *directed) found.push_back(CWNetwork::Make(point, QualityOf(adapterId_, point)));
    return NSSet::Make(found);
}

const NSSet* CWInterface::scanForNetworksWithSSID(const NSData* ssid, NSError** error) {
    // Nil data scans for every network; SSID bytes are compared as they are, with no text
    // conversion.
    if (!ssid) return Scan(nullptr, error);
    std::string bytes = ssid->Bytes();
    return Scan(&bytes, error);
}

const NSSet* CWInterface::scanForNetworksWithName(const NSString* name, NSError** error) {
    if (!name) return Scan(nullptr, error);
    std::string text = Utf8(name);
    return Scan(&text, error);
}

// Starts no scan: answers what the adapter last heard, unfiltered.
const NSSet* CWInterface::cachedScanResults() const {
    std::vector<const NSObject*> found;
    for (const sim::AccessPoint& point : Service().Heard(adapterId_))
        found.push_back(CWNetwork::Make(point, QualityOf(adapterId_, point)));
    return NSSet::Make(found);
}

const NSArray* CWInterface::scanForNetworksWithParameters(const NSDictionary* parameters, NSError** error) {
    std::string ssid;
    bool cached = false;
    if (parameters) {
        if (auto* name = dynamic_cast<const NSString*>(static_cast<const NSObject*>(parameters->objectForKey(kCWScanKeySSID))))
            ssid = Utf8(name);
        // Only scan type 2 reads the cached results; other parameter keys, merge among them, are
        // ignored.
        if (auto* type = dynamic_cast<const NSNumber*>(static_cast<const NSObject*>(parameters->objectForKey(kCWScanKeyScanType))))
            cached = type->Integer() == 2;
    }
    if (cached) {
        std::vector<const NSObject*> found;
        for (const sim::AccessPoint& point : Service().Heard(adapterId_))
            if (ssid.empty() || point.ssid == ssid) found.push_back(CWNetwork::Make(point, QualityOf(adapterId_, point)));
        return NSSet::Make(found)->allObjects();
    }
    // Without an SSID parameter ssid is empty, which Scan takes as an undirected scan.
    const NSSet* found = Scan(&ssid, error);
    return found ? found->allObjects() : nullptr;
}

// ---- Association ----

BOOL CWInterface::Associate(const CWNetwork* network, const NSString* password, NSError** error) {
    if (!network) return NSError::Report(error, kErrorDomain, -3900, "No network");
    if (Armed("CWInterface:associate", error)) return NO;
    const sim::AccessPoint& point = network->Point();
    // The join is temporary and limited to the chosen network's BSSID, with a profile built from
    // its SSID, its security and the given password.
    sim::WlanProfile profile = sim::MakeWlanProfile(point.ssid, point.security, Utf8(password));
    if (!Service().Join(adapterId_, sim::JoinMode::Temporary, profile, {point.bssid}))
        return NSError::Report(error, kErrorDomain, -3931, "The radio is off");
    // The join takes the access point's time; then the adapter leases from its segment. The
    // attempt is this call's while the association is a temporary one with that access point (a
    // failed attempt may be followed at once by the service's own join of a remembered network).
    auto ours = [&](const sim::WlanAssociation& association) {
        return association.mode == sim::JoinMode::Temporary && association.point.bssid == point.bssid;
    };
    uint64_t waited = 0;
    sim::WlanAssociation association = Service().Association(adapterId_);
    // The wait lasts while the attempt is ours and still associating, at most the access point's
    // associationMs plus 30000 ms in 100 ms steps; e.g. 2000 ms gives up after 32000 ms.
    while (association.state == sim::WlanState::Associating && ours(association) && waited < point.associationMs + 30000) {
        Sleep(kStepMs);
        waited += kStepMs;
        association = Service().Association(adapterId_);
    }
    // Any outcome but our own connection fails: a refused key answers -3912, everything else
    // -3905.
    if (association.state != sim::WlanState::Connected || !ours(association)) {
        sim::WlanReason reason = Service().LastReason(adapterId_);
        if (reason == sim::WlanReason::WrongKey) return NSError::Report(error, kErrorDomain, -3912, "The key was refused");
        return NSError::Report(error, kErrorDomain, -3905, "The network did not answer");
    }
    sim::Network& machineNetwork = Machine().State<sim::Network>();
    // Waits up to 15000 ms, 150 polls of 100 ms, for the adapter to get an address. It stops early
    // when the adapter is gone or has no segment, and the call answers YES even if no lease came.
    for (uint64_t leased = 0; leased < kLeaseWaitMs; leased += kStepMs) {
        auto adapter = machineNetwork.FindById(adapterId_);
        if (!adapter || adapter->address != 0 || adapter->segment.empty()) break;
        Sleep(kStepMs);
    }
    return YES;
}

BOOL CWInterface::associateToNetwork(const CWNetwork* network, const NSString* password, NSError** error) {
    return Associate(network, password, error);
}

BOOL CWInterface::associateToNetwork(const CWNetwork* network, const NSDictionary* parameters, NSError** error) {
    const NSString* passphrase = nullptr;
    // Only a string passphrase is used; a missing or other-typed value associates with a null
    // password.
    if (parameters)
        passphrase = dynamic_cast<const NSString*>(static_cast<const NSObject*>(parameters->objectForKey(kCWAssocKeyPassphrase)));
    return Associate(network, passphrase, error);
}

void CWInterface::disassociate() { Service().Disconnect(adapterId_); }

// ---- The current network ----

const NSString* CWInterface::ssid() const {
    // Like every getter below, answers nil or 0 unless the adapter is connected.
    auto point = Current(adapterId_);
    return point ? String(point->ssid) : nullptr;
}
const NSString* CWInterface::bssid() const {
    auto point = Current(adapterId_);
    return point ? String(BssidText(point->bssid)) : nullptr;
}
const CWChannel* CWInterface::wlanChannel() const {
    auto point = Current(adapterId_);
    return point ? CWChannel::Make(point->channel) : nullptr;
}
NSInteger CWInterface::rssiValue() const {
    auto point = Current(adapterId_);
    return point ? Rssi(QualityOf(adapterId_, *point)) : 0;
}
NSInteger CWInterface::activePHYMode() const {
    auto point = Current(adapterId_);
    // The best mode that both the access point and the adapter support.
    return point ? BestPhyMode(point->Phy() & Service().Config(adapterId_).phy) : 0;
}
NSInteger CWInterface::security() const {
    auto point = Current(adapterId_);
    return point ? SecurityCode(point->security) : 0;
}
const NSData* CWInterface::bssidData() const {
    auto point = Current(adapterId_);
    // The BSSID's raw bytes, autoreleased.
    return point ? Autoreleased(NSData::Make(std::string(point->bssid.begin(), point->bssid.end()))) : nullptr;
}
const NSNumber* CWInterface::channel() const {
    auto point = Current(adapterId_);
    return point ? Number(point->channel) : nullptr;
}
const NSNumber* CWInterface::rssi() const {
    auto point = Current(adapterId_);
    return point ? Number(Rssi(QualityOf(adapterId_, *point))) : nullptr;
}
const NSNumber* CWInterface::phyMode() const {
    auto point = Current(adapterId_);
    // The same best mode as activePHYMode, less one.
    return point ? Number(BestPhyMode(point->Phy() & Service().Config(adapterId_).phy) - 1) : nullptr;
}
const NSNumber* CWInterface::securityMode() const {
    auto point = Current(adapterId_);
    return point ? Number(SecurityMode(point->security)) : nullptr;
}

// ---- Remembered networks ----

const CWConfiguration* CWInterface::configuration() const {
    sim::Machine& machine = Machine();
    // This failure point stands for something else remembering a network: one is added and the
    // service told before the stored configuration is read.
    if (machine.failures().Take("CWInterface:configuration-changed")) {
        // Something else remembered a network just now.
        sim::AddInterloperNetwork(machine, bsdName_);
        machine.State<sim::Wlan>().StoredProfilesChanged();
    }
    auto stored = sim::MacWifiConfiguration(machine, bsdName_);
    // No stored configuration for the interface answers nil.
    if (!stored) return nullptr;
    const sim::PlistValue* remember = stored->Find("RememberRecentNetworks");
    // An absent RememberRecentNetworks means yes; a Boolean is read as is, any other kind by its
    // integer being non-zero.
    bool remembers = !remember || (remember->kind == sim::PlistValue::Kind::Boolean ? remember->boolean : remember->integer != 0);
    return CWConfiguration::Make(ProfilesOf(*stored), remembers);
}

BOOL CWInterface::commitConfiguration(const CWConfiguration* configuration, const NSObject*, NSError** error) {
    if (!configuration) return NSError::Report(error, kErrorDomain, -3900, "No configuration");
    if (Armed("CWInterface:commitConfiguration", error)) return NO;
    sim::Machine& machine = Machine();
    auto old = sim::MacWifiConfiguration(machine, bsdName_);
    // Committing needs the interface's stored configuration to exist already.
    if (!old) return NSError::Report(error, kErrorDomain, -3900, "The interface has no configuration");
    // Entries keep the identifiers the store gave them; new ones get theirs now.
    std::vector<const CWNetworkProfile*> oldProfiles = ProfilesOf(*old);
    sim::PlistValue list = sim::PlistValue::Array();
    for (const CWNetworkProfile* profile : configuration->Profiles()) {
        std::string networkId = profile->NetworkId(), passwordId = profile->PasswordId();
        // A profile without a network identifier takes both identifiers from the first equal
        // stored profile that has one.
        for (const CWNetworkProfile* before : oldProfiles)
            if (networkId.empty() && before->isEqual(profile)) {
                networkId = before->NetworkId();
                passwordId = before->PasswordId();
            }
        // Profiles still without one get a fresh GUID from the machine.
        if (networkId.empty()) networkId = sim::MacNewGuidText(machine);
        list.items.push_back(sim::MacPreferredEntry(profile->SsidBytes(), SecurityTypeOfCode(static_cast<int>(profile->security())),
                                                    networkId, passwordId));
    }
    const bool remember = configuration->rememberJoinedNetworks() != NO;
    // Only the two keys are replaced, appended at the end; every other stored entry stays as it
    // was.
    sim::ChangeMacWifiConfiguration(machine, bsdName_, [&](sim::PlistValue& stored) {
        std::erase_if(stored.entries, [](const sim::PlistEntry& entry) {
            return entry.key == "PreferredNetworks" || entry.key == "RememberRecentNetworks";
        });
        stored.entries.push_back({"PreferredNetworks", list});
        stored.entries.push_back({"RememberRecentNetworks", sim::PlistValue::Boolean(remember)});
    });
    // The service hears of the change only once the store holds it.
    machine.State<sim::Wlan>().StoredProfilesChanged();
    return YES;
}
