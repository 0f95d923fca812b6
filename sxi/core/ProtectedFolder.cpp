// Sxi::ProtectedFolder's record, its making and its removal: made and opened by the platform half
// (ProtectedFolderPlatform.h), then checked to be the folder made, and empty, before it is held and
// given its proof; found again only with that proof.
#include "sxi/core/ProtectedFolder.h"

#include <atomic>

#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "sxi/core/ProtectedFolderPlatform.h"
#include "sxi/core/SharedRecord.h"

namespace Sxi {

namespace platform = ProtectedFolderPlatform;

namespace {

// A proof is a line of text: more than this is no proof of ours.
constexpr int32_t kMostProofBytes = 256;
constexpr int32_t kIdentityBytes = 16;

}  // namespace

FolderIdentity FolderIdentity::At(const String& path) {
    FolderIdentity identity;
    if (path.IsEmpty() || !platform::IdentityAt(path, &identity)) return FolderIdentity();
    return identity;
}

struct ProtectedFolder::Record {
    String path;
    platform::Handle handle = platform::kNone;
    std::atomic<int32_t> refs{1};
};

ProtectedFolder::ProtectedFolder(const ProtectedFolder& other) noexcept : record_(ShareRecord(other.record_)) {}

ProtectedFolder& ProtectedFolder::operator=(const ProtectedFolder& other) noexcept {
    AssignRecord(record_, other.record_, [this] { Drop(); });
    return *this;
}

ProtectedFolder::~ProtectedFolder() { Drop(); }

void ProtectedFolder::Drop() noexcept {
    ReleaseRecord(record_, [](Record* record) {
        if (record->handle != platform::kNone) platform::Close(record->handle);
        delete record;
    });
}

ProtectedFolder ProtectedFolder::HoldIfMade(const String& path, intptr_t handle, bool mustBeEmpty) {
    const uint32_t everything = ListFlag::Files | ListFlag::Folders;
    if (!platform::IsTheFolderMade(handle, path) ||
        (mustBeEmpty && !FileSystem::ListDirectory(path, String(), everything).IsEmpty())) {
        platform::Close(handle);
        return ProtectedFolder();
    }
    ProtectedFolder folder;
    folder.record_ = new Record;
    folder.record_->path = path;
    folder.record_->handle = handle;
    return folder;
}

ProtectedFolder ProtectedFolder::Make(const String& path, Outcome* outcome) {
    Outcome ignored;
    Outcome& result = outcome ? *outcome : ignored;
    result = Outcome::NotMade;
    if (path.IsEmpty()) return ProtectedFolder();
    platform::Handle handle = platform::kNone;
    result = platform::MakeAndOpen(path, &handle);
    if (result != Outcome::Held) return ProtectedFolder();
    // Another program may have put something else at the path before it was opened.
    ProtectedFolder folder = HoldIfMade(path, handle, true);
    if (folder.IsNull()) {
        result = Outcome::NotTheFolderMade;
        return folder;
    }
    // Written while the folder is held, where nobody else may add anything.
    const ByteArray proof = folder.ProofContent();
    if (proof.IsNull() || !platform::WriteProof(folder.record_->handle, path, String(kProofName), proof)) {
        // Without its proof no later start would remove it: it goes at once.
        folder.Remove();
        result = Outcome::NotMade;
        return ProtectedFolder();
    }
    return folder;
}

ProtectedFolder ProtectedFolder::HoldExisting(const String& path) {
    platform::Handle handle = platform::kNone;
    if (path.IsEmpty() || !platform::Open(path, &handle)) return ProtectedFolder();
    ProtectedFolder folder = HoldIfMade(path, handle, false);
    if (folder.IsNull()) return folder;
    // Read through the held folder, which nobody else may change: the proof names this folder.
    const ByteArray expected = folder.ProofContent();
    const ByteArray found = platform::ReadProof(handle, path, String(kProofName), kMostProofBytes);
    if (expected.IsNull() || found != expected) return ProtectedFolder();
    return folder;
}

ByteArray ProtectedFolder::ProofContent() const {
    const FolderIdentity identity = Identity();
    if (!identity.known) return ByteArray();
    // Both numbers, little-endian, as hexadecimal text.
    uint8_t raw[kIdentityBytes];
    for (int32_t i = 0; i < kIdentityBytes / 2; ++i) {
        raw[i] = static_cast<uint8_t>(identity.volume >> (8 * i));
        raw[kIdentityBytes / 2 + i] = static_cast<uint8_t>(identity.file >> (8 * i));
    }
    return (String("Corvane Connect Setup folder ") + ByteArray(raw, kIdentityBytes).ToHex()).ToAscii();
}

String ProtectedFolder::ProofPath() const { return record_ ? Path::Combine(record_->path, String(kProofName)) : String(); }

FolderIdentity ProtectedFolder::Identity() const {
    FolderIdentity identity;
    if (!IsHeld() || !platform::IdentityOf(record_->handle, &identity)) return FolderIdentity();
    return identity;
}

bool ProtectedFolder::IsHeld() const { return record_ && record_->handle != platform::kNone; }

String ProtectedFolder::FolderPath() const { return record_ ? record_->path : String(); }

bool ProtectedFolder::IsStillTheFolderMade() const {
    return IsHeld() && platform::IsTheFolderMade(record_->handle, record_->path);
}

void ProtectedFolder::Release() {
    if (!IsHeld()) return;
    platform::Close(record_->handle);
    record_->handle = platform::kNone;
}

bool ProtectedFolder::Remove() {
    if (!IsStillTheFolderMade()) {
        Release();
        return false;
    }
    // Emptied by its paths while held: nobody else may change anything inside, and the folder
    // cannot move. Once let go, only the empty folder is removed, which never enters a link.
    const bool emptied = platform::Empty(record_->handle, record_->path);
    Release();
    return emptied && platform::RemoveEmpty(record_->path);
}

}  // namespace Sxi
