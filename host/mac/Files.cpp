/*
 * Builds and reads opaque FSRef references for nodes on the simulated Mac disk and answers the
 * catalog, iterator, volume and copy calls on top of them. MakeRef packs a tag, the node's device
 * and inode and the current Processes() serial into the reference, and ResolveRef checks those
 * fields and resolves the node again, so every call taking an FSRef goes through ResolveRef first.
 * An iterator takes a snapshot of a folder's names and change count when it is opened, and
 * FSGetCatalogInfoBulk works through that snapshot in batches. Each bulk request's count is
 * recorded in per-machine state so tests can read it back.
 */
#include "host/mac/Files.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "host/mac/world.h"
#include "host/sim/TimeZone.h"

// Heap object behind FSIterator, made by FSOpenIterator and owned by the caller until
// FSCloseIterator; `names` and `changes` are taken when it is opened, and `next` indexes the next
// name to hand out.
struct FSIteratorObject {
    std::string path;
    std::filesystem::path host;
    std::vector<std::string> names;
    size_t next = 0;
    uint64_t changes = 0;
};

namespace hostmac {

namespace {

constexpr char kMagic[4] = {'S', 'I', 'M', 'r'};

// Byte image written into FSRef::hidden; the static_assert below keeps it within the 80 bytes.
struct Layout {
    char magic[4];
    uint32_t device;
    uint64_t world;
    uint64_t ino;
};
static_assert(sizeof(Layout) <= sizeof(FSRef));

// Per-machine record of the maximumObjects of each FSGetCatalogInfoBulk call, guarded by its mutex
// because calls may come from several threads.
struct CatalogLog {
    std::mutex mutex;
    std::vector<ItemCount> requests;
};

const sim::MacCredentials kRoot{0, 0, {0}};

// fileTime counts 100 ns ticks from the same epoch as DaysFromCivil, so k1904 is 1904-01-01 in
// those ticks (864000000000 ticks per day); for example k1904 + 15000000 gives 1 second and
// fraction 5000000 * 65536 / 10000000 = 32768, and any time before 1904 gives an all-zero date.
UTCDateTime DateOf(uint64_t fileTime) {
    static const uint64_t k1904 = static_cast<uint64_t>(sim::DaysFromCivil(1904, 1, 1)) * 864000000000ULL;
    UTCDateTime date{};
    if (fileTime < k1904) return date;
    uint64_t ticks = fileTime - k1904;
    uint64_t seconds = ticks / 10000000;
    date.highSeconds = static_cast<UInt16>(seconds >> 32);
    date.lowSeconds = static_cast<UInt32>(seconds);
    date.fraction = static_cast<UInt16>(ticks % 10000000 * 65536 / 10000000);
    return date;
}

// Writes only the fields whose bit is set in `which`; a null `info` is allowed so bulk calls can
// skip catalog data.
void FillInfo(const sim::MacPath& path, FSCatalogInfoBitmap which, FSCatalogInfo* info) {
    if (!info) return;
    const sim::MacNode& node = path.node;
    if (which & kFSCatInfoNodeFlags)
        info->nodeFlags = static_cast<UInt16>((node.locked ? kFSNodeLockedMask : 0) | (node.IsFolder() ? kFSNodeIsDirectoryMask : 0));
    if (which & kFSCatInfoVolume) info->volume = path.volume;
    if (which & kFSCatInfoParentDirID) info->parentDirID = static_cast<UInt32>(path.folder.ino);
    if (which & kFSCatInfoNodeID) info->nodeID = static_cast<UInt32>(node.ino);
    if (which & kFSCatInfoCreateDate) info->createDate = DateOf(node.created);
    if (which & kFSCatInfoContentMod) info->contentModDate = DateOf(node.modified);
}

// Copies the name as UTF-16 units, keeping at most 255 of them to fit HFSUniStr255.
void FillName(const std::string& name, HFSUniStr255* out) {
    if (!out) return;
    CFStringRef string = MakeString(name);
    const std::u16string& units = string->Units();
    out->length = static_cast<UInt16>(std::min<size_t>(units.size(), 255));
    std::memcpy(out->unicode, units.data(), out->length * sizeof(UniChar));
    CFRelease(string);
}

}  // namespace

std::vector<ItemCount> CatalogBulkRequests() {
    CatalogLog& log = CurrentMachine().State<CatalogLog>();
    std::lock_guard lock(log.mutex);
    return log.requests;
}

// The disk is told of the path first; ResolveRef later finds the node through PathOfNode using the
// device and inode stored here. The whole FSRef is zeroed so the bytes past Layout are always the
// same.
void MakeRef(const sim::MacPath& path, FSRef* ref) {
    Disk().Remember(path);
    Layout layout{};
    std::memcpy(layout.magic, kMagic, sizeof kMagic);
    layout.device = path.node.device;
    layout.world = Processes().Serial();
    layout.ino = path.node.ino;
    std::memset(ref, 0, sizeof *ref);
    std::memcpy(ref->hidden, &layout, sizeof layout);
}

// Rejects a wrong tag or a serial other than the current Processes().Serial() with errFSBadFSRef,
// and a node the disk can no longer place with fnfErr.
OSErr ResolveRef(const FSRef* ref, sim::MacPath& path) {
    if (!ref) return paramErr;
    Layout layout;
    std::memcpy(&layout, ref->hidden, sizeof layout);
    if (std::memcmp(layout.magic, kMagic, sizeof kMagic) != 0 || layout.world != Processes().Serial()) return errFSBadFSRef;
    auto known = Disk().PathOfNode(layout.device, layout.ino);
    if (!known) return fnfErr;
    // A reference reaches its node by identity: no search permission is asked on the way.
    path = Disk().Resolve(*known, kRoot, sim::Follow::NotLast);
    // The path found may now hold another node, so the inode and device must match the reference
    // again.
    if (!path.exists || path.node.ino != layout.ino || path.node.device != layout.device) return fnfErr;
    return noErr;
}

}  // namespace hostmac

using hostmac::FileManagerError;
using hostmac::FillInfo;
using hostmac::FillName;

OSErr FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
    if (auto status = hostmac::InjectedStatus("FSPathMakeRef")) return static_cast<OSErr>(*status);
    if (!path || !ref) return paramErr;
    sim::MacProcessFacts facts = hostmac::Facts();
    // Resolves relative to the process's working folder with its effective credentials and follows
    // a final link, so a reference to a link names its target.
    sim::MacPath where = hostmac::Disk().Resolve(reinterpret_cast<const char*>(path), facts.Effective(),
                                                 sim::Follow::Last, facts.cwd);
    if (!where) return FileManagerError(where.error);
    if (!where.exists) return fnfErr;
    hostmac::MakeRef(where, ref);
    if (isDirectory) *isDirectory = where.node.IsFolder();
    return noErr;
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info, HFSUniStr255* name,
                       FSSpec*, FSRef* parent) {
    if (auto status = hostmac::InjectedStatus("FSGetCatalogInfo")) return static_cast<OSErr>(*status);
    sim::MacPath where;
    if (OSErr error = hostmac::ResolveRef(ref, where)) return error;
    FillInfo(where, whichInfo, info);
    FillName(where.name, name);
    // The parent is resolved from the folder path with root credentials, so no permission check
    // applies here; `name` is filled whenever it is non-null, whatever `whichInfo` holds.
    if (parent) hostmac::MakeRef(hostmac::Disk().Resolve(where.folderPath, hostmac::kRoot, sim::Follow::Last), parent);
    return noErr;
}

OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info) {
    if (auto status = hostmac::InjectedStatus("FSSetCatalogInfo")) return static_cast<OSErr>(*status);
    if (!info) return paramErr;
    sim::MacPath where;
    if (OSErr error = hostmac::ResolveRef(ref, where)) return error;
    // Only the lock flag can be changed; when the asked lock already matches, noErr comes back
    // without calling SetLocked and so without its permission check.
    if (!(whichInfo & kFSCatInfoNodeFlags)) return noErr;
    bool locked = (info->nodeFlags & kFSNodeLockedMask) != 0;
    if (locked == where.node.locked) return noErr;
    return FileManagerError(hostmac::Disk().SetLocked(where, locked, hostmac::Who()));
}

OSErr FSOpenIterator(const FSRef* container, FSIteratorFlags flags, FSIterator* iterator) {
    if (auto status = hostmac::InjectedStatus("FSOpenIterator")) return static_cast<OSErr>(*status);
    if (!iterator) return paramErr;
    if (flags != kFSIterateFlat) return errFSIteratorNotSupported;
    sim::MacPath where;
    if (OSErr error = hostmac::ResolveRef(container, where)) return error;
    if (!where.node.IsFolder()) return errFSNotAFolder;
    if (!sim::MacDisk::Allowed(where.node, hostmac::Who(), sim::kMacRead)) return afpAccessDenied;
    sim::MacDisk& disk = hostmac::Disk();
    *iterator = new FSIteratorObject{where.path, where.host, disk.Entries(where.host), 0, disk.ChangeCount(where.host)};
    return noErr;
}

OSErr FSCloseIterator(FSIterator iterator) {
    if (!iterator) return paramErr;
    delete iterator;
    return noErr;
}

OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* infos,
                           FSRef* refs, FSSpec*, HFSUniStr255* names) {
    // Only a null iterator or null count pointer returns before logging; injected failures and a
    // zero count are still recorded.
    if (!iterator || !actualObjects) return paramErr;
    {
        auto& log = hostmac::CurrentMachine().State<hostmac::CatalogLog>();
        std::lock_guard lock(log.mutex);
        log.requests.push_back(maximumObjects);
    }
    *actualObjects = 0;
    if (auto status = hostmac::InjectedStatus("FSGetCatalogInfoBulk")) return static_cast<OSErr>(*status);
    if (maximumObjects == 0) return errFSBadItemCount;
    sim::MacDisk& disk = hostmac::Disk();
    bool changed = disk.ChangeCount(iterator->host) != iterator->changes;
    if (hostmac::InjectedStatus("FSGetCatalogInfoBulk:changed")) changed = true;
    if (containerChanged) *containerChanged = changed;
    ItemCount count = 0;
    // Output arrays are indexed by `count`, not by `next`, so an entry that has vanished uses up a
    // name but no slot. With five names and a maximum of 3, the first call gives 3 and noErr, the
    // second gives 2 and errFSNoMoreItems, and later calls give 0 and errFSNoMoreItems.
    while (count < maximumObjects && iterator->next < iterator->names.size()) {
        const std::string& name = iterator->names[iterator->next++];
        // Special-casing "/" keeps the joined path from starting with "//".
        sim::MacPath entry = disk.Resolve((iterator->path == "/" ? "" : iterator->path) + "/" + name, hostmac::kRoot,
                                          sim::Follow::NotLast);
        if (!entry.exists) continue;  // gone since the iterator was opened
        FillInfo(entry, whichInfo, infos ? &infos[count] : nullptr);
        if (refs) hostmac::MakeRef(entry, &refs[count]);
        if (names) FillName(entry.name, &names[count]);
        ++count;
    }
    *actualObjects = count;
    return iterator->next >= iterator->names.size() ? errFSNoMoreItems : noErr;
}

OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName, FSRef* rootDirectory) {
    if (auto status = hostmac::InjectedStatus("FSGetVolumeInfo")) return static_cast<OSErr>(*status);
    // FSVolumeInfo is never filled, so asking for any of its fields is refused.
    if (info && whichInfo != kFSVolInfoNone) return paramErr;
    std::optional<sim::MacVolume> found;
    if (volumeIndex == 0) {
        found = hostmac::Disk().Volume(volume);
    } else {
        std::vector<sim::MacVolume> volumes = hostmac::Disk().Volumes();
        // Indexes start at 1: with two volumes, index 2 gives volumes[1] and index 3 gives nsvErr.
        if (volumeIndex <= volumes.size()) found = volumes[volumeIndex - 1];
    }
    if (!found) return nsvErr;
    if (actualVolume) *actualVolume = found->refNum;
    FillName(found->name, volumeName);
    if (rootDirectory) {
        sim::MacPath root = hostmac::Disk().Resolve(found->mountPoint, hostmac::kRoot, sim::Follow::Last);
        // actualVolume and volumeName have already been written when this nsvErr is returned.
        if (!root.exists) return nsvErr;
        hostmac::MakeRef(root, rootDirectory);
    }
    return noErr;
}

OSStatus FSCopyObjectSync(const FSRef* source, const FSRef* destinationFolder, CFStringRef destinationName,
                          FSRef* target, OptionBits) {
    if (auto status = hostmac::InjectedStatus("FSCopyObjectSync")) return *status;
    sim::MacPath from, folder;
    if (OSErr error = hostmac::ResolveRef(source, from)) return error;
    if (OSErr error = hostmac::ResolveRef(destinationFolder, folder)) return error;
    if (!folder.node.IsFolder()) return errFSNotAFolder;
    // A null destinationName keeps the source's own name; an empty name or one containing '/' is
    // refused before anything is copied.
    std::string name = destinationName ? hostmac::Utf8(destinationName) : from.name;
    if (name.empty() || name.find('/') != std::string::npos) return paramErr;
    if (int error = hostmac::Disk().Copy(from, folder, name, hostmac::Who())) return FileManagerError(error);
    if (target) {
        // Found without following a final link, so a copied link gets a reference to itself and
        // not to its target.
        sim::MacPath copy = hostmac::Disk().Resolve((folder.path == "/" ? "" : folder.path) + "/" + name,
                                                    hostmac::kRoot, sim::Follow::NotLast);
        hostmac::MakeRef(copy, target);
    }
    return noErr;
}

OSStatus UCConvertUTCDateTimeToCFAbsoluteTime(const UTCDateTime* date, CFAbsoluteTime* at) {
    if (!date || !at) return paramErr;
    double seconds = static_cast<double>((static_cast<uint64_t>(date->highSeconds) << 32) | date->lowSeconds);
    *at = seconds + date->fraction / 65536.0 - kCFAbsoluteTimeIntervalSince1904;
    return noErr;
}
