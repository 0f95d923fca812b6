/*
 * Hands out numbered registry entry objects for the root path and answers their properties from
 * the machine each entry was made on. IORegistryEntryFromPath records a new number in a
 * process-wide table, and IORegistryEntryCreateCFProperty looks the machine up there.
 * IOObjectRelease drops the number. One mutex guards the table and the counter.
 */
#include "host/mac/IOKitLib.h"

#include <cstring>
#include <map>
#include <mutex>

#include "host/mac/CFPropertyList.h"
#include "host/mac/world.h"
#include "host/sim/MacRegistry.h"

namespace {

// Entry objects alive now: the object number and the machine it came from.
std::mutex entriesMutex;
// The map is allocated once and never freed, so it stays usable during static destruction.
std::map<io_object_t, sim::Machine*>& Entries() {
    static auto* entries = new std::map<io_object_t, sim::Machine*>;
    return *entries;
}
// Each call to IORegistryEntryFromPath takes the next number, so opening the root twice gives two
// distinct entries, for example 0x1003 and 0x1004.
io_object_t nextEntry = 0x1003;

}  // namespace

io_registry_entry_t IORegistryEntryFromPath(mach_port_t, const char* path) {
    if (hostmac::Injected("IORegistryEntryFromPath")) return MACH_PORT_NULL;
    sim::Machine& machine = hostmac::CurrentMachine();
    if (!path || std::strcmp(path, "IOService:/") != 0 || !machine.State<sim::MacRegistry>().rootPresent)
        return MACH_PORT_NULL;
    std::lock_guard lock(entriesMutex);
    io_object_t entry = nextEntry++;
    Entries()[entry] = &machine;
    return entry;
}

// The property comes from the machine recorded for the entry, not from the current machine, and
// the lock is dropped before that machine's state is read.
CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key, CFAllocatorRef, IOOptionBits) {
    sim::Machine* machine = nullptr;
    {
        std::lock_guard lock(entriesMutex);
        auto it = Entries().find(entry);
        if (it == Entries().end()) return nullptr;
        machine = it->second;
    }
    if (!key) hostmac::Crash("IORegistryEntryCreateCFProperty with a NULL key");
    const auto& properties = machine->State<sim::MacRegistry>().platform;
    auto found = properties.find(hostmac::Utf8(key));
    if (found == properties.end()) return nullptr;
    return hostmac::FromPlist(found->second, false);
}

kern_return_t IOObjectRelease(io_object_t object) {
    std::lock_guard lock(entriesMutex);
    // Releasing an unknown or already released number answers KERN_INVALID_ARGUMENT.
    return Entries().erase(object) ? KERN_SUCCESS : KERN_INVALID_ARGUMENT;
}
