// The file forms of the digests and checksums.
#include "sxi/core/Crc32.h"
#include "sxi/core/Hash.h"
#include "sxi/core/File.h"

namespace Sxi {

namespace {
constexpr int32_t kHashFileChunk = 1024;
}  // namespace

ByteArray Crypto::Md5OfFile(const String& path) {
    File file(path, File::kRead);
    if (file.IsNull()) return ByteArray();
    Md5 md5;
    uint8_t buffer[kHashFileChunk];
    int64_t total = 0;
    for (int32_t got; (got = file.Read(buffer, kHashFileChunk)) > 0; total += got)
        if (!md5.Update(buffer, got)) return ByteArray();
    // A read that stopped early would give the digest of part of the file.
    if (total != file.Size()) return ByteArray();
    return md5.Final();
}

void Crc32::UpdateFile(File& file, uint32_t& value) {
    uint8_t buffer[kHashFileChunk];
    for (int32_t got; (got = file.Read(buffer, kHashFileChunk)) > 0;) Update(buffer, got, value);
}

void Crc32::UpdatePath(const String& path, uint32_t& value) {
    File file(path, File::kRead);
    if (!file.IsNull()) UpdateFile(file, value);
}

void Crc32::UpdateFiles(const Array<String>& paths, uint32_t& value) {
    for (const String& path : paths) UpdatePath(path, value);
}

void Crc32::UpdateFiles(const std::vector<String>& paths, uint32_t& value) {
    UpdateFiles(Array<String>(paths), value);
}

uint32_t Crc32::OfOpenFile(File& file) {
    uint32_t value = 0;
    UpdateFile(file, value);
    return value;
}

uint32_t Crc32::OfFile(const String& path) {
    uint32_t value = 0;
    UpdatePath(path, value);
    return value;
}

uint32_t Crc32::OfFiles(const Array<String>& paths) {
    uint32_t value = 0;
    UpdateFiles(paths, value);
    return value;
}

uint32_t Crc32::OfFiles(const std::vector<String>& paths) {
    uint32_t value = 0;
    UpdateFiles(paths, value);
    return value;
}

}  // namespace Sxi
