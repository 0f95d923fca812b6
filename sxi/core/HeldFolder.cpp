// Sxi::HeldFolder over the platform halves' opening and checks (ProtectedFolderPlatform.h).
#include "sxi/core/HeldFolder.h"

#include <utility>

#include "sxi/core/ProtectedFolderPlatform.h"

namespace Sxi {

namespace platform = ProtectedFolderPlatform;

static_assert(platform::kNone == -1, "HeldFolder keeps the platform's handle as it is");

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, kNone)) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
        Release();
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, kNone);
    }
    return *this;
}

HeldFolder HeldFolder::Hold(const String& path, Outcome* outcome) {
    Outcome ignored;
    Outcome& result = outcome ? *outcome : ignored;
    result = Outcome::NotOpened;
    HeldFolder folder;
    folder.path_ = path;
    platform::Handle handle = platform::kNone;
    if (path.IsEmpty() || !platform::Open(path, &handle)) return folder;
    if (!platform::IsReachedByPath(handle, path)) {
        platform::Close(handle);
        result = Outcome::Linked;
        return folder;
    }
    folder.handle_ = handle;
    result = Outcome::Held;
    return folder;
}

void HeldFolder::Release() {
    if (handle_ == kNone) return;
    platform::Close(handle_);
    handle_ = kNone;
}

}  // namespace Sxi
