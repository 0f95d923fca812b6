#include "host/win/shellfileop.h"

#include <string>
#include <vector>

#include "host/win/filepaths.h"
#include "host/win/find.h"
#include "host/win/inject.h"
#include "host/win/wide.h"

namespace {

using ShellfileopText = std::u16string;

// Each item runs to its NUL, and an empty item ends the list: u"a\0bc\0\0" gives {"a", "bc"}, and
// a null list gives none. The step of size() + 1 skips the text and its NUL.
std::vector<ShellfileopText> ReadList(LPCWSTR list) {
    std::vector<ShellfileopText> items;
    if (!list) return items;
    while (*list) {
        ShellfileopText item(hostwin::WideView(list));
        list += item.size() + 1;
        items.push_back(std::move(item));
    }
    return items;
}

// "C:\a\b" gives "C:\a", "C:\x" keeps its root as "C:\", and a name with no backslash gives "",
// which stops the climb in MakeFolders.
ShellfileopText Parent(const ShellfileopText& path) {
    size_t slash = path.find_last_of(u'\\');
    if (slash == ShellfileopText::npos) return u"";
    return slash == 2 && path.size() > 1 && path[1] == u':' ? path.substr(0, 3) : path.substr(0, slash);
}

// The text after the last backslash, or the whole path if there is none.
ShellfileopText Name(const ShellfileopText& path) {
    size_t slash = path.find_last_of(u'\\');
    return slash == ShellfileopText::npos ? path : path.substr(slash + 1);
}

// Avoids a doubled separator: "C:\" and "a" give "C:\a", while "C:\d" and "a" give "C:\d\a".
ShellfileopText Join(const ShellfileopText& folder, const ShellfileopText& name) {
    return !folder.empty() && folder.back() == u'\\' ? folder + name : folder + u"\\" + name;
}

// The full path of an item, as the file stand-in resolves it.
ShellfileopText Full(const ShellfileopText& path) {
    // Asked with no buffer, the call answers the size needed with the NUL, and the second call
    // answers the length without it, hence the resize. If the size query fails, the path is used
    // as given.
    DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (!needed) return path;
    ShellfileopText full(needed, u'\0');
    DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    full.resize(length);
    while (full.size() > 3 && full.back() == u'\\') full.pop_back();
    return full;
}

bool IsFolder(const ShellfileopText& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    // A missing path counts as not a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ShellfileopExists(const ShellfileopText& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Sources with wildcards stand for the matching items of their folder.
std::vector<ShellfileopText> Expand(const std::vector<ShellfileopText>& sources, bool filesOnly, int& error) {
    std::vector<ShellfileopText> items;
    for (const ShellfileopText& source : sources) {
        ShellfileopText full = Full(source);
        // Only the last component is checked for '*' or '?'.
        if (Name(full).find_first_of(u"*?") == ShellfileopText::npos) {
            // A named source that does not exist fails the whole operation before anything is
            // touched, reporting through the error out-parameter with an empty list.
            if (!ShellfileopExists(full)) {
                error = ERROR_FILE_NOT_FOUND;
                return {};
            }
            items.push_back(full);
            continue;
        }
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(full.c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) continue;  // nothing matched: nothing to do for this one
        do {
            ShellfileopText name(hostwin::WideView(data.cFileName));
            if (name == u"." || name == u"..") continue;
            // FOF_FILESONLY filters wildcard matches only; a folder named outright is still kept.
            if (filesOnly && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
            // Find data holds bare names, so each match is rebuilt under the folder of the
            // pattern.
            items.push_back(Join(Parent(full), name));
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    return items;
}

// A junction met on the way is walked into and emptied before it is removed as a link, as the shell
// of the oldest supported system (XP) is reported to do; later shells may stop at it, but nothing
// may rely on that, so every system is modelled the same, the oldest way.
int DeleteTree(const ShellfileopText& path) {
    // A missing path also lands here; DeleteFileW then fails and its error is returned.
    if (!IsFolder(path)) {
        // Without confirmations a read-only file goes too; it stays read-only if it cannot go.
        DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        if (DeleteFileW(path.c_str())) return 0;
        DWORD error = GetLastError();
        // The original attributes are put back, so a file that could not be deleted is still
        // read-only.
        if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(path.c_str(), attributes);
        return static_cast<int>(error);
    }
    WIN32_FIND_DATAW data;
    // Children are gathered and the search is closed before any of them is deleted, so no deletion
    // happens while the enumeration is open.
    HANDLE find = FindFirstFileW(Join(path, u"*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        std::vector<ShellfileopText> children;
        do {
            ShellfileopText name(hostwin::WideView(data.cFileName));
            if (name != u"." && name != u"..") children.push_back(Join(path, name));
        } while (FindNextFileW(find, &data));
        FindClose(find);
        // The first child that fails stops the walk; the remaining children and this folder are
        // left in place.
        for (const ShellfileopText& child : children)
            if (int error = DeleteTree(child)) return error;
    }
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(path.c_str(), attributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
    return RemoveDirectoryW(path.c_str()) ? 0 : static_cast<int>(GetLastError());
}

int MakeFolders(const ShellfileopText& path) {
    if (IsFolder(path)) return 0;
    ShellfileopText parent = Parent(path);
    if (!parent.empty() && parent != path)
        if (int error = MakeFolders(parent)) return error;
    // A folder that already exists counts as made. The climb stops at the root, because
    // Parent("C:\") is "C:\" itself.
    return CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS
               ? 0
               : static_cast<int>(GetLastError());
}

int CopyTree(const ShellfileopText& from, const ShellfileopText& to) {
    if (!IsFolder(from)) {
        // A file cannot overwrite a folder of the same name.
        if (IsFolder(to)) return ERROR_ACCESS_DENIED;
        // FALSE as the last argument lets an existing file at the target be overwritten.
        return CopyFileW(from.c_str(), to.c_str(), FALSE) ? 0 : static_cast<int>(GetLastError());
    }
    if (int error = MakeFolders(to)) return error;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Join(from, u"*").c_str(), &data);
    // After the target folder exists, a source folder with nothing to enumerate counts as copied.
    if (find == INVALID_HANDLE_VALUE) return 0;
    std::vector<ShellfileopText> names;
    do {
        ShellfileopText name(hostwin::WideView(data.cFileName));
        if (name != u"." && name != u"..") names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    for (const ShellfileopText& name : names)
        if (int error = CopyTree(Join(from, name), Join(to, name))) return error;
    return 0;
}

bool Within(const ShellfileopText& path, const ShellfileopText& folder) {
    auto upper = [](ShellfileopText t) {
        for (auto& c : t)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        return t;
    };
    ShellfileopText p = upper(path), f = upper(folder);
    // The match is case-insensitive for ASCII and needs a backslash boundary: "C:\A\b" lies within
    // "c:\a", but "C:\ab" does not.
    return p == f || (p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == u'\\');
}

int MoveOrCopy(const ShellfileopText& from, const ShellfileopText& to, bool move) {
    // Copying "C:\a" to "C:\a\b" answers DE_DESTSUBTREE, and the same path in any case answers
    // DE_SAMEFILE, before anything is created.
    if (Within(to, from)) return Within(from, to) ? DE_SAMEFILE : DE_DESTSUBTREE;
    // Missing parent folders of the target are made first, even for a single file.
    if (int error = MakeFolders(Parent(to))) return error;
    if (move) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
        DWORD error = GetLastError();
        // Folders and items that cannot be renamed in place are copied and then removed.
        if (error != ERROR_NOT_SAME_DEVICE && error != ERROR_ALREADY_EXISTS) return static_cast<int>(error);
    }
    if (int error = CopyTree(from, to)) return error;
    // A move that had to copy removes its source only after the whole copy succeeded.
    return move ? DeleteTree(from) : 0;
}

}  // namespace

int SHFileOperationW(LPSHFILEOPSTRUCTW op) {
    // A null structure is rejected before anything is written to it.
    if (!op) return ERROR_INVALID_PARAMETER;
    // Cleared before any outcome, including an injected failure.
    op->fAnyOperationsAborted = FALSE;
    // An injected code is answered as it is, before either list is read.
    if (auto code = hostwin::InjectedCode("SHFileOperationW")) return static_cast<int>(*code);
    std::vector<ShellfileopText> sources = ReadList(op->pFrom);
    if (sources.empty()) return ERROR_INVALID_PARAMETER;
    int error = 0;
    std::vector<ShellfileopText> items = Expand(sources, (op->fFlags & FOF_FILESONLY) != 0, error);
    if (error) return error;

    // pTo is never read for a delete. Items go in order, and earlier deletions stay if a later one
    // fails.
    if (op->wFunc == FO_DELETE) {
        for (const ShellfileopText& item : items)
            if (int failure = DeleteTree(item)) return failure;
        return 0;
    }
    // Any other function code is rejected after the sources were expanded, but before any change.
    if (op->wFunc != FO_COPY && op->wFunc != FO_MOVE && op->wFunc != FO_RENAME) return ERROR_INVALID_PARAMETER;
    std::vector<ShellfileopText> targets = ReadList(op->pTo);
    if (targets.empty()) return ERROR_INVALID_PARAMETER;
    for (ShellfileopText& target : targets) target = Full(target);

    if (op->wFunc == FO_RENAME) {
        // Exactly one item is required after expansion, so a wildcard matching two files answers
        // DE_INVALIDFILES. Only the first target is used.
        if (items.size() != 1) return DE_INVALIDFILES;
        // With flags 0, an existing target is not replaced and the move fails with its error.
        if (!MoveFileExW(items[0].c_str(), targets[0].c_str(), 0)) return static_cast<int>(GetLastError());
        return 0;
    }
    const bool move = op->wFunc == FO_MOVE;
    // FOF_MULTIDESTFILES only pairs items with targets when both counts match; otherwise every
    // item goes to the first target.
    const bool pairwise = (op->fFlags & FOF_MULTIDESTFILES) && targets.size() == items.size();
    for (size_t i = 0; i < items.size(); ++i) {
        const ShellfileopText& item = items[i];
        ShellfileopText target;
        if (pairwise) {
            target = targets[i];
        } else if (IsFolder(targets[0]) || items.size() > 1 || sources.size() > 1 ||
                   Name(sources[0]).find_first_of(u"*?") != ShellfileopText::npos) {
            // Into an existing folder, or into a folder made for several items.
            target = Join(targets[0], Name(item));
        } else {
            // For example, a single "C:\a.txt" to a nonexistent "C:\b.txt" is copied under that
            // name, while to an existing folder "C:\d" it becomes "C:\d\a.txt".
            target = targets[0];  // a single item under a new name
        }
        // The first failing item ends the operation; earlier items stay copied or moved.
        if (int failure = MoveOrCopy(item, target, move)) return failure;
    }
    return 0;
}
