#pragma once
// Who besides root may change a file or a folder, read from the status of what is open (fstat of a
// descriptor, fstatat of an entry of an open folder), never from a path looked up again later.
// Root code (the daemon, the installer, the file code running as root) asks these rules before it
// trusts a file or writes into a folder; each rule says where it applies.
//
// A sticky folder lets anyone who may write it add entries, but remove or rename only their own:
// what root owns in it stays root's, whatever else lands beside it.
#include <sys/stat.h>

#include <functional>
#include <string>

namespace Sxi::MacOsX {

// Who counts as "others" below: anyone but the owner, through the group bits or the bits for
// everyone. Group write counts unless the group is wheel (gid 0), whose only member is root: on a
// Mac every user is in staff and an administrator's programs write the admin group's folders without
// asking. The daemon group (gid 1) counts like any other: the services that run as its user are
// not root.

// Root-only: root owns it and only root may write it; a sticky folder counts (others may change
// only their own entries there). Applies to what root runs and trusts whole: the daemon's installed
// script and every folder above it, and the folder the installer keeps the daemon in.
bool IsRootOnly(const struct stat& info);

// Owner-only: only its owner may write it, whoever that is (not its group, not others). Applies to
// what the installer takes from the application bundle and to the bundle's own folders: the user
// who asked for the installation owns them, and nobody else may change them meanwhile.
bool IsOwnerOnly(const struct stat& info);

// Not writable by others: nobody but its owner may write it, wheel aside (see above). A sticky
// folder does not count: what lies in it need not be its owner's.
bool IsNotWritableByOthers(const struct stat& info);

// Not writable by everyone: the bits for everyone do not allow writing, whatever the group may.
// Applies to the system's folders above the application bundle, which the administrators' group
// may write (/Applications): the installer takes the bundle of the administrator who authorized it.
bool IsNotWorldWritable(const struct stat& info);

// Root's alone: root owns it and nobody else may write it (IsNotWritableByOthers). Root trusts
// whatever lies in such a folder; in any other, it reads and writes only files of its own (RootFolders.h).
bool OnlyRootMayWrite(const struct stat& info);

// Whether others than a folder's owner may remove or rename what root keeps in it: others may
// write it and it is not sticky.
bool OthersMayReplaceEntries(const struct stat& folder);

// A sticky folder that others may write (/private/tmp, /Library/Caches): root writes there only
// files it makes new or that are its own (RootFolders.h).
bool IsSharedFolder(const struct stat& folder);

// The folder of an absolute path, opened one folder at a time from "/" with O_NOFOLLOW (a link
// anywhere on the way is refused), each folder ("/" too) checked by `allowed` with its path and
// status before anything in it is opened. The descriptor (the caller closes it), or -1 with errno:
// EACCES when a folder was refused or is a link (its path in `refused`), else as the calls
// answered.
int OpenFolderChecked(const std::string& folder, const std::function<bool(const std::string&, const struct stat&)>& allowed,
                      std::string* refused = nullptr);

}  // namespace Sxi::MacOsX
