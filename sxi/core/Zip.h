#pragma once
// Sxi::Zip: zip archives over minizip and zlib: writing files and whole folders into a new
// archive, extracting every entry of an archive into a folder, and the CRC-32 of a file.
// Paths must be rooted (a drive root such as C:\); names inside an archive use '/', on disk '\'.
//
// A Zip is a handle to one archive being written; copies share it and the last one closes it,
// which writes the central directory. Nothing is traced: failures come back as false, 0 or the
// null Zip.
#include <cstdint>

#include "sxi/core/Array.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/RefCounted.h"
#include "sxi/core/String.h"

namespace Sxi {

// Ceilings of an extraction. The program's update archive comes from the network, and the sizes an
// archive states for itself are whatever its maker wrote: without ceilings a crafted archive (a
// small one that inflates to gigabytes, or one with millions of entries) could fill the disk. They
// are counted on what is actually written. The defaults are far above any update of the program
// (a few hundred files and some tens of megabytes); a caller may set its own.
struct ZipLimits {
    int64_t maxEntries = 10000;              // entries, files and folders
    int64_t maxEntryBytes = int64_t{1} << 30;  // bytes written for one file (1 GiB)
    int64_t maxTotalBytes = int64_t{4} << 30;  // bytes written for the whole archive (4 GiB)
};

// One file an extraction wrote: its path and the SHA-256 of the bytes written to it, so that a
// caller can tell later whether the file on the disk is still the one that came out of the archive.
struct ZipExtractedFile {
    String path;
    ByteArray sha256;
};

class Zip {
public:
    // The null Zip: no archive.
    Zip();
    Zip(const Zip&);
    Zip& operator=(const Zip&);
    ~Zip();

    // A new archive at the path, replacing any file there; null when the path is not rooted, its
    // folder neither exists nor can be created, or the file cannot be created.
    static Zip Create(const String& archivePath);

    bool IsNull() const { return archive_.IsNull(); }

    // Adds a file under its own name, or under a name in the archive ('\' becomes '/'), deflated
    // and dated with the file's last-write time. False for the null Zip, an empty name, a path
    // that is not rooted or not an existing file, a file that cannot be read whole, or an
    // archive error.
    bool ZipFile(const String& path);
    bool ZipFile(const String& path, const String& name);
    // Adds every file below the folder, named relative to it (the folder's own files first, then
    // each subfolder's). False when there is no file or at the first file that fails.
    bool ZipFolder(const String& folder);

    // zlib's CRC-32 of a file's bytes; 0 when the path is not rooted or the file cannot be opened.
    static uint32_t Crc32OfFile(const String& path);

    // Writes every entry of the archive below the folder (created with its parents as needed),
    // replacing existing files. Stops at the first entry that fails and answers false; entries
    // written before it stay. An entry whose name would land outside the folder (a drive, a leading
    // separator, a ".." component, a name the system keeps for a device), a symbolic-link entry (which would otherwise be written as an
    // ordinary file holding the link's target), and one whose data cannot be read whole, fail.
    // An archive that goes past one of the limits fails while it is being inflated, and what this
    // extraction wrote (files, and the folders it made) is removed again. With `written`, a
    // successful extraction lists the files it wrote, in the archive's order.
    static bool Extract(const String& archivePath, const String& folder, const ZipLimits& limits = ZipLimits(),
                        Array<ZipExtractedFile>* written = nullptr);
    // The same from the archive's bytes in memory: what was checked is what is unpacked, with no
    // second read of a file that could have changed in between.
    static bool ExtractFromMemory(const ByteArray& archive, const String& folder, const ZipLimits& limits = ZipLimits(),
                                  Array<ZipExtractedFile>* written = nullptr);

private:
    struct Archive;
    RefCounted<Archive> archive_;
};

}  // namespace Sxi
