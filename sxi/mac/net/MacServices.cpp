/*
 * Helpers the Mac adapter code uses to find a network service in a preferences session, to read
 * its entities and its dynamic-store state, and to pull strings out of Core Foundation
 * dictionaries. A Lookup opens or borrows a session and fills its service and interface holders
 * only when CopyService succeeds. TypeOf, EntityOf and EntityPath read through that session.
 * StoreValue reads one key through a dynamic store it creates per call, typically a key built by
 * ServiceStateKey. StringOf, StringsOf and SignatureValue then turn the returned values into
 * Strings.
 */
#include "sxi/mac/net/MacServices.h"

#include "host/mac/CFArray.h"
#include "host/mac/CFDictionary.h"
#include "host/mac/CFString.h"

namespace Sxi::Networking::MacServices {

using MacOsX::CFHolder;

// Used both as the preferences session name in Lookup and as the dynamic store name in StoreValue.
const char kClientName[] = "Sxi::Networking";

namespace {

// Only the text is lowercased, so the part must already be lowercase; it matches anywhere, e.g.
// "Bluetooth-Modem" contains "bluetooth".
bool Contains(const String& text, const char* part) {
    return text.ToLowerAscii().IndexOf(String(part), 0) != -1;
}

// Null-safe: a missing dictionary value fails the type test instead of reaching CFGetTypeID.
bool IsString(CFTypeRef value) { return value && CFGetTypeID(value) == CFStringGetTypeID(); }

}  // namespace

// Find still runs if session creation failed; it returns early on a null session, leaving Found()
// false.
Lookup::Lookup(const String& serviceId, bool locked) : session_(MacOsX::SCPreferences::Create(kClientName, locked)) {
    Find(serviceId);
}

Lookup::Lookup(const MacOsX::SCPreferences& session, const String& serviceId) : session_(session) { Find(serviceId); }

void Lookup::Find(const String& serviceId) {
    SCNetworkServiceRef service = nullptr;
    SCNetworkInterfaceRef interface = nullptr;
    // On a null session or a failed copy both holders stay null, so Service() and Interface()
    // answer null together.
    if (session_.IsNull() || !session_.CopyService(serviceId, service, interface)) return;
    service_ = CFHolder::Adopt(service);
    interface_ = CFHolder::Adopt(interface);
}

// Concrete interface types are tested first; anything neither listed nor PPP gives 0.
AdapterType TypeOf(const MacOsX::SCPreferences& session, SCNetworkServiceRef service, SCNetworkInterfaceRef interface) {
    if (!interface) return 0;
    CFStringRef type = SCNetworkInterfaceGetInterfaceType(interface);
    if (!type) return 0;
    if (CFEqual(type, kSCNetworkInterfaceTypeIEEE80211)) return kAdapterWirelessIp;
    if (CFEqual(type, kSCNetworkInterfaceTypeEthernet)) return kAdapterWiredIp;
    if (CFEqual(type, kSCNetworkInterfaceTypeFireWire)) return kAdapterIeee1394;
    if (CFEqual(type, kSCNetworkInterfaceTypeBluetooth)) return kAdapterBluetooth;
    if (!CFEqual(type, kSCNetworkInterfaceTypePPP)) return 0;
    // A PPP service runs over a device: a Bluetooth modem, an Ethernet port (PPPoE) or a modem.
    String serviceId = MacOsX::FromCFString(SCNetworkServiceGetServiceID(service));
    // For PPP the type comes from the device name in the service's Interface entity, e.g. "en0"
    // gives kAdapterPppoe and "modem" gives 0.
    CFHolder entity = EntityOf(session, serviceId, kSCEntNetInterface);
    String name = StringOf(entity.As<CFDictionaryRef>(), kSCPropNetInterfaceDeviceName);
    if (name.IsEmpty()) return 0;
    if (Contains(name, "bluetooth")) return kAdapterBluetooth;
    if (Contains(name, "en")) return kAdapterPppoe;
    return 0;
}

CFHolder EntityPath(const String& serviceId, CFStringRef entity) {
    return MacOsX::CFStringOf(String("/") + MacOsX::FromCFString(kSCPrefNetworkServices) + String("/") + serviceId +
                              String("/") + MacOsX::FromCFString(entity));
}

CFHolder EntityOf(const MacOsX::SCPreferences& session, const String& serviceId, CFStringRef entity) {
    // A null session or empty id returns a null holder without building a path or touching the
    // preferences.
    if (session.IsNull() || serviceId.IsEmpty()) return CFHolder();
    CFHolder path = EntityPath(serviceId, entity);
    // A path's value belongs to the session: held here, it outlives nothing it needs.
    return CFHolder(SCPreferencesPathGetValue(session.Get(), path.As<CFStringRef>()));
}

CFHolder StoreValue(const String& key) {
    CFHolder name = MacOsX::CFStringOf(kClientName);
    SCDynamicStoreContext context{};
    // A fresh store is created on every call with no callback and a zeroed context; a null store
    // gives a null value.
    CFHolder store = CFHolder::Adopt(SCDynamicStoreCreate(kCFAllocatorDefault, name.As<CFStringRef>(), nullptr, &context));
    if (store.IsNull()) return CFHolder();
    CFHolder keyText = MacOsX::CFStringOf(key);
    return CFHolder::Adopt(SCDynamicStoreCopyValue(store.As<SCDynamicStoreRef>(), keyText.As<CFStringRef>()));
}

// For id "ABC" this is "State:/Network/Service/ABC/" followed by the entity's name.
String ServiceStateKey(const String& serviceId, CFStringRef entity) {
    return String("State:/Network/Service/") + serviceId + String("/") + MacOsX::FromCFString(entity);
}

String StringOf(CFDictionaryRef dictionary, CFStringRef key) {
    if (!dictionary) return String();
    CFTypeRef value = CFDictionaryGetValue(dictionary, key);
    // A missing key and a non-string value both give the empty string, so callers cannot tell them
    // apart.
    return IsString(value) ? MacOsX::FromCFString(static_cast<CFStringRef>(value)) : String();
}

Array<String> StringsOf(CFDictionaryRef dictionary, CFStringRef key) {
    Array<String> texts;
    CFTypeRef value = dictionary ? CFDictionaryGetValue(dictionary, key) : nullptr;
    if (IsString(value)) {
        texts.Append(MacOsX::FromCFString(static_cast<CFStringRef>(value)));
    } else if (value && CFGetTypeID(value) == CFArrayGetTypeID()) {
        auto array = static_cast<CFArrayRef>(value);
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
            const void* item = CFArrayGetValueAtIndex(array, i);
            if (IsString(item)) texts.Append(MacOsX::FromCFString(static_cast<CFStringRef>(item)));
        }
    }
    return texts;
}

// Pieces are split on ';' and then on '=', with trimming, so "A = 1" still matches name "A".
String SignatureValue(const String& signature, const String& name) {
    String found;
    for (const String& piece : signature.Split(';', SplitFlag::Trim)) {
        Array<String> parts = piece.Split('=', SplitFlag::Trim);
        // A piece like "a=b=c" has three parts and is skipped; a later match overwrites an earlier
        // one, so "A=1;A=3" gives "3".
        if (parts.Count() == 2 && parts[0] == name) found = parts[1];
    }
    return found;
}

}  // namespace Sxi::Networking::MacServices
