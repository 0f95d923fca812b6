/*
 * Backs the captive-network export. The function checks its argument, converts each string to
 * UTF-8 and appends the list to a record kept per machine, and CaptiveNetworkLists copies that
 * record out. A mutex serialises appends and reads. The export is added to the machine's standard
 * libraries during static initialization.
 */
#include "host/mac/CaptiveNetwork.h"

#include <mutex>

#include "host/mac/CFString.h"
#include "host/mac/world.h"
#include "host/sim/MacLibraries.h"
#include "host/sim/Machine.h"

namespace {

// The lists of one machine.
struct CaptiveNetworkRecord {
    std::mutex mutex;
    std::vector<std::vector<std::string>> lists;
};

Boolean CaptiveNetworkSetSupportedSsids(CFArrayRef ssids) {
    // Anything other than an array, or any element that is not a string, refuses the whole call
    // before anything is recorded, so a partly valid list leaves no trace.
    if (!ssids || CFGetTypeID(ssids) != CFArrayGetTypeID()) return false;
    std::vector<std::string> list;
    for (CFIndex i = 0; i < CFArrayGetCount(ssids); ++i) {
        auto value = static_cast<CFTypeRef>(CFArrayGetValueAtIndex(ssids, i));
        if (!value || CFGetTypeID(value) != CFStringGetTypeID()) return false;
        list.push_back(hostmac::Utf8(static_cast<CFStringRef>(value)));
    }
    CaptiveNetworkRecord& record = hostmac::CurrentMachine().State<CaptiveNetworkRecord>();
    std::lock_guard lock(record.mutex);
    // Every call appends and nothing earlier is dropped, so the record holds the full history in
    // call order.
    record.lists.push_back(std::move(list));
    return true;
}

[[maybe_unused]] const bool captiveNetworkExported = [] {
    sim::MacLibraries::AddStandardSymbol(kCaptiveNetworkLibraryPath, kCaptiveNetworkSetSupportedSsidsSymbol,
                                         reinterpret_cast<sim::MacLibraries::Address>(&CaptiveNetworkSetSupportedSsids));
    return true;
}();

}  // namespace

namespace hostmac {

std::vector<std::vector<std::string>> CaptiveNetworkLists() {
    CaptiveNetworkRecord& record = CurrentMachine().State<CaptiveNetworkRecord>();
    std::lock_guard lock(record.mutex);
    // Returns a copy made under the lock, so the caller can read it after the lock is released.
    return record.lists;
}

}  // namespace hostmac
