/*
 * Answers FSFindFolder by mapping a domain and folder type to a path for the effective user,
 * resolving it, creating the missing folders when asked, and returning a reference to the resolved
 * folder. Locate chooses the path and the mode for the last folder, and MakeFolders creates any
 * missing ancestors first, each as the caller.
 */
#include "host/mac/Folders.h"

#include <string>

#include "host/mac/world.h"
#include "host/sim/MacIdentity.h"
#include "host/sim/MacLayout.h"

namespace {

// Target path and the mode for the folder if it has to be made; an empty path means the domain has
// no such folder.
struct Place {
    std::string path;
    uint32_t mode = 0755;
};

// Where a domain keeps a type of folder for a user; empty when it has none.
Place Locate(FSVolumeRefNum domain, OSType type, const sim::MacUser& user) {
    const sim::Machine& machine = hostmac::CurrentMachine();
    const std::string& home = user.home;
    if (domain == kUserDomain) {
        switch (type) {
        case kLogsFolderType: return {home + "/Library/Logs"};
        case kApplicationsFolderType: return {home + "/Applications"};
        case kDocumentsFolderType: return {home + "/Documents", 0700};
        case kMovieDocumentsFolderType: return {home + "/Movies", 0700};
        case kPictureDocumentsFolderType: return {home + "/Pictures", 0700};
        case kMusicDocumentsFolderType: return {home + "/Music", 0700};
        case kApplicationSupportFolderType: return {home + "/Library/Application Support"};
        case kCachedDataFolderType: return {home + "/Library/Caches"};
        case kTemporaryFolderType: return {sim::MacUserTempFolder(machine, user), 0700};
        case kDesktopFolderType: return {home + "/Desktop", 0700};
        default: return {};
        }
    }
    if (domain == kLocalDomain) {
        switch (type) {
        case kLogsFolderType: return {"/Library/Logs", 0775};
        case kApplicationsFolderType: return {"/Applications", 0775};
        case kApplicationSupportFolderType: return {"/Library/Application Support", 0775};
        case kCachedDataFolderType: return {"/Library/Caches", 01775};
        default: return {};
        }
    }
    // No other domain has any folder, so kSystemDomain and kNetworkDomain always end in fnfErr.
    if (domain == kOnAppropriateDisk) {
        if (type == kSharedUserDataFolderType) return {"/Users/Shared", 01777};
        if (type == kTemporaryFolderType) return {sim::MacUserTempFolder(machine, user), 0700};
    }
    return {};
}

// Makes the missing folders of a path as the caller; the last gets `mode`.
int MakeFolders(const std::string& path, uint32_t mode, const sim::MacProcessFacts& facts) {
    sim::MacDisk& disk = hostmac::Disk();
    sim::MacPath where = disk.Resolve(path, facts.Effective(), sim::Follow::Last, facts.cwd);
    if (where.exists) return 0;
    if (where.error == ENOENT) {
        size_t slash = path.find_last_of('/');
        // Reaching the root or a path with no slash while still missing stops with ENOENT.
        if (slash == 0 || slash == std::string::npos) return ENOENT;
        if (int error = MakeFolders(path.substr(0, slash), 0755, facts)) return error;
    } else if (where.error) {
        return where.error;
    }
    return disk.MakeFolder(path, mode, facts.Effective(), 0, facts.cwd);
}

}  // namespace

OSErr FSFindFolder(FSVolumeRefNum domain, OSType folderType, Boolean createFolder, FSRef* folder) {
    if (auto status = hostmac::InjectedStatus("FSFindFolder")) return static_cast<OSErr>(*status);
    if (!folder) return paramErr;
    sim::MacProcessFacts facts = hostmac::Facts();
    const sim::MacIdentity& identity = hostmac::CurrentMachine().State<sim::MacIdentity>();
    // The folders belong to the effective user; an id with no user entry gives fnfErr.
    const sim::MacUser* user = identity.UserById(facts.euid);
    if (!user) return fnfErr;
    Place place = Locate(domain, folderType, *user);
    if (place.path.empty()) return fnfErr;
    sim::MacDisk& disk = hostmac::Disk();
    sim::MacPath where = disk.Resolve(place.path, facts.Effective(), sim::Follow::Last, facts.cwd);
    if (!where.exists) {
        if (!createFolder) return fnfErr;
        if (int error = MakeFolders(place.path, place.mode, facts)) return hostmac::FileManagerError(error);
        where = disk.Resolve(place.path, facts.Effective(), sim::Follow::Last, facts.cwd);
        if (!where.exists) return fnfErr;
    }
    hostmac::MakeRef(where, folder);
    return noErr;
}
