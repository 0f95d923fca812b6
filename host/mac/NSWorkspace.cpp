/*
 * Answers workspace calls from the simulated machine's disk and user records, and launches
 * nothing. Lookup, opening and icon calls resolve paths as the current process sees them, using
 * its effective identity and working directory. Each accepted open or note is added to a
 * per-machine log under a mutex. Custom icons go into a per-machine map keyed by the path string
 * as given. The hostmac readers at the end take the same mutexes and copy out the log or read an
 * icon entry.
 */
#include "host/mac/NSWorkspace.h"

#include <cctype>
#include <map>
#include <mutex>
#include <string_view>

#include "host/mac/NSImage.h"
#include "host/mac/world.h"
#include "host/sim/MacIdentity.h"

NSWorkspace* NSWorkspace::sharedWorkspace() {
    // Built on the first call and never deleted, so every caller gets the same object.
    static NSWorkspace* workspace = new NSWorkspace;
    return workspace;
}

NSString* NSWorkspace::fullPathForApplication(const NSString* nameString) {
    std::string name = hostmac::Utf8(nameString);
    // A name with a slash gets nil; only a bare name is searched for in the folders below.
    if (name.empty() || name.find('/') != std::string::npos) return nullptr;
    // For example, 'Tool' becomes 'Tool.app', while 'Tool.app' is kept as written.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".app") != 0) name += ".app";
    sim::MacProcessFacts facts = hostmac::Facts();
    const sim::MacUser* user = hostmac::CurrentMachine().State<sim::MacIdentity>().UserById(facts.euid);
    // If the effective user has no record, the home slot stays empty and the loop skips it.
    std::string folders[] = {"/Applications", "/Applications/Utilities", user ? user->home + "/Applications" : "",
                             "/System/Library/CoreServices"};
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        sim::MacPath where = hostmac::Disk().Resolve(folder + "/" + name, facts.Effective(), sim::Follow::Last, facts.cwd);
        // Only a folder counts as an application bundle. The answer is rebuilt from the resolved
        // entry's name, not from the caller's spelling.
        if (where.exists && where.node.IsFolder())
            return hostmac::AutoreleasedString(folder + "/" + where.name);
    }
    return nullptr;
}

namespace {

// The requests the workspace took on one machine.
struct WorkspaceLog {
    std::mutex mutex;
    std::vector<hostmac::WorkspaceRequest> requests;
};

// Each call and its text become one entry, kept in arrival order.
void Record(std::string call, std::string text) {
    WorkspaceLog& log = hostmac::CurrentMachine().State<WorkspaceLog>();
    std::lock_guard lock(log.mutex);
    log.requests.push_back({std::move(call), std::move(text)});
}

bool Exists(const std::string& path) {
    sim::MacProcessFacts facts = hostmac::Facts();
    // Resolved with the current process's effective identity and working directory, so the answer
    // depends on what that process can see.
    return hostmac::Disk().Resolve(path, facts.Effective(), sim::Follow::Last, facts.cwd).exists;
}

// "%XX" escapes of a file address's path decoded; false for a broken escape.
bool DecodePath(std::string_view text, std::string& path) {
    path.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            path += text[i];
            continue;
        }
        // Two hex digits must follow each percent sign: 'a%2Fb' decodes to 'a/b', while 'a%2' or
        // 'a%zz' makes the whole address fail.
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
            return false;
        path += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
        i += 2;
    }
    return true;
}

}  // namespace

BOOL NSWorkspace::openURL(const NSURL* url) {
    if (!url) return NO;
    // If a failure switch is set for this selector, the call answers NO before the address is
    // looked at.
    if (hostmac::Injected("openURL:")) return NO;
    std::string address = url->Address();
    // An NSURL with no address text is treated as a file address built from its path.
    if (address.empty()) address = "file://" + url->Path();
    const size_t colon = address.find(':');
    std::string scheme = address.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme == "file") {
        // file:///path or file://localhost/path
        std::string_view rest = std::string_view(address).substr(colon + 1);
        if (rest.substr(0, 2) != "//") return NO;
        rest.remove_prefix(2);
        if (rest.substr(0, 9) == "localhost") rest.remove_prefix(9);
        // A place in the document ("#topic") or a query names no other file.
        rest = rest.substr(0, rest.find_first_of("?#"));
        std::string path;
        if (rest.empty() || rest[0] != '/' || !DecodePath(rest, path) || !Exists(path)) return NO;
    } else if (scheme != "http" && scheme != "https" && scheme != "ftp" && scheme != "mailto") {
        return NO;
    }
    // The log keeps the address as given, still encoded and with any query or fragment.
    Record("openURL:", address);
    return YES;
}

BOOL NSWorkspace::openFile(const NSString* pathString) {
    if (!pathString) return NO;
    if (hostmac::Injected("openFile:")) return NO;
    const std::string path = hostmac::Utf8(pathString);
    if (path.empty() || !Exists(path)) return NO;
    Record("openFile:", path);
    return YES;
}

void NSWorkspace::noteFileSystemChanged(const NSString* path) {
    // Always logged, even for nil, which records an empty text.
    Record("noteFileSystemChanged:", path ? hostmac::Utf8(path) : std::string());
}

namespace {

// The custom icons given on one machine, by path.
struct WorkspaceIcons {
    std::mutex mutex;
    std::map<std::string, hostmac::CustomIconRecord> icons;
};

}  // namespace

// The options argument is ignored.
BOOL NSWorkspace::setIcon(const NSImage* image, const NSString* path, NSUInteger) {
    if (!path || hostmac::Injected("setIcon:forFile:options:")) return NO;
    const std::string file = hostmac::Utf8(path);
    // The existence check runs before the icon map's lock is taken.
    if (!Exists(file)) return NO;
    WorkspaceIcons& icons = hostmac::CurrentMachine().State<WorkspaceIcons>();
    std::lock_guard lock(icons.mutex);
    // A nil image removes the entry. Removing from a path that had no icon still answers YES.
    if (!image) {
        icons.icons.erase(file);
        return YES;
    }
    CGImageRef picture = image->CGImageForProposedRect(nullptr, nullptr, nullptr);
    if (!picture) return NO;
    // Only the picture's pixel size is stored, and a later call for the same path replaces it.
    icons.icons[file] = {CGImageGetWidth(picture), CGImageGetHeight(picture)};
    return YES;
}

// Lookup uses the exact string, so '/tmp/a' and '/tmp//a' are different keys.
std::optional<hostmac::CustomIconRecord> hostmac::CustomIcon(const std::string& path) {
    WorkspaceIcons& icons = CurrentMachine().State<WorkspaceIcons>();
    std::lock_guard lock(icons.mutex);
    auto found = icons.icons.find(path);
    if (found == icons.icons.end()) return std::nullopt;
    return found->second;
}

std::vector<hostmac::WorkspaceRequest> hostmac::WorkspaceRequests() {
    WorkspaceLog& log = CurrentMachine().State<WorkspaceLog>();
    std::lock_guard lock(log.mutex);
    // Returns a copy, so the caller can read it while new requests are still being recorded.
    return log.requests;
}
