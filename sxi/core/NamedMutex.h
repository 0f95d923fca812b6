#pragma once
// Sxi::NamedMutex: a mutex with a name that other processes see (the application's single-instance
// guard, the IP Helper lock). Copies share one record {name, held handle}, so a copy sees and
// releases the same handle. Constructing one creates no system object: TryCreate takes the mutex
// only when nobody has created it yet, Lock waits for it without limit, Unlock releases it.
// An invalid name gives the null mutex, whose operations all answer false or empty.
//
// A valid name is a valid file name (Sxi::String::IsValidFileName) without a backslash, optionally
// after the prefix "Global\" (visible across logon sessions) or "Local\" (this session).
//
// The record is not locked: one object must not be used by two threads at once; two threads (or
// processes) each with its own object contend as the system's mutex lets them.
#include "sxi/core/Guid.h"
#include "sxi/core/String.h"

namespace Sxi {

class NamedMutex {
public:
    NamedMutex() noexcept = default;
    explicit NamedMutex(const String& name);
    NamedMutex(const NamedMutex& other) noexcept;
    NamedMutex& operator=(const NamedMutex& other) noexcept;
    virtual ~NamedMutex();

    static bool IsValidName(const String& name);

    bool IsNull() const { return record_ == nullptr; }
    bool IsLocked() const;
    String Name() const;

    // Whether a mutex of this name exists in the system now (held by anyone, this object included).
    bool Exists() const;
    // Takes the mutex only when nobody has created it yet; true when this object holds it.
    bool TryCreate();
    // Takes the mutex, waiting without limit while another holder has it; an abandoned mutex
    // counts as taken. True when this object holds it.
    bool Lock();
    // Releases and closes the held handle; nothing when none is held.
    void Unlock();

private:
    // The platform half's record {name, held system object, reference count}, defined in its
    // NamedMutex.cpp.
    struct Record;
    void Release() noexcept;

    Record* record_ = nullptr;
};

// The mutex named "Global\" and the braced upper-case GUID: one per computer, seen across logon
// sessions (the application's single-instance guard). A null GUID gives the null mutex.
class SystemMutex : public NamedMutex {
public:
    SystemMutex() = default;
    explicit SystemMutex(const Guid& guid);
};

// The mutex named "Local\" and the braced upper-case GUID: one per logon session.
class UserMutex : public NamedMutex {
public:
    UserMutex() = default;
    explicit UserMutex(const Guid& guid);
};

}  // namespace Sxi
