#include "tools/updatesim/lib/ArchiveZip.h"

#include <minizip/zip.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>

#include "tools/updatesim/lib/Certificates.h"

namespace updatesim {

namespace {

// "Made by" Unix, zip 2.0: what tells a reader that the upper half of the attributes is a mode.
constexpr uLong kArchiveZipMadeByUnix = (3u << 8) | 20u;

}  // namespace

// Built in a temporary host file, which minizip writes.
std::string MakeZip(const std::vector<ArchiveEntry>& entries) {
    char path[] = "/tmp/updatesim-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return {};
    close(fd);
    std::string bytes;
    if (zipFile zip = zipOpen64(path, APPEND_STATUS_CREATE)) {
        bool ok = true;
        for (const ArchiveEntry& entry : entries) {
            zip_fileinfo info{};
            info.tmz_date = {0, 0, 12, 1, 4, 2012};  // 2012-05-01 12:00:00
            if (entry.unixMode) {
                info.external_fa = static_cast<uLong>(entry.unixMode) << 16;
                ok = ok && zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                                Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                                Z_DEFAULT_STRATEGY, nullptr, 0, kArchiveZipMadeByUnix, 0) == ZIP_OK;
            } else {
                ok = ok && zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                               Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK;
            }
            ok = ok && (entry.content.empty() || zipWriteInFileInZip(zip, entry.content.data(),
                                                                     static_cast<unsigned>(entry.content.size())) ==
                                                     ZIP_OK);
            ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
        }
        ok = zipClose(zip, nullptr) == ZIP_OK && ok;
        if (ok) bytes = ReadTextFile(path);
    }
    unlink(path);
    return bytes;
}

}  // namespace updatesim
