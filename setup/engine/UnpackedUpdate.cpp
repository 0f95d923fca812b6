#include "setup/engine/UnpackedUpdate.h"

#include "setup/engine/SetupLog.h"
#include "sxi/core/FileSystem.h"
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

// The key a path is compared by, as the file systems of both platforms compare names.
std::u16string UnpackedUpdateKey(const String& path) {
    const String key = Sxi::Path::RemoveTrailingSeparator(Sxi::Path::ToNativeSeparators(path)).ToUpperAscii();
    return std::u16string(key.Units(), static_cast<size_t>(key.Length()));
}

}  // namespace

UnpackedUpdate::UnpackedUpdate(const Sxi::ProtectedFolder& folder, const Sxi::Array<Sxi::ZipExtractedFile>& files)
    : UnpackedUpdate(folder.FolderPath(), files) {
    held_ = folder;
}

UnpackedUpdate::UnpackedUpdate(const String& folder, const Sxi::Array<Sxi::ZipExtractedFile>& files)
    : folder_(folder), files_(files) {
    const std::u16string top = UnpackedUpdateKey(folder);
    for (const Sxi::ZipExtractedFile& file : files_) {
        const String path = Sxi::Path::ToNativeSeparators(file.path);
        fileKeys_.insert(UnpackedUpdateKey(path));
        for (String at = Sxi::Path::Directory(path); at.Length() < path.Length();) {
            const std::u16string key = UnpackedUpdateKey(at);
            if (key.size() <= top.size() || !folderKeys_.insert(key).second) break;
            const String parent = Sxi::Path::Directory(at);
            if (parent.Length() >= at.Length()) break;
            at = parent;
        }
    }
}

bool UnpackedUpdate::Holds(const String& relativeName) const { return HoldsFile(Sxi::Path::Combine(folder_, relativeName)); }

bool UnpackedUpdate::HoldsFile(const String& path) const { return fileKeys_.count(UnpackedUpdateKey(path)) > 0; }

bool UnpackedUpdate::HoldsFolder(const String& path) const { return folderKeys_.count(UnpackedUpdateKey(path)) > 0; }

namespace {

// Opens a recorded file and compares it with its record; a null file (logged) when it cannot be
// opened or changed.
Sxi::File OpenChecked(const Sxi::ZipExtractedFile& recorded) {
    // Opened for reading only, which shares reading alone: while it is open nobody can write,
    // rename or delete the file.
    Sxi::File file(recorded.path, Sxi::File::kRead);
    if (file.IsNull()) {
        SetupLog(LogError, "Software update refused: \"%1\" could not be opened to be checked before its start.",
                 recorded.path);
        return Sxi::File();
    }
    if (DigestOfOpenFile(file) != recorded.sha256) {
        SetupLog(LogError, "Software update refused: \"%1\" changed after it was unpacked.", recorded.path);
        return Sxi::File();
    }
    return file;
}

}  // namespace

std::shared_ptr<HeldUpdate> HeldUpdate::Hold(const UnpackedUpdate& update, const Sxi::Array<String>& kept) {
    // Held since its making, so this only confirms it: a folder put in its place would be someone
    // else's to fill.
    if (!update.HeldFolder().IsStillTheFolderMade()) {
        SetupLog(LogError, "Software update refused: its folder \"%1\" is no longer the one made for it.",
                 update.Folder());
        return nullptr;
    }
    std::shared_ptr<HeldUpdate> held(new HeldUpdate());
    held->folder_ = update.HeldFolder();
    held->path_ = update.Folder();
    std::unordered_set<std::u16string> keptKeys;
    for (const String& name : kept) keptKeys.insert(UnpackedUpdateKey(Sxi::Path::Combine(update.Folder(), name)));
    // What the relaunch starts first: held from here on, it also keeps its folder in its place.
    std::vector<const Sxi::ZipExtractedFile*> others;
    for (const Sxi::ZipExtractedFile& recorded : update.Files()) {
        if (!keptKeys.count(UnpackedUpdateKey(recorded.path))) {
            others.push_back(&recorded);
            continue;
        }
        Sxi::File file = OpenChecked(recorded);
        if (file.IsNull()) return nullptr;
        held->files_.push_back(file);
    }
    if (!held->IsHeld()) {
        SetupLog(LogError, "Software update refused: it holds no files.");
        return nullptr;
    }
    // A program loads libraries from its own folder: whatever lies there must have come out of
    // the verified archive, but for the proof the folder was made with.
    const std::u16string proof = UnpackedUpdateKey(update.HeldFolder().ProofPath());
    const uint32_t everything = Sxi::ListFlag::Files | Sxi::ListFlag::Folders | Sxi::ListFlag::Recursive;
    for (const String& path : Sxi::FileSystem::ListDirectory(update.Folder(), String(), everything)) {
        if (!update.HoldsFile(path) && !update.HoldsFolder(path) && UnpackedUpdateKey(path) != proof) {
            SetupLog(LogError, "Software update refused: \"%1\" is not a file of the update.", path);
            return nullptr;
        }
    }
    for (const Sxi::ZipExtractedFile* recorded : others)
        if (OpenChecked(*recorded).IsNull()) return nullptr;
    return held;
}

void HeldUpdate::Release() {
    files_.clear();
    folder_.Release();
}
