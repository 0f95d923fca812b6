/*
 * Models the dynamic loader's view of libraries: each path maps to a symbol table, a load count
 * and a one-shot unload failure. Process-wide static tables of standard symbols and CoreWLAN
 * exports, behind standardMutex, seed each machine's table. CoreWLAN is decided lazily, once, on
 * the first use that takes mutex_ and needs it. From then on removals and replacements of it
 * stick. The CoreWLAN version symbol holds the address of the member coreWlanVersion_, so
 * SetCoreWlanVersion changes what any earlier lookup of that address reads.
 */
#include "host/sim/MacLibraries.h"

#include <vector>

#include "host/sim/MacIdentity.h"
#include "host/sim/Machine.h"

namespace sim {

namespace {

// Stands for an export's code: callers only check that an address came back.
void SystemExport() {}

// One registered export, copied into every machine built after its registration.
struct StandardSymbol {
    std::string path, symbol;
    MacLibraries::Address address;
};

// Guards both static tables; shared by every machine in the process.
std::mutex standardMutex;

std::vector<StandardSymbol>& StandardSymbols() {
    static std::vector<StandardSymbol> symbols;
    return symbols;
}

std::vector<std::pair<std::string, MacLibraries::Address>>& CoreWlanExports() {
    static std::vector<std::pair<std::string, MacLibraries::Address>> exports;
    return exports;
}

}  // namespace

// Takes effect in a machine's CoreWLAN the next time its exports are copied in, at the first
// decision or SetCoreWlanVersion.
void MacLibraries::AddCoreWlanExport(std::string symbol, Address address) {
    std::lock_guard lock(standardMutex);
    CoreWlanExports().emplace_back(std::move(symbol), address);
}

// Called with mutex_ held; it then takes standardMutex, keeping the order mutex_ before
// standardMutex.
void MacLibraries::AddCoreWlanExportsLocked() {
    Library& library = libraries_[kCoreWlanPath];
    std::lock_guard lock(standardMutex);
    for (const auto& [symbol, address] : CoreWlanExports()) library.symbols[symbol] = address;
}

// None of these paths is CoreWLAN's, so construction never decides CoreWLAN and never queries the
// identity.
MacLibraries::MacLibraries(Machine& machine) : machine_(machine) {
    // The frameworks our programs look up at run time, with the exports they ask for.
    AddSymbol("/System/Library/Frameworks/IOKit.framework/IOKit", "IOPSCopyPowerSourcesInfo", &SystemExport);
    AddSymbol("/System/Library/Frameworks/IOKit.framework/IOKit", "IOPSCopyPowerSourcesList", &SystemExport);
    AddSymbol("/System/Library/Frameworks/IOKit.framework/IOKit", "IOPSGetPowerSourceDescription", &SystemExport);
    AddSymbol("/System/Library/Frameworks/SystemConfiguration.framework/SystemConfiguration", "SCPreferencesCreate",
              &SystemExport);
    // Copied first: the table's lock is only ever taken inside this machine's lock, never around it.
    std::vector<StandardSymbol> standards;
    {
        std::lock_guard lock(standardMutex);
        standards = StandardSymbols();
    }
    for (const StandardSymbol& standard : standards) AddSymbol(standard.path, standard.symbol, standard.address);
}

// Machines already made do not see it; only later constructors copy it.
void MacLibraries::AddStandardSymbol(std::string path, std::string symbol, Address address) {
    std::lock_guard lock(standardMutex);
    StandardSymbols().push_back({std::move(path), std::move(symbol), address});
}

void MacLibraries::EnsureCoreWlanLocked() {
    // The flag is set before any early return, so a pre-10.6 machine is never re-examined and
    // later removals are not undone.
    if (coreWlanDecided_) return;
    coreWlanDecided_ = true;
    machine_.State<MacIdentity>();  // makes the machine a Mac, with its release
    const OsIdentity& os = machine_.os;
    if (os.major < 10 || (os.major == 10 && os.minor < 6)) return;
    if (os.major == 10 && os.minor == 6) {
        coreWlanVersion_ = kCoreWlan106;
    } else {
        // 10.9 gives later = 2 and 200 + 20 = 220; major 11 and 10.16 or later reach later ≥ 9 and
        // get 299.
        uint32_t later = os.major == 10 ? os.minor - 7 : 9;
        coreWlanVersion_ = later >= 9 ? 299.0 : kCoreWlan107 + 10.0 * later;
    }
    AddCoreWlanExportsLocked();
    Library& library = libraries_[kCoreWlanPath];
    library.symbols["CWInterface"] = &SystemExport;
    // The loader hands out the address of the number itself, as for any exported constant.
    library.symbols[kCoreWlanVersionSymbol] = reinterpret_cast<Address>(&coreWlanVersion_);
}

void MacLibraries::AddLibrary(const std::string& path) {
    std::lock_guard lock(mutex_);
    EnsureCoreWlanLocked();
    // operator[] creates an empty library and leaves an existing one and its counts as they are.
    libraries_[path];
}

void MacLibraries::AddSymbol(const std::string& path, const std::string& symbol, Address address) {
    std::lock_guard lock(mutex_);
    // Only a CoreWLAN path triggers the decision, so the release's entries are in place before
    // this symbol is added or overwritten.
    if (path == kCoreWlanPath) EnsureCoreWlanLocked();
    libraries_[path].symbols[symbol] = address;
}

void MacLibraries::RemoveLibrary(std::string_view path) {
    std::lock_guard lock(mutex_);
    // Deciding first means a removed CoreWLAN is not added back by a later first use.
    EnsureCoreWlanLocked();
    if (auto it = libraries_.find(path); it != libraries_.end()) libraries_.erase(it);
}

void MacLibraries::RemoveSymbol(std::string_view path, std::string_view symbol) {
    std::lock_guard lock(mutex_);
    EnsureCoreWlanLocked();
    auto it = libraries_.find(path);
    if (it == libraries_.end()) return;
    if (auto found = it->second.symbols.find(symbol); found != it->second.symbols.end()) it->second.symbols.erase(found);
}

void MacLibraries::FailUnload(std::string_view path) {
    std::lock_guard lock(mutex_);
    EnsureCoreWlanLocked();
    if (auto it = libraries_.find(path); it != libraries_.end()) it->second.failUnload = true;
}

// Puts CoreWLAN in place even on a release where it was absent or after it was removed.
void MacLibraries::SetCoreWlanVersion(double version) {
    std::lock_guard lock(mutex_);
    EnsureCoreWlanLocked();
    coreWlanVersion_ = version;
    AddCoreWlanExportsLocked();
    Library& library = libraries_[kCoreWlanPath];
    library.symbols["CWInterface"] = &SystemExport;
    library.symbols[kCoreWlanVersionSymbol] = reinterpret_cast<Address>(&coreWlanVersion_);
}

std::optional<double> MacLibraries::CoreWlanVersion() {
    std::lock_guard lock(mutex_);
    EnsureCoreWlanLocked();
    auto it = libraries_.find(kCoreWlanPath);
    if (it == libraries_.end()) return std::nullopt;
    auto found = it->second.symbols.find(kCoreWlanVersionSymbol);
    if (found == it->second.symbols.end()) return std::nullopt;
    // Reads the double at the stored address; with the default entry that is coreWlanVersion_.
    return *reinterpret_cast<const double*>(found->second);
}

bool MacLibraries::Load(std::string_view path) {
    std::lock_guard lock(mutex_);
    EnsureCoreWlanLocked();
    auto it = libraries_.find(path);
    if (it == libraries_.end()) return false;
    // Only known libraries count; an unknown path fails without creating an entry.
    ++it->second.loads;
    return true;
}

std::optional<MacLibraries::Address> MacLibraries::Symbol(std::string_view path, std::string_view symbol) {
    std::lock_guard lock(mutex_);
    EnsureCoreWlanLocked();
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
    // The count never drops below zero, even with more unloads than loads.
    if (it->second.loads > 0) --it->second.loads;
    if (it->second.failUnload) {
        // The failure is one-shot: the flag clears, so the following unload succeeds.
        it->second.failUnload = false;
        return false;
    }
    return true;
}

int MacLibraries::Loads(std::string_view path) {
    std::lock_guard lock(mutex_);
    auto it = libraries_.find(path);
    // Unknown libraries report zero loads.
    return it == libraries_.end() ? 0 : it->second.loads;
}

}  // namespace sim
