// The Mac half of Sxi::FileSystem's file-system operations: attributes and times from the catalog,
// listing in batches, copies through the File Manager, removal through NSFileManager and chains of
// folders made with mkdir (by root one folder at a time, without following a user's link:
// sxi/mac/system/RootFolders.h).
#include "sxi/core/FileSystem.h"

#include <vector>

#include "host/mac/Foundation.h"
#include "host/mac/posix.h"
#include "sxi/core/File.h"
#include "sxi/core/Path.h"
#include "sxi/mac/system/MacPaths.h"
#include "sxi/mac/system/RootFolders.h"

namespace Sxi {

namespace {

constexpr ItemCount kFirstBatch = 8;
constexpr ItemCount kLargestBatch = 128;
// A folder that keeps changing is listed again at most this often; the pass after that stands.
constexpr int kMostRestarts = 8;

// An existing file (never a folder) and its catalog information.
bool FileInfo(const String& path, FSCatalogInfoBitmap which, FSRef& ref, FSCatalogInfo& info) {
    bool folder = false;
    if (!MacOsX::MakeRef(path, ref, &folder) || folder) return false;
    return FSGetCatalogInfo(&ref, which, &info, nullptr, nullptr, nullptr) == noErr;
}

DateTime FileTimeOf(const String& path, bool creation) {
    FSRef ref{};
    FSCatalogInfo info{};
    if (!FileInfo(path, creation ? kFSCatInfoCreateDate : kFSCatInfoContentMod, ref, info)) return {};
    CFAbsoluteTime at = 0;
    if (UCConvertUTCDateTimeToCFAbsoluteTime(creation ? &info.createDate : &info.contentModDate, &at) != noErr) return {};
    return DateTime::FromAbsoluteTime(at);
}

bool Remove(const String& path) {
    MacOsX::ScopedPool pool;
    CFStringRef text = CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(path.Units()),
                                                    path.Length());
    if (!text) return false;
    BOOL removed = NSFileManager::defaultManager()->removeFileAtPath(text, nullptr);
    CFRelease(text);
    return removed == YES;
}

// Copies a file or a folder tree to the path `to`, whose folder must exist and whose name must be
// free.
bool CopyObject(const String& from, const String& to, bool folder) {
    if (from.IsEmpty() || to.IsEmpty()) return false;
    FSRef source{}, target{};
    bool sourceIsFolder = false, targetIsFolder = false;
    if (!MacOsX::MakeRef(from, source, &sourceIsFolder) || sourceIsFolder != folder) return false;
    if (!MacOsX::MakeRef(Path::Directory(to), target, &targetIsFolder) || !targetIsFolder) return false;
    String name = Path::FileName(to);
    CFStringRef text = CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(name.Units()),
                                                    name.Length());
    if (!text) return false;
    OSStatus status = FSCopyObjectSync(&source, &target, text, nullptr, kFSFileOperationDefaultOptions);
    CFRelease(text);
    return status == noErr;
}

// One pass over a folder's entries; false when the folder changed during it.
bool ListOnce(const FSRef& folder, const String& fullPattern, uint32_t flags, bool acceptChanges, Array<String>& files,
              Array<String>& folders) {
    FSIterator iterator = nullptr;
    if (FSOpenIterator(&folder, kFSIterateFlat, &iterator) != noErr) return true;
    ItemCount batch = kFirstBatch;
    std::vector<FSCatalogInfo> infos;
    std::vector<FSRef> refs;
    bool unchanged = true;
    for (;;) {
        infos.assign(batch, FSCatalogInfo{});
        refs.assign(batch, FSRef{});
        ItemCount count = 0;
        Boolean changed = false;
        OSErr status = FSGetCatalogInfoBulk(iterator, batch, &count, &changed, kFSCatInfoNodeFlags, infos.data(),
                                            refs.data(), nullptr, nullptr);
        if ((changed || status == catChangedErr) && !acceptChanges) {
            unchanged = false;
            break;
        }
        if (status != noErr && status != errFSNoMoreItems && status != catChangedErr) break;
        for (ItemCount i = 0; i < count; ++i) {
            String path = MacOsX::PathOfRef(refs[i]);
            if (path.IsEmpty()) continue;
            if (infos[i].nodeFlags & kFSNodeIsDirectoryMask) {
                if (flags & (ListFlag::Folders | ListFlag::Recursive)) folders.Append(path);
            } else if ((flags & ListFlag::Files) && path.MatchesWildcard(fullPattern, u'?', u'*', String(u"."), false)) {
                files.Append(path);
            }
        }
        if (status != noErr) break;
        if (batch < kLargestBatch) batch *= 2;
    }
    FSCloseIterator(iterator);
    return unchanged;
}

}  // namespace

uint32_t FileSystem::GetAttributes(const String& path) {
    FSRef ref{};
    FSCatalogInfo info{};
    if (!FileInfo(path, kFSCatInfoNodeFlags, ref, info)) return kNoSuchFile;
    return (info.nodeFlags & kFSNodeLockedMask) ? 1u : 0u;
}

bool FileSystem::SetAttributes(const String& path, uint32_t flags) {
    // The Mac keeps the read-only bit as the node's lock; "hidden" has no counterpart here.
    FSRef ref{};
    FSCatalogInfo info{};
    if (!FileInfo(path, kFSCatInfoNodeFlags, ref, info)) return false;
    if (flags & 1)
        info.nodeFlags |= kFSNodeLockedMask;
    else
        info.nodeFlags &= static_cast<UInt16>(~kFSNodeLockedMask);
    return FSSetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info) == noErr;
}

DateTime FileSystem::CreationTime(const String& path) { return FileTimeOf(path, true); }

DateTime FileSystem::LastWriteTime(const String& path) { return FileTimeOf(path, false); }

bool FileSystem::IsDirectory(const String& path) {
    FSRef ref{};
    bool folder = false;
    return MacOsX::MakeRef(path, ref, &folder) && folder;
}

Array<String> FileSystem::ListDirectory(const String& folder, const String& pattern, uint32_t flags) {
    Array<String> result;
    FSRef ref{};
    bool isFolder = false;
    if (!MacOsX::MakeRef(folder, ref, &isFolder) || !isFolder) return result;
    const String fullPattern = Path::Combine(folder, pattern.IsEmpty() ? String(u"*") : pattern);
    Array<String> folders;
    for (int pass = 0;; ++pass) {
        result.Clear();
        folders.Clear();
        if (ListOnce(ref, fullPattern, flags, pass >= kMostRestarts, result, folders)) break;
    }
    if (flags & ListFlag::Folders) result.AppendAll(folders);
    if (flags & ListFlag::Recursive)
        for (const String& sub : folders) result.AppendAll(ListDirectory(sub, pattern, flags));
    return result;
}

bool FileSystem::DeleteFile(const String& path) { return File::Exists(path) && Remove(path); }

bool FileSystem::DeleteDirectory(const String& path) { return IsDirectory(path) && Remove(path); }

bool FileSystem::CopyFile(const String& from, const String& to) { return File::Exists(from) && CopyObject(from, to, false); }

bool FileSystem::MoveFile(const String& from, const String& to) { return CopyFile(from, to) && Remove(from); }

bool FileSystem::CopyDirectory(const String& from, const String& to) {
    return IsDirectory(from) && CopyObject(from, to, true);
}

bool FileSystem::MoveDirectory(const String& from, const String& to) { return CopyDirectory(from, to) && Remove(from); }

bool FileSystem::CreateDirectoryPath(const String& path) {
    if (path.IsEmpty()) return false;
    if (posix::geteuid() == 0) {
        const int folder = MacOsX::OpenFolderAsRoot(path, true);
        if (folder < 0) return false;
        posix::close(folder);
        return true;
    }
    if (IsDirectory(path)) return true;
    String parent = Path::Directory(path);
    if (parent == path || !(IsDirectory(parent) || CreateDirectoryPath(parent))) return false;
    // 0755 under the process's umask: a folder that others may write is never made on their behalf.
    ByteArray bytes = MacOsX::SystemPath(path);
    return posix::mkdir(MacOsX::Chars(bytes), 0755) == 0;
}

}  // namespace Sxi
