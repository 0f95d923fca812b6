/*
 * Builds zip archive bytes from a list of entries, and collects a folder's regular files as such
 * entries. MakeZip writes each entry through minizip into a host temporary file with a fixed date,
 * so the output depends only on the entries, then reads the file back and removes it.
 * ReadFolderEntries walks a folder without following links and sorts what it finds by name, so its
 * result reaches MakeZip in a fixed order.
 */
#include "tools/updatesim/lib/ArchiveZip.h"

#include <minizip/zip.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>

#include "tools/updatesim/lib/Certificates.h"

namespace updatesim {

namespace {

// "Made by" Unix, zip 2.0: what tells a reader that the upper half of the attributes is a mode.
constexpr uLong kArchiveZipMadeByUnix = (3u << 8) | 20u;

}  // namespace

// Built in a temporary host file, which minizip writes.
std::string MakeZip(const std::vector<ArchiveEntry>& entries) {
    // mkstemp replaces the six X's in place, so the array must be writable; the descriptor is
    // closed at once because minizip reopens the file by name.
    char path[] = "/tmp/updatesim-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    std::string bytes;
    // If opening fails, bytes stays empty and the file is still unlinked below.
    if (zipFile zip = zipOpen64(path, APPEND_STATUS_CREATE)) {
        bool ok = true;
        for (const ArchiveEntry& entry : entries) {
            zip_fileinfo info{};
            info.tmz_date = {0, 0, 12, 1, 4, 2012};  // 2012-05-01 12:00:00
            // Method 0 with level 0 stores the content; otherwise it is deflated at zlib's default
            // level.
            const int method = entry.stored ? 0 : Z_DEFLATED;
            const int level = entry.stored ? 0 : Z_DEFAULT_COMPRESSION;
            if (entry.unixMode) {
                // The mode fills the upper 16 bits of the external attributes: mode 0100644
                // becomes 0x81A40000. The longer call is needed to set "made by" Unix, and
                // -MAX_WBITS asks for raw deflate as zip expects.
                info.external_fa = static_cast<uLong>(entry.unixMode) << 16;
                ok = ok && zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                                method, level, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                                nullptr, 0, kArchiveZipMadeByUnix, 0) == ZIP_OK;
            } else {
                ok = ok && zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                               method, level) == ZIP_OK;
            }
            // Empty content skips the write, but the entry is still opened and closed, so an empty
            // file appears.
            ok = ok && (entry.content.empty() || zipWriteInFileInZip(zip, entry.content.data(),
                                                                     static_cast<unsigned>(entry.content.size())) ==
                                                     ZIP_OK);
            // Because ok is chained with &&, no minizip call is made for any later entry after the
            // first failure, though the loop keeps running.
            ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
        }
        // The call comes before && ok, so the handle is closed even after a failure.
        ok = zipClose(zip, nullptr) == ZIP_OK && ok;
        if (ok) bytes = ReadTextFile(path);
    }
    unlink(path);
    return bytes;
}

// Regular files below the folder, by name; symbolic links (to files or folders) are not followed
// and not taken. False when the folder cannot be read.
bool ReadFolderEntries(const std::filesystem::path& folder, std::vector<ArchiveEntry>& entries) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return false;
    std::filesystem::recursive_directory_iterator it(folder, error), end;
    if (error) return false;
    // increment(error) reports iteration errors as a code instead of throwing.
    for (; it != end; it.increment(error)) {
        if (error) return false;
        // symlink_status describes the link itself, not its target.
        const std::filesystem::file_status status = it->symlink_status(error);
        if (error) return false;
        if (std::filesystem::is_symlink(status)) {
            // Keeps a linked folder from being descended into; the link itself is skipped.
            it.disable_recursion_pending();
            continue;
        }
        if (!std::filesystem::is_regular_file(status)) continue;
        // For a file at folder/Contents/MacOS/Setup, the name is "Contents/MacOS/Setup".
        entries.push_back({std::filesystem::relative(it->path(), folder, error).generic_string(),
                           ReadTextFile(it->path().string())});
        // Entries appended before a failure stay in the vector.
        if (error) return false;
    }
    // The sort also covers entries the caller put in the vector before the call.
    std::sort(entries.begin(), entries.end(),
              [](const ArchiveEntry& a, const ArchiveEntry& b) { return a.name < b.name; });
    return true;
}

}  // namespace updatesim
