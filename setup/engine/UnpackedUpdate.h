#pragma once
// A software update unpacked from the archive whose signature was verified, and the check that
// makes sure it is still that update when it is started.
//
// The update lies in a folder of the user's temporary folder, where any program of the same user
// could change its files after they were written. So the unpacking records the SHA-256 of every
// file as it came out of the verified bytes (UnpackedUpdate), and right before the relaunch
// HeldUpdate::Hold opens every one of those files without write or delete sharing, reads each
// through that open handle and compares it with its record. The files stay open so from the check
// until the new program has started (Release), so that what was checked is what starts. The same
// path serves every platform: whatever an update will run is among the recorded files and is
// checked the same way.
#include <memory>
#include <vector>

#include "sxi/core/Array.h"
#include "sxi/core/File.h"
#include "sxi/core/String.h"
#include "sxi/core/Zip.h"

class UnpackedUpdate {
public:
    // The folder the update was unpacked into and every file written there with its digest.
    UnpackedUpdate(const Sxi::String& folder, const Sxi::Array<Sxi::ZipExtractedFile>& files)
        : folder_(folder), files_(files) {}

    const Sxi::String& Folder() const { return folder_; }
    const Sxi::Array<Sxi::ZipExtractedFile>& Files() const { return files_; }
    // Whether the name (relative to the folder, compared without regard to case) is one of the files.
    bool Holds(const Sxi::String& relativeName) const;

private:
    Sxi::String folder_;
    Sxi::Array<Sxi::ZipExtractedFile> files_;
};

class HeldUpdate {
public:
    // Every recorded file of the update, opened and checked against its digest; null (with one
    // log line naming the file and what is wrong with it) when a file cannot be opened, or holds
    // other bytes than it did when it was unpacked.
    static std::shared_ptr<HeldUpdate> Hold(const UnpackedUpdate& update);

    const Sxi::String& Folder() const { return folder_; }
    bool IsHeld() const { return !files_.empty(); }
    // Closes the files: the new program has started (or will not).
    void Release() { files_.clear(); }

private:
    HeldUpdate() = default;

    Sxi::String folder_;
    std::vector<Sxi::File> files_;
};
