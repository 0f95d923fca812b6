#pragma once
// What the Mac adapter files share: an adapter is a network service of the system's network
// preferences, looked up by its id through a short-lived session with the client name
// "Sxi::Networking"; its state is read from the dynamic store by key. Mac-only.
#include "host/mac/SystemConfiguration.h"
#include "sxi/core/Array.h"
#include "sxi/core/Ip4Address.h"
#include "sxi/core/String.h"
#include "sxi/core/net/Adapter.h"
#include "sxi/mac/system/CFHolder.h"
#include "sxi/mac/system/SCPreferences.h"

namespace Sxi::Networking::MacServices {

extern const char kClientName[];  // "Sxi::Networking"

// A service and its interface, with the session they came from. Found only when both exist; the
// references (and the session, with its lock) go with the lookup, on every path.
class Lookup {
public:
    // Looks the service up in a session of its own, locked (waiting for the lock) when asked; a
    // refused lock finds nothing.
    Lookup(const String& serviceId, bool locked);
    // Looks the service up in an open session.
    Lookup(const MacOsX::SCPreferences& session, const String& serviceId);
    Lookup(const Lookup&) = delete;
    Lookup& operator=(const Lookup&) = delete;

    bool Found() const { return !service_.IsNull(); }
    const MacOsX::SCPreferences& Session() const { return session_; }
    SCNetworkServiceRef Service() const { return service_.As<SCNetworkServiceRef>(); }
    SCNetworkInterfaceRef Interface() const { return interface_.As<SCNetworkInterfaceRef>(); }

private:
    void Find(const String& serviceId);

    MacOsX::SCPreferences session_;
    MacOsX::CFHolder service_;
    MacOsX::CFHolder interface_;
};

// The adapter type of a service by its interface (0 without one).
AdapterType TypeOf(const MacOsX::SCPreferences& session, SCNetworkServiceRef service, SCNetworkInterfaceRef interface);

// "/NetworkServices/<id>/<entity>", the preferences path of a service's entity.
MacOsX::CFHolder EntityPath(const String& serviceId, CFStringRef entity);
// The dictionary the preferences keep at a service's entity (held), or null.
MacOsX::CFHolder EntityOf(const MacOsX::SCPreferences& session, const String& serviceId, CFStringRef entity);

// A value of the dynamic store (held), or null; through a store of its own.
MacOsX::CFHolder StoreValue(const String& key);
// "State:/Network/Service/<id>/<entity>".
String ServiceStateKey(const String& serviceId, CFStringRef entity);

// A dictionary's value of a key when it is a string (empty otherwise).
String StringOf(CFDictionaryRef dictionary, CFStringRef key);
// A dictionary's value of a key as addresses: one string, or an array of strings, in order
// (entries that are not strings are skipped).
Array<String> StringsOf(CFDictionaryRef dictionary, CFStringRef key);
// The value of the last "NAME=value" piece with the name in a "NetworkSignature" text.
String SignatureValue(const String& signature, const String& name);

}  // namespace Sxi::Networking::MacServices
