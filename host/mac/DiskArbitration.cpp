/*
 * Runs DiskArbitration sessions over the current machine's disk list. A session snapshots the
 * mounted volumes and subscribes to the machine's devices-changed events. On each event it
 * compares the new list with its snapshot and queues appeared, disappeared and volume-path-changed
 * callbacks. Calls are posted to a queue drained through the session's run-loop source, and each
 * posted call checks at delivery that its registration still exists. Disks handed to callbacks
 * carry the facts as they were when queued, and DADiskCopyDescription builds its dictionary from
 * those facts.
 */
#include "host/mac/DiskArbitration.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/mac/CFURL.h"
#include "host/mac/PostedSource.h"
#include "host/mac/world.h"
#include "host/sim/SystemEvents.h"

const CFStringRef kDADiskDescriptionMediaBSDNameKey = CFSTR("DAMediaBSDName");
const CFStringRef kDADiskDescriptionVolumePathKey = CFSTR("DAVolumePath");
const CFStringRef kDADiskDescriptionVolumeNameKey = CFSTR("DAVolumeName");

namespace {

// These are the type identifiers answered by TypeId and by the GetTypeID functions, so the two
// kinds of object can be told apart.
constexpr CFTypeID kTypeSession = 301;
constexpr CFTypeID kTypeDisk = 302;

// What a disk was when it was announced.
struct DiskFacts {
    std::string bsdName;
    std::string volumeName;
    std::string mountPoint;  // empty: no volume path
};

// Keyed by BSD name, so a disk is tracked by name alone, and a later volume with the same name
// overwrites an earlier one.
std::map<std::string, DiskFacts> MountedDisks(sim::Machine& machine) {
    std::map<std::string, DiskFacts> disks;
    for (const sim::MacVolume& volume : machine.State<sim::MacDisk>().Volumes())
        disks[volume.bsdName] = DiskFacts{volume.bsdName, volume.name, volume.mountPoint};
    return disks;
}

enum class Kind { Appeared, Disappeared, DescriptionChanged };

struct Callback {
    Kind kind;
    void* function;
    void* context;
    std::vector<std::string> watch;  // description keys; empty: every key
    // Only watchAll decides whether every key is heard; the watch list is consulted only when
    // watchAll is false.
    bool watchAll = true;
    // Register assigns it from a per-session counter starting at 1, replacing the 0 that the
    // register functions pass in.
    uint64_t serial;                 // tells a registration from a later one of the same pair
};

}  // namespace

class DADisk : public NSObject {
public:
    explicit DADisk(DiskFacts facts) : facts(std::move(facts)) {}
    CFTypeID TypeId() const override { return kTypeDisk; }
    // Fixed at creation, so a disk object never reflects later changes to the machine.
    const DiskFacts facts;
};

class DASession : public NSObject {
public:
    explicit DASession(sim::Machine& machine) : machine(machine) {
        source = hostmac::MakePostedSource(queue);
        // The snapshot is taken before subscribing, so the first event is compared against the
        // volumes present at creation.
        known = MountedDisks(machine);
        std::weak_ptr<hostmac::PostQueue> weak = queue;
        auto* self = this;
        // The subscriber holds the shared life record, and the destructor clears alive under the
        // same mutex. An event that arrives during destruction therefore either finishes first or
        // sees alive false.
        auto alive = life;
        token = machine.State<sim::SystemEvents>().Subscribe([self, alive](sim::SystemEvent event) {
            if (event != sim::SystemEvent::DevicesChanged) return;
            std::lock_guard lock(alive->mutex);
            if (alive->alive) self->DevicesChanged();
        });
    }
    ~DASession() override {
        // Unsubscribes first, then marks the session dead, then invalidates and releases the
        // run-loop source, so the source fires no further posted calls.
        machine.State<sim::SystemEvents>().Unsubscribe(token);
        {
            std::lock_guard lock(life->mutex);
            life->alive = false;
        }
        CFRunLoopSourceInvalidate(source);
        CFRelease(source);
    }
    CFTypeID TypeId() const override { return kTypeSession; }

    // Queues a callback's call about a disk; at delivery it is made only while the callback is
    // still registered.
    void Deliver(const Callback& callback, const DiskFacts& facts, CFStringRef changedKey = nullptr) {
        // The fields are copied out because the callback list can change, or the entry be erased,
        // before the queued call runs.
        uint64_t serial = callback.serial;
        Kind kind = callback.kind;
        void* function = callback.function;
        void* context = callback.context;
        hostmac::Post(queue, [this, serial, kind, function, context, facts, changedKey] {
            {
                // Registration is checked by serial at delivery time. Unregistering after the call
                // was queued still suppresses it, and a later registration of the same function
                // and context does not revive it.
                std::lock_guard lock(mutex);
                bool registered = std::any_of(callbacks.begin(), callbacks.end(),
                                              [&](const Callback& c) { return c.serial == serial; });
                if (!registered) return;
            }
            // Each delivery makes a fresh disk object and releases it after the callback returns,
            // so a callback that keeps the disk has to retain it.
            auto* disk = new DADisk(facts);
            switch (kind) {
            case Kind::Appeared: reinterpret_cast<DADiskAppearedCallback>(function)(disk, context); break;
            case Kind::Disappeared: reinterpret_cast<DADiskDisappearedCallback>(function)(disk, context); break;
            case Kind::DescriptionChanged: {
                // The changed-keys array holds only the key passed to Deliver; DevicesChanged
                // always passes the volume path key.
                const void* keys[] = {changedKey};
                CFArrayRef changed = CFArrayCreate(kCFAllocatorDefault, keys, 1, &kCFTypeArrayCallBacks);
                reinterpret_cast<DADiskDescriptionChangedCallback>(function)(disk, changed, context);
                CFRelease(changed);
                break;
            }
            }
            disk->release();
        });
    }

    void DevicesChanged() {
        std::map<std::string, DiskFacts> now = MountedDisks(machine);
        std::lock_guard lock(mutex);
        // Disappearances are queued before appearances and changes, and each group goes in
        // BSD-name order, since both maps are sorted by name.
        for (const auto& [name, facts] : known)
            if (!now.count(name))
                for (const Callback& c : callbacks)
                    if (c.kind == Kind::Disappeared) Deliver(c, facts);
        for (const auto& [name, facts] : now) {
            auto before = known.find(name);
            if (before == known.end()) {
                for (const Callback& c : callbacks)
                    if (c.kind == Kind::Appeared) Deliver(c, facts);
            } else if (before->second.mountPoint != facts.mountPoint) {
                for (const Callback& c : callbacks)
                    if (c.kind == Kind::DescriptionChanged &&
                        (c.watchAll || std::find(c.watch.begin(), c.watch.end(), "DAVolumePath") != c.watch.end()))
                        Deliver(c, facts, kDADiskDescriptionVolumePathKey);
            }
        }
        // The new list becomes the baseline for the next event, even for disks that no callback
        // heard about.
        known = std::move(now);
    }

    void Register(Callback callback) {
        std::lock_guard lock(mutex);
        // The serial is assigned here under the lock, so every registration, even a repeat of the
        // same function and context, can be told apart.
        callback.serial = nextSerial++;
        callbacks.push_back(callback);
        // A new appeared callback hears of every disk there is.
        if (callback.kind == Kind::Appeared)
            for (const auto& [name, facts] : known) Deliver(callback, facts);
    }

    struct Life {
        std::mutex mutex;
        bool alive = true;
    };

    sim::Machine& machine;
    std::shared_ptr<Life> life = std::make_shared<Life>();
    std::shared_ptr<hostmac::PostQueue> queue;
    CFRunLoopSourceRef source = nullptr;
    int token = 0;
    std::mutex mutex;
    std::map<std::string, DiskFacts> known;
    std::vector<Callback> callbacks;
    uint64_t nextSerial = 1;
};

DASessionRef DASessionCreate(CFAllocatorRef) {
    // When the failure switch named DASessionCreate is set, creation answers NULL.
    if (hostmac::InjectedStatus("DASessionCreate")) return nullptr;
    // The session is bound to the current machine and keeps a reference to it for its lifetime.
    return new DASession(hostmac::CurrentMachine());
}

void DASessionScheduleWithRunLoop(DASessionRef session, CFRunLoopRef runLoop, CFStringRef mode) {
    if (!session || !runLoop) hostmac::Crash("DASessionScheduleWithRunLoop(NULL)");
    // Delivery runs through the session's posted source, so scheduling adds that source to the run
    // loop in the given mode.
    CFRunLoopAddSource(runLoop, session->source, mode);
}

void DASessionUnscheduleFromRunLoop(DASessionRef session, CFRunLoopRef runLoop, CFStringRef mode) {
    if (!session || !runLoop) hostmac::Crash("DASessionUnscheduleFromRunLoop(NULL)");
    CFRunLoopRemoveSource(runLoop, session->source, mode);
}

void DARegisterDiskAppearedCallback(DASessionRef session, CFDictionaryRef, DADiskAppearedCallback callback,
                                    void* context) {
    if (!session || !callback) hostmac::Crash("DARegisterDiskAppearedCallback(NULL)");
    // The matching dictionary is ignored, so every disk matches.
    session->Register(Callback{Kind::Appeared, reinterpret_cast<void*>(callback), context, {}, true, 0});
}

void DARegisterDiskDisappearedCallback(DASessionRef session, CFDictionaryRef, DADiskDisappearedCallback callback,
                                       void* context) {
    if (!session || !callback) hostmac::Crash("DARegisterDiskDisappearedCallback(NULL)");
    session->Register(Callback{Kind::Disappeared, reinterpret_cast<void*>(callback), context, {}, true, 0});
}

void DARegisterDiskDescriptionChangedCallback(DASessionRef session, CFDictionaryRef, CFArrayRef watch,
                                              DADiskDescriptionChangedCallback callback, void* context) {
    if (!session || !callback) hostmac::Crash("DARegisterDiskDescriptionChangedCallback(NULL)");
    // A nil watch array means every key. Otherwise each element is read as a string and kept as
    // UTF-8 for the key match in DevicesChanged.
    Callback registration{Kind::DescriptionChanged, reinterpret_cast<void*>(callback), context, {}, watch == nullptr, 0};
    if (watch)
        for (CFIndex i = 0; i < CFArrayGetCount(watch); ++i)
            registration.watch.push_back(hostmac::Utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(watch, i))));
    session->Register(std::move(registration));
}

void DAUnregisterCallback(DASessionRef session, void* callback, void* context) {
    if (!session) hostmac::Crash("DAUnregisterCallback(NULL)");
    std::lock_guard lock(session->mutex);
    // Removes every registration with this function and context, whatever its kind. Calls already
    // queued for them are dropped at delivery by the serial check.
    std::erase_if(session->callbacks, [&](const Callback& c) { return c.function == callback && c.context == context; });
}

// The returned dictionary follows the Copy rule, so the caller releases it.
CFDictionaryRef DADiskCopyDescription(DADiskRef disk) {
    if (!disk) return nullptr;
    CFMutableDictionaryRef description = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                   &kCFTypeDictionaryValueCallBacks);
    CFStringRef name = hostmac::MakeString(disk->facts.bsdName);
    CFDictionarySetValue(description, kDADiskDescriptionMediaBSDNameKey, name);
    CFRelease(name);
    // A disk without a mount point describes only its BSD name; the volume path and volume name
    // appear together or not at all.
    if (!disk->facts.mountPoint.empty()) {
        CFStringRef path = hostmac::MakeString(disk->facts.mountPoint);
        // The path is marked as a directory, so the URL ends with a slash.
        CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, true);
        CFDictionarySetValue(description, kDADiskDescriptionVolumePathKey, url);
        CFRelease(url);
        CFRelease(path);
        CFStringRef volumeName = hostmac::MakeString(disk->facts.volumeName);
        CFDictionarySetValue(description, kDADiskDescriptionVolumeNameKey, volumeName);
        CFRelease(volumeName);
    }
    return description;
}

// The returned pointer lives inside the disk object and stays valid only as long as the disk does.
const char* DADiskGetBSDName(DADiskRef disk) { return disk ? disk->facts.bsdName.c_str() : nullptr; }

CFTypeID DASessionGetTypeID() { return kTypeSession; }
CFTypeID DADiskGetTypeID() { return kTypeDisk; }
