// Texts of the framework string from string resources of a module and from the clipboard.
#include <algorithm>
#include <cstring>
#include <string>

#include "host/win/clipboard.h"
#include "host/win/codepages.h"
#include "host/win/resources.h"
#include "sui/core/SuiString.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/SuiStringSources.h"

// Uses the framework's current UI language.
bool LoadString(SuiString& out, UINT id) { return LoadStringForLanguage(out, id, SuiGetUiLanguage()); }

bool LoadStringForLanguage(SuiString& out, UINT id, LANGID language) {
    HMODULE module = SuiGetResourceModule();
    // Without a resource module the string is emptied and ERROR_RESOURCE_DATA_NOT_FOUND is set.
    if (!module) {
        out.Empty();
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    return LoadStringFromModule(out, module, id, language);
}

bool LoadStringFromModule(SuiString& out, HMODULE module, UINT id, LANGID language) {
    // The string is emptied first, so every failure below leaves it empty.
    out.Empty();
    // Id 0 is never looked up and succeeds as empty text.
    if (id == 0) return true;
    // Sixteen strings to a block: block id/16 + 1 holds the string at index id % 16.
    HRSRC resource = FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(static_cast<WORD>((id >> 4) + 1)), language);
    if (!resource) return false;
    HGLOBAL loaded = LoadResource(module, resource);
    if (!loaded) return false;
    const auto* block = static_cast<const WCHAR*>(LockResource(loaded));
    if (!block) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    // The block comes from a module's bytes: every count is checked against its size.
    size_t units = SizeofResource(module, resource) / sizeof(WCHAR);
    size_t at = 0;
    // Each entry is a length unit followed by that many characters. Skipping one entry advances
    // past its length plus one, and a walk that runs off the block stops early.
    for (UINT skip = id % 16; skip > 0; --skip) {
        if (at >= units) break;
        at += 1 + static_cast<size_t>(block[at]);
    }
    // The chosen entry's length unit must lie inside the block, and its characters must fit in the
    // units after it.
    if (at >= units || block[at] > units - at - 1) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    // An empty entry succeeds and leaves the string empty.
    if (block[at] == 0) return true;
    return out.Assign(block + at + 1, block[at]);
}

// Reads the clipboard's text into the string, preferring Unicode; an empty clipboard or one
// without text succeeds with empty text.
bool AssignFromClipboard(SuiString& out, HWND window) {
    out.Empty();
    if (!window) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    UINT formats[] = {CF_UNICODETEXT, CF_TEXT};
    int format = GetPriorityClipboardFormat(formats, 2);
    // GetPriorityClipboardFormat gives 0 when the clipboard is empty and -1 when neither format is
    // present; both count as success.
    if (format <= 0) return true;
    if (!OpenClipboard(window)) return false;
    bool done = false;
    if (HANDLE data = GetClipboardData(static_cast<UINT>(format))) {
        if (const void* bytes = GlobalLock(data)) {
            // The text ends at its terminator or at the end of its block, whichever comes first.
            int size = static_cast<int>(std::min<SIZE_T>(GlobalSize(data), static_cast<SIZE_T>(SuiString::kMaxCharacters)));
            if (format == CF_UNICODETEXT)
                done = out.Assign(static_cast<const WCHAR*>(bytes), TextLengthBounded(static_cast<const WCHAR*>(bytes), size / 2));
            else
                done = AssignAnsi(out, static_cast<const char*>(bytes), AnsiLengthBounded(static_cast<const char*>(bytes), size));
            GlobalUnlock(data);
        }
    }
    // The error is captured before CloseClipboard, which could overwrite it, and restored only on
    // failure.
    DWORD error = GetLastError();
    CloseClipboard();
    if (!done) SetLastError(error);
    return done;
}

namespace {

// A global block holding the bytes; null when it cannot be made.
HGLOBAL MakeBlock(const void* bytes, size_t size) {
    // GMEM_MOVEABLE is what SetClipboardData accepts for these formats.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block) return nullptr;
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    return block;
}

bool Place(UINT format, HGLOBAL block) {
    if (!block) return false;
    // On success the clipboard owns the block; on failure it is freed here.
    if (SetClipboardData(format, block)) return true;
    GlobalFree(block);
    return false;
}

}  // namespace

bool PutTextOnClipboard(HWND window, const WCHAR* text, int count) {
    if (!window) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!OpenClipboard(window)) return false;
    // EmptyClipboard also makes `window` the clipboard owner, which SetClipboardData needs.
    bool done = EmptyClipboard() != FALSE;
    if (count < 0) count = TextLength(text);
    // Null or empty text succeeds with an emptied clipboard.
    if (done && text && count > 0) {
        // The copy gives a terminated text of exactly `count` characters.
        SuiString unicode(text, count);
        // The block includes the terminator: count + 1 wide characters.
        bool wide = Place(CF_UNICODETEXT, MakeBlock(unicode.c_str(), (static_cast<size_t>(count) + 1) * sizeof(WCHAR)));
        // The ANSI form is measured with the terminator included, then converted into a string of
        // that size.
        int size = WideCharToMultiByte(CP_ACP, 0, unicode.c_str(), count + 1, nullptr, 0, nullptr, nullptr);
        bool narrow = false;
        if (size > 0) {
            std::string ansi(static_cast<size_t>(size), '\0');
            WideCharToMultiByte(CP_ACP, 0, unicode.c_str(), count + 1, ansi.data(), size, nullptr, nullptr);
            narrow = Place(CF_TEXT, MakeBlock(ansi.data(), ansi.size()));
        }
        // Success needs both formats to have been placed.
        done = wide && narrow;
    }
    DWORD error = GetLastError();
    CloseClipboard();
    if (!done) SetLastError(error);
    return done;
}
