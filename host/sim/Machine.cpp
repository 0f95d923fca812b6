/*
 * Implements the simulated machine: a process-wide current machine made on demand, per-type area
 * states made once under a lock and destroyed newest first, and the Windows folder layout and
 * environment worked out from the identity fields at each call. State() in the header calls
 * FindOrReserveState, then InstallState or AbandonState; threads waiting on stateMade_ wake after
 * either. Folder and environment lookups check the overrides under layoutMutex_ before computing
 * defaults, so later calls see an override without the identity changing. Destruction runs the
 * shutdown hooks, then destroys the states, then reports unfired failure switches, and finally
 * removes a root folder the machine owns.
 */
#include "host/sim/Machine.h"

#include "host/sim/PendingDeletions.h"
#include "host/sim/Processes.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace sim {

namespace {
// Guards currentMachine, which Current, CurrentShared and SetCurrent share.
std::mutex currentMutex;
std::shared_ptr<Machine> currentMachine;

// mkdtemp rewrites the six X's of the pattern in place, which is why the string's writable buffer
// is passed; the rewritten pattern becomes the root.
std::filesystem::path MakeTemporaryRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-sim-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a root folder for the simulated machine");
    return pattern;
}

// Only ASCII letters fold, so other bytes compare as they are; LibrarySet keys are stored
// lower-case so that RemoveLibrary("WLANAPI.DLL") and HasLibrary("wlanapi.dll") meet.
std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}
}  // namespace

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return AsciiUpper(a) == AsciiUpper(b); }

void LibrarySet::RemoveLibrary(std::string_view library) { missing.insert(LowerAscii(library)); }

void LibrarySet::RemoveExport(std::string_view library, std::string_view name) {
    missingExports.emplace(LowerAscii(library), std::string(name));
}

bool LibrarySet::HasLibrary(std::string_view library) const { return !missing.count(LowerAscii(library)); }

// An export counts as missing whenever its whole library is missing, even if it was never removed
// by name.
bool LibrarySet::HasExport(std::string_view library, std::string_view name) const {
    return HasLibrary(library) && !missingExports.count({LowerAscii(library), std::string(name)});
}

// root_ is declared before disk_, so it already holds the temporary folder when disk_ is built
// from it.
Machine::Machine() : root_(MakeTemporaryRoot()), ownsRoot_(true), disk_(root_) {}

Machine::Machine(std::filesystem::path root) : root_(std::move(root)), disk_(root_) {}

// The hooks are swapped out under the lock and run outside it, newest first, so a hook may itself
// ask for states without blocking on statesMutex_.
Machine::~Machine() {
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard lock(statesMutex_);
        hooks.swap(shutdownHooks_);
    }
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
    // Newest first, each taken out under the lock and destroyed outside it: a state's destructor
    // may wait for threads (a simulated child process) that still look up the older states.
    for (;;) {
        std::shared_ptr<void> last;
        {
            std::lock_guard lock(statesMutex_);
            if (states_.empty()) break;
            // `last` is destroyed at the end of each pass, after the lock is released.
            last = std::move(states_.back().second);
            states_.pop_back();
            // The cache may point at the state just taken out, so it is dropped completely; later
            // lookups refill it from states_.
            statesByInfo_.clear();
        }
    }
    // After the states: threads they ended may still have fired a switch.
    failures_.ReportUnfired();
    // Only the default constructor sets ownsRoot_, so a root passed in by the caller is left on
    // disk.
    if (ownsRoot_) {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
}

void Machine::OnShutdown(std::function<void()> hook) {
    std::lock_guard lock(statesMutex_);
    shutdownHooks_.push_back(std::move(hook));
}

// The cache is tried first by type_info address; otherwise states_ is searched by type_index,
// which compares names, and the address found this way is cached too. Returning nullptr reserves
// the type for this thread, and the caller must then call InstallState or AbandonState, or every
// waiter blocks.
void* Machine::FindOrReserveState(const std::type_info& info) {
    const std::type_index type(info);
    std::unique_lock lock(statesMutex_);
    while (true) {
        if (auto cached = statesByInfo_.find(&info); cached != statesByInfo_.end()) return cached->second;
        for (auto& [known, state] : states_)
            if (known == type) {
                statesByInfo_.emplace(&info, state.get());
                return state.get();
            }
        auto making = statesBeingMade_.find(type);
        if (making == statesBeingMade_.end()) break;
        if (making->second == std::this_thread::get_id()) {
            // Its own constructor asked for it: no order of making can satisfy that.
            std::fprintf(stderr, "sim::Machine: the state %s asks for itself while being made\n", type.name());
            std::abort();
        }
        // After waking, the loop checks again: the state may now exist, or its maker may have
        // abandoned it, in which case this thread takes the reservation.
        stateMade_.wait(lock);
    }
    statesBeingMade_.emplace(type, std::this_thread::get_id());
    return nullptr;
}

void Machine::InstallState(std::type_index type, std::shared_ptr<void> state) {
    {
        // Dropping the reservation and appending the state under one lock means a waiter never
        // finds the type neither made nor reserved.
        std::lock_guard lock(statesMutex_);
        statesBeingMade_.erase(type);
        states_.emplace_back(type, std::move(state));
    }
    stateMade_.notify_all();
}

// Called when a constructor throws; a waiting thread then tries to make the state itself.
void Machine::AbandonState(std::type_index type) {
    {
        std::lock_guard lock(statesMutex_);
        statesBeingMade_.erase(type);
    }
    stateMade_.notify_all();
}

Machine& Machine::Current() { return *CurrentShared(); }

std::shared_ptr<Machine> Machine::CurrentShared() {
    std::lock_guard lock(currentMutex);
    // The returned shared pointer keeps this machine alive for its holder even after SetCurrent
    // replaces it.
    if (!currentMachine) currentMachine = std::make_shared<Machine>();
    return currentMachine;
}

std::shared_ptr<Machine> Machine::SetCurrent(std::shared_ptr<Machine> machine) {
    std::lock_guard lock(currentMutex);
    std::swap(currentMachine, machine);
    return machine;
}

// The folder layout differs between the releases before Vista and those from Vista on.
std::string Machine::Folder(std::string_view name) const {
    {
        // Overrides win for every name and every OS kind, including names the defaults don't know.
        std::lock_guard lock(layoutMutex_);
        if (auto it = folderOverrides_.find(name); it != folderOverrides_.end()) return it->second;
    }
    if (os.kind != OsKind::Windows) return {};
    const bool modern = os.IsVistaOrLater();
    // Derived folders go through Folder again, so overriding a parent moves its children:
    // SetFolder("profile", "D:\\Home") makes "desktop" "D:\\Home\\Desktop".
    auto folder = [&](std::string_view other) { return Folder(other); };
    if (name == "windows") return modern ? "C:\\Windows" : "C:\\WINDOWS";
    if (name == "system") return folder("windows") + "\\system32";
    if (name == "programFiles") return "C:\\Program Files";
    if (name == "programFilesX86") return os.is64Bit ? "C:\\Program Files (x86)" : "";
    // For user "tester" before Vista: "C:\\Documents and Settings\\tester".
    if (name == "profile") return (modern ? "C:\\Users\\" : "C:\\Documents and Settings\\") + user.name;
    if (name == "desktop") return folder("profile") + "\\Desktop";
    if (name == "documents") return folder("profile") + (modern ? "\\Documents" : "\\My Documents");
    // Before Vista the media folders sit inside My Documents, e.g. "C:\\Documents and
    // Settings\\tester\\My Documents\\My Music".
    if (name == "music") return modern ? folder("profile") + "\\Music" : folder("documents") + "\\My Music";
    if (name == "videos") return modern ? folder("profile") + "\\Videos" : folder("documents") + "\\My Videos";
    if (name == "pictures") return modern ? folder("profile") + "\\Pictures" : folder("documents") + "\\My Pictures";
    if (name == "appData") return folder("profile") + (modern ? "\\AppData\\Roaming" : "\\Application Data");
    if (name == "localAppData")
        return folder("profile") + (modern ? "\\AppData\\Local" : "\\Local Settings\\Application Data");
    if (name == "startMenu")
        return modern ? folder("appData") + "\\Microsoft\\Windows\\Start Menu" : folder("profile") + "\\Start Menu";
    if (name == "temp") return modern ? folder("localAppData") + "\\Temp" : folder("profile") + "\\Local Settings\\Temp";
    const std::string allUsers = modern ? "C:\\ProgramData" : "C:\\Documents and Settings\\All Users";
    const std::string publicFolder = modern ? "C:\\Users\\Public" : allUsers;
    if (name == "commonAppData") return modern ? allUsers : allUsers + "\\Application Data";
    if (name == "commonStartMenu")
        return modern ? allUsers + "\\Microsoft\\Windows\\Start Menu" : allUsers + "\\Start Menu";
    if (name == "commonDesktop") return publicFolder + (modern ? "\\Desktop" : "\\Desktop");
    if (name == "commonDocuments") return publicFolder + (modern ? "\\Documents" : "\\Documents");
    if (name == "commonMusic") return modern ? publicFolder + "\\Music" : folder("commonDocuments") + "\\My Music";
    if (name == "commonPictures")
        return modern ? publicFolder + "\\Pictures" : folder("commonDocuments") + "\\My Pictures";
    if (name == "commonVideos") return modern ? publicFolder + "\\Videos" : folder("commonDocuments") + "\\My Videos";
    if (name == "allUsersProfile") return allUsers;
    if (name == "public") return modern ? publicFolder : "";
    return {};
}

void Machine::SetFolder(std::string_view name, std::string path) {
    std::lock_guard lock(layoutMutex_);
    folderOverrides_[std::string(name)] = std::move(path);
}

std::string Machine::ProgramFilesForProcess() const {
    // A 32-bit program on a 64-bit system gets the x86 folder; the defaults (64-bit system, 32-bit
    // process) give "C:\\Program Files (x86)".
    bool wow64 = os.is64Bit && process.is32Bit;
    return wow64 ? Folder("programFilesX86") : Folder("programFiles");
}

std::string Machine::ExecutablePath() const {
    // The process table is an area of the machine like any other; reading it changes nothing.
    auto& table = const_cast<Machine*>(this)->State<Processes>();
    auto own = table.Find(table.OwnId());
    return own ? own->path : std::string();
}

// The precedence is SetCurrentDirectory, then process.currentDirectory, then the executable's
// folder.
std::string Machine::CurrentDirectory() const {
    {
        std::lock_guard lock(layoutMutex_);
        if (!currentDirectory_.empty()) return currentDirectory_;
    }
    if (!process.currentDirectory.empty()) return process.currentDirectory;
    std::string exe = ExecutablePath();
    size_t slash = exe.find_last_of('\\');
    // An executable path with no backslash, including an empty one, gives "C:\\".
    if (slash == std::string::npos) return "C:\\";
    // A backslash at index 2 means the executable sits in a drive root ("C:\\app.exe"), so "C:\\"
    // keeps its backslash; "C:\\Tools\\app.exe" gives "C:\\Tools".
    return slash == 2 ? exe.substr(0, 3) : exe.substr(0, slash);
}

void Machine::SetCurrentDirectory(std::string path) {
    std::lock_guard lock(layoutMutex_);
    currentDirectory_ = std::move(path);
}

std::vector<std::pair<std::string, std::string>> Machine::Environment() const {
    std::vector<std::pair<std::string, std::string>> vars;
    if (os.kind == OsKind::Windows) {
        const bool modern = os.IsVistaOrLater();
        const bool wow64 = os.is64Bit && process.is32Bit;
        std::string profile = Folder("profile");
        // HOMEPATH drops the two-character drive: "C:\\Users\\tester" becomes "\\Users\\tester".
        // PROCESSOR_ARCHITECTURE is "AMD64" only for a 64-bit process on a 64-bit system.
        vars = {
            {"ALLUSERSPROFILE", Folder("allUsersProfile")},
            {"APPDATA", Folder("appData")},
            {"CommonProgramFiles", ProgramFilesForProcess() + "\\Common Files"},
            {"COMPUTERNAME", computer.name},
            {"ComSpec", Folder("system") + "\\cmd.exe"},
            {"HOMEDRIVE", "C:"},
            {"HOMEPATH", profile.size() > 2 ? profile.substr(2) : "\\"},
            {"NUMBER_OF_PROCESSORS", "2"},
            {"OS", "Windows_NT"},
            {"Path", Folder("system") + ";" + Folder("windows") + ";" + Folder("system") + "\\Wbem"},
            {"PATHEXT", ".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC"},
            {"PROCESSOR_ARCHITECTURE", os.is64Bit && !process.is32Bit ? "AMD64" : "x86"},
            {"ProgramFiles", ProgramFilesForProcess()},
            {"SystemDrive", "C:"},
            {"SystemRoot", Folder("windows")},
            {"TEMP", Folder("temp")},
            {"TMP", Folder("temp")},
            {"USERDOMAIN", computer.name},
            {"USERNAME", user.name},
            {"USERPROFILE", profile},
            {"windir", Folder("windows")},
        };
        if (modern) {
            vars.emplace_back("LOCALAPPDATA", Folder("localAppData"));
            vars.emplace_back("ProgramData", Folder("commonAppData"));
            vars.emplace_back("PUBLIC", Folder("public"));
        }
        if (os.is64Bit) {
            vars.emplace_back("ProgramFiles(x86)", Folder("programFilesX86"));
            vars.emplace_back("CommonProgramFiles(x86)", Folder("programFilesX86") + "\\Common Files");
            // The variable naming the 64-bit program files came with Windows 7.
            if (os.major > 6 || (os.major == 6 && os.minor >= 1))
                vars.emplace_back("ProgramW6432", Folder("programFiles"));
        }
        // Only a 32-bit process on a 64-bit system is told the real architecture this way.
        if (wow64) vars.emplace_back("PROCESSOR_ARCHITEW6432", "AMD64");
    }
    // A default whose upper-case name has any override, set or removed, is dropped; overrides with
    // a value are then appended in upper-case-name order. An overridden variable therefore moves
    // to the end, and a Mac machine lists only overrides.
    std::lock_guard lock(layoutMutex_);
    std::vector<std::pair<std::string, std::string>> result;
    for (auto& [name, value] : vars)
        if (!environmentOverrides_.count(AsciiUpper(name))) result.emplace_back(name, value);
    for (auto& [upper, entry] : environmentOverrides_)
        if (entry.second) result.emplace_back(entry.first, *entry.second);
    return result;
}

std::optional<std::string> Machine::Getenv(std::string_view name) const {
    std::string upper = AsciiUpper(name);
    {
        std::lock_guard lock(layoutMutex_);
        // A removal returns nullopt here without falling back to the default.
        if (auto it = environmentOverrides_.find(upper); it != environmentOverrides_.end()) return it->second.second;
    }
    // Environment takes layoutMutex_ itself, so the lock has to be released before this call; the
    // mutex is not recursive.
    for (auto& [key, value] : Environment())
        if (AsciiUpper(key) == upper) return value;
    return std::nullopt;
}

void Machine::Setenv(std::string_view name, std::optional<std::string> value) {
    std::lock_guard lock(layoutMutex_);
    // The spelling passed here is the one Environment lists; a later Setenv in other case replaces
    // both the value and the spelling.
    environmentOverrides_[AsciiUpper(name)] = {std::string(name), std::move(value)};
}

void Machine::EnsureStandardFolders() {
    if (os.kind != OsKind::Windows) return;
    for (const char* name : {"system", "programFiles", "programFilesX86", "desktop", "documents", "music", "videos",
                             "pictures", "startMenu", "localAppData", "commonAppData", "commonStartMenu",
                             "commonDocuments", "temp"}) {
        std::string path = Folder(name);
        // Names that are empty for this identity, such as "programFilesX86" on a 32-bit system,
        // are skipped; paths that don't resolve and creation errors are skipped too.
        if (path.empty()) continue;
        ResolvedPath resolved = disk_.Resolve(path);
        std::error_code ignored;
        if (resolved) std::filesystem::create_directories(resolved.host, ignored);
    }
}

ScopedMachine::ScopedMachine() : ScopedMachine(std::make_shared<Machine>()) {}

// machine_ is declared before previous_, so SetCurrent receives the machine already moved in.
ScopedMachine::ScopedMachine(std::shared_ptr<Machine> machine)
    : machine_(std::move(machine)), previous_(Machine::SetCurrent(machine_)) {}

ScopedMachine::~ScopedMachine() { Machine::SetCurrent(std::move(previous_)); }

// PendingDeletions is made on first use here if nothing scheduled a deletion earlier.
std::vector<std::string> Machine::Reboot() { return State<PendingDeletions>().Perform(*this); }

}  // namespace sim
