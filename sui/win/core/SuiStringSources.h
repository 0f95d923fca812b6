#pragma once
// The Windows sources of the framework string's texts: code pages, the decoding of a file's bytes,
// string resources of a module, the clipboard, data objects, files and resources named by resource
// identifiers, and the localized string table. Each answers true, or false with the thread's last
// error set (the string emptied where it says so).
#include "host/win/types.h"
#include "sui/core/SuiString.h"

// ---- Code pages --------------------------------------------------------------------------------
bool AssignFromCodePage(SuiString& out, UINT codePage, const char* bytes, int count);
bool AssignAnsi(SuiString& out, const char* bytes, int count = -1);
// The text and its terminator in a code page; ERROR_OUTOFMEMORY when it does not fit.
bool ToMultiByte(const SuiString& text, UINT codePage, char* buffer, int size);
bool ToAnsi(const SuiString& text, char* buffer, int size);
// The text of a file's bytes: UTF-16LE or UTF-8 by their byte-order marks, else UTF-16LE or ANSI
// as IsTextUnicode tells; `encodingOut` (optional) receives SuiString::kEncoding*. An empty input
// is empty ANSI text; ERROR_INVALID_DATA when nothing fits.
bool DecodeText(SuiString& out, const void* bytes, int count, int* encodingOut);

// ---- String resources --------------------------------------------------------------------------
// The string of that id from the framework's resource module in the UI language, another
// language, or another module. Id 0 is the empty text.
bool LoadString(SuiString& out, UINT id);
bool LoadStringForLanguage(SuiString& out, UINT id, LANGID language);
bool LoadStringFromModule(SuiString& out, HMODULE module, UINT id, LANGID language);
// SuiString::Format with a string resource as the format.
template <class... Args>
bool FormatResource(SuiString& out, UINT id, const Args&... args);
template <class... Args>
bool AppendFormatResource(SuiString& out, UINT id, const Args&... args);

// ---- The clipboard and data objects ------------------------------------------------------------
bool AssignFromClipboard(SuiString& out, HWND window);
// Puts the text (-1: up to the terminator) on the clipboard as CF_UNICODETEXT and CF_TEXT.
bool PutTextOnClipboard(HWND window, const WCHAR* text, int count);
// The text a data object holds in a clipboard format (GetTextFromDataObject, DataObjects.h).
bool AssignFromDataObject(SuiString& out, struct IUnknown* dataObject, UINT format);

// ---- Files and resources -----------------------------------------------------------------------
// The whole file at the path (relative paths as resource files are found), decoded.
bool LoadFromFile(SuiString& out, const WCHAR* path, int* encodingOut);
// The data behind a resource identifier for a resource type (module resources in the UI
// language), decoded; ERROR_FILE_NOT_FOUND when there is none.
bool LoadFromResource(SuiString& out, const WCHAR* identifier, WORD resourceType, int* encodingOut);
// Saves the text (-1: up to the terminator) in one of SuiString's encodings (ANSI, UTF-8 or
// UTF-16LE with their byte-order marks). The bytes go to a new file beside the target, which
// replaces the target only once every write (and the flush, when asked for) succeeded, keeping
// the target's hidden and system attributes; on failure the old file is untouched.
bool SaveTextFile(const WCHAR* path, const WCHAR* text, int count, int encoding, bool flush);

// ---- The localized string table ----------------------------------------------------------------
// The text of the string table's entry whose key equals `key` (ignoring case): its base text for
// language 0, else its translation into that language ("" when it has none). The table is read
// again on every call.
bool LoadTableString(SuiString& out, const WCHAR* key, LANGID language);

// ---- Templates ---------------------------------------------------------------------------------
template <class... Args>
bool FormatResource(SuiString& out, UINT id, const Args&... args) {
    SuiString format;
    if (!LoadString(format, id)) {
        out.Empty();
        return false;
    }
    return out.Format(format.c_str(), args...);
}

template <class... Args>
bool AppendFormatResource(SuiString& out, UINT id, const Args&... args) {
    SuiString format;
    if (!LoadString(format, id)) return false;
    return out.AppendFormat(format.c_str(), args...);
}
