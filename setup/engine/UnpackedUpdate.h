#pragma once
// A software update unpacked from the archive whose signature was verified, and the check that
// makes sure it is still that update when it is started.
//
// The update lies in a folder of the user's temporary folder. So the unpacking records the SHA-256
// of every file as it came out of the verified bytes (UnpackedUpdate), and right before the relaunch
// HeldUpdate::Hold checks the folder again: nothing may lie there that the update did not unpack (a
// library beside the program would be loaded by it), and every file must still hold the bytes it
// was unpacked with. Each file is read through a handle opened without write or delete sharing;
// the files the relaunch needs (the program) stay open so from the check until the new program has
// started (Release), which also keeps their folders where they are; the others are closed once
// checked, so that a large update never holds more files open than a process may. Where the
// platform lets only the program itself add to the folder (Windows: Sxi::FileSystem::
// CreateProtectedDirectory), nothing can be changed after the check either; the Mac checks what it
// runs once more right before the start.
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "sxi/core/Array.h"
#include "sxi/core/File.h"
#include "sxi/core/String.h"
#include "sxi/core/Zip.h"

class UnpackedUpdate {
public:
    // The folder the update was unpacked into and every file written there with its digest.
    UnpackedUpdate(const Sxi::String& folder, const Sxi::Array<Sxi::ZipExtractedFile>& files);

    const Sxi::String& Folder() const { return folder_; }
    const Sxi::Array<Sxi::ZipExtractedFile>& Files() const { return files_; }
    // Whether the name (relative to the folder, either separator, compared without regard to case)
    // is one of the files.
    bool Holds(const Sxi::String& relativeName) const;
    // Whether a full path is one of the files, or a folder on the way to one.
    bool HoldsFile(const Sxi::String& path) const;
    bool HoldsFolder(const Sxi::String& path) const;

private:
    Sxi::String folder_;
    Sxi::Array<Sxi::ZipExtractedFile> files_;
    // Paths as the file systems compare them (ASCII case folded, the platform's separators).
    std::unordered_set<std::u16string> fileKeys_;
    std::unordered_set<std::u16string> folderKeys_;
};

class HeldUpdate {
public:
    // The update's folder and files, checked: null (with one log line naming the file and what is
    // wrong with it) when the folder holds a file or folder the update did not unpack, or a file
    // cannot be opened or holds other bytes than it did when it was unpacked. The files named in
    // `kept` (relative, as UnpackedUpdate::Holds takes them) stay open until Release.
    static std::shared_ptr<HeldUpdate> Hold(const UnpackedUpdate& update, const Sxi::Array<Sxi::String>& kept);

    const Sxi::String& Folder() const { return folder_; }
    bool IsHeld() const { return !files_.empty(); }
    // Closes the files: the new program has started (or will not).
    void Release() { files_.clear(); }

private:
    HeldUpdate() = default;

    Sxi::String folder_;
    std::vector<Sxi::File> files_;
};
