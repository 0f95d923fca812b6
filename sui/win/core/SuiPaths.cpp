// SuiString path operations over the shell's path functions, in MAX_PATH buffers.
#include <algorithm>

#include "host/win/files.h"
#include "host/win/library.h"
#include "host/win/pathnames.h"
#include "host/win/shlwapi.h"
#include "sui/win/core/SuiString.h"
#include "sui/win/core/SuiText.h"

namespace {

bool Fail(SuiString& string, bool empty) {
    if (empty) string.Empty();
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

// Copies a path of fewer than MAX_PATH characters into the buffer; false (the string emptied)
// for a longer one.
bool Load(SuiString& string, WCHAR (&buffer)[MAX_PATH]) {
    if (string.GetLength() >= MAX_PATH) return Fail(string, true);
    string.CopyTo(buffer, MAX_PATH);
    return true;
}

// The in-place operations shorten the string's own text, whatever its length.
template <class Operation>
bool InPlace(SuiString& string, Operation operation) {
    if (string.IsEmpty()) return true;
    SuiString::BufferWriter writer(string, string.GetLength());
    if (!writer.ok()) return false;
    operation(writer.Buffer());
    writer.SetLength(TextLength(writer.Buffer()));
    return true;
}

// A system folder or path asked for with `getter`, which answers its length (0: failure) and, when
// the buffer is short, the size it needs.
template <class Getter>
bool AssignSystemPath(SuiString& string, Getter getter) {
    int room = MAX_PATH - 1;
    for (int tries = 0; tries < 8; ++tries) {
        SuiString::BufferWriter writer(string, room);
        if (!writer.ok()) return false;
        UINT result = getter(writer.Buffer(), static_cast<UINT>(room + 1));
        if (result == 0) {
            string.Empty();
            return false;
        }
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

bool SuiString::AppendPath(const WCHAR* more) {
    if (IsInside(more)) return OnCopy([&](SuiString& copy) { return copy.AppendPath(more); });
    WCHAR buffer[MAX_PATH];
    if (!Load(*this, buffer)) return false;
    if (!PathAppendW(buffer, more ? more : u"")) return Fail(*this, false);
    return Assign(buffer);
}

bool SuiString::CombinePath(const WCHAR* folder, const WCHAR* file) {
    WCHAR buffer[MAX_PATH];
    if (!PathCombineW(buffer, folder, file)) return Fail(*this, false);
    return Assign(buffer);
}

bool SuiString::AddBackslash() {
    WCHAR buffer[MAX_PATH];
    if (!Load(*this, buffer)) return false;
    if (!PathAddBackslashW(buffer)) return Fail(*this, false);
    return Assign(buffer);
}

bool SuiString::RemoveBackslash() { return InPlace(*this, PathRemoveBackslashW); }
bool SuiString::RemoveFileSpec() { return InPlace(*this, PathRemoveFileSpecW); }
bool SuiString::StripPath() { return InPlace(*this, PathStripPathW); }
bool SuiString::RemoveExtension() { return InPlace(*this, PathRemoveExtensionW); }

bool SuiString::AddExtension(const WCHAR* extension) {
    if (IsEmpty()) return true;
    if (IsNullOrEmpty(extension) || extension[0] != u'.' || GetLength() + TextLength(extension) >= MAX_PATH)
        return Fail(*this, false);
    WCHAR buffer[MAX_PATH];
    CopyTo(buffer, MAX_PATH);
    if (!PathAddExtensionW(buffer, extension)) return Fail(*this, false);
    return Assign(buffer);
}

bool SuiString::RenameExtension(const WCHAR* extension) {
    if (IsEmpty()) return true;
    if (IsNullOrEmpty(extension) || extension[0] != u'.') return Fail(*this, false);
    WCHAR buffer[MAX_PATH];
    CopyTo(buffer, MAX_PATH);  // a longer text is cut to 259 characters
    if (!PathRenameExtensionW(buffer, extension)) return Fail(*this, false);
    return Assign(buffer);
}

bool SuiString::QuoteSpaces() {
    if (GetLength() + 2 > MAX_PATH - 1) return Fail(*this, true);
    WCHAR buffer[MAX_PATH];
    CopyTo(buffer, MAX_PATH);
    PathQuoteSpacesW(buffer);
    return Assign(buffer);
}

bool SuiString::StripToRoot() {
    WCHAR buffer[MAX_PATH];
    if (!Load(*this, buffer)) return false;
    if (!PathStripToRootW(buffer)) return Fail(*this, true);
    return Assign(buffer);
}

bool SuiString::ToShortPath() {
    WCHAR buffer[MAX_PATH], shortPath[MAX_PATH];
    if (!Load(*this, buffer)) return false;
    DWORD length = GetShortPathNameW(buffer, shortPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return Fail(*this, false);
    return Assign(shortPath, static_cast<int>(length));
}

bool SuiString::Quote() { return Insert(u"\"", 1) && Append(u"\"", 1); }

bool SuiString::Unquote() {
    int n = GetLength();
    if (n >= 2 && GetAt(0) == u'"' && GetAt(n - 1) == u'"') return RemoveTrailing(1) && RemoveLeading(1);
    return true;
}

namespace {

// A path of fewer than MAX_PATH characters from a call that answers its length; the text stays
// as it was on failure.
template <class Getter>
bool AssignShortPath(SuiString& string, Getter getter) {
    WCHAR buffer[MAX_PATH];
    DWORD length = getter(buffer);
    if (length == 0 || length >= MAX_PATH) {
        if (length >= MAX_PATH) SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    return string.Assign(buffer, static_cast<int>(length));
}

}  // namespace

bool SuiString::AssignExecutablePath() {
    return AssignShortPath(*this, [](WCHAR* buffer) { return GetModuleFileNameW(nullptr, buffer, MAX_PATH); });
}

bool SuiString::AssignExecutableFolder() { return AssignExecutablePath() && RemoveFileSpec(); }

bool SuiString::AssignTempPath() {
    return AssignShortPath(*this, [](WCHAR* buffer) { return GetTempPathW(MAX_PATH, buffer); });
}

bool SuiString::AssignSystemDirectory() { return AssignSystemPath(*this, GetSystemDirectoryW); }

bool SuiString::AssignWindowsDirectory() { return AssignSystemPath(*this, GetWindowsDirectoryW); }
