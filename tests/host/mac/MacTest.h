#pragma once
// What the Mac stand-in's tests share: a fresh Mac (Mac OS X 10.6.8, the console user "tester",
// uid 501, an administrator) with its clock stopped at 2012-05-01 10:30 UTC, and a way to wait
// until other threads sleep in the machine's waits.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/mac/CFURL.h"
#include "host/mac/Files.h"
#include "host/mac/world.h"
#include "host/sim/MacIdentity.h"
#include "host/sim/TimeZone.h"
#include "tests/support/RealTime.h"

namespace mactest {

class MacTest : public ::testing::Test {
protected:
    void SetUp() override { Prepare(*machine); }
    // A machine as every Mac test starts with: a manual clock at a fixed date, a Mac from the start.
    static void Prepare(sim::Machine& machine) {
        machine.clock().UseManual();
        machine.clock().SetUtcFileTime(*sim::ParseUtcText("2012-05-01T10:30:00Z"));
        machine.State<sim::MacProcesses>();  // the machine becomes a Mac before anything else touches it
    }
    sim::MacDisk& disk() { return machine->State<sim::MacDisk>(); }
    sim::MacProcesses& processes() { return machine->State<sim::MacProcesses>(); }
    uint32_t own() { return machine->State<sim::Processes>().OwnId(); }
    // Runs the rest of the test as another user (the own process's ids).
    void BecomeUser(uint32_t uid, uint32_t gid, std::vector<uint32_t> groups) {
        sim::MacProcessFacts facts = processes().Facts(own());
        facts.uid = facts.euid = uid;
        facts.gid = facts.egid = gid;
        facts.groups = std::move(groups);
        processes().SetFacts(own(), facts);
    }

    sim::ScopedMachine machine;
};

// Waits (really, up to testsupport::kRealTimeLimit) until `count` threads sleep in the machine's
// waits: from then on their deadlines are fixed and the clock may be stepped.
inline bool Asleep(sim::MacProcesses& processes, int count = 1) {
    return testsupport::WaitUntil([&] { return processes.Asleep() >= count; });
}

// The path a File Manager reference names ("" when it names nothing).
inline std::string PathOf(const FSRef& ref) {
    CFURLRef url = CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
    if (!url) return {};
    CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    std::string text = hostmac::Utf8(path);
    CFRelease(path);
    CFRelease(url);
    return text;
}

}  // namespace mactest
