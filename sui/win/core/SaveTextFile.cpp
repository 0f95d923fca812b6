// Saving a text to a file without ever leaving a half-written file in its place.
#include <algorithm>
#include <string>

#include "host/win/codepages.h"
#include "host/win/files.h"
#include "host/win/handles.h"
#include "host/win/shlwapi.h"
#include "sui/core/SuiString.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/SuiPaths.h"
#include "sui/win/core/SuiStringSources.h"

namespace {

// The file's bytes in an encoding: ANSI without a mark, UTF-8 and UTF-16LE with their marks; any
// other encoding value gives no bytes.
bool Encode(const WCHAR* text, int count, int encoding, std::string& bytes) {
    if (encoding == SuiString::kEncodingUtf16LE) {
        bytes = "\xFF\xFE";
        for (int i = 0; i < count; ++i) {
            bytes.push_back(static_cast<char>(text[i] & 0xFF));
            bytes.push_back(static_cast<char>(text[i] >> 8));
        }
        return true;
    }
    if (encoding != SuiString::kEncodingAnsi && encoding != SuiString::kEncodingUtf8) return true;
    UINT codePage = encoding == SuiString::kEncodingAnsi ? CP_ACP : CP_UTF8;
    if (encoding == SuiString::kEncodingUtf8) bytes = "\xEF\xBB\xBF";
    if (count == 0) return true;
    int size = WideCharToMultiByte(codePage, 0, text, count, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    size_t at = bytes.size();
    bytes.resize(at + static_cast<size_t>(size));
    return WideCharToMultiByte(codePage, 0, text, count, bytes.data() + at, size, nullptr, nullptr) == size;
}

bool WriteAll(HANDLE file, const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 1 << 20)), written = 0;
        if (!WriteFile(file, bytes.data() + at, chunk, &written, nullptr)) return false;
        if (written != chunk) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        at += chunk;
    }
    return true;
}

}  // namespace

bool SaveTextFile(const WCHAR* path, const WCHAR* text, int count, int encoding, bool flush) {
    if (IsNullOrEmpty(path)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (count < 0) count = TextLength(text);
    if (!text) count = 0;
    if (encoding == SuiString::kEncodingAnsi && !IsLatin1Text(text, count)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return false;
    }
    std::string bytes;
    if (!Encode(text, count, encoding, bytes)) return false;

    DWORD attributes = GetFileAttributesW(path);
    DWORD kept = attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    // The new content goes to a file of its own in the target's folder, so that the final rename
    // stays on one volume.
    SuiString folder(path);
    if (!RemoveFileSpec(folder) || folder.IsEmpty()) folder.Assign(u".");
    WCHAR temporary[MAX_PATH];
    if (GetTempFileNameW(folder.c_str(), u"sui", 0, temporary) == 0) return false;
    // Every failure from here on removes the new file and answers the failing call's error.
    auto fail = [&](DWORD error) {
        DeleteFileW(temporary);
        SetLastError(error);
        return false;
    };
    HANDLE file = CreateFileW(temporary, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail(GetLastError());
    if (!WriteAll(file, bytes) || (flush && !FlushFileBuffers(file))) {
        DWORD error = GetLastError();
        CloseHandle(file);
        return fail(error);
    }
    if (!CloseHandle(file)) return fail(GetLastError());
    if (kept && !SetFileAttributesW(temporary, kept)) return fail(GetLastError());
    if (!MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING)) return fail(GetLastError());
    return true;
}
