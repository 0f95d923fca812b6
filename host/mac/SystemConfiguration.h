#pragma once
// SystemConfiguration: sessions on the machine's network preferences (host/sim/MacNetworkPreferences.h),
// the dynamic store (host/sim/MacNetworkState.h) and the console user.
// Kept from the platform: SCPreferencesCreate starts a session on the stored preferences (the
// preferences id must be NULL: only the network preferences are kept); the session works on its own
// copy, which SCPreferencesCommitChanges stores in the machine and SCPreferencesSynchronize
// forgets; SCPreferencesLock takes the machine's one preferences lock for the session (only for an
// effective user of 0: kSCStatusAccessError otherwise; held by another session: kSCStatusPrefsBusy
// without waiting, else it waits until that session unlocks, goes, or its process ends), locking
// again through the same session fails with kSCStatusLocked, SCPreferencesUnlock of a session that
// holds no lock fails with kSCStatusNeedLock; a commit while another session holds the lock fails
// with kSCStatusPrefsBusy; a session that goes while it holds the lock releases it;
// SCPreferencesApplyChanges makes the machine's adapters follow the stored preferences (a service's
// enabled flag, IPv4 method and addresses, DNS servers: host/sim/MacNetworkState.h). SCError is the
// status of the calling thread's last SystemConfiguration call; SCErrorString its text. The set,
// service and interface objects are views of their session's copy: a set's service order, a
// service's id, name, enabled flag and interface, an interface's type, BSD name and configuration
// (a dictionary the interface owns; setting one replaces it in the session's copy), and its
// hardware address (that of the machine's adapter with its BSD name). SCPreferencesPathGetValue and
// SCPreferencesPathSetValue read and write a service's entities at "/NetworkServices/<id>/<entity>"
// ("IPv4", "DNS"...; "Interface" is read from the interface: its type and device name). The
// dynamic store answers the machine's live network state by key; SCDynamicStoreCopyConsoleUser
// names the console user (NULL when nobody is logged in) with its ids.
// SCNetworkInterfaceForceConfigurationRefresh (which programs look up in the framework at run time)
// renews the DHCP lease of the interface's adapter, waiting on the machine's clock.
// Not kept: other preferences files and paths, notifications, creating or removing sets and
// services.
//
// Failure switches, armed with the SCError code to fail with: "SCPreferencesCreate",
// "SCPreferencesLock", "SCPreferencesUnlock", "SCPreferencesCommitChanges",
// "SCPreferencesApplyChanges", "SCPreferencesPathSetValue", "SCNetworkSetCopyCurrent",
// "SCNetworkServiceCopy", "SCNetworkInterfaceSetConfiguration", "SCNetworkServiceSetEnabled",
// "SCNetworkInterfaceForceConfigurationRefresh", "SCDynamicStoreCreate". "SCPreferencesLock:wifi-store-changed"
// is no failure: the lock is granted just after something else (auto-join) remembered the network
// "Interloper" on every Wi-Fi interface. A commit that changes a Wi-Fi interface's configuration
// tells the wireless service, whose stored profiles those remembered networks are.
#include "host/mac/types.h"

#include <sys/types.h>

#include "host/mac/CFArray.h"
#include "host/mac/CFBase.h"
#include "host/mac/CFDictionary.h"
#include "host/mac/CFString.h"

class SCPreferences;
class SCNetworkSet;
class SCNetworkService;
class SCNetworkInterface;
using SCPreferencesRef = const SCPreferences*;
using SCNetworkSetRef = const SCNetworkSet*;
using SCNetworkServiceRef = const SCNetworkService*;
using SCNetworkInterfaceRef = const SCNetworkInterface*;
struct SCDynamicStoreObject;
using SCDynamicStoreRef = const SCDynamicStoreObject*;
using CFPropertyListRef = CFTypeRef;

enum {
    kSCStatusOK = 0,
    kSCStatusFailed = 1001,
    kSCStatusInvalidArgument = 1002,
    kSCStatusAccessError = 1003,
    kSCStatusNoKey = 1004,
    kSCStatusKeyExists = 1005,
    kSCStatusLocked = 1006,
    kSCStatusNeedLock = 1007,
    kSCStatusNoPrefsSession = 3001,
    kSCStatusPrefsBusy = 3002,
    kSCStatusNoConfigFile = 3003,
    kSCStatusNoLink = 3004,
    kSCStatusStale = 3005,
};

extern const CFStringRef kSCNetworkInterfaceTypeIEEE80211;
extern const CFStringRef kSCNetworkInterfaceTypeEthernet;
extern const CFStringRef kSCNetworkInterfaceTypeFireWire;
extern const CFStringRef kSCNetworkInterfaceTypeBluetooth;
extern const CFStringRef kSCNetworkInterfaceTypePPP;
extern const CFStringRef kSCNetworkInterfaceTypeModem;

// Names of the preferences and of the dynamic store's entities and properties.
extern const CFStringRef kSCPrefNetworkServices;
extern const CFStringRef kSCEntNetIPv4;
extern const CFStringRef kSCEntNetDNS;
extern const CFStringRef kSCEntNetInterface;
extern const CFStringRef kSCEntNetLink;
extern const CFStringRef kSCPropNetIPv4ConfigMethod;
extern const CFStringRef kSCValNetIPv4ConfigMethodDHCP;
extern const CFStringRef kSCValNetIPv4ConfigMethodManual;
extern const CFStringRef kSCPropNetIPv4Addresses;
extern const CFStringRef kSCPropNetIPv4SubnetMasks;
extern const CFStringRef kSCPropNetIPv4Router;
extern const CFStringRef kSCPropNetDNSServerAddresses;
extern const CFStringRef kSCPropNetLinkActive;
extern const CFStringRef kSCPropNetInterfaceDeviceName;

int SCError();
const char* SCErrorString(int status);

SCPreferencesRef SCPreferencesCreate(CFAllocatorRef allocator, CFStringRef name, CFStringRef prefsID);
Boolean SCPreferencesLock(SCPreferencesRef prefs, Boolean wait);
Boolean SCPreferencesUnlock(SCPreferencesRef prefs);
Boolean SCPreferencesCommitChanges(SCPreferencesRef prefs);
Boolean SCPreferencesApplyChanges(SCPreferencesRef prefs);
void SCPreferencesSynchronize(SCPreferencesRef prefs);
// The dictionary at a path (owned by the session); NULL with kSCStatusNoKey when there is none.
CFDictionaryRef SCPreferencesPathGetValue(SCPreferencesRef prefs, CFStringRef path);
Boolean SCPreferencesPathSetValue(SCPreferencesRef prefs, CFStringRef path, CFDictionaryRef value);

SCNetworkSetRef SCNetworkSetCopyCurrent(SCPreferencesRef prefs);
CFStringRef SCNetworkSetGetSetID(SCNetworkSetRef set);
CFArrayRef SCNetworkSetGetServiceOrder(SCNetworkSetRef set);

SCNetworkServiceRef SCNetworkServiceCopy(SCPreferencesRef prefs, CFStringRef serviceID);
CFStringRef SCNetworkServiceGetServiceID(SCNetworkServiceRef service);
CFStringRef SCNetworkServiceGetName(SCNetworkServiceRef service);
Boolean SCNetworkServiceGetEnabled(SCNetworkServiceRef service);
Boolean SCNetworkServiceSetEnabled(SCNetworkServiceRef service, Boolean enabled);
SCNetworkInterfaceRef SCNetworkServiceGetInterface(SCNetworkServiceRef service);

CFStringRef SCNetworkInterfaceGetBSDName(SCNetworkInterfaceRef interface);
CFStringRef SCNetworkInterfaceGetInterfaceType(SCNetworkInterfaceRef interface);
CFDictionaryRef SCNetworkInterfaceGetConfiguration(SCNetworkInterfaceRef interface);
Boolean SCNetworkInterfaceSetConfiguration(SCNetworkInterfaceRef interface, CFDictionaryRef config);
// "00:1b:21:5a:00:01" (owned by the interface); NULL when no adapter has the interface's BSD name.
CFStringRef SCNetworkInterfaceGetHardwareAddressString(SCNetworkInterfaceRef interface);
Boolean SCNetworkInterfaceForceConfigurationRefresh(SCNetworkInterfaceRef interface);

using SCDynamicStoreCallBack = void (*)(SCDynamicStoreRef store, CFArrayRef changedKeys, void* info);
struct SCDynamicStoreContext {
    CFIndex version;
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
    CFStringRef (*copyDescription)(const void* info);
};
SCDynamicStoreRef SCDynamicStoreCreate(CFAllocatorRef allocator, CFStringRef name, SCDynamicStoreCallBack callout,
                                       SCDynamicStoreContext* context);
// The key's value (one reference); NULL with kSCStatusNoKey when the key is absent.
CFPropertyListRef SCDynamicStoreCopyValue(SCDynamicStoreRef store, CFStringRef key);

CFStringRef SCDynamicStoreCopyConsoleUser(SCDynamicStoreRef store, uid_t* uid, gid_t* gid);
