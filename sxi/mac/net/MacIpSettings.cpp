// What the Mac changes of an adapter's IP settings: DHCP on, a lease renewal, manual settings. Each
// change is made under the system's preferences lock, which only root gets (the daemon); without
// it the change fails at the lock.
#include "host/mac/CFArray.h"
#include "host/mac/CFDictionary.h"
#include "host/mac/posix_dlfcn.h"
#include "host/mac/posix_process.h"
#include "sxi/core/Trace.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "sxi/mac/net/MacServices.h"

namespace Sxi::Networking {

using MacOsX::CFHolder;
using MacServices::Lookup;

namespace {

// The refresh function is looked up by name in this framework at run time instead of being linked.
constexpr const char* kFrameworkPath = "/System/Library/Frameworks/SystemConfiguration.framework/SystemConfiguration";
constexpr const char* kRefreshSymbol = "SCNetworkInterfaceForceConfigurationRefresh";
using RefreshFunction = Boolean (*)(SCNetworkInterfaceRef);

// A mutable CoreFoundation object the holder owns.
template <class T>
T Mutable(const CFHolder& holder) {
    // Casts away const from the holder's pointer; this is only sound for objects created mutable,
    // as NewDictionary, StringArray and EmptiedIpv4 create them.
    return static_cast<T>(const_cast<void*>(holder.Get()));
}

// Reads SCError's code for %1 and its text for %2, so it must be called right after the failing SC
// call, before another call changes the error.
void TraceWithError(const char* format) {
    int status = SCError();
    Trace(0, format, status, SCErrorString(status));
}

// The service's IPv4 settings emptied, ready to be filled; null when it has none.
CFHolder EmptiedIpv4(const MacOsX::SCPreferences& session, const String& serviceId) {
    CFHolder current = MacServices::EntityOf(session, serviceId, kSCEntNetIPv4);
    if (current.IsNull()) return CFHolder();
    // The entity is copied and every key removed, so no setting left over from the previous method
    // (for example manual addresses when switching to DHCP) survives.
    CFHolder copy = CFHolder::Adopt(CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, current.As<CFDictionaryRef>()));
    if (!copy.IsNull()) CFDictionaryRemoveAllValues(Mutable<CFMutableDictionaryRef>(copy));
    return copy;
}

bool Store(const MacOsX::SCPreferences& session, const String& serviceId, CFStringRef entity, const CFHolder& value) {
    CFHolder path = MacServices::EntityPath(serviceId, entity);
    // The value is written under the path for this service and entity; false when the preferences
    // refuse the write.
    return SCPreferencesPathSetValue(session.Get(), path.As<CFStringRef>(), value.As<CFDictionaryRef>());
}

CFHolder NewDictionary() {
    return CFHolder::Adopt(CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                     &kCFTypeDictionaryValueCallBacks));
}

Array<String> OneText(const String& text) {
    Array<String> texts;
    texts.Append(text);
    return texts;
}

CFHolder StringArray(const Array<String>& texts) {
    CFHolder array = CFHolder::Adopt(CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
    for (const String& text : texts) CFArrayAppendValue(Mutable<CFMutableArrayRef>(array), MacOsX::CFStringOf(text).Get());
    return array;
}

void Set(const CFHolder& dictionary, CFStringRef key, const CFHolder& value) {
    CFDictionarySetValue(Mutable<CFMutableDictionaryRef>(dictionary), key, value.Get());
}

}  // namespace

bool IpNetworkAdapter::EnableDhcp() {
    // When DHCP is already on, returns true without taking the lock or writing anything.
    if (IsDhcpEnabled()) return true;
    {
        MacOsX::SCPreferences session = MacOsX::SCPreferences::Create(MacServices::kClientName, true);
        if (session.IsNull()) return false;
        CFHolder ipv4 = EmptiedIpv4(session, Id());
        if (ipv4.IsNull()) return false;
        CFDictionarySetValue(Mutable<CFMutableDictionaryRef>(ipv4), kSCPropNetIPv4ConfigMethod, kSCValNetIPv4ConfigMethodDHCP);
        // The DNS entity is replaced by an empty dictionary so manually set servers are dropped;
        // the DNS entity is only stored if the IPv4 store succeeded.
        if (!Store(session, Id(), kSCEntNetIPv4, ipv4) || !Store(session, Id(), kSCEntNetDNS, NewDictionary())) return false;
        if (!session.CommitAndApply()) {
            TraceWithError("Failed to save SCPrefs when tyring to  SCNetworkInterfaceForceConfigurationRefresh!\n\t  "
                           "SCError == %1, SCErrorString == \"%2\"");
            return false;
        }
    }  // the lock goes before the renewal takes it again
    (void)RefreshDhcpLease();
    return IsDhcpEnabled();
}

bool IpNetworkAdapter::RefreshDhcpLease() {
    if (IsEmpty()) return false;
    // The lock is held through the renewal and its pause.
    Lookup lookup(Id(), true);
    if (!lookup.Found()) return false;
    void* framework = posix::dlopen(kFrameworkPath, posix::RTLD_LOCAL);
    if (!framework) {
        Trace(0, "Couldn't load the SystemConfiguration framework dynamically!");
        return false;
    }
    // A missing symbol is traced with dlerror but not returned early, so the framework handle is
    // still closed below and refreshed stays false.
    auto refresh = reinterpret_cast<RefreshFunction>(posix::dlsym(framework, kRefreshSymbol));
    if (!refresh) {
        const char* error = posix::dlerror();
        Trace(0, "Failed to load SCNetworkInterfaceForceConfigurationRefresh function!  Error = %1",
              String::FromUtf8(error ? error : ""));
    }
    bool refreshed = refresh && refresh(lookup.Interface());
    if (refreshed) {
        // Waits one second (1000000 microseconds) after a successful refresh while the lock is
        // still held.
        posix::usleep(1000000);
    } else {
        TraceWithError("Failed to perform SCNetworkInterfaceForceConfigurationRefresh!\n\t  SCError == %1, SCErrorString == \"%2\"");
    }
    // A failure to close is only traced and does not change the result.
    if (posix::dlclose(framework) != 0) Trace(0, "Failed to close SystemConfiguration framework handle");
    return refreshed;
}

bool IpNetworkAdapter::SetIpConfiguration(const Ip4Address& address, const Ip4Address& mask, const Ip4Address& gateway,
                                          const Array<Ip4Address>& dnsServers) {
    IpConfiguration configuration(address, mask, gateway, dnsServers);
    // An invalid configuration or an empty adapter fails before the lock is taken or anything is
    // written.
    if (IsEmpty() || !configuration.IsValid()) return false;
    bool stored = false;
    {
        Lookup lookup(Id(), true);
        if (!lookup.Found()) return false;
        const MacOsX::SCPreferences& session = lookup.Session();
        CFHolder ipv4 = EmptiedIpv4(session, Id());
        if (ipv4.IsNull()) return false;
        CFDictionarySetValue(Mutable<CFMutableDictionaryRef>(ipv4), kSCPropNetIPv4ConfigMethod, kSCValNetIPv4ConfigMethodManual);
        // Addresses and masks go in as one-element arrays; the router goes in as a single string.
        Set(ipv4, kSCPropNetIPv4Addresses, StringArray(OneText(address.ToString())));
        Set(ipv4, kSCPropNetIPv4Router, MacOsX::CFStringOf(gateway.ToString()));
        Set(ipv4, kSCPropNetIPv4SubnetMasks, StringArray(OneText(mask.ToString())));
        Array<String> servers;
        // An empty server list stores an empty DNS array.
        for (const Ip4Address& server : dnsServers) servers.Append(server.ToString());
        CFHolder dns = NewDictionary();
        Set(dns, kSCPropNetDNSServerAddresses, StringArray(servers));
        stored = Store(session, Id(), kSCEntNetIPv4, ipv4) && Store(session, Id(), kSCEntNetDNS, dns);
        if (stored) {
            MacOsX::SCPreferences writer = session;
            if (!writer.CommitAndApply()) {
                TraceWithError("Failed to save SCPreferences when settings Static IP Settings!\n\t  SCError == %1, "
                               "SCErrorString == \"%2\"");
                stored = false;
            }
        }
    }
    // Success also needs the service to no longer report DHCP after the commit.
    return stored && !IsDhcpEnabled();
}

}  // namespace Sxi::Networking
