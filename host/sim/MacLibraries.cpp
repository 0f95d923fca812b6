#include "host/sim/MacLibraries.h"

namespace sim {

namespace {

// Stands for an export's code: callers only check that an address came back.
void SystemExport() {}

}  // namespace

MacLibraries::MacLibraries() {
    // The frameworks our programs look up at run time, with the exports they ask for.
    AddSymbol("/System/Library/Frameworks/IOKit.framework/IOKit", "IOPSCopyPowerSourcesInfo", &SystemExport);
    AddSymbol("/System/Library/Frameworks/IOKit.framework/IOKit", "IOPSCopyPowerSourcesList", &SystemExport);
    AddSymbol("/System/Library/Frameworks/IOKit.framework/IOKit", "IOPSGetPowerSourceDescription", &SystemExport);
    AddSymbol("/System/Library/Frameworks/CoreWLAN.framework/CoreWLAN", "CWInterface", &SystemExport);
    AddSymbol("/System/Library/Frameworks/SystemConfiguration.framework/SystemConfiguration", "SCPreferencesCreate",
              &SystemExport);
}

void MacLibraries::AddLibrary(const std::string& path) {
    std::lock_guard lock(mutex_);
    libraries_[path];
}

void MacLibraries::AddSymbol(const std::string& path, const std::string& symbol, Address address) {
    std::lock_guard lock(mutex_);
    libraries_[path].symbols[symbol] = address;
}

void MacLibraries::RemoveLibrary(std::string_view path) {
    std::lock_guard lock(mutex_);
    if (auto it = libraries_.find(path); it != libraries_.end()) libraries_.erase(it);
}

void MacLibraries::RemoveSymbol(std::string_view path, std::string_view symbol) {
    std::lock_guard lock(mutex_);
    auto it = libraries_.find(path);
    if (it == libraries_.end()) return;
    if (auto found = it->second.symbols.find(symbol); found != it->second.symbols.end()) it->second.symbols.erase(found);
}

void MacLibraries::FailUnload(std::string_view path) {
    std::lock_guard lock(mutex_);
    if (auto it = libraries_.find(path); it != libraries_.end()) it->second.failUnload = true;
}

bool MacLibraries::Load(std::string_view path) {
    std::lock_guard lock(mutex_);
    auto it = libraries_.find(path);
    if (it == libraries_.end()) return false;
    ++it->second.loads;
    return true;
}

std::optional<MacLibraries::Address> MacLibraries::Symbol(std::string_view path, std::string_view symbol) {
    std::lock_guard lock(mutex_);
    auto it = libraries_.find(path);
    if (it == libraries_.end()) return std::nullopt;
    auto found = it->second.symbols.find(symbol);
    if (found == it->second.symbols.end()) return std::nullopt;
    return found->second;
}

bool MacLibraries::Unload(std::string_view path) {
    std::lock_guard lock(mutex_);
    auto it = libraries_.find(path);
    if (it == libraries_.end()) return false;
    if (it->second.loads > 0) --it->second.loads;
    if (it->second.failUnload) {
        it->second.failUnload = false;
        return false;
    }
    return true;
}

int MacLibraries::Loads(std::string_view path) {
    std::lock_guard lock(mutex_);
    auto it = libraries_.find(path);
    return it == libraries_.end() ? 0 : it->second.loads;
}

}  // namespace sim
