#pragma once
// The shell's light-weight path tests over the file stand-in.
#include "host/win/types.h"

// FILE_ATTRIBUTE_DIRECTORY (0x10) when the path names an existing folder, else FALSE.
BOOL PathIsDirectoryW(LPCWSTR path);
BOOL PathFileExistsW(LPCWSTR path);

// ---- Path texts (no file is touched) ----------------------------------------------------------
// Kept from the platform: buffers of MAX_PATH units; a result that would not fit fails (FALSE or
// null) and leaves the path as it was; "." and ".." components are folded by PathCombineW and
// PathAppendW; a root ("\", "C:\", "\\server\share") keeps its backslash; the extension is the
// text from the last "." of the last component, unless a space follows that dot.
// Not kept: forward slashes as separators, URLs.
//
// `more` is appended with a backslash between (its own leading backslashes are dropped); a fully
// qualified `more` replaces the path.
BOOL PathAppendW(LPWSTR path, LPCWSTR more);
// `file` appended to `directory`; a fully qualified file stands alone and one that starts with a
// backslash goes onto the directory's drive. Answers `destination`, or null (with an empty
// destination) when both are null or the result is MAX_PATH units or longer.
LPWSTR PathCombineW(LPWSTR destination, LPCWSTR directory, LPCWSTR file);
// Answers the terminating NUL (after the added backslash); null when it would not fit. An empty
// path stays empty.
LPWSTR PathAddBackslashW(LPWSTR path);
// Drops a final backslash unless it belongs to a root; answers where the text now ends.
LPWSTR PathRemoveBackslashW(LPWSTR path);
// Drops the last component and its backslash (a root keeps its backslash); TRUE when it changed.
BOOL PathRemoveFileSpecW(LPWSTR path);
// Keeps only the last component ("C:\a\b\" gives "b\").
void PathStripPathW(LPWSTR path);
// Adds the extension (".exe" when null or empty) unless the path has one; TRUE when added.
BOOL PathAddExtensionW(LPWSTR path, LPCWSTR extension);
// Replaces the extension, or appends it; FALSE when the result would not fit.
BOOL PathRenameExtensionW(LPWSTR path, LPCWSTR extension);
void PathRemoveExtensionW(LPWSTR path);
// Puts quotes around a path that holds a space; TRUE when it did.
BOOL PathQuoteSpacesW(LPWSTR path);
// Keeps the root of the path; FALSE (and an empty path) when it has none.
BOOL PathStripToRootW(LPWSTR path);
BOOL PathIsRootW(LPCWSTR path);
// The extension's dot, or the terminating NUL; the last component.
LPWSTR PathFindExtensionW(LPCWSTR path);
LPWSTR PathFindFileNameW(LPCWSTR path);
