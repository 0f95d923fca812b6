#pragma once
// Where a software update is unpacked: the folder "Corvane" in the temporary folder, and names from
// the download address that are safe to use in it. The address comes from outside, so its last
// path segment gives the names only when it is a plain file name.
//
// The temporary folder is the user's: any program of the user may put a junction anywhere in it.
// So the folder is held while an update works in it and checked on what was opened (no junction at
// it or on the way), the archive never lies in it (it is kept in memory), nothing is ever deleted
// there by a name alone, and what an update leaves is removed by a later start of the program, only
// when it is still a folder the program made.
#include "sxi/core/Array.h"
#include "sxi/core/HeldFolder.h"
#include "sxi/core/String.h"

// The longest name UpdateNamesFromUrl takes as it is.
constexpr int32_t kMaxUpdateNameLength = 64;

// The archive's file name and the stem that names the folder it is unpacked into.
struct UpdateNames {
    Sxi::String stem;
    Sxi::String fileName;
};

// The names for a download address: its path's last segment (query and fragment dropped), when it
// is 1 to 64 characters of A-Z a-z 0-9 . _ -, has no "..", does not start with ".", is no name the
// system keeps for a device (Sxi::Path::IsReservedName: "CON.zip" on Windows) and has a dot
// after its first character and a character after its last dot: the stem is the segment up to its
// last dot. Otherwise the stem "Update.CorvaneConnectSetup" and the archive "<stem>.zip".
UpdateNames UpdateNamesFromUrl(const Sxi::String& url);
// Whether a name is one UpdateNamesFromUrl would take as it is.
bool IsSafeUpdateName(const Sxi::String& name);

class UpdateTempFolder {
public:
    // <system temporary folder>\Corvane.
    UpdateTempFolder();
    explicit UpdateTempFolder(const Sxi::String& base) : base_(base) {}

    const Sxi::String& Base() const { return base_; }
    // base\name for a safe name; empty otherwise.
    Sxi::String PathOf(const Sxi::String& name) const;
    // The folder held for an update to work in (Sxi::HeldFolder): made first when it is missing,
    // while the folder above it is held, and both must be plain folders their paths reach. It is
    // kept filled (Sxi::HeldFolder::KeepFilled) until the caller lets it be empty, once what it makes
    // there holds the place. Not held otherwise, with one log line; nothing was made then.
    Sxi::HeldFolder Hold() const;
    // What updates left behind: each folder directly inside that the program made (held and checked
    // on its own handle by Sxi::ProtectedFolder::HoldExisting: reached by the name it is listed
    // under, guarded as made, holding its proof) and that is not the folder the program runs from
    // (told by its identity, Sxi::FolderIdentity) is emptied and removed while the folder is held;
    // anything else stays, and nothing is made. Nothing at all when the program's folder cannot be
    // identified. The folders removed, each logged.
    Sxi::Array<Sxi::String> RemoveLeftUpdates(const Sxi::String& programFolder) const;

private:
    Sxi::String base_;
};
