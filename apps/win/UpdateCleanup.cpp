#include "apps/win/UpdateCleanup.h"

#include <vector>

#include "host/win/files.h"
#include "host/win/find.h"
#include "host/win/handles.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"

namespace {

bool CleanupIsDotEntry(const WCHAR* name) {
    return (name[0] == u'.' && name[1] == 0) || (name[0] == u'.' && name[1] == u'.' && name[2] == 0);
}

Sxi::String CleanupWithoutTrailingSeparator(Sxi::String path) {
    while (path.Length() > 3 && (path.EndsWith(u'\\') || path.EndsWith(u'/'))) path = path.Chopped(1);
    return path;
}

}  // namespace

std::vector<Sxi::String> ListFolderTree(const Sxi::String& folder, int32_t depth) {
    std::vector<Sxi::String> listed;
    if (depth >= kMaxCleanupDepth) return listed;
    std::vector<Sxi::String> subFolders;
    WIN32_FIND_DATAW found{};
    const Sxi::String pattern = Sxi::Path::Combine(folder, Sxi::String("*"));
    HANDLE find = FindFirstFileW(pattern.Units(), &found);
    if (find == INVALID_HANDLE_VALUE) return listed;
    do {
        if (CleanupIsDotEntry(found.cFileName) || (found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)) continue;
        const Sxi::String path = Sxi::Path::Combine(folder, Sxi::String(found.cFileName));
        listed.push_back(path);
        // A junction is removed as a link; walking it would mark what it leads to.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            subFolders.push_back(path);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    for (const Sxi::String& sub : subFolders) {
        std::vector<Sxi::String> below = ListFolderTree(sub, depth + 1);
        listed.insert(listed.end(), below.begin(), below.end());
    }
    return listed;
}

bool IsUnpackedUpdateFolder(const Sxi::String& programFolder, const Sxi::String& tempFolder) {
    if (programFolder.IsEmpty() || tempFolder.IsEmpty()) return false;
    const Sxi::String folder = CleanupWithoutTrailingSeparator(Sxi::FileSystem::LongPathName(programFolder));
    const Sxi::String corvane = CleanupWithoutTrailingSeparator(
        Sxi::Path::Combine(CleanupWithoutTrailingSeparator(Sxi::FileSystem::LongPathName(tempFolder)), Sxi::String("Corvane")));
    return Sxi::String::CompareIgnoreCase(CleanupWithoutTrailingSeparator(Sxi::Path::Directory(folder)), corvane) == 0;
}

std::vector<Sxi::String> ScheduleFolderDeletionAtReboot(const Sxi::String& programFolder, const Sxi::String& tempFolder) {
    std::vector<Sxi::String> marked;
    if (!IsUnpackedUpdateFolder(programFolder, tempFolder)) return marked;
    const Sxi::String folder = CleanupWithoutTrailingSeparator(Sxi::FileSystem::LongPathName(programFolder));
    // The folder is itself no reparse point: a junction named like an update folder is left alone.
    const DWORD attributes = GetFileAttributesW(folder.Units());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return marked;
    const std::vector<Sxi::String> tree = ListFolderTree(folder);
    // Deepest first: a folder's content is listed after the folder, so the reverse order removes
    // every folder only once it is empty.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        MoveFileExW(it->Units(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        marked.push_back(*it);
    }
    MoveFileExW(folder.Units(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    marked.push_back(folder);
    return marked;
}
