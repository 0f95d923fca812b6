/*
 * Lists the entries of a host folder whose names match a Windows-style pattern and hands them out
 * one at a time through a handle. FindFirstFileW splits the name into a folder part and a last
 * name, resolves the folder, collects the matching entries sorted by their upper-cased names, and
 * puts "." and ".." first for folders below a root. It fills the first record and keeps the whole
 * list in a FindObject registered through InsertHandle. FindNextFileW walks that fixed list by
 * index, and FindClose accepts only such handles. Names are compared with ASCII case folding only.
 */
#include "host/win/find.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/win/filepaths.h"
#include "host/win/handles.h"
#include "host/win/inject.h"
#include "host/win/wide.h"

namespace hostwin {

namespace fs = std::filesystem;

namespace {

// Only a to z are folded, so accented and other non-ASCII letters must match exactly.
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

std::u16string UpperText(std::u16string_view text) {
    std::u16string upper(text);
    for (char16_t& c : upper) c = Upper(c);
    return upper;
}

// For example, pattern "A*C" against "abxc": 'A' matches 'a'; '*' records star=1 and mark=1; 'C'
// fails on 'b' and then on 'x', and each failure retries one name position later; 'C' then matches
// 'c' and p ends at 3, the pattern's size, so the result is true.
bool Wildcard(std::u16string_view pattern, std::u16string_view name) {
    // Iterative '*' and '?' matching with backtracking to the last star.
    size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || Upper(pattern[p]) == Upper(name[n]))) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    // Stars left over after the name is used up match the empty rest, so "ab*" matches "ab".
    return p == pattern.size();
}

struct Entry {
    std::u16string name;
    fs::path host;
};

class FindObject : public KernelObject {
public:
    // The entries are fixed when the listing starts and are not re-read from the folder
    // afterwards.
    std::vector<Entry> entries;
    // This is the index of the entry that FindNextFileW fills next; it starts at 1 because entry 0
    // is returned by FindFirstFileW.
    size_t next = 0;
};

// The record is zeroed first. It returns false, leaving the record otherwise empty, when the host
// path has no readable attributes, which is how entries removed after listing get skipped.
bool Fill(const Entry& entry, LPWIN32_FIND_DATAW data) {
    std::memset(data, 0, sizeof *data);
    auto attributes = HostAttributes(entry.host);
    if (!attributes) return false;
    data->dwFileAttributes = *attributes;
    if (*attributes & FILE_ATTRIBUTE_REPARSE_POINT) data->dwReserved0 = IO_REPARSE_TAG_MOUNT_POINT;
    data->ftCreationTime = ToFILETIME(HostCreationTime(entry.host));
    data->ftLastAccessTime = data->ftLastWriteTime = ToFILETIME(HostWriteTime(entry.host));
    if (!(*attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        std::error_code error;
        uint64_t size = fs::file_size(entry.host, error);
        // For example, a size of 0x140000000 bytes gives a high part of 1 and a low part of
        // 0x40000000.
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    }
    // At most MAX_PATH-1 units are copied, so the zeroed last unit always ends the name.
    size_t length = std::min<size_t>(entry.name.size(), MAX_PATH - 1);
    std::memcpy(data->cFileName, entry.name.data(), length * sizeof(WCHAR));
    return true;
}

}  // namespace

bool MatchesPattern(std::u16string_view pattern, std::u16string_view name) {
    if (pattern == u"*.*" || pattern == u"*") return true;
    // "name*." asks for names without an extension.
    if (pattern.size() >= 2 && pattern.back() == u'.' && pattern[pattern.size() - 2] == u'*') {
        if (name.find(u'.') != std::u16string_view::npos && name != u"." && name != u"..") return false;
        return Wildcard(pattern.substr(0, pattern.size() - 1), name);
    }
    return Wildcard(pattern, name);
}

}  // namespace hostwin

using namespace hostwin;

// A null findData fails before the failure switch is consulted.
HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData) {
    if (!findData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (Injected("FindFirstFileW")) return INVALID_HANDLE_VALUE;
    std::u16string_view text = WideView(fileName);
    // A literal path ("\\?\...") is split at '\' alone, and its last name is taken as written.
    const bool literal = text.substr(0, 4) == u"\\\\?\\";
    size_t slash = text.find_last_of(literal ? u"\\" : u"\\/");
    std::u16string pattern(slash == std::u16string_view::npos ? text : text.substr(slash + 1));
    if (pattern.size() == 2 && pattern[1] == u':') pattern.clear();  // "C:" alone
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // In a literal path a '/' cannot be a separator, so it makes the last name invalid.
    if (literal && pattern.find(u'/') != std::u16string::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    // The folder part, resolved like any path ("C:" + "\" for a pattern right under a root).
    std::u16string folderText = slash == std::u16string_view::npos ? u"." : std::u16string(text.substr(0, slash + 1));
    auto folder = ResolveWide(folderText.c_str());
    // A failed resolution returns without setting an error of its own here.
    if (!folder) return INVALID_HANDLE_VALUE;
    std::error_code error;
    if (!fs::is_directory(folder->host, error)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const bool wildcard = pattern.find_first_of(u"*?") != std::u16string::npos;
    if (!wildcard && !literal) {
        // Trailing dots and spaces are not part of a name.
        while (!pattern.empty() && (pattern.back() == u'.' || pattern.back() == u' ') && pattern != u"." && pattern != u"..")
            pattern.pop_back();
    }
    auto object = std::make_shared<FindObject>();
    std::vector<Entry> found;
    // If iteration fails, the error_code form yields no entries, which leads to
    // ERROR_FILE_NOT_FOUND below. The iterator itself never yields "." or "..".
    for (auto& item : fs::directory_iterator(folder->host, error)) {
        std::u16string name = FromUtf8(item.path().filename().string());
        if (wildcard ? MatchesPattern(pattern, name) : UpperText(name) == UpperText(pattern))
            found.push_back(Entry{name, item.path()});
    }
    // The sort uses upper-cased UTF-16 units, so "b" sorts after "A" but before "C".
    std::sort(found.begin(), found.end(),
              [](const Entry& a, const Entry& b) { return UpperText(a.name) < UpperText(b.name); });
    // A machine path of three characters or fewer, such as "C:\", gets no "." or ".."; both go
    // ahead of every found name, and ".." points at the host parent.
    if (folder->machine.size() > 3) {
        for (const char16_t* dots : {u".", u".."})
            if (wildcard ? MatchesPattern(pattern, dots) : pattern == dots)
                object->entries.push_back(Entry{dots, dots == std::u16string_view(u".") ? folder->host
                                                                                         : folder->host.parent_path()});
    }
    object->entries.insert(object->entries.end(), found.begin(), found.end());
    if (object->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The first entry just collected is filled directly, and listing resumes from index 1.
    Fill(object->entries[0], findData);
    object->next = 1;
    SetLastError(ERROR_SUCCESS);
    return InsertHandle(object);
}

BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData) {
    // An unknown handle is reported as ERROR_INVALID_HANDLE even when findData is also null.
    auto object = LookupHandleAs<FindObject>(findFile);
    if (!object || !findData) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (Injected("FindNextFileW")) return FALSE;
    // Entries removed since the listing began are passed over.
    while (object->next < object->entries.size()) {
        if (Fill(object->entries[object->next++], findData)) return TRUE;
    }
    // Once next reaches the end it stays there, so every later call also fails with this error.
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
}

BOOL FindClose(HANDLE findFile) {
    // Handles of other kernel object types are refused here and are not closed.
    if (!LookupHandleAs<FindObject>(findFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(findFile);
}
