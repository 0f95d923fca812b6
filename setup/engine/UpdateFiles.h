#pragma once
// Where a software update is downloaded and unpacked: the folder "Corvane" in the temporary
// folder, and names from the download address that are safe to use in it. The address comes from
// outside, so its last path segment gives the names only when it is a plain file name; and every
// path the update creates or deletes is checked to lie directly inside that folder, so nothing
// outside it is ever deleted.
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
    // Creates the folder with its parents when it is not one yet; false when that fails.
    bool Ensure() const;
    // base\name for a safe name; empty otherwise.
    Sxi::String PathOf(const Sxi::String& name) const;
    // The path resolves (Sxi::Path::FullPath) to base\name with a safe name (compared without
    // regard to case).
    bool Contains(const Sxi::String& path) const;
    // Delete a file or a folder with its content, only when Contains says so; true when nothing
    // of that name is left.
    bool DeleteFile(const Sxi::String& path) const;
    bool DeleteFolder(const Sxi::String& path) const;

private:
    Sxi::String base_;
};
