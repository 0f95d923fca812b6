#include "setup/engine/UnpackedUpdate.h"

#include "setup/engine/SetupLog.h"
#include "sxi/core/Hash.h"
#include "sxi/core/Path.h"

namespace {

using Sxi::String;

constexpr int32_t kChunk = 65536;

// The SHA-256 of an open file's bytes from its start, read through that handle; empty when the
// reads stop before its end.
Sxi::ByteArray DigestOfOpenFile(Sxi::File& file) {
    Sxi::Crypto::Sha256 digest;
    Sxi::ByteArray buffer(kChunk);
    file.SeekStart();
    int64_t total = 0;
    for (int32_t got; (got = file.Read(buffer.MutableData(), kChunk)) > 0; total += got)
        if (!digest.Update(buffer.Data(), got)) return Sxi::ByteArray();
    if (total != file.Size()) return Sxi::ByteArray();
    return digest.Final();
}

}  // namespace

bool UnpackedUpdate::Holds(const String& relativeName) const {
    const String path = Sxi::Path::Combine(folder_, relativeName);
    for (const Sxi::ZipExtractedFile& file : files_)
        if (String::CompareIgnoreCase(file.path, path) == 0) return true;
    return false;
}

std::shared_ptr<HeldUpdate> HeldUpdate::Hold(const UnpackedUpdate& update) {
    std::shared_ptr<HeldUpdate> held(new HeldUpdate());
    held->folder_ = update.Folder();
    for (const Sxi::ZipExtractedFile& recorded : update.Files()) {
        // Opened for reading only, which shares reading alone: from here on nobody can write,
        // rename or delete the file until it is closed again.
        Sxi::File file(recorded.path, Sxi::File::kRead);
        if (file.IsNull()) {
            SetupLog(LogError, "Software update refused: \"%1\" could not be opened to be checked before its start.",
                     recorded.path);
            return nullptr;
        }
        if (DigestOfOpenFile(file) != recorded.sha256) {
            SetupLog(LogError, "Software update refused: \"%1\" changed after it was unpacked.", recorded.path);
            return nullptr;
        }
        held->files_.push_back(file);
    }
    if (!held->IsHeld()) {
        SetupLog(LogError, "Software update refused: it holds no files.");
        return nullptr;
    }
    return held;
}
