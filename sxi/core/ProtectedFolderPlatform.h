#pragma once
// What each platform half gives Sxi::ProtectedFolder (sxi/core/ProtectedFolder.cpp): making the
// folder so that only this program may change it, opening it to be held, telling whether what is
// open is the folder made, and letting go. Not for other callers.
#include <cstdint>

#include "sxi/core/ProtectedFolder.h"
#include "sxi/core/String.h"

namespace Sxi::ProtectedFolderPlatform {

// An open folder: a Windows handle or a Mac descriptor; kNone for none.
using Handle = intptr_t;
constexpr Handle kNone = -1;

// Makes the folder and opens it to be held: Held with the open folder in `handle`, NotMade when
// nothing was made, NotOpened when it was made but could not be opened.
ProtectedFolder::Outcome MakeAndOpen(const String& path, Handle* handle);
// Whether the open folder is the one made at the path: reached by the path without a link or
// junction on the way, and owned and guarded as it was made.
bool IsTheFolderMade(Handle handle, const String& path);
void Close(Handle handle);

}  // namespace Sxi::ProtectedFolderPlatform
