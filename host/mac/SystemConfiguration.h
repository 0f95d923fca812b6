#pragma once
// SystemConfiguration: sessions on the machine's network preferences (host/sim/MacNetworkPreferences.h)
// and the console user of the dynamic store.
// Kept from the platform: SCPreferencesCreate starts a session on the stored preferences (the
// preferences id must be NULL: only the network preferences are kept); the session works on its own
// copy, which SCPreferencesCommitChanges stores in the machine and SCPreferencesSynchronize
// forgets; SCPreferencesLock takes the machine's one preferences lock for the session (held by
// another session: kSCStatusPrefsBusy without waiting, else it waits until that session unlocks,
// goes, or its process ends), locking again through the same session fails with kSCStatusLocked,
// SCPreferencesUnlock of a session that holds no lock fails with kSCStatusNeedLock; a commit while
// another session holds the lock fails with kSCStatusPrefsBusy; a session that goes while it holds
// the lock releases it. SCError is the status of the calling thread's last SystemConfiguration
// call; SCErrorString its text. The set, service and interface objects are views of their
// session's copy: a set's service order, a service's id, name, enabled flag and interface, an
// interface's type, BSD name and configuration (a dictionary the interface owns; setting one
// replaces it in the session's copy). SCDynamicStoreCopyConsoleUser names the console user (NULL
// when nobody is logged in) with its ids.
// Not kept: other preferences files, notifications, creating or removing sets and services.
//
// Failure switches, armed with the SCError code to fail with: "SCPreferencesCreate",
// "SCPreferencesLock", "SCPreferencesUnlock", "SCPreferencesCommitChanges",
// "SCPreferencesApplyChanges", "SCNetworkSetCopyCurrent", "SCNetworkServiceCopy",
// "SCNetworkInterfaceSetConfiguration", "SCNetworkServiceSetEnabled".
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

int SCError();
const char* SCErrorString(int status);

SCPreferencesRef SCPreferencesCreate(CFAllocatorRef allocator, CFStringRef name, CFStringRef prefsID);
Boolean SCPreferencesLock(SCPreferencesRef prefs, Boolean wait);
Boolean SCPreferencesUnlock(SCPreferencesRef prefs);
Boolean SCPreferencesCommitChanges(SCPreferencesRef prefs);
Boolean SCPreferencesApplyChanges(SCPreferencesRef prefs);
void SCPreferencesSynchronize(SCPreferencesRef prefs);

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

CFStringRef SCDynamicStoreCopyConsoleUser(SCDynamicStoreRef store, uid_t* uid, gid_t* gid);
