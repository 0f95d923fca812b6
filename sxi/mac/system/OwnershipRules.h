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

// Root-only: root owns it and only root may write it; a sticky folder counts (others may change
// only their own entries there). Applies to what root runs and trusts whole: the daemon's installed
// script and every folder above it, and the folder the installer keeps the daemon in.
bool IsRootOnly(const struct stat& info);

// Owner-only: only its owner may write it, whoever that is (not its group, not others). Applies to
// what the installer takes from the application bundle and to the bundle's own folders: the user
// who asked for the installation owns them, and nobody else may change them meanwhile.
bool IsOwnerOnly(const struct stat& info);

// Not writable by others: those outside its owner and its group may not write it. Applies to the
// system's folders above the application bundle, which the administrators' group may write
// (/Applications). A sticky folder does not count: what lies in it need not be root's.
bool IsNotWritableByOthers(const struct stat& info);

// Whether others than a folder's owner and group may remove or rename entries that root owns in
// it: everyone may write it and it is not sticky. Root passes through or writes into no such folder.
bool OthersMayReplaceEntries(const struct stat& folder);

// A sticky folder that everyone may write (/private/tmp): root writes there only files it makes
// new or that are its own (RootFolders.h).
bool IsSharedFolder(const struct stat& folder);

// The folder of an absolute path, opened one folder at a time from "/" with O_NOFOLLOW (a link
// anywhere on the way is refused), each folder ("/" too) checked by `allowed` with its path and
// status before anything in it is opened. The descriptor (the caller closes it), or -1 with errno:
// EACCES when a folder was refused or is a link (its path in `refused`), else as the calls
// answered.
int OpenFolderChecked(const std::string& folder, const std::function<bool(const std::string&, const struct stat&)>& allowed,
                      std::string* refused = nullptr);

}  // namespace Sxi::MacOsX
