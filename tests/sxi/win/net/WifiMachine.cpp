/*
 * Collects log lines from Sxi::Trace and from both quill hooks as "level text" strings while an
 * AllLogLines object lives. The hooks reach the object through a file-level pointer guarded by one
 * mutex; the constructor sets it and the destructor clears it last. A second mutex guards the
 * collected lines, so Holding can search them while other threads still log.
 */
#include "tests/sxi/win/net/WifiMachine.h"

#include <mutex>

#include "quill/runtime/Log.h"

namespace testsupport {

namespace {
std::mutex lock;
AllLogLines* current = nullptr;

// Copies the pointer under the lock and logs outside it, so appending a line never happens while
// that lock is held.
void OnQuill(int level, uint32_t, const char* text) {
    AllLogLines* lines = nullptr;
    {
        std::lock_guard guard(lock);
        lines = current;
    }
    if (lines) lines->Trace(level, Sxi::String::FromUtf8(text));
}
std::mutex linesLock;
}  // namespace

AllLogLines::AllLogLines() {
    {
        std::lock_guard guard(lock);
        current = this;
    }
    Sxi::Trace::AddCallback(this);
    QUILL_Log_SetHook(&OnQuill, 0);
    QUILL_ClientLog_SetHook(&OnQuill, 0);
}

AllLogLines::~AllLogLines() {
    // The hooks are removed before the pointer is cleared, so quill stops calling OnQuill first.
    QUILL_Log_SetHook(nullptr, 0);
    QUILL_ClientLog_SetHook(nullptr, 0);
    Sxi::Trace::ReleaseCallbacks();
    std::lock_guard guard(lock);
    current = nullptr;
}

void AllLogLines::Trace(int level, const Sxi::String& message) {
    // Converting without a terminator keeps a trailing NUL out of the stored line.
    Sxi::ByteArray bytes = message.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    std::lock_guard guard(linesLock);
    lines_.push_back(std::to_string(level) + " " +
                     std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size())));
}

std::vector<std::string> AllLogLines::Holding(const std::string& text) const {
    std::vector<std::string> found;
    std::lock_guard guard(linesLock);
    for (const auto& line : lines_) {
        if (line.find(text) != std::string::npos) found.push_back(line);
    }
    return found;
}

}  // namespace testsupport
