#pragma once
// Folders that a root process (the daemon, the installer) writes into, reached without following
// anything another user could have planted on the way.
//
// A root writer that opens "/Library/Logs/Corvane/setup.log" by its path follows every link on
// the way, so a user who may write /Library/Logs (the administrators may) and plants the link
// "Corvane" -> /etc has root write into /etc. So the path is walked one folder at a time from "/",
// each opened relative to the one before with O_NOFOLLOW | O_DIRECTORY (openat), which leaves no
// moment in which a checked folder could be swapped for another. On the way (OwnershipRules.h;
// "others" are anyone but root, group write counting unless the group is wheel):
//  - a folder must be owned by root. In a folder that only root may write, or a sticky one (such
//    as /private/tmp, where nobody but root can remove or rename what root owns), root's folders
//    and links are taken, so the system's own links (/etc, /tmp and /var into /private) stay
//    usable; a link's target is walked the same way;
//  - in a folder that is not sticky and that its group may write (/Library/Logs, root:admin 0775),
//    root goes on only into a folder of its own, never through a link there or further down
//    (another of root's could be moved in its place, or the folders above it), and holds that
//    folder open;
//  - in a folder that is not root's, or that everyone may write and is not sticky, root takes
//    nothing;
//  - in the folder at the end, root replaces files only where nobody else may write; elsewhere
//    it makes its files new, and in a sticky folder it also takes its own file with no other name
//    (OpenFileInRootFolder, MayReplaceInRootFolder).
// Reading as root walks the same way to the file's folder and takes from a folder others may write
// only root's own file (OpenFileForReadingAsRoot). A refused component is traced at level 0 with
// its path.
#include <sys/types.h>

#include "sxi/core/String.h"

namespace Sxi::MacOsX {

// The open folder (a descriptor the caller closes) of an absolute path, walked as above; with
// `create`, missing folders are made (0755 under the umask) on the way. -1 with errno set: EACCES
// for a refused component, otherwise as the calls answered (ENOENT, ENOTDIR, ELOOP...).
int OpenFolderAsRoot(const String& folder, bool create);

// A file of a folder that OpenFolderAsRoot opened, opened with openat's flags and mode, never
// through a link as its last component. In a folder others may write, a missing file is made new
// (O_EXCL: one that appears meanwhile is refused); an existing one is taken only in a sticky folder
// and only when it is root's own regular file that nobody else may write, with no other name (a
// hard link planted there would aim root's write at another file); else -1 with EACCES, traced at level 0.
int OpenFileInRootFolder(int folder, const char* name, int flags, mode_t mode);

// Whether root may put a new file in the place of the entry `name` (renaming over it): not in a
// folder others may write where the entry is another user's (who could swap it back at any moment
// and have root read their values); that refusal is traced at level 0.
bool MayReplaceInRootFolder(int folder, const char* name);

// A file that root reads by its absolute path, opened read-only (a descriptor the caller closes).
// Its folder is reached as OpenFolderAsRoot reaches it, which refuses a folder that is not root's
// or that everyone may write. In a folder that only root may write, the file is opened as the
// system opens it; in one its group may write or a sticky one, only root's own regular file that
// nobody else may write and that has no other name, never through a link as its last component
// and without waiting for a named pipe's writer. A refusal is -1 with EACCES, traced at level 0;
// other failures as the calls answered (ENOENT, EINVAL for a relative path...).
int OpenFileForReadingAsRoot(const String& path);

// The folder to create or replace files in: as root, OpenFolderAsRoot (without create); for any
// other user, the folder opened by its path. -1 with errno set on failure.
int OpenFolderForWriting(const String& folder);

}  // namespace Sxi::MacOsX
