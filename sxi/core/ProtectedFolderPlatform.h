#pragma once
// What each platform half gives Sxi::ProtectedFolder (sxi/core/ProtectedFolder.cpp) and
// Sxi::HeldFolder: making a folder so that only this program may change it, opening a folder to be
// held, telling whether what is open is a plain folder its path reaches and whether it is the
// folder made, a folder's identity, writing and reading the proof in a held folder, keeping a held
// folder filled, emptying a held folder and removing an empty one, and letting go. Not for other
// callers.
#include <cstdint>

#include "sxi/core/ByteArray.h"
#include "sxi/core/HeldFolder.h"
#include "sxi/core/ProtectedFolder.h"
#include "sxi/core/String.h"

namespace Sxi::ProtectedFolderPlatform {

// An open folder: a Windows handle or a Mac descriptor; kNone for none.
using Handle = intptr_t;
constexpr Handle kNone = -1;

// Makes the folder and opens it to be held: Held with the open folder in `handle`, NotMade when
// nothing was made, NotOpened when it was made but could not be opened.
ProtectedFolder::Outcome MakeAndOpen(const String& path, Handle* handle);
// Opens what is at the path to be held, as itself (never through a link or junction at its end);
// false when nothing could be opened.
bool Open(const String& path, Handle* handle);
// Whether the open object is a plain folder, no link or junction, that the path as written
// reaches (on Windows with no junction on the way either, and by the same names: the system drops
// a name's trailing dots and spaces, so "NAME." reaches the folder "NAME", which is not it).
bool IsReachedByPath(Handle handle, const String& path);
// Whether the open folder is the one made at the path: reached by the path as above, and owned and
// guarded as it was made.
bool IsTheFolderMade(Handle handle, const String& path);
// The open folder's identity; false when it cannot be read.
bool IdentityOf(Handle handle, FolderIdentity* identity);
// The identity of the folder a path reaches now (links and junctions followed), read on a handle
// opened for it and closed again; false when there is no folder to open.
bool IdentityAt(const String& path, FolderIdentity* identity);
// Writes `content` into the new file `name` of the held folder at the path; nothing that is there
// already is written or followed. False when it could not be written whole.
bool WriteProof(Handle folder, const String& path, const String& name, const ByteArray& content);
// The content of the file `name` in the held folder at the path when it is one this program wrote
// there: opened as itself (no link or junction followed), a plain file with one name, owned as the
// program's own, of at most `most` bytes. Null otherwise.
ByteArray ReadProof(Handle folder, const String& path, const String& name, int32_t most);
// Keeps the held folder at the path filled with the new file `name`, open in `keeper` until it is
// closed (which removes it); HeldFolder::KeepFilled's outcomes. The Mac needs none (Held, kNone).
HeldFolder::Outcome KeepFilled(Handle folder, const String& path, const String& name, Handle* keeper);
// Empties the held folder at the path: each file in it deleted, each link or junction removed as
// itself (never what it leads to), each folder emptied so and then removed, at most
// kMostEmptiedLevels deep. False when anything stayed.
constexpr int32_t kMostEmptiedLevels = 32;
bool Empty(Handle handle, const String& path);
// Removes the empty folder at the path, or a link or junction found there as itself; false when
// something stays.
bool RemoveEmpty(const String& path);
void Close(Handle handle);

}  // namespace Sxi::ProtectedFolderPlatform
