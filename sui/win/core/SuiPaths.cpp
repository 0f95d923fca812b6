// Path operations of the framework string over the shell's path functions, in MAX_PATH buffers.
#include <algorithm>

#include "host/win/files.h"
#include "host/win/library.h"
#include "host/win/pathnames.h"
#include "host/win/shlwapi.h"
#include "sui/core/SuiString.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/SuiPaths.h"

namespace {

// Sets ERROR_INVALID_PARAMETER and returns false. `empty` decides whether the caller's path is
// cleared or keeps its text.
bool SuiPathsFail(SuiString& string, bool empty) {
    if (empty) string.Empty();
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

// Copies a path of fewer than MAX_PATH characters into the buffer; false (the string emptied)
// for a longer one.
bool Load(SuiString& string, WCHAR (&buffer)[MAX_PATH]) {
    // A text of 260 characters would need 261 WCHARs with its terminator, one more than the buffer
    // holds.
    if (string.GetLength() >= MAX_PATH) return SuiPathsFail(string, true);
    string.CopyTo(buffer, MAX_PATH);
    return true;
}

// The in-place operations shorten the string's own text, whatever its length.
template <class Operation>
bool InPlace(SuiString& string, Operation operation) {
    // An empty path is left alone. For any other, the shell function writes into the string's own
    // buffer of its current length.
    if (string.IsEmpty()) return true;
    SuiString::BufferWriter writer(string, string.GetLength());
    if (!writer.ok()) return false;
    operation(writer.Buffer());
    // The new length is found at the terminator the shell function left.
    writer.SetLength(TextLength(writer.Buffer()));
    return true;
}

// A system folder or path asked for with `getter`, which answers its length (0: failure) and, when
// the buffer is short, the size it needs.
template <class Getter>
bool AssignSystemPath(SuiString& string, Getter getter) {
    // The first try holds MAX_PATH - 1 characters and a terminator. A getter that needs more
    // answers the size including the terminator, so room becomes result - 1, capped at
    // kMaxCharacters.
    int room = MAX_PATH - 1;
    // Eight tries bound the loop if the needed size keeps growing between calls. After that comes
    // ERROR_INSUFFICIENT_BUFFER.
    for (int tries = 0; tries < 8; ++tries) {
        SuiString::BufferWriter writer(string, room);
        if (!writer.ok()) return false;
        UINT result = getter(writer.Buffer(), static_cast<UINT>(room + 1));
        if (result == 0) {
            string.Empty();
            return false;
        }
        // On success the getter answers the length without the terminator, which fits room.
        if (result <= static_cast<UINT>(room)) {
            writer.SetLength(static_cast<int>(result));
            return true;
        }
        room = static_cast<int>(std::min<UINT>(result - 1, SuiString::kMaxCharacters));
    }
    string.Empty();
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
}

}  // namespace

bool AppendPath(SuiString& path, const WCHAR* more) {
    // IsInside tells whether `more` points into the string's own text. The call then recurses once
    // with a separate copy, which is never inside.
    if (path.IsInside(more)) {
        SuiString copy(more);  // read before the string changes
        return AppendPath(path, copy.c_str());
    }
    WCHAR buffer[MAX_PATH];
    if (!Load(path, buffer)) return false;
    // When PathAppendW fails, path keeps its old text.
    if (!PathAppendW(buffer, more ? more : u"")) return SuiPathsFail(path, false);
    return path.Assign(buffer);
}

bool CombinePath(SuiString& path, const WCHAR* folder, const WCHAR* file) {
    WCHAR buffer[MAX_PATH];
    // The result is built in a separate buffer, so folder or file may point into path's own text.
    if (!PathCombineW(buffer, folder, file)) return SuiPathsFail(path, false);
    return path.Assign(buffer);
}

bool AddBackslash(SuiString& path) {
    WCHAR buffer[MAX_PATH];
    if (!Load(path, buffer)) return false;
    if (!PathAddBackslashW(buffer)) return SuiPathsFail(path, false);
    return path.Assign(buffer);
}

bool RemoveBackslash(SuiString& path) { return InPlace(path, PathRemoveBackslashW); }
bool RemoveFileSpec(SuiString& path) { return InPlace(path, PathRemoveFileSpecW); }
bool StripPath(SuiString& path) { return InPlace(path, PathStripPathW); }
bool RemoveExtension(SuiString& path) { return InPlace(path, PathRemoveExtensionW); }

bool AddExtension(SuiString& path, const WCHAR* extension) {
    if (path.IsEmpty()) return true;
    // An empty path was returned unchanged above. Here the extension must start with a dot, and
    // path plus extension must leave room for the terminator.
    if (IsNullOrEmpty(extension) || extension[0] != u'.' || path.GetLength() + TextLength(extension) >= MAX_PATH)
        return SuiPathsFail(path, false);
    WCHAR buffer[MAX_PATH];
    path.CopyTo(buffer, MAX_PATH);
    if (!PathAddExtensionW(buffer, extension)) return SuiPathsFail(path, false);
    return path.Assign(buffer);
}

bool RenameExtension(SuiString& path, const WCHAR* extension) {
    if (path.IsEmpty()) return true;
    if (IsNullOrEmpty(extension) || extension[0] != u'.') return SuiPathsFail(path, false);
    WCHAR buffer[MAX_PATH];
    path.CopyTo(buffer, MAX_PATH);  // a longer text is cut to 259 characters
    if (!PathRenameExtensionW(buffer, extension)) return SuiPathsFail(path, false);
    return path.Assign(buffer);
}

bool QuoteSpaces(SuiString& path) {
    // PathQuoteSpacesW may add two quotes, so the text plus 2 must fit in 259 characters: length
    // 257 passes, 258 fails and clears the path.
    if (path.GetLength() + 2 > MAX_PATH - 1) return SuiPathsFail(path, true);
    WCHAR buffer[MAX_PATH];
    path.CopyTo(buffer, MAX_PATH);
    PathQuoteSpacesW(buffer);
    return path.Assign(buffer);
}

bool StripToRoot(SuiString& path) {
    WCHAR buffer[MAX_PATH];
    if (!Load(path, buffer)) return false;
    // Unlike the other buffer operations, a failure here clears the path.
    if (!PathStripToRootW(buffer)) return SuiPathsFail(path, true);
    return path.Assign(buffer);
}

bool ToShortPath(SuiString& path) {
    WCHAR buffer[MAX_PATH], shortPath[MAX_PATH];
    if (!Load(path, buffer)) return false;
    DWORD length = GetShortPathNameW(buffer, shortPath, MAX_PATH);
    // GetShortPathNameW answers the length without the terminator on success. When shortPath is
    // too small it answers the size needed, which is MAX_PATH or more.
    if (length == 0 || length >= MAX_PATH) return SuiPathsFail(path, false);
    return path.Assign(shortPath, static_cast<int>(length));
}

// Quotes are added whatever the text holds, unlike QuoteSpaces.
bool Quote(SuiString& path) { return path.Insert(u"\"", 1) && path.Append(u"\"", 1); }

bool Unquote(SuiString& path) {
    int n = path.GetLength();
    // Only a pair of quotes at both ends is removed; a lone `"` has length 1 and stays.
    if (n >= 2 && path.GetAt(0) == u'"' && path.GetAt(n - 1) == u'"') return path.RemoveTrailing(1) && path.RemoveLeading(1);
    return true;
}

namespace {

// A path of fewer than MAX_PATH characters from a call that answers its length; the text stays
// as it was on failure.
template <class Getter>
bool AssignShortPath(SuiString& string, Getter getter) {
    WCHAR buffer[MAX_PATH];
    DWORD length = getter(buffer);
    // A truncated GetModuleFileNameW answers MAX_PATH, and GetTempPathW answers the size needed,
    // so both reach this case. For 0 the call's own error stays.
    if (length == 0 || length >= MAX_PATH) {
        if (length >= MAX_PATH) SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    return string.Assign(buffer, static_cast<int>(length));
}

}  // namespace

bool AssignExecutablePath(SuiString& path) {
    return AssignShortPath(path, [](WCHAR* buffer) { return GetModuleFileNameW(nullptr, buffer, MAX_PATH); });
}

// RemoveFileSpec drops the file name from the executable's path, leaving its folder.
bool AssignExecutableFolder(SuiString& path) { return AssignExecutablePath(path) && RemoveFileSpec(path); }

bool AssignTempPath(SuiString& path) {
    return AssignShortPath(path, [](WCHAR* buffer) { return GetTempPathW(MAX_PATH, buffer); });
}

// When the buffer is short, GetSystemDirectoryW and GetWindowsDirectoryW answer the size they
// need, terminator included, which the loop uses to grow its buffer.
bool AssignSystemDirectory(SuiString& path) { return AssignSystemPath(path, GetSystemDirectoryW); }

bool AssignWindowsDirectory(SuiString& path) { return AssignSystemPath(path, GetWindowsDirectoryW); }
