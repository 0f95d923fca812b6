#pragma once
// Sxi::MacOsX::SCPreferences: a session on the system's network preferences, the transaction in
// which a network service is changed (create, lock, change, commit, apply, unlock), with the same
// error report on every step, and the lookup of a service and its interface by service id.
//
// A handle: copies share one session; the last one to go unlocks a session that still holds the
// lock. A handle is used by one thread at a time. Between processes the system's preferences lock
// serialises the sessions: Create with lock-now waits until another session releases it.
#include <memory>

#include "host/mac/SystemConfiguration.h"
#include "sxi/core/String.h"

namespace Sxi::MacOsX {

class SCPreferences {
public:
    SCPreferences() = default;

    // A session for a client name ("Sxi::Networking", "Sxi::OsPopups"); null for an empty name or
    // when the system refuses; with lockNow, the lock is taken (waiting for it) and a refused lock
    // gives null.
    static SCPreferences Create(const String& clientName, bool lockNow);
    // The BSD name ("en1") of a service's interface, through a session of its own; empty when the
    // service or its interface is missing.
    static String GetBsdNameOfService(const String& serviceId, const String& clientName);

    SCPreferencesRef Get() const;
    bool IsNull() const { return !record_; }
    bool IsLocked() const;
    String ClientName() const;

    bool Lock(bool wait);
    bool TryLock() { return Lock(false); }
    bool LockAndWait() { return Lock(true); }
    bool Unlock();
    // Both need a locked session.
    bool Commit();
    bool Apply();
    // Commits and, only when that worked, applies: true when both did.
    bool CommitAndApply() { return Commit() && Apply(); }
    bool Synchronize();

    // The service (one reference) and its interface (one reference) of a service id; false, with
    // both left null, when either is missing. The caller releases both.
    bool CopyService(const String& serviceId, SCNetworkServiceRef& service, SCNetworkInterfaceRef& interface) const;
    String GetBsdName(const String& serviceId) const;

private:
    struct Record;
    std::shared_ptr<Record> record_;
};

}  // namespace Sxi::MacOsX
