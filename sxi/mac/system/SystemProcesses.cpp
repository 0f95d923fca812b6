// The Mac half of the process queries and waits: the kernel's process records, the Process
// Manager's list of running programs and the calling thread's run loop.
#include "sxi/core/SystemProcesses.h"

#include <algorithm>

#include "host/mac/CoreFoundation.h"
#include "host/mac/Foundation.h"
#include "host/mac/Processes.h"
#include "host/mac/posix.h"
#include "sxi/core/DateTime.h"
#include "sxi/core/Path.h"
#include "sxi/mac/system/MacPaths.h"

namespace Sxi::System {

namespace {

constexpr int64_t kPollMs = 50;
constexpr int64_t kSliceMs = 2000;

// The bundle folder whose executable the path is; empty when it is none.
String BundleOfExecutable(const String& path) {
    if (path.IndexOf(String(u".app"), 0) < 0) return {};
    String bundle = path;
    while (!bundle.IsEmpty() && !bundle.EndsWith(String(u".app"))) {
        String up = Path::Directory(bundle);
        bundle = up == bundle ? String() : up;
    }
    if (bundle.IsEmpty()) return {};
    MacOsX::ScopedPool pool;
    CFStringRef text = CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(bundle.Units()),
                                                    bundle.Length());
    if (!text) return {};
    NSBundle* found = NSBundle::bundleWithPath(text);
    CFRelease(text);
    NSString* executable = found ? found->executablePath() : nullptr;
    if (!executable) return {};
    return hostmac::Utf8(executable) == std::string(MacOsX::Chars(MacOsX::SystemPath(path))) ? bundle : String();
}

}  // namespace

uint32_t FindProcessId(const String& executablePath) {
    if (executablePath.IsEmpty()) return 0;
    const String bundle = BundleOfExecutable(executablePath);
    ProcessSerialNumber process{0, kNoProcess};
    while (GetNextProcess(&process) == noErr) {
        FSRef location{};
        if (GetProcessBundleLocation(&process, &location) != noErr) continue;
        String path = MacOsX::PathOfRef(location);
        // Compared without regard to ASCII case, as the shared declaration has it (the Mac's disks
        // mostly ignore case too).
        const bool same = String::CompareIgnoreCase(path, executablePath) == 0 ||
                          (!bundle.IsEmpty() && String::CompareIgnoreCase(path, bundle) == 0);
        if (path.IsEmpty() || !same) continue;
        pid_t pid = 0;
        if (GetProcessPID(&process, &pid) == noErr) return static_cast<uint32_t>(pid);
    }
    return 0;
}

int GetProcessState(uint32_t processId) {
    int name[4] = {posix::CTL_KERN, posix::KERN_PROC, posix::KERN_PROC_PID, static_cast<int>(processId)};
    posix::kinfo_proc record{};
    size_t size = sizeof record;
    if (posix::sysctl(name, 4, &record, &size, nullptr, 0) != 0 || size == 0) return 0;
    const char status = record.kp_proc.p_stat;
    if (status >= posix::SIDL && status <= posix::SSTOP) return 1;
    return status == posix::SZOMB ? 2 : 0;
}

bool WaitForProcessExit(uint32_t processId, uint64_t milliseconds) {
    // As the shared declaration has it: 0xFFFFFFFF or more waits without limit, 0 does not wait.
    const bool limited = milliseconds < 0xFFFFFFFFull;
    const DateTime start = DateTime::Now();
    for (;;) {
        if (GetProcessState(processId) != 1) return true;
        int64_t elapsed = DateTime::MillisecondsBetween(start, DateTime::Now());
        if (limited && elapsed >= static_cast<int64_t>(milliseconds)) return false;
        // The first polls follow each other quickly, later ones every 50 ms.
        int64_t pause = std::clamp<int64_t>(elapsed, 1, kPollMs);
        if (limited) pause = std::min<int64_t>(pause, static_cast<int64_t>(milliseconds) - elapsed);
        posix::usleep(static_cast<useconds_t>(std::max<int64_t>(pause, 1) * 1000));
    }
}

int WaitPumpingMessages(const std::function<bool()>& condition, int64_t milliseconds) {
    // The limit is measured on the clock: a run loop that keeps handling sources (a repeating
    // timer) must not stretch it.
    const bool limited = milliseconds >= 0;
    const DateTime start = DateTime::Now();
    for (;;) {
        int64_t remaining = kSliceMs;
        if (limited) remaining = milliseconds - DateTime::MillisecondsBetween(start, DateTime::Now());
        const int64_t slice = std::clamp<int64_t>(remaining, 0, kSliceMs);
        SInt32 result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, static_cast<double>(slice) / 1000.0, true);
        if (result == kCFRunLoopRunFinished || result == kCFRunLoopRunStopped) return PumpingWait::Quit;
        const bool timeUp = limited && DateTime::MillisecondsBetween(start, DateTime::Now()) >= milliseconds;
        if (result == kCFRunLoopRunTimedOut && timeUp) return PumpingWait::TimedOut;
        if (condition && condition()) return PumpingWait::ConditionMet;
        if (timeUp) return PumpingWait::TimedOut;
    }
}

}  // namespace Sxi::System
