// Library start and stop, the library lock and the clean-up list.
#include "sxi/core/Library.h"

#include <atomic>
#include <vector>

#include "sxi/core/CriticalSection.h"
#include "sxi/core/LogFile.h"
#include "sxi/core/Trace.h"
#include "sxi/core/Version.h"
#include "sxi/core/CallbackManager.h"
#include "sxi/core/PopupSettings.h"

namespace Sxi {

namespace {

struct CleanupEntry {
    const void* slot;
    std::function<void()> run;
};

struct LibraryState {
    CriticalSection lock;
    std::vector<CleanupEntry> cleanups;  // in registration order
};

// The live state (null while not initialised), and the state being shut down, whose lock holders
// may still have to leave it.
std::atomic<LibraryState*> current{nullptr};
std::atomic<LibraryState*> retiring{nullptr};

}  // namespace

bool Initialize() {
    if (current.load()) {
        Trace(0, "Sxi::Initialize() has already been called!");
        return false;
    }
    current.store(new LibraryState);
    if (!CallbackManager::Initialize(true)) Trace(0, "Sxi::Initialize - CallbackManager::Initialize(bool) failed!");
    if (OsPopups::OriginalSettings().IsEmpty()) Trace(0, "Sxi::Initialize - OsPopups::OriginalSettings() returned NULL!");
    return true;
}

void Uninitialize() {
    if (!current.load()) return;
    if (!CallbackManager::Uninitialize()) Trace(0, "Sxi::Uninitialize - CallbackManager::Uninitialize() failed!\n");
    // Retiring before detached: a lock holder that finds the library stopped can still leave.
    LibraryState* state = current.load();
    retiring.store(state);
    current.store(nullptr);
    state->lock.Enter();
    while (!state->cleanups.empty()) {
        CleanupEntry entry = std::move(state->cleanups.back());
        state->cleanups.pop_back();
        if (entry.slot) entry.run();
    }
    Trace::SetLog(LogFile());
    Trace::ReleaseCallbacks();
    state->lock.Leave();
    retiring.store(nullptr);
    delete state;
}

namespace Library {

bool IsInitialized() { return current.load() != nullptr; }

bool Lock() {
    LibraryState* state = current.load();
    if (!state) return false;
    state->lock.Enter();
    return true;
}

bool Unlock() {
    if (LibraryState* state = current.load()) {
        state->lock.Leave();
        return true;
    }
    LibraryState* state = retiring.load();
    if (state && state->lock.IsHeldByCurrentThread()) state->lock.Leave();
    return false;
}

bool RegisterCleanup(void** slot, CleanupFunction function) {
    return RegisterCleanupEntry(slot, [slot, function] {
        function(*slot);
        *slot = nullptr;
    });
}

bool RegisterCleanupEntry(const void* slot, std::function<void()> run) {
    LibraryState* state = current.load();
    if (!state) return false;
    state->cleanups.push_back({slot, std::move(run)});
    return true;
}

}  // namespace Library

Version Version::Library() {
    static const Version library(0, 7, 14212, 1);
    return library;
}

}  // namespace Sxi
