// The Mac's adapters: the network services of the system's network preferences. An adapter's id is
// the service id, its type comes from the service's interface, the adapters are listed in the
// service order of the current set, and the enabled flag is the service's.
#include "host/mac/CFArray.h"
#include "sxi/core/Trace.h"
#include "sxi/core/net/Adapter.h"
#include "sxi/mac/net/MacServices.h"

namespace Sxi::Networking {

using MacOsX::CFHolder;
using MacServices::Lookup;

namespace {

// Calls the action with each service id of the current set's service order, in that session.
template <class Action>
void ForEachServiceInOrder(const MacOsX::SCPreferences& session, Action action) {
    if (session.IsNull()) return;
    CFHolder set = CFHolder::Adopt(SCNetworkSetCopyCurrent(session.Get()));
    if (set.IsNull()) return;
    CFArrayRef order = SCNetworkSetGetServiceOrder(set.As<SCNetworkSetRef>());
    if (!order) return;
    for (CFIndex i = 0; i < CFArrayGetCount(order); ++i) {
        CFTypeRef id = CFArrayGetValueAtIndex(order, i);
        if (!id || CFGetTypeID(id) != CFStringGetTypeID()) continue;
        if (!action(MacOsX::FromCFString(static_cast<CFStringRef>(id)))) return;
    }
}

}  // namespace

Adapter Adapter::FromId(const String& id) {
    AdapterType type = kAdapterUnknown;
    Lookup lookup(id, false);
    if (lookup.Found()) type = MacServices::TypeOf(lookup.Session(), lookup.Service(), lookup.Interface());
    return Create(id, type);
}

Array<Adapter> Adapter::EnumerateAdapters(AdapterType mask) {
    Array<Adapter> adapters;
    MacOsX::SCPreferences session = MacOsX::SCPreferences::Create(MacServices::kClientName, false);
    ForEachServiceInOrder(session, [&](const String& id) {
        Lookup lookup(session, id);
        if (!lookup.Found()) return true;
        AdapterType type = MacServices::TypeOf(session, lookup.Service(), lookup.Interface());
        bool wanted = ((type & mask) == mask && type != 0) || mask == 0 || mask == kAllAdapters;
        if (!wanted) return true;
        Adapter adapter = Create(id, type);
        if (!adapter.IsEmpty()) adapters.Append(adapter);
        return true;
    });
    return adapters;
}

String Adapter::Name() const {
    if (IsEmpty()) return String();
    Lookup lookup(Id(), false);
    if (!lookup.Found()) {
        Trace(0, "Sxi::Adapter::Name - Failed to get SCNetworkServiceRef/SCNetworkInterfaceRef for adapter!");
        return String();
    }
    return MacOsX::FromCFString(SCNetworkServiceGetName(lookup.Service()));
}

bool Adapter::IsEnabled() const {
    if (IsEmpty()) return false;
    Lookup lookup(Id(), false);
    if (!lookup.Found()) {
        Trace(0, "Sxi::Adapter::IsEnabled - Failed to get SCNetworkServiceRef/SCNetworkInterfaceRef for adapter!");
        return false;
    }
    return SCNetworkServiceGetEnabled(lookup.Service());
}

bool Adapter::SetEnabled(bool enable) {
    if (IsEmpty()) return false;
    // Already so: nothing to lock, write or apply.
    if (IsEnabled() == enable) return true;
    {
        // Waits for other writers; without root the lock is refused, and nothing is written.
        Lookup lookup(Id(), true);
        if (lookup.Found() && static_cast<bool>(SCNetworkServiceGetEnabled(lookup.Service())) != enable &&
            SCNetworkServiceSetEnabled(lookup.Service(), enable)) {
            MacOsX::SCPreferences session = lookup.Session();
            if (!session.CommitAndApply()) {
                int status = SCError();
                Trace(0, "Failed to save SCPreferences when enabling/disabling an adapter!\n\t  SCError == %1, SCErrorString == \"%2\"",
                      status, SCErrorString(status));
            }
        }
    }  // the service, the interface and the session (with its lock) go here
    return IsEnabled() == enable;
}

String Adapter::GetBsdName(const String& serviceId) {
    return MacOsX::SCPreferences::GetBsdNameOfService(serviceId, MacServices::kClientName);
}

String Adapter::IdFromBsdName(const String& bsdName) {
    String found;
    MacOsX::SCPreferences session = MacOsX::SCPreferences::Create(MacServices::kClientName, false);
    ForEachServiceInOrder(session, [&](const String& id) {
        Lookup lookup(session, id);
        if (lookup.Found() && MacOsX::FromCFString(SCNetworkInterfaceGetBSDName(lookup.Interface())) == bsdName &&
            !bsdName.IsEmpty()) {
            found = id;
            return false;
        }
        return true;
    });
    return found;
}

}  // namespace Sxi::Networking
