#pragma once
// A software update unpacked from the archive whose signature was verified, and the check that
// makes sure it is still that update when it is started.
//
// The update lies in a folder of the user's temporary folder, whose parents the user may rename.
// So the folder is a Sxi::ProtectedFolder, held from its making: on Windows nobody can move it or
// a folder above it away and put another in its place until the relaunch, and only the program may
// add to it. The unpacking records the SHA-256 of every file as it came out of the verified bytes
// (UnpackedUpdate), and right before the relaunch HeldUpdate::Hold checks again: the folder must
// still be held and be the one made, nothing may lie there that the update did not unpack (a
// library beside the program would be loaded by it), and every file must still hold the bytes it
// was unpacked with. Each file is read through a handle opened without write or delete sharing;
// the files the relaunch needs (the program) stay open so from the check until the new program has
// started (Release, which lets go of the folder too); the others are closed once checked, so that a
// large update never holds more files open than a process may. The Mac cannot stop a rename and
// checks what it runs once more right before the start.
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "sxi/core/Array.h"
#include "sxi/core/File.h"
#include "sxi/core/ProtectedFolder.h"
#include "sxi/core/String.h"
#include "sxi/core/Zip.h"

class UnpackedUpdate {
public:
    // The held folder the update was unpacked into and every file written there with its digest.
    UnpackedUpdate(const Sxi::ProtectedFolder& folder, const Sxi::Array<Sxi::ZipExtractedFile>& files);
    // The same for a folder that is not held (what only compares files, never starts them).
    UnpackedUpdate(const Sxi::String& folder, const Sxi::Array<Sxi::ZipExtractedFile>& files);

    const Sxi::String& Folder() const { return folder_; }
    const Sxi::ProtectedFolder& HeldFolder() const { return held_; }
    const Sxi::Array<Sxi::ZipExtractedFile>& Files() const { return files_; }
    // Whether the name (relative to the folder, either separator, compared without regard to case)
    // is one of the files.
    bool Holds(const Sxi::String& relativeName) const;
    // Whether a full path is one of the files, or a folder on the way to one.
    bool HoldsFile(const Sxi::String& path) const;
    bool HoldsFolder(const Sxi::String& path) const;

private:
    Sxi::String folder_;
    Sxi::ProtectedFolder held_;
    Sxi::Array<Sxi::ZipExtractedFile> files_;
    // Paths as the file systems compare them (ASCII case folded, the platform's separators).
    std::unordered_set<std::u16string> fileKeys_;
    std::unordered_set<std::u16string> folderKeys_;
};

class HeldUpdate {
public:
    // The update's folder and files, checked: null (with one log line naming the folder or file and
    // what is wrong with it) when the folder is no longer held or not the one made, holds a file or
    // folder the update did not unpack, or a file cannot be opened or holds other bytes than it did
    // when it was unpacked. The folder and the files named in `kept` (relative, as
    // UnpackedUpdate::Holds takes them) stay held until Release.
    static std::shared_ptr<HeldUpdate> Hold(const UnpackedUpdate& update, const Sxi::Array<Sxi::String>& kept);

    const Sxi::String& Folder() const { return path_; }
    bool IsHeld() const { return !files_.empty() && folder_.IsHeld(); }
    // Closes the files and lets go of the folder: the new program has started (or will not).
    void Release();

private:
    HeldUpdate() = default;

    Sxi::ProtectedFolder folder_;
    Sxi::String path_;
    std::vector<Sxi::File> files_;
};
