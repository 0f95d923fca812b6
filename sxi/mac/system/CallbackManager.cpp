// The Mac half of the callback manager: the run-loop sources of the system's power, power-source
// and disk notifications, scheduled in the run loop of the thread that initialised the manager,
// which hand the events to the shared registry.
#include "sxi/core/CallbackManager.h"

#include <atomic>
#include <cstdint>

#include "host/mac/CoreFoundation.h"
#include "host/mac/DiskArbitration.h"
#include "host/mac/Files.h"
#include "host/mac/IOPMLib.h"
#include "host/mac/IOPowerSources.h"
#include "sxi/core/CallbackListeners.h"
#include "sxi/core/Trace.h"
#include "sxi/mac/system/CFHolder.h"
#include "sxi/mac/system/MacPaths.h"

namespace Sxi {

namespace {

// TearDownAll tears down each kind from 0 up to, but not including, this count.
constexpr uint32_t kKinds = 5;

// Touched only on the initialising thread: the registry calls the listener operations from it
// (under the manager's lock), and the sources run in its run loop.
struct ListenerState {
    // Set by the first Build after everything was torn down, and cleared in TearDown once nothing
    // is left, so sources are always added to and removed from the same loop.
    CFRunLoopRef loop = nullptr;  // where the sources were added
    // Sleep and wake.
    io_connect_t rootPort = MACH_PORT_NULL;
    IONotificationPortRef notifyPort = nullptr;
    io_object_t notifier = 0;
    // This source belongs to the notification port, so teardown removes it from the loop without
    // releasing it.
    CFRunLoopSourceRef powerSource = nullptr;  // the notification port's
    // Power state.
    CFRunLoopSourceRef powerStateSource = nullptr;  // owned
    // Drives.
    DASessionRef session = nullptr;
    // The dictionary retains its keys and values. It exists only while the drive listener is
    // built, and the disk callbacks do nothing while it is null.
    CFMutableDictionaryRef volumes = nullptr;  // BSD name -> the mount path last announced
};

ListenerState& State() {
    // One state for the whole process, made on first use.
    static ListenerState state;
    return state;
}

bool HasCallbacks(uint32_t first, uint32_t second) {
    // Each listener serves two kinds, so it stays built while either kind still has a callback.
    return CallbackManager::CallbackCount(first) > 0 || CallbackManager::CallbackCount(second) > 0;
}

// ---- Events ----

void MacPowerCallback(void*, io_service_t, uint32_t message, void* argument) {
    ListenerState& s = State();
    switch (message) {
    case kIOMessageSystemWillSleep:
        // Once the power listener is torn down there is no port to acknowledge on, so the sleep is
        // not announced.
        if (s.rootPort == MACH_PORT_NULL) return;
        FireCallbacks(CallbackKind::kSleep);
        // Only once the callbacks are done: the system sleeps after every acknowledgement.
        IOAllowPowerChange(s.rootPort, reinterpret_cast<intptr_t>(argument));
        break;
    case kIOMessageCanSystemSleep:
        // Nothing to tell, but unanswered the system waits 30 s before every idle sleep.
        if (s.rootPort != MACH_PORT_NULL) IOAllowPowerChange(s.rootPort, reinterpret_cast<intptr_t>(argument));
        break;
    case kIOMessageSystemHasPoweredOn: FireCallbacks(CallbackKind::kWake); break;
    default: break;
    }
}

void MacPowerSourceCallback(void*) {
    // The state is read again at each notification and passed by address, so it is valid only
    // until FireCallbacks returns.
    PowerSource source = PowerSource::Current();
    FireCallbacks(CallbackKind::kPowerState, &source);
}

// The disk's BSD name as a CoreFoundation string (borrowed from the description), or null.
CFStringRef BsdNameOf(CFDictionaryRef description) {
    auto name = static_cast<CFStringRef>(CFDictionaryGetValue(description, kDADiskDescriptionMediaBSDNameKey));
    // A missing or non-string value counts as having no name.
    return name && CFGetTypeID(name) == CFStringGetTypeID() ? name : nullptr;
}

void MacDiskAppearedCallback(DADiskRef disk, void*) {
    ListenerState& s = State();
    if (!disk || !s.volumes) return;
    // The description comes from a Copy function, so it is adopted rather than retained.
    MacOsX::CFHolder description = MacOsX::CFHolder::Adopt(DADiskCopyDescription(disk));
    if (description.IsNull()) return;
    CFStringRef name = BsdNameOf(description.As<CFDictionaryRef>());
    auto url = static_cast<CFURLRef>(CFDictionaryGetValue(description.As<CFDictionaryRef>(), kDADiskDescriptionVolumePathKey));
    // A disk without a mounted volume is not announced.
    if (!name || !url || CFGetTypeID(url) != CFURLGetTypeID()) return;
    MacOsX::CFHolder path = MacOsX::CFHolder::Adopt(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
    if (path.IsNull()) return;
    String newPath = MacOsX::FromCFString(path.As<CFStringRef>());
    // A known disk at a new path is announced as removed from the old path, then inserted at the
    // new one. For example, disk1s1 recorded at /Volumes/A and now at /Volumes/B fires
    // DriveRemoved for /Volumes/A, then DriveInserted for /Volumes/B.
    if (auto known = static_cast<CFStringRef>(CFDictionaryGetValue(s.volumes, name))) {
        String oldPath = MacOsX::FromCFString(known);
        if (oldPath == newPath) return;  // announced already
        Trace(2, "Sxi::CallbackManager::_MacDiskAppearedCallback - DriveRemoved - %1", oldPath);
        FireCallbacks(CallbackKind::kDriveRemoved, nullptr, &oldPath);
    }
    Trace(2, "Sxi::CallbackManager::_MacDiskAppearedCallback - DriveInserted - %1", newPath);
    FireCallbacks(CallbackKind::kDriveInserted, nullptr, &newPath);
    // A callback may have ended the drive registration meanwhile.
    if (s.volumes) CFDictionarySetValue(s.volumes, name, path.Get());
}

void MacDiskDisappearedCallback(DADiskRef disk, void*) {
    ListenerState& s = State();
    if (!disk || !s.volumes) return;
    MacOsX::CFHolder description = MacOsX::CFHolder::Adopt(DADiskCopyDescription(disk));
    if (description.IsNull()) return;
    CFStringRef name = BsdNameOf(description.As<CFDictionaryRef>());
    if (!name) return;
    auto known = static_cast<CFStringRef>(CFDictionaryGetValue(s.volumes, name));
    // The entry is removed before the callbacks run, so nothing touches s.volumes after them, even
    // if one of them tears down the drive listener.
    if (!known) return;  // never announced
    String oldPath = MacOsX::FromCFString(known);
    CFDictionaryRemoveValue(s.volumes, name);
    Trace(2, "Sxi::CallbackManager::_MacDiskAppearedCallback - DriveManager::DriveRemoved - %1", oldPath);
    FireCallbacks(CallbackKind::kDriveRemoved, nullptr, &oldPath);
}

void MacDiskDescriptionChangedCallback(DADiskRef disk, CFArrayRef keys, void* context) {
    // Only a change of the volume path matters. It is handled as an appearance, which announces
    // only a path that differs from the recorded one; a change that leaves no volume path
    // announces nothing there.
    if (!keys) return;
    for (CFIndex i = 0; i < CFArrayGetCount(keys); ++i)
        if (CFEqual(CFArrayGetValueAtIndex(keys, i), kDADiskDescriptionVolumePathKey)) {
            MacDiskAppearedCallback(disk, context);
            return;
        }
}

// ---- Listeners (the caller holds the manager's lock) ----

CFRunLoopRef Loop(ListenerState& s) {
    // The first caller's thread fixes the loop; a later build from another thread still uses it.
    if (!s.loop) s.loop = CFRunLoopGetCurrent();
    return s.loop;
}

bool BuildPower(ListenerState& s) {
    if (s.rootPort == MACH_PORT_NULL) {
        // Registration happens only once. The port and notifier are filled in by the call, and a
        // failed registration leaves the power listener unbuilt.
        s.rootPort = IORegisterForSystemPower(nullptr, &s.notifyPort, &MacPowerCallback, &s.notifier);
        if (s.rootPort == MACH_PORT_NULL) return false;
        s.powerSource = IONotificationPortGetRunLoopSource(s.notifyPort);
    }
    // The source is added to the loop on every build, including when the listener was already
    // registered.
    if (s.powerSource) CFRunLoopAddSource(Loop(s), s.powerSource, kCFRunLoopDefaultMode);
    // Success needs all four parts.
    return s.rootPort != MACH_PORT_NULL && s.notifyPort && s.notifier && s.powerSource;
}

bool TearDownPower(ListenerState& s) {
    // Callbacks still registered for sleep or wake keep the listener, and that counts as done.
    if (HasCallbacks(CallbackKind::kSleep, CallbackKind::kWake)) return true;
    if (s.powerSource) {
        CFRunLoopRemoveSource(Loop(s), s.powerSource, kCFRunLoopDefaultMode);
        s.powerSource = nullptr;
    }
    // A failed deregistration leaves notifier set, so the result is false. The port and the root
    // connection are still closed.
    if (s.notifier && IODeregisterForSystemPower(&s.notifier) == kIOReturnSuccess) s.notifier = 0;
    if (s.notifyPort) {
        IONotificationPortDestroy(s.notifyPort);
        s.notifyPort = nullptr;
    }
    if (s.rootPort != MACH_PORT_NULL) {
        IOServiceClose(s.rootPort);
        s.rootPort = MACH_PORT_NULL;
    }
    return !s.powerSource && !s.notifier && !s.notifyPort && s.rootPort == MACH_PORT_NULL;
}

bool BuildPowerState(ListenerState& s) {
    // The source is created and added once. A failed creation returns false and is tried again on
    // the next Build.
    if (!s.powerStateSource) {
        s.powerStateSource = IOPSNotificationCreateRunLoopSource(&MacPowerSourceCallback, nullptr);
        if (s.powerStateSource) CFRunLoopAddSource(Loop(s), s.powerStateSource, kCFRunLoopDefaultMode);
    }
    return s.powerStateSource != nullptr;
}

bool TearDownPowerState(ListenerState& s) {
    // This source is torn down whatever callbacks remain, and the teardown is always reported as
    // done.
    if (s.powerStateSource) {
        CFRunLoopRemoveSource(Loop(s), s.powerStateSource, kCFRunLoopDefaultMode);
        CFRelease(s.powerStateSource);
        s.powerStateSource = nullptr;
    }
    return true;
}

// The volumes mounted now, by BSD name, so that their appeared notifications announce nothing.
void FillVolumeMap(CFMutableDictionaryRef volumes) {
    // Volume indexes start at 1. nsvErr marks the end of the list, and any other error skips that
    // index.
    for (ItemCount index = 1;; ++index) {
        FSVolumeRefNum volume = kFSInvalidVolumeRefNum;
        FSRef root;
        OSErr error = FSGetVolumeInfo(kFSInvalidVolumeRefNum, index, &volume, kFSVolInfoNone, nullptr, nullptr, &root);
        if (error == nsvErr) return;
        if (error != noErr) continue;
        GetVolParmsInfoBuffer parameters{};
        HParamBlockRec block{};
        block.ioParam.ioVRefNum = volume;
        block.ioParam.ioBuffer = reinterpret_cast<char*>(&parameters);
        block.ioParam.ioReqCount = sizeof parameters;
        String device;
        // A volume is recorded only when it reports both a device name (the key) and a root path
        // (the value).
        if (PBHGetVolParmsSync(&block) == noErr && parameters.vMDeviceID)
            device = MacOsX::FromSystemPath(static_cast<const char*>(parameters.vMDeviceID));
        String path = MacOsX::PathOfRef(root);
        if (device.IsEmpty() || path.IsEmpty()) continue;
        // Both strings are adopted and released after the set; the dictionary keeps its own
        // retains.
        MacOsX::CFHolder key = MacOsX::CFStringOf(device), value = MacOsX::CFStringOf(path);
        CFDictionarySetValue(volumes, key.Get(), value.Get());
    }
}

bool BuildDrives(ListenerState& s) {
    if (!s.session) {
        s.session = DASessionCreate(kCFAllocatorDefault);
        if (!s.session) return false;
        // The session is scheduled on the same loop that teardown later unschedules it from.
        DASessionScheduleWithRunLoop(s.session, Loop(s), kCFRunLoopDefaultMode);
        DARegisterDiskAppearedCallback(s.session, nullptr, &MacDiskAppearedCallback, nullptr);
        DARegisterDiskDisappearedCallback(s.session, nullptr, &MacDiskDisappearedCallback, nullptr);
        const void* watched[] = {kDADiskDescriptionVolumePathKey};
        CFArrayRef watch = CFArrayCreate(kCFAllocatorDefault, watched, 1, &kCFTypeArrayCallBacks);
        DARegisterDiskDescriptionChangedCallback(s.session, nullptr, watch, &MacDiskDescriptionChangedCallback, nullptr);
        CFRelease(watch);
        // Any earlier map is replaced. The new one is filled before this call returns, so disks
        // already mounted find their recorded path and are not announced as inserted.
        if (s.volumes) CFRelease(s.volumes);
        s.volumes = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                              &kCFTypeDictionaryValueCallBacks);
        FillVolumeMap(s.volumes);
    }
    return s.session != nullptr;
}

bool TearDownDrives(ListenerState& s) {
    if (HasCallbacks(CallbackKind::kDriveInserted, CallbackKind::kDriveRemoved)) return true;
    if (s.session) {
        // All three callbacks are unregistered before the session is unscheduled and released.
        DAUnregisterCallback(s.session, reinterpret_cast<void*>(&MacDiskAppearedCallback), nullptr);
        DAUnregisterCallback(s.session, reinterpret_cast<void*>(&MacDiskDisappearedCallback), nullptr);
        DAUnregisterCallback(s.session, reinterpret_cast<void*>(&MacDiskDescriptionChangedCallback), nullptr);
        DASessionUnscheduleFromRunLoop(s.session, Loop(s), kCFRunLoopDefaultMode);
        CFRelease(s.session);
        s.session = nullptr;
    }
    // The map goes with the session, and the disk callbacks check for it.
    if (s.volumes) {
        CFRelease(s.volumes);
        s.volumes = nullptr;
    }
    return s.session == nullptr;
}

bool NothingLeft(const ListenerState& s) {
    return s.rootPort == MACH_PORT_NULL && !s.powerStateSource && !s.session;
}

}  // namespace

uint64_t CallbackListeners::CurrentThread() {
    static std::atomic<uint64_t> next{1};
    // Each thread gets its number on its first call, from a counter starting at 1, so 0 is never
    // an id. Relaxed order is enough because only uniqueness matters.
    thread_local uint64_t id = next.fetch_add(1, std::memory_order_relaxed);
    return id;
}

bool CallbackListeners::Build(uint32_t kind) {
    ListenerState& s = State();
    switch (kind) {
    case CallbackKind::kSleep:
    case CallbackKind::kWake: return BuildPower(s);
    case CallbackKind::kPowerState: return BuildPowerState(s);
    case CallbackKind::kDriveInserted:
    case CallbackKind::kDriveRemoved: return BuildDrives(s);
    // Unknown kinds build nothing.
    default: return false;
    }
}

bool CallbackListeners::TearDown(uint32_t kind) {
    ListenerState& s = State();
    bool done = false;
    switch (kind) {
    case CallbackKind::kSleep:
    case CallbackKind::kWake: done = TearDownPower(s); break;
    case CallbackKind::kPowerState: done = TearDownPowerState(s); break;
    case CallbackKind::kDriveInserted:
    case CallbackKind::kDriveRemoved: done = TearDownDrives(s); break;
    // Unknown kinds return before the loop can be reset.
    default: return false;
    }
    // The run loop is the one of the thread that builds next.
    if (NothingLeft(s)) s.loop = nullptr;
    return done;
}

bool CallbackListeners::TearDownAll() {
    bool done = true;
    // The loop stops at the first kind whose teardown is not done, and the kinds after it are left
    // as they are.
    for (uint32_t kind = 0; kind < kKinds && done; ++kind) done = TearDown(kind);
    return done;
}

}  // namespace Sxi
