#pragma once
// Folders that a root process (the daemon, the installer) writes into, reached without following
// anything another user could have planted on the way.
//
// A root writer that opens "/Library/Logs/Corvane/setup.log" by its path follows every link on
// the way, so a user who may write /Library/Logs (the administrators may) and plants the link
// "Corvane" -> /etc has root write into /etc. So the path is walked one folder at a time from "/",
// each opened relative to the one before with O_NOFOLLOW | O_DIRECTORY (openat), which leaves no
// moment in which a checked folder could be swapped for another. On the way:
//  - a folder must be owned by root and lie in a folder that others may not write (a sticky folder
//    such as /private/tmp counts as safe: there nobody but root can remove or rename what root owns);
//  - a link is followed only under the same rule, so the system's own links (/etc, /tmp and /var
//    into /private) stay usable; its target is walked the same way.
// A refused component is traced at level 0 with its path.
#include "sxi/core/String.h"

namespace Sxi::MacOsX {

// The open folder (a descriptor the caller closes) of an absolute path, walked as above; with
// `create`, missing folders are made (0755 under the umask) on the way. -1 with errno set: EACCES
// for a refused component, otherwise as the calls answered (ENOENT, ENOTDIR, ELOOP...).
int OpenFolderAsRoot(const String& folder, bool create);

// The folder to create or replace files in: as root, OpenFolderAsRoot (without create); for any
// other user, the folder opened by its path. -1 with errno set on failure.
int OpenFolderForWriting(const String& folder);

}  // namespace Sxi::MacOsX
