// Sxi::System on the Mac: the release from Gestalt, the computer from the I/O registry, the user
// from Foundation and the directory.
#include "sxi/core/System.h"
#include "sxi/mac/system/MacSystem.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "host/mac/CFURL.h"
#include "host/mac/Foundation.h"
#include "host/mac/Gestalt.h"
#include "host/mac/IOKitLib.h"
#include "host/mac/NSPathUtilities.h"
#include "host/mac/Processes.h"
#include "host/mac/posix.h"
#include "sxi/mac/system/CFHolder.h"

namespace Sxi::System {

namespace {

// The process-wide caches: computed once under the lock (two threads asking first get one
// answer), kept until ResetCachedFacts.
struct Caches {
    std::mutex mutex;
    std::optional<int> kind;
    std::optional<Sxi::OsVersion> version;
};
// A function-local static, so the caches are built on first use whatever the order of static
// initialisation.
Caches& Cached() {
    static Caches caches;
    return caches;
}

// Fills and reads one optional member through a pointer to member, holding the mutex throughout,
// so compute runs once until ResetCachedFacts empties the slot. Since compute runs under this
// non-recursive lock, it must not call back into these caches.
template <class T, class Compute>
T CachedValue(std::optional<T> Caches::*slot, Compute compute) {
    std::lock_guard lock(Cached().mutex);
    if (!(Cached().*slot)) Cached().*slot = compute();
    return *(Cached().*slot);
}

// Entry n names 10.n for n from 1 to 8, and entry 0 an unsupported release; OsNameText takes any
// kind outside 0..8 as 0.
const char* const kOsNames[] = {"Mac OS (unsupported version)", "Mac OS X 10.1", "Mac OS X 10.2",
                                "Mac OS X 10.3",                "Mac OS X 10.4", "Mac OS X 10.5",
                                "Mac OS X 10.6",                "Mac OS X 10.7", "Mac OS X 10.8"};

// Runs a Cocoa call inside its own autorelease pool.
template <class F>
auto SystemInPool(F call) {
    // The result is made before the drain, so a String built from an autoreleased NSString is
    // complete before the pool releases that object.
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    auto result = call();
    pool->drain();
    return result;
}

}  // namespace

// A failed Gestalt call gives 0, which looks the same as an answer of zero.
int32_t GestaltValue(uint32_t selector) {
    SInt32 response = 0;
    return Gestalt(selector, &response) == noErr ? response : 0;
}

// Releases 10.4 to 10.7 give their minor number as the kind, so 10.6.8 gives 6. Any later release,
// including a major above 10, counts as 10.8. Below 10.4, or when Gestalt fails and major reads 0,
// the kind is unknown.
int DetectOsKind() {
    int32_t major = GestaltValue(gestaltSystemVersionMajor);
    int32_t minor = GestaltValue(gestaltSystemVersionMinor);
    if (major < 10) return kOsUnknown;
    if (major > 10 || minor >= 8) return kOsMac10_8;
    return minor >= 4 ? minor : kOsUnknown;
}

Sxi::OsVersion ReadOsVersion() {
    return Sxi::OsVersion(static_cast<uint32_t>(GestaltValue(gestaltSystemVersionMajor)),
                          static_cast<uint32_t>(GestaltValue(gestaltSystemVersionMinor)),
                          static_cast<uint32_t>(GestaltValue(gestaltSystemVersionBugFix)), 0, 0);
}

int OsKind() { return CachedValue(&Caches::kind, DetectOsKind); }
Sxi::OsVersion OsVersion() { return CachedValue(&Caches::version, ReadOsVersion); }
bool IsWow64() { return false; }

// Empties both slots under the same lock, so the next OsKind or OsVersion call reads Gestalt
// again.
void ResetCachedFacts() {
    std::lock_guard lock(Cached().mutex);
    Cached().kind.reset();
    Cached().version.reset();
}

// The third argument is ignored; the name gets "." and the number that ServicePackMajor gives for
// the version.
String OsNameText(int kind, const Sxi::OsVersion& version, bool) {
    if (kind < 0 || kind > 8) kind = 0;
    return String(kOsNames[kind]) + String::Format(".%1", String::Number(version.ServicePackMajor()));
}

String OsName() { return OsNameText(OsKind(), OsVersion(), false); }

// Reads a property of the I/O registry's root service entry. A string property is returned as is;
// a data property is decoded as UTF-8 up to its first NUL byte, or its full length when it has
// none; any other type, or a missing property, gives empty. The root entry is released before the
// value is examined, while the holder keeps the property's own reference.
String PlatformProperty(const String& key) {
    io_registry_entry_t root = IORegistryEntryFromPath(kIOMasterPortDefault, "IOService:/");
    if (root == MACH_PORT_NULL) return String();
    MacOsX::CFHolder name = MacOsX::CFStringOf(key);
    MacOsX::CFHolder property = MacOsX::CFHolder::Adopt(
        IORegistryEntryCreateCFProperty(root, name.As<CFStringRef>(), kCFAllocatorDefault, 0));
    IOObjectRelease(root);
    if (property.IsNull()) return String();
    if (CFGetTypeID(property.Get()) == CFStringGetTypeID()) return MacOsX::FromCFString(property.As<CFStringRef>());
    if (CFGetTypeID(property.Get()) == CFDataGetTypeID()) {
        auto data = property.As<CFDataRef>();
        CFIndex length = CFDataGetLength(data);
        if (length <= 0) return String();
        const UInt8* bytes = CFDataGetBytePtr(data);
        const void* nul = std::memchr(bytes, 0, static_cast<size_t>(length));
        CFIndex textLength = nul ? static_cast<const UInt8*>(nul) - bytes : length;
        return String::FromUtf8(reinterpret_cast<const char*>(bytes), static_cast<int32_t>(textLength));
    }
    return String();
}

String Manufacturer() { return PlatformProperty(String("manufacturer")); }
String Model() { return PlatformProperty(String("model")); }
String SerialNumber() { return PlatformProperty(String("IOPlatformSerialNumber")); }
String ProductName() { return PlatformProperty(String("product-name")); }
// The Mac reports no system type beside the model.
String SystemType() { return String(); }

String UserName() {
    return SystemInPool([] { return MacOsX::FromCFString(NSUserName()); });
}

// An empty full name falls back to the short login name.
String UserFullName() {
    String full = SystemInPool([] { return MacOsX::FromCFString(NSFullUserName()); });
    return full.IsEmpty() ? UserName() : full;
}

// A member of the administrators group, directly or through the primary group; names compare as
// UTF-8, so any user name the directory holds can match.
bool IsUserAdmin() {
    struct group* admin = posix::getgrnam("admin");
    if (!admin) return false;
    const gid_t adminId = admin->gr_gid;
    std::string name = MacOsX::Utf8(UserName());
    if (name.empty()) return false;
    struct passwd* user = posix::getpwnam(name.c_str());
    if (!user) return false;
    // When getgrouplist fails and count came back larger than the buffer, the buffer grows to
    // count and the call is retried with that size. A failure that does not raise count ends the
    // search with false, so the loop cannot spin.
    std::vector<int> groups(16);
    int count = static_cast<int>(groups.size());
    while (posix::getgrouplist(name.c_str(), static_cast<int>(user->pw_gid), groups.data(), &count) < 0) {
        if (count <= static_cast<int>(groups.size())) return false;  // nothing more to make room for
        groups.resize(static_cast<size_t>(count));
    }
    for (int i = 0; i < count; ++i)
        if (static_cast<gid_t>(groups[static_cast<size_t>(i)]) == adminId) return true;
    return false;
}

bool IsRunningAsRoot() { return posix::geteuid() == 0; }

// Root rights on the Mac: effective user and group both root.
bool IsElevatedAdmin() { return posix::geteuid() == 0 && posix::getegid() == 0; }

bool IsDebuggerAttached() {
    // Asks the kernel for this process's own record by pid; P_TRACED in its flags means a tracer
    // such as a debugger is attached. A failed sysctl or an empty answer counts as not attached.
    int name[4] = {posix::CTL_KERN, posix::KERN_PROC, posix::KERN_PROC_PID, static_cast<int>(posix::getpid())};
    posix::kinfo_proc record;
    std::memset(&record, 0, sizeof record);
    size_t size = sizeof record;
    if (posix::sysctl(name, 4, &record, &size, nullptr, 0) != 0 || size == 0) return false;
    return (record.kp_proc.p_flag & posix::P_TRACED) != 0;
}

uint32_t ProcessId() { return static_cast<uint32_t>(posix::getpid()); }

// Goes from pid to process serial number, then to the bundle location the Process Manager reports,
// a URL and finally a POSIX path; a failure at any step gives empty.
String ProcessPath(uint32_t processId) {
    ProcessSerialNumber process{};
    if (GetProcessForPID(static_cast<pid_t>(processId), &process) != noErr) return String();
    FSRef location;
    if (GetProcessBundleLocation(&process, &location) != noErr) return String();
    MacOsX::CFHolder url = MacOsX::CFHolder::Adopt(CFURLCreateFromFSRef(kCFAllocatorDefault, &location));
    if (url.IsNull()) return String();
    MacOsX::CFHolder path =
        MacOsX::CFHolder::Adopt(CFURLCopyFileSystemPath(url.As<CFURLRef>(), kCFURLPOSIXPathStyle));
    return MacOsX::FromCFString(path.As<CFStringRef>());
}

// The Mac has no message table for the shared error codes.
String SystemErrorText(uint32_t, Locale) { return String(); }

}  // namespace Sxi::System
