#pragma once
// Windows path operations on the framework string, over the shell's path functions in MAX_PATH
// buffers, and the paths of the program and of the system's folders. Each answers true, or false
// with the thread's last error set (ERROR_INVALID_PARAMETER for a path that does not fit).
#include "host/win/types.h"

class SuiString;

bool AppendPath(SuiString& path, const WCHAR* more);
bool CombinePath(SuiString& path, const WCHAR* folder, const WCHAR* file);
bool AddBackslash(SuiString& path);
bool RemoveBackslash(SuiString& path);
bool RemoveFileSpec(SuiString& path);
bool StripPath(SuiString& path);
// `extension` begins with ".".
bool AddExtension(SuiString& path, const WCHAR* extension);
bool RenameExtension(SuiString& path, const WCHAR* extension);
bool RemoveExtension(SuiString& path);
bool QuoteSpaces(SuiString& path);
bool StripToRoot(SuiString& path);
bool ToShortPath(SuiString& path);
bool Quote(SuiString& path);
// Takes away one pair of enclosing double quotes.
bool Unquote(SuiString& path);
bool AssignExecutablePath(SuiString& path);
bool AssignExecutableFolder(SuiString& path);
bool AssignTempPath(SuiString& path);
bool AssignSystemDirectory(SuiString& path);
bool AssignWindowsDirectory(SuiString& path);
