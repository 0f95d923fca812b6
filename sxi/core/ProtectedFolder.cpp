// Sxi::ProtectedFolder's record, its making and its removal: made and opened by the platform half
// (ProtectedFolderPlatform.h), then checked to be the folder made, and empty, before it is held.
#include "sxi/core/ProtectedFolder.h"

#include <atomic>

#include "sxi/core/FileSystem.h"
#include "sxi/core/ProtectedFolderPlatform.h"
#include "sxi/core/SharedRecord.h"

namespace Sxi {

namespace platform = ProtectedFolderPlatform;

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
    if (folder.IsNull()) result = Outcome::NotTheFolderMade;
    return folder;
}

ProtectedFolder ProtectedFolder::HoldExisting(const String& path) {
    platform::Handle handle = platform::kNone;
    if (path.IsEmpty() || !platform::Open(path, &handle)) return ProtectedFolder();
    return HoldIfMade(path, handle, false);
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
