/*
 * Backs the SystemConfiguration calls with the current machine's simulated state. A SCPreferences
 * session starts from a copy of the stored network preferences, and nothing reaches the machine
 * until a commit stores that copy. Set, service and interface objects retain their session and
 * read or write its copy. Sets and services copy their ids and names when made, while interfaces
 * look their record up by service id on each call. Most calls record their status in a per-thread
 * variable that SCError reads, and many consult a named failure switch first. Values handed out
 * without a reference are parked in the owning session or interface and released with it.
 */
#include "host/mac/SystemConfiguration.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/mac/CFPropertyList.h"
#include "host/mac/world.h"
#include "host/sim/MacIdentity.h"
#include "host/sim/MacLibraries.h"
#include "host/sim/MacNetworkPreferences.h"
#include "host/sim/MacNetworkState.h"
#include "host/sim/MacWifiStore.h"
#include "host/sim/Wlan.h"

const CFStringRef kSCNetworkInterfaceTypeIEEE80211 = CFSTR("IEEE80211");
const CFStringRef kSCNetworkInterfaceTypeEthernet = CFSTR("Ethernet");
const CFStringRef kSCNetworkInterfaceTypeFireWire = CFSTR("FireWire");
const CFStringRef kSCNetworkInterfaceTypeBluetooth = CFSTR("Bluetooth");
const CFStringRef kSCNetworkInterfaceTypePPP = CFSTR("PPP");
const CFStringRef kSCNetworkInterfaceTypeModem = CFSTR("Modem");
const CFStringRef kSCPrefNetworkServices = CFSTR("NetworkServices");
const CFStringRef kSCEntNetIPv4 = CFSTR("IPv4");
const CFStringRef kSCEntNetDNS = CFSTR("DNS");
const CFStringRef kSCEntNetInterface = CFSTR("Interface");
const CFStringRef kSCEntNetLink = CFSTR("Link");
const CFStringRef kSCPropNetIPv4ConfigMethod = CFSTR("ConfigMethod");
const CFStringRef kSCValNetIPv4ConfigMethodDHCP = CFSTR("DHCP");
const CFStringRef kSCValNetIPv4ConfigMethodManual = CFSTR("Manual");
const CFStringRef kSCPropNetIPv4Addresses = CFSTR("Addresses");
const CFStringRef kSCPropNetIPv4SubnetMasks = CFSTR("SubnetMasks");
const CFStringRef kSCPropNetIPv4Router = CFSTR("Router");
const CFStringRef kSCPropNetDNSServerAddresses = CFSTR("ServerAddresses");
const CFStringRef kSCPropNetLinkActive = CFSTR("Active");
const CFStringRef kSCPropNetInterfaceDeviceName = CFSTR("DeviceName");

namespace {

// Counting up from 200, preferences get 200, sets 201, services 202, interfaces 203 and dynamic
// stores 204.
enum : CFTypeID { kTypePreferences = 200, kTypeNetworkSet, kTypeNetworkService, kTypeNetworkInterface, kTypeDynamicStore };

// Starts as kSCStatusOK and is overwritten by each call that reports, so a thread sees only its
// own last result.
thread_local int lastError = kSCStatusOK;

// Sets the status to OK and answers true, so a Boolean call can end with return Succeed().
bool Succeed() {
    lastError = kSCStatusOK;
    return true;
}

// Pointer-returning callers pair this with nullptr through the comma operator, setting the status
// and answering NULL in one statement.
bool SystemConfigurationFailWith(int status) {
    lastError = status;
    return false;
}

// The armed SCError code of a call's switch.
bool SystemConfigurationInjected(const char* point) {
    // When the machine has a status armed for this point, it becomes SCError and the helper
    // answers true so the caller returns its failure value; otherwise SCError is left as it was.
    if (auto error = hostmac::CurrentMachine().failures().Take(point)) return !SystemConfigurationFailWith(static_cast<int>(*error));
    return false;
}

// The Wi-Fi interfaces' configurations (the remembered networks among them).
std::vector<std::optional<sim::PlistValue>> WifiConfigurations(const sim::MacNetworkConfiguration& configuration) {
    // Keeps each IEEE80211 service's configuration, present or not, in service order, so two lists
    // are equal only when the same Wi-Fi services carry the same configurations in the same order.
    std::vector<std::optional<sim::PlistValue>> found;
    for (const sim::MacNetworkService& service : configuration.services)
        if (service.interface && service.interface->type == "IEEE80211") found.push_back(service.interface->configuration);
    return found;
}

}  // namespace

// One preferences session: it takes its own session number from the area, remembers the creating
// process, and starts from a copy of the stored configuration that all later reads and edits go
// through.
class SCPreferences : public NSObject {
public:
    SCPreferences(sim::Machine& machine, std::string name)
        : machine(machine),
          area(machine.State<sim::MacNetworkPreferences>()),
          name(std::move(name)),
          session(area.NewSession()),
          pid(hostmac::Pid()),
          working(area.Stored()) {}
    // Releases every path value the session handed out and gives back the machine lock if still
    // held, so a forgotten unlock cannot block other sessions.
    ~SCPreferences() override {
        for (CFTypeRef held : handedOut) CFRelease(held);
        if (locked) area.Unlock(session);
    }
    CFTypeID TypeId() const override { return kTypePreferences; }

    sim::Machine& machine;
    sim::MacNetworkPreferences& area;
    const std::string name;
    const uint64_t session;
    const uint32_t pid;
    // Mutable because callers only ever hold a pointer to a const session; every change to the
    // working copy and the lock state goes through these members.
    mutable sim::MacNetworkConfiguration working;
    mutable bool locked = false;
    // Every value handed out by a path stays valid while the session lives.
    mutable std::vector<CFTypeRef> handedOut;
};

// A snapshot of a set: its id and service order become CF values once, when
// SCNetworkSetCopyCurrent makes it, so later edits to the working copy do not show through.
class SCNetworkSet : public NSObject {
public:
    SCNetworkSet(SCPreferencesRef prefs, const sim::MacNetworkSet& set) : prefs(prefs) {
        // Retaining the session keeps the preferences alive as long as any view of them; the
        // destructor releases it last.
        CFRetain(prefs);
        id = hostmac::MakeString(set.id);
        std::vector<const void*> ids;
        for (const std::string& service : set.serviceOrder) ids.push_back(hostmac::MakeString(service));
        order = CFArrayCreate(kCFAllocatorDefault, ids.data(), static_cast<CFIndex>(ids.size()), &kCFTypeArrayCallBacks);
        // The array retained each id string, so the local references are dropped and the array
        // becomes their only owner.
        for (const void* item : ids) CFRelease(item);
    }
    ~SCNetworkSet() override {
        CFRelease(order);
        CFRelease(id);
        CFRelease(prefs);
    }
    CFTypeID TypeId() const override { return kTypeNetworkSet; }

    SCPreferencesRef prefs;
    CFStringRef id;
    CFArrayRef order;
};

// Type and BSD name are copied at creation, while configuration calls reach the live record
// through the session and the service id.
class SCNetworkInterface : public NSObject {
public:
    SCNetworkInterface(SCPreferencesRef prefs, std::string serviceId, const sim::MacNetworkInterface& interface)
        : prefs(prefs), serviceId(std::move(serviceId)) {
        CFRetain(prefs);
        type = hostmac::MakeString(interface.type);
        // An empty BSD name becomes NULL, so GetBSDName answers NULL and the hardware-address and
        // refresh lookups find no adapter.
        bsdName = interface.bsdName.empty() ? nullptr : hostmac::MakeString(interface.bsdName);
    }
    ~SCNetworkInterface() override {
        for (CFTypeRef held : configurations) CFRelease(held);
        if (bsdName) CFRelease(bsdName);
        CFRelease(type);
        CFRelease(prefs);
    }
    CFTypeID TypeId() const override { return kTypeNetworkInterface; }

    // Looks the service up in the working copy on every call, so the answer follows
    // SCPreferencesSynchronize and is null once the service or its interface is gone from the
    // copy.
    sim::MacNetworkInterface* Record() const {
        sim::MacNetworkService* service = prefs->working.Service(serviceId);
        return service && service->interface ? &*service->interface : nullptr;
    }

    SCPreferencesRef prefs;
    const std::string serviceId;
    CFStringRef type;
    CFStringRef bsdName;
    // Every configuration handed out stays valid while the interface lives.
    mutable std::vector<CFTypeRef> configurations;
};

class SCNetworkService : public NSObject {
public:
    SCNetworkService(SCPreferencesRef prefs, const sim::MacNetworkService& service) : prefs(prefs) {
        CFRetain(prefs);
        id = hostmac::MakeString(service.id);
        name = hostmac::MakeString(service.name);
        // The interface view is built once here and kept for the service's life;
        // SCNetworkServiceGetInterface lends it without adding a reference.
        if (service.interface) interface = new SCNetworkInterface(prefs, service.id, *service.interface);
    }
    ~SCNetworkService() override {
        if (interface) CFRelease(interface);
        CFRelease(name);
        CFRelease(id);
        CFRelease(prefs);
    }
    CFTypeID TypeId() const override { return kTypeNetworkService; }

    SCPreferencesRef prefs;
    CFStringRef id;
    CFStringRef name;
    SCNetworkInterfaceRef interface = nullptr;
};

int SCError() { return lastError; }

const char* SCErrorString(int status) {
    switch (status) {
    case kSCStatusOK: return "Success!";
    case kSCStatusFailed: return "Failed!";
    case kSCStatusInvalidArgument: return "Invalid argument";
    case kSCStatusAccessError: return "Permission denied";
    case kSCStatusNoKey: return "No such key";
    case kSCStatusKeyExists: return "Key already defined";
    case kSCStatusLocked: return "Lock already held";
    case kSCStatusNeedLock: return "Lock required for this operation";
    case kSCStatusNoPrefsSession: return "Preference session not active";
    case kSCStatusPrefsBusy: return "Preferences update currently in progress";
    case kSCStatusNoConfigFile: return "Configuration file not found";
    case kSCStatusNoLink: return "No such link";
    case kSCStatusStale: return "Write attempted on stale version of object";
    default: return "Unknown error";
    }
}

SCPreferencesRef SCPreferencesCreate(CFAllocatorRef, CFStringRef name, CFStringRef prefsID) {
    // Both argument checks run before the failure switch is consulted, so a bad argument is
    // reported even while a switch is armed.
    if (!name || prefsID) return SystemConfigurationFailWith(kSCStatusInvalidArgument), nullptr;
    if (SystemConfigurationInjected("SCPreferencesCreate")) return nullptr;
    Succeed();
    return new SCPreferences(hostmac::CurrentMachine(), hostmac::Utf8(name));
}

Boolean SCPreferencesLock(SCPreferencesRef prefs, Boolean wait) {
    if (!prefs) return SystemConfigurationFailWith(kSCStatusNoPrefsSession);
    if (SystemConfigurationInjected("SCPreferencesLock")) return false;
    // A second lock through the same session is caught before the root check and before the area
    // is asked, so a session never waits on itself.
    if (prefs->locked) return SystemConfigurationFailWith(kSCStatusLocked);
    // Only root may change the system's network settings.
    if (!hostmac::Who().IsRoot()) return SystemConfigurationFailWith(kSCStatusAccessError);
    if (!prefs->area.Lock(prefs->session, hostmac::Pid(), wait != 0)) return SystemConfigurationFailWith(kSCStatusPrefsBusy);
    // The flag is set only after the area grants the lock; SCPreferencesUnlock and the destructor
    // rely on it to release only what was taken.
    prefs->locked = true;
    // A test's switch: the system remembered a network just before this lock was granted.
    if (hostmac::CurrentMachine().failures().Take("SCPreferencesLock:wifi-store-changed")) {
        sim::Machine& machine = hostmac::CurrentMachine();
        // Walks the stored configuration rather than this session's working copy, passing each
        // Wi-Fi service's BSD name to AddInterloperNetwork.
        for (const sim::MacNetworkService& service : prefs->area.Stored().services)
            if (service.interface && service.interface->type == "IEEE80211")
                sim::AddInterloperNetwork(machine, service.interface->bsdName);
    }
    return Succeed();
}

Boolean SCPreferencesUnlock(SCPreferencesRef prefs) {
    if (!prefs) return SystemConfigurationFailWith(kSCStatusNoPrefsSession);
    if (SystemConfigurationInjected("SCPreferencesUnlock")) return false;
    // Unlocking without the flag fails before the area is asked, so one session cannot release a
    // lock held by another.
    if (!prefs->locked) return SystemConfigurationFailWith(kSCStatusNeedLock);
    prefs->area.Unlock(prefs->session);
    prefs->locked = false;
    return Succeed();
}

Boolean SCPreferencesCommitChanges(SCPreferencesRef prefs) {
    if (!prefs) return SystemConfigurationFailWith(kSCStatusNoPrefsSession);
    if (SystemConfigurationInjected("SCPreferencesCommitChanges")) return false;
    // A holder of 0 counts as nobody holding the lock, so a commit needs no lock of its own and
    // fails only while a different session holds one.
    uint64_t holder = prefs->area.Holder();
    if (holder && holder != prefs->session) return SystemConfigurationFailWith(kSCStatusPrefsBusy);
    // The comparison runs before Store overwrites the stored configuration; changing only a wired
    // service's configuration leaves both lists equal and the wireless service is not told.
    const bool wifiChanged = WifiConfigurations(prefs->area.Stored()) != WifiConfigurations(prefs->working);
    prefs->area.Store(prefs->working);
    // The remembered networks are the wireless service's stored profiles.
    if (wifiChanged) hostmac::CurrentMachine().State<sim::Wlan>().StoredProfilesChanged();
    return Succeed();
}

Boolean SCPreferencesApplyChanges(SCPreferencesRef prefs) {
    if (!prefs) return SystemConfigurationFailWith(kSCStatusNoPrefsSession);
    if (SystemConfigurationInjected("SCPreferencesApplyChanges")) return false;
    // Apply receives only the machine, not the session, so it works from the stored preferences
    // and uncommitted edits in the working copy are not applied.
    prefs->area.CountApply();
    sim::ApplyMacNetworkPreferences(prefs->machine);
    return Succeed();
}

void SCPreferencesSynchronize(SCPreferencesRef prefs) {
    if (!prefs) return;
    // Discards every uncommitted edit; interface views see the new copy at once, while set and
    // service views keep the ids and names they already copied.
    prefs->working = prefs->area.Stored();
    Succeed();
}

SCNetworkSetRef SCNetworkSetCopyCurrent(SCPreferencesRef prefs) {
    if (!prefs) return SystemConfigurationFailWith(kSCStatusNoPrefsSession), nullptr;
    if (SystemConfigurationInjected("SCNetworkSetCopyCurrent")) return nullptr;
    // An id recorded as current that names no set in the working copy fails with kSCStatusNoKey.
    const sim::MacNetworkSet* set = prefs->working.Set(prefs->working.currentSet);
    if (!set) return SystemConfigurationFailWith(kSCStatusNoKey), nullptr;
    Succeed();
    return new SCNetworkSet(prefs, *set);
}

// These getters lend values the view owns, take no reference and leave SCError untouched; the
// values stay valid while the view lives.
CFStringRef SCNetworkSetGetSetID(SCNetworkSetRef set) { return set ? set->id : nullptr; }

CFArrayRef SCNetworkSetGetServiceOrder(SCNetworkSetRef set) { return set ? set->order : nullptr; }

SCNetworkServiceRef SCNetworkServiceCopy(SCPreferencesRef prefs, CFStringRef serviceID) {
    if (!prefs || !serviceID) return SystemConfigurationFailWith(kSCStatusInvalidArgument), nullptr;
    if (SystemConfigurationInjected("SCNetworkServiceCopy")) return nullptr;
    const sim::MacNetworkService* service = prefs->working.Service(hostmac::Utf8(serviceID));
    if (!service) return SystemConfigurationFailWith(kSCStatusNoKey), nullptr;
    Succeed();
    return new SCNetworkService(prefs, *service);
}

CFStringRef SCNetworkServiceGetServiceID(SCNetworkServiceRef service) { return service ? service->id : nullptr; }

CFStringRef SCNetworkServiceGetName(SCNetworkServiceRef service) { return service ? service->name : nullptr; }

Boolean SCNetworkServiceGetEnabled(SCNetworkServiceRef service) {
    if (!service) return false;
    // Read from the working copy by id each time, so it reflects SetEnabled through any service
    // object of the same session; a service gone from the copy reads as disabled.
    const sim::MacNetworkService* record = service->prefs->working.Service(hostmac::Utf8(service->id));
    return record && record->enabled;
}

Boolean SCNetworkServiceSetEnabled(SCNetworkServiceRef service, Boolean enabled) {
    if (!service) return SystemConfigurationFailWith(kSCStatusInvalidArgument);
    if (SystemConfigurationInjected("SCNetworkServiceSetEnabled")) return false;
    sim::MacNetworkService* record = service->prefs->working.Service(hostmac::Utf8(service->id));
    if (!record) return SystemConfigurationFailWith(kSCStatusNoKey);
    // Only the working copy changes: the machine sees the flag after a commit and the adapters
    // after an apply.
    record->enabled = enabled != 0;
    return Succeed();
}

SCNetworkInterfaceRef SCNetworkServiceGetInterface(SCNetworkServiceRef service) {
    return service ? service->interface : nullptr;
}

CFStringRef SCNetworkInterfaceGetBSDName(SCNetworkInterfaceRef interface) {
    return interface ? interface->bsdName : nullptr;
}

CFStringRef SCNetworkInterfaceGetInterfaceType(SCNetworkInterfaceRef interface) {
    return interface ? interface->type : nullptr;
}

CFDictionaryRef SCNetworkInterfaceGetConfiguration(SCNetworkInterfaceRef interface) {
    if (!interface) return nullptr;
    sim::MacNetworkInterface* record = interface->Record();
    if (!record || !record->configuration) return nullptr;
    // Each call builds a fresh dictionary and parks it in the interface, so repeated calls answer
    // different objects that all live until the interface goes.
    CFTypeRef made = hostmac::FromPlist(*record->configuration, false);
    if (!made) return nullptr;
    interface->configurations.push_back(made);
    return static_cast<CFDictionaryRef>(made);
}

Boolean SCNetworkInterfaceSetConfiguration(SCNetworkInterfaceRef interface, CFDictionaryRef config) {
    if (!interface) return SystemConfigurationFailWith(kSCStatusInvalidArgument);
    if (SystemConfigurationInjected("SCNetworkInterfaceSetConfiguration")) return false;
    sim::MacNetworkInterface* record = interface->Record();
    if (!record) return SystemConfigurationFailWith(kSCStatusNoKey);
    // A NULL dictionary removes the configuration, after which GetConfiguration answers NULL.
    if (!config) {
        record->configuration.reset();
        return Succeed();
    }
    sim::PlistValue value;
    // A value that fails to convert, or converts to anything but a dictionary, is refused and the
    // record's configuration stays as it was.
    if (!hostmac::ToPlist(config, value) || value.kind != sim::PlistValue::Kind::Dictionary)
        return SystemConfigurationFailWith(kSCStatusInvalidArgument);
    record->configuration = std::move(value);
    return Succeed();
}

CFStringRef SCDynamicStoreCopyConsoleUser(SCDynamicStoreRef, uid_t* uid, gid_t* gid) {
    const sim::MacIdentity& identity = hostmac::CurrentMachine().State<sim::MacIdentity>();
    // An empty console user name and a name with no matching user both answer NULL with
    // kSCStatusNoKey and leave uid and gid unwritten.
    const sim::MacUser* user = identity.consoleUser.empty() ? nullptr : identity.User(identity.consoleUser);
    if (!user) return SystemConfigurationFailWith(kSCStatusNoKey), nullptr;
    if (uid) *uid = user->uid;
    if (gid) *gid = user->gid;
    Succeed();
    return hostmac::MakeString(user->name);
}

namespace {

// "/NetworkServices/<id>/<entity>": the service id and the entity's name.
bool ServiceEntityPath(CFStringRef path, std::string& serviceId, std::string& entity) {
    if (!path) return false;
    std::string text = hostmac::Utf8(path);
    const std::string prefix = "/NetworkServices/";
    if (text.compare(0, prefix.size(), prefix) != 0) return false;
    std::string rest = text.substr(prefix.size());
    size_t slash = rest.find('/');
    // For "/NetworkServices/ABC/IPv4" the rest is "ABC/IPv4" with its slash at 3, giving id "ABC"
    // and entity "IPv4"; "/NetworkServices//IPv4" (slash at 0), "/NetworkServices/ABC/" (nothing
    // after it) and "/NetworkServices/ABC" (no slash) are refused.
    if (slash == std::string::npos || slash == 0 || slash + 1 >= rest.size()) return false;
    serviceId = rest.substr(0, slash);
    entity = rest.substr(slash + 1);
    // An entity holding another slash, as in "ABC/IPv4/x", is refused even though serviceId and
    // entity have already been written.
    return entity.find('/') == std::string::npos;
}

// The interface entity as the system describes an interface: its type and the device it runs over.
sim::PlistValue InterfaceEntity(const sim::MacNetworkInterface& interface) {
    // Built on the fly from the interface record; DeviceName is left out when empty.
    std::vector<sim::PlistEntry> entries = {{"Type", sim::PlistValue::String(interface.type)}};
    if (!interface.deviceName.empty()) entries.push_back({"DeviceName", sim::PlistValue::String(interface.deviceName)});
    return sim::PlistValue::Dictionary(std::move(entries));
}

std::optional<sim::SimAdapter> AdapterOf(SCNetworkInterfaceRef interface) {
    if (!interface || !interface->bsdName) return std::nullopt;
    // Adapters are matched by BSD name alone; an interface without one has no adapter.
    return sim::AdapterOfBsdName(interface->prefs->machine, hostmac::Utf8(interface->bsdName));
}

}  // namespace

CFDictionaryRef SCPreferencesPathGetValue(SCPreferencesRef prefs, CFStringRef path) {
    if (!prefs) return SystemConfigurationFailWith(kSCStatusNoPrefsSession), nullptr;
    std::string serviceId, entity;
    if (!ServiceEntityPath(path, serviceId, entity)) return SystemConfigurationFailWith(kSCStatusNoKey), nullptr;
    const sim::MacNetworkService* service = prefs->working.Service(serviceId);
    if (!service) return SystemConfigurationFailWith(kSCStatusNoKey), nullptr;
    std::optional<sim::PlistValue> value;
    // The loop does not stop at a match, so when several entries share the key the last one is
    // answered.
    for (const sim::PlistEntry& stored : service->entities)
        if (stored.key == entity) value = stored.value;
    // A stored Interface entity takes precedence; the one built from the interface record is only
    // a fallback.
    if (!value && entity == "Interface" && service->interface) value = InterfaceEntity(*service->interface);
    if (!value) return SystemConfigurationFailWith(kSCStatusNoKey), nullptr;
    CFTypeRef made = hostmac::FromPlist(*value, false);
    if (!made) return SystemConfigurationFailWith(kSCStatusFailed), nullptr;
    // Parked in the session, so the caller does not release the dictionary and it stays valid
    // until the session goes.
    prefs->handedOut.push_back(made);
    Succeed();
    return static_cast<CFDictionaryRef>(made);
}

Boolean SCPreferencesPathSetValue(SCPreferencesRef prefs, CFStringRef path, CFDictionaryRef value) {
    if (!prefs) return SystemConfigurationFailWith(kSCStatusNoPrefsSession);
    if (SystemConfigurationInjected("SCPreferencesPathSetValue")) return false;
    std::string serviceId, entity;
    sim::PlistValue stored;
    // Path, value and conversion are checked together, so any of them wrong reports
    // kSCStatusInvalidArgument before the service is looked up.
    if (!ServiceEntityPath(path, serviceId, entity) || !value || !hostmac::ToPlist(value, stored) ||
        stored.kind != sim::PlistValue::Kind::Dictionary)
        return SystemConfigurationFailWith(kSCStatusInvalidArgument);
    sim::MacNetworkService* service = prefs->working.Service(serviceId);
    if (!service) return SystemConfigurationFailWith(kSCStatusNoKey);
    // An existing entity is replaced where it stands; a new one is appended after the others.
    for (sim::PlistEntry& entry : service->entities) {
        if (entry.key == entity) {
            entry.value = std::move(stored);
            return Succeed();
        }
    }
    service->entities.push_back({entity, std::move(stored)});
    return Succeed();
}

CFStringRef SCNetworkInterfaceGetHardwareAddressString(SCNetworkInterfaceRef interface) {
    auto adapter = AdapterOf(interface);
    if (!adapter) return nullptr;
    // Six two-digit hex bytes and five colons make 17 characters, plus the terminator: 18.
    char text[18];
    const sim::Mac& mac = adapter->mac;
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    CFStringRef made = hostmac::MakeString(text);
    // Kept with the interface so the caller does not release it; each call adds another string
    // until the interface goes.
    interface->configurations.push_back(made);
    return made;
}

Boolean SCNetworkInterfaceForceConfigurationRefresh(SCNetworkInterfaceRef interface) {
    if (!interface) return SystemConfigurationFailWith(kSCStatusInvalidArgument);
    if (SystemConfigurationInjected("SCNetworkInterfaceForceConfigurationRefresh")) return false;
    auto adapter = AdapterOf(interface);
    // A missing adapter and a disabled one are both reported as an invalid argument.
    if (!adapter || !adapter->Enabled()) return SystemConfigurationFailWith(kSCStatusInvalidArgument);
    // The configuration agent asks the DHCP server again; the call returns once that is done.
    if (adapter->dhcp) interface->prefs->machine.State<sim::Network>().Renew(adapter->index);
    return Succeed();
}

namespace {

// Programs find the refresh function in the framework at run time.
[[maybe_unused]] const bool refreshExported = [] {
    sim::MacLibraries::AddStandardSymbol(
        "/System/Library/Frameworks/SystemConfiguration.framework/SystemConfiguration",
        "SCNetworkInterfaceForceConfigurationRefresh",
        reinterpret_cast<sim::MacLibraries::Address>(&SCNetworkInterfaceForceConfigurationRefresh));
    return true;
}();

}  // namespace

// Only the machine is remembered; the name, callback and context given at creation are not kept.
struct SCDynamicStoreObject : public NSObject {
    explicit SCDynamicStoreObject(sim::Machine& machine) : machine(machine) {}
    CFTypeID TypeId() const override { return kTypeDynamicStore; }
    sim::Machine& machine;
};

SCDynamicStoreRef SCDynamicStoreCreate(CFAllocatorRef, CFStringRef name, SCDynamicStoreCallBack, SCDynamicStoreContext*) {
    if (!name) return SystemConfigurationFailWith(kSCStatusInvalidArgument), nullptr;
    if (SystemConfigurationInjected("SCDynamicStoreCreate")) return nullptr;
    Succeed();
    return new SCDynamicStoreObject(hostmac::CurrentMachine());
}

CFPropertyListRef SCDynamicStoreCopyValue(SCDynamicStoreRef store, CFStringRef key) {
    if (!store || !key) return SystemConfigurationFailWith(kSCStatusInvalidArgument), nullptr;
    // Each lookup reads the machine's state at call time, so values can differ between two calls
    // on the same store.
    std::optional<sim::PlistValue> value = store->machine.State<sim::MacDynamicStore>().Value(hostmac::Utf8(key));
    if (!value) return SystemConfigurationFailWith(kSCStatusNoKey), nullptr;
    Succeed();
    // Unlike path and configuration values, the result is parked nowhere and belongs to the
    // caller.
    return hostmac::FromPlist(*value, false);
}
