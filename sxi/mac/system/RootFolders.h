#pragma once
// Folders that a root process (the daemon, the installer) writes into, reached without following
// anything another user could have planted on the way.
//
// A root writer that opens "/Library/Logs/Corvane/setup.log" by its path follows every link on
// the way, so a user who may write /Library/Logs (the administrators may) and plants the link
// "Corvane" -> /etc has root write into /etc. So the path is walked one folder at a time from "/",
// each opened relative to the one before with O_NOFOLLOW | O_DIRECTORY (openat), which leaves no
// moment in which a checked folder could be swapped for another. On the way (OwnershipRules.h):
//  - a folder must be owned by root and lie in a folder that others may not write (a sticky folder
//    such as /private/tmp counts as safe: there nobody but root can remove or rename what root owns);
//  - a link is followed only under the same rule, so the system's own links (/etc, /tmp and /var
//    into /private) stay usable; its target is walked the same way;
//  - the folder at the end, where root makes or replaces files, follows the same rule for its own
//    entries: others may not write it, or it is sticky, and then root takes in it only files it
//    makes new or that are its own (OpenFileInRootFolder, MayReplaceInRootFolder).
// A refused component is traced at level 0 with its path.
#include <sys/types.h>

#include "sxi/core/String.h"

namespace Sxi::MacOsX {

// The open folder (a descriptor the caller closes) of an absolute path, walked as above; with
// `create`, missing folders are made (0755 under the umask) on the way. -1 with errno set: EACCES
// for a refused component, otherwise as the calls answered (ENOENT, ENOTDIR, ELOOP...).
int OpenFolderAsRoot(const String& folder, bool create);

// A file of a folder that OpenFolderAsRoot opened, opened with openat's flags and mode, never
// through a link as its last component. In a sticky folder that others may write, a missing file is
// made new (O_EXCL: one that appears meanwhile is refused) and an existing one is taken only when it
// is root's own regular file with no other name (a hard link planted there would aim root's write at
// another file); else -1 with EACCES, traced at level 0.
int OpenFileInRootFolder(int folder, const char* name, int flags, mode_t mode);

// Whether root may put a new file in the place of the entry `name` (renaming over it): not in a
// sticky folder that others may write where the entry is another user's (who could swap it back at
// any moment); that refusal is traced at level 0.
bool MayReplaceInRootFolder(int folder, const char* name);

// The folder to create or replace files in: as root, OpenFolderAsRoot (without create); for any
// other user, the folder opened by its path. -1 with errno set on failure.
int OpenFolderForWriting(const String& folder);

}  // namespace Sxi::MacOsX
