/*
 * Keeps a system-preferences session in a shared Record, so that every copy of an SCPreferences
 * handle works on one SCPreferencesRef and one lock flag. The Record's destructor runs when the
 * last copy goes: it unlocks a session still marked locked, then releases the reference. Lock and
 * Unlock change the flag only when the system reports success, and report failures through
 * TraceFailure. Commit and Apply refuse any session that IsLocked does not report. Service lookups
 * copy the service and retain its interface so both outlive the call, and GetBsdName releases the
 * pair once it has the name.
 */
#include "sxi/mac/system/SCPreferences.h"

#include "sxi/core/Trace.h"
#include "sxi/mac/system/CFHolder.h"

namespace Sxi::MacOsX {

struct SCPreferences::Record {
    SCPreferencesRef preferences = nullptr;
    String clientName;
    bool locked = false;

    ~Record() {
        // A session still holding the lock releases it with its last handle, quietly.
        if (locked) SCPreferencesUnlock(preferences);
        if (preferences) CFRelease(preferences);
    }
};

namespace {

// SCError is read first, before any other SystemConfiguration call can replace it; %1 takes the
// code and %2 its text.
void TraceFailure(const char* format) {
    int status = SCError();
    Trace(0, format, status, SCErrorString(status));
}

}  // namespace

SCPreferences SCPreferences::Create(const String& clientName, bool lockNow) {
    SCPreferences handle;
    if (clientName.IsEmpty()) return handle;
    CFHolder name = CFStringOf(clientName);
    SCPreferencesRef made = SCPreferencesCreate(kCFAllocatorDefault, name.As<CFStringRef>(), nullptr);
    if (!made) return handle;
    handle.record_ = std::make_shared<Record>();
    handle.record_->preferences = made;
    handle.record_->clientName = clientName;
    // A refused lock gives a null handle; the Record made so far goes with the local handle, and
    // because locked stayed false its destructor only releases the reference.
    if (lockNow && !handle.Lock(true)) return SCPreferences();
    return handle;
}

// An empty client name gives a null session, whose CopyService fails, so the answer is then empty.
String SCPreferences::GetBsdNameOfService(const String& serviceId, const String& clientName) {
    return Create(clientName, false).GetBsdName(serviceId);
}

SCPreferencesRef SCPreferences::Get() const { return record_ ? record_->preferences : nullptr; }

bool SCPreferences::IsLocked() const { return record_ && record_->locked; }

String SCPreferences::ClientName() const { return record_ ? record_->clientName : String(); }

bool SCPreferences::Lock(bool wait) {
    if (!record_) return false;
    // A second Lock on a session already locked returns true without asking the system again.
    if (record_->locked) return true;
    if (SCPreferencesLock(record_->preferences, wait))
        record_->locked = true;
    else
        TraceFailure("Failed to lock SCPreferences!\n\tSCError == %1, SCErrorString == \"%2\"");
    return record_->locked;
}

bool SCPreferences::Unlock() {
    if (!record_) return false;
    // Unlocking a session that holds no lock succeeds at once, so Unlock may be called twice.
    if (!record_->locked) return true;
    if (SCPreferencesUnlock(record_->preferences))
        record_->locked = false;
    else
        TraceFailure("Failed to unlock SCPreferences!\n\tSCError == %1, SCErrorString == \"%2\"");
    return !record_->locked;
}

bool SCPreferences::Commit() {
    if (!IsLocked()) return false;
    if (SCPreferencesCommitChanges(record_->preferences)) return true;
    TraceFailure("Failed to commit SCPreferences!\n\t  SCError == %1, SCErrorString == \"%2\"");
    return false;
}

bool SCPreferences::Apply() {
    if (!IsLocked()) return false;
    if (SCPreferencesApplyChanges(record_->preferences)) return true;
    TraceFailure("Failed to apply SCPreferences!\n\t  SCError == %1, SCErrorString == \"%2\"");
    return false;
}

bool SCPreferences::Synchronize() {
    if (!record_) return false;
    SCPreferencesSynchronize(record_->preferences);
    return true;
}

bool SCPreferences::CopyService(const String& serviceId, SCNetworkServiceRef& service,
                                SCNetworkInterfaceRef& interface) const {
    service = nullptr;
    interface = nullptr;
    if (serviceId.IsEmpty() || !record_) return false;
    CFHolder id = CFStringOf(serviceId);
    SCNetworkServiceRef found = SCNetworkServiceCopy(record_->preferences, id.As<CFStringRef>());
    if (!found) return false;
    SCNetworkInterfaceRef itsInterface = SCNetworkServiceGetInterface(found);
    if (!itsInterface) {
        CFRelease(found);
        return false;
    }
    // SCNetworkServiceGetInterface hands back a reference the caller does not own; the retain
    // gives the caller its own, to release like the copied service.
    CFRetain(itsInterface);
    service = found;
    interface = itsInterface;
    return true;
}

String SCPreferences::GetBsdName(const String& serviceId) const {
    SCNetworkServiceRef service = nullptr;
    SCNetworkInterfaceRef interface = nullptr;
    if (!CopyService(serviceId, service, interface)) return String();
    String name = FromCFString(SCNetworkInterfaceGetBSDName(interface));
    CFRelease(interface);
    CFRelease(service);
    return name;
}

}  // namespace Sxi::MacOsX
