#pragma once
// The shell's light-weight path tests over the file stand-in.
#include "host/win/types.h"

// FILE_ATTRIBUTE_DIRECTORY (0x10) when the path names an existing folder, else FALSE.
BOOL PathIsDirectoryW(LPCWSTR path);
BOOL PathFileExistsW(LPCWSTR path);
