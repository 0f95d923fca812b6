// Sxi::HeldFolder over the platform halves' opening and checks (ProtectedFolderPlatform.h).
#include "sxi/core/HeldFolder.h"

#include <utility>

#include "sxi/core/ProtectedFolderPlatform.h"
#include "sxi/core/Random.h"

namespace Sxi {

namespace platform = ProtectedFolderPlatform;

static_assert(platform::kNone == -1, "HeldFolder keeps the platform's handle as it is");

// Random bytes in the name of the file that keeps a folder filled.
constexpr int32_t kKeeperRandomBytes = 16;

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : path_(std::move(other.path_)),
      handle_(std::exchange(other.handle_, kNone)),
      keeper_(std::exchange(other.keeper_, kNone)) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
        Release();
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, kNone);
        keeper_ = std::exchange(other.keeper_, kNone);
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

HeldFolder::Outcome HeldFolder::KeepFilled() {
    if (!IsHeld()) return Outcome::NotOpened;
    if (keeper_ != kNone) return Outcome::Held;
    // A name nobody could have taken beforehand.
    const ByteArray random = Random::Bytes(kKeeperRandomBytes);
    if (random.IsNull()) return Outcome::NotOpened;
    return platform::KeepFilled(handle_, path_, String("Corvane.") + random.ToHex() + String(".busy"), &keeper_);
}

void HeldFolder::LetEmpty() {
    if (keeper_ == kNone) return;
    platform::Close(keeper_);
    keeper_ = kNone;
}

void HeldFolder::Release() {
    LetEmpty();
    if (handle_ == kNone) return;
    platform::Close(handle_);
    handle_ = kNone;
}

}  // namespace Sxi
