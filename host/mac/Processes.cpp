/*
 * Maps Process Manager serial numbers onto the simulated machine's process table. A serial number
 * is {0, pid + 0x1000}, and kCurrentProcess is accepted for the caller. ProcessOf turns a serial
 * number back into a running process for the lookups, and GetNextProcess walks the running ids in
 * ascending order. A per-machine FrontProcessTable records each SetFrontProcess for
 * GetFrontProcess and hostmac::FrontProcesses. Several calls first answer an injected status named
 * after themselves.
 */
#include "host/mac/Processes.h"

#include <algorithm>
#include <mutex>

#include "host/mac/CFNumber.h"
#include "host/mac/NSBundle.h"

#include "host/mac/world.h"

namespace {

// Serial numbers are the process id moved past the reserved low numbers.
constexpr UInt32 kSerialBase = 0x1000;

// Accepts only a zero high word with either kCurrentProcess or a value at or above the base, so
// kNoProcess and kSystemProcess resolve to nothing. For example, {0, 0x102A} gives pid 42, which
// must still be running.
std::optional<sim::Process> ProcessOf(const ProcessSerialNumber* serial) {
    if (!serial || serial->highLongOfPSN != 0) return std::nullopt;
    sim::Processes& table = hostmac::CurrentMachine().State<sim::Processes>();
    uint32_t pid;
    if (serial->lowLongOfPSN == kCurrentProcess)
        pid = table.CurrentId();
    else if (serial->lowLongOfPSN >= kSerialBase)
        pid = serial->lowLongOfPSN - kSerialBase;
    else
        return std::nullopt;
    auto process = table.Find(pid);
    if (!process || !process->running) return std::nullopt;
    return process;
}

// An application's bundle folder, or the executable itself.
std::string Location(const std::string& executable) {
    // For "/Applications/Foo.app/Contents/MacOS/Foo" the match starts at ".app", so keeping at + 4
    // characters gives "/Applications/Foo.app"; a path without that piece comes back whole.
    size_t at = executable.find(".app/Contents/MacOS/");
    return at == std::string::npos ? executable : executable.substr(0, at + 4);
}

}  // namespace

OSErr GetNextProcess(ProcessSerialNumber* serial) {
    if (!serial || serial->highLongOfPSN != 0) return paramErr;
    uint32_t after;
    if (serial->lowLongOfPSN == kNoProcess)
        after = 1;  // the walk leaves out the kernel and launchd
    else if (serial->lowLongOfPSN >= kSerialBase)
        after = serial->lowLongOfPSN - kSerialBase;
    else
        return paramErr;
    std::vector<sim::Process> running = hostmac::CurrentMachine().State<sim::Processes>().Running();
    std::sort(running.begin(), running.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    for (const sim::Process& process : running) {
        // Resumes at the next larger running pid, so the walk goes on even if the last one
        // answered has exited. With pids 3, 7 and 9 running, {0, 0x1005} steps to {0, 0x1007}.
        if (process.id <= after) continue;
        *serial = ProcessSerialNumber{0, process.id + kSerialBase};
        return noErr;
    }
    *serial = ProcessSerialNumber{0, kNoProcess};
    return procNotFound;
}

OSStatus GetProcessForPID(pid_t pid, ProcessSerialNumber* serial) {
    if (auto status = hostmac::InjectedStatus("GetProcessForPID")) return *status;
    if (!serial) return paramErr;
    auto process = hostmac::CurrentMachine().State<sim::Processes>().Find(static_cast<uint32_t>(pid));
    // Pids 0 and 1 answer procNotFound even when present, in line with their absence from
    // GetNextProcess.
    if (pid <= 1 || !process || !process->running) return procNotFound;
    *serial = ProcessSerialNumber{0, static_cast<UInt32>(pid) + kSerialBase};
    return noErr;
}

OSStatus GetProcessPID(const ProcessSerialNumber* serial, pid_t* pid) {
    if (!pid) return paramErr;
    auto process = ProcessOf(serial);
    if (!process) return procNotFound;
    *pid = static_cast<pid_t>(process->id);
    return noErr;
}

OSStatus GetProcessBundleLocation(const ProcessSerialNumber* serial, FSRef* location) {
    if (auto status = hostmac::InjectedStatus("GetProcessBundleLocation")) return *status;
    if (!location) return paramErr;
    auto process = ProcessOf(serial);
    if (!process) return procNotFound;
    // Resolved with default credentials, following a final link; a bundle or executable no longer
    // on disk gives fnfErr.
    sim::MacPath where = hostmac::Disk().Resolve(Location(process->path), sim::MacCredentials{}, sim::Follow::Last);
    if (!where.exists) return fnfErr;
    hostmac::MakeRef(where, location);
    return noErr;
}

const CFStringRef kCFBundleIdentifierKey = CFSTR("CFBundleIdentifier");

namespace {

struct FrontProcessTable {
    std::mutex mutex;
    std::vector<uint32_t> raised;
};

}  // namespace

OSErr GetCurrentProcess(ProcessSerialNumber* serial) {
    if (!serial) return paramErr;
    *serial = ProcessSerialNumber{0, hostmac::CurrentMachine().State<sim::Processes>().CurrentId() + kSerialBase};
    return noErr;
}

OSErr GetFrontProcess(ProcessSerialNumber* serial) {
    if (!serial) return paramErr;
    FrontProcessTable& table = hostmac::CurrentMachine().State<FrontProcessTable>();
    std::lock_guard lock(table.mutex);
    // Until anything is raised, the program's own id is the front; after that it is the most
    // recent SetFrontProcess.
    uint32_t front = table.raised.empty() ? hostmac::CurrentMachine().State<sim::Processes>().OwnId() : table.raised.back();
    *serial = ProcessSerialNumber{0, front + kSerialBase};
    return noErr;
}

OSErr SetFrontProcess(const ProcessSerialNumber* serial) {
    if (auto status = hostmac::InjectedStatus("SetFrontProcess")) return static_cast<OSErr>(*status);
    auto process = ProcessOf(serial);
    if (!process) return procNotFound;
    FrontProcessTable& table = hostmac::CurrentMachine().State<FrontProcessTable>();
    std::lock_guard lock(table.mutex);
    // Each call appends, so raising the same process twice records it twice.
    table.raised.push_back(process->id);
    return noErr;
}

OSErr SameProcess(const ProcessSerialNumber* a, const ProcessSerialNumber* b, Boolean* result) {
    if (!result) return paramErr;
    auto first = ProcessOf(a);
    auto second = ProcessOf(b);
    // Both sides go through ProcessOf, so kCurrentProcess and the caller's numeric serial number
    // compare equal.
    if (!first || !second) return procNotFound;
    *result = first->id == second->id;
    return noErr;
}

CFDictionaryRef ProcessInformationCopyDictionary(const ProcessSerialNumber* serial, UInt32) {
    auto process = ProcessOf(serial);
    if (!process) return nullptr;
    NSMutableDictionary* info = NSMutableDictionary::dictionary();
    std::string location = Location(process->path);
    info->setObject(NSString::stringWithUTF8String(location.c_str()), CFSTR("BundlePath"));
    info->setObject(NSNumber::numberWithInt(static_cast<int>(process->id)), CFSTR("pid"));
    // Only a program inside a bundle can get an identifier, and the key is left out when the
    // bundle or its Info.plist has none.
    if (location != process->path) {
        if (NSBundle* bundle = NSBundle::bundleWithPath(NSString::stringWithUTF8String(location.c_str()))) {
            const NSObject* identifier = bundle->infoDictionary() ? bundle->infoDictionary()->objectForKey(kCFBundleIdentifierKey) : nullptr;
            if (identifier) info->setObject(identifier, kCFBundleIdentifierKey);
        }
    }
    // This retain is the one reference the Copy rule hands to the caller.
    info->retain();
    return info;
}

std::vector<uint32_t> hostmac::FrontProcesses() {
    FrontProcessTable& table = CurrentMachine().State<FrontProcessTable>();
    std::lock_guard lock(table.mutex);
    // A copy taken under the lock, so readers see a fixed list while other threads keep raising
    // processes.
    return table.raised;
}
