/*
 * Emulates anonymous pipes with a shared byte queue guarded by one mutex and one condition
 * variable, which is notified on every change. Each handle end and each inherited child copy
 * counts itself as a reader or writer while alive. Readers and writers wait on those counts to
 * tell a pipe that is only empty or full from one that is broken. CreatePipe puts both ends into
 * the handle table, and InheritPipeEnd gives a child its own counted writer.
 */
#include "host/win/pipes.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include "host/win/handleinfo.h"
#include "host/win/inject.h"

namespace hostwin {
namespace {

// The capacity used when CreatePipe is asked for size 0.
constexpr DWORD kDefaultPipeSize = 4096;

struct Pipe {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<char> data;
    size_t capacity = kDefaultPipeSize;
    int readers = 0;
    int writers = 0;
};

// Puts bytes into the pipe, waiting while it is full. The caller holds the lock.
bool WriteLocked(Pipe& pipe, std::unique_lock<std::mutex>& lock, const char* bytes, size_t count,
                 const std::atomic<bool>* stop) {
    while (count > 0) {
        // Writes go in pieces. With capacity 4096, 4000 bytes queued and 200 to write, 96 go in
        // now and the writer waits for room for the other 104.
        pipe.changed.wait(lock, [&] { return pipe.data.size() < pipe.capacity || pipe.readers == 0 || (stop && *stop); });
        // Pieces written before a failure stay in the pipe.
        if (pipe.readers == 0 || (stop && *stop)) return false;
        size_t piece = std::min(count, pipe.capacity - pipe.data.size());
        pipe.data.insert(pipe.data.end(), bytes, bytes + piece);
        bytes += piece;
        count -= piece;
        // Wakes readers waiting for data.
        pipe.changed.notify_all();
    }
    return true;
}

// One end of a pipe in this process's handle table.
class PipeEnd : public StreamObject {
public:
    PipeEnd(std::shared_ptr<Pipe> pipe, bool writeEnd) : pipe_(std::move(pipe)), writeEnd_(writeEnd) {
        std::lock_guard lock(pipe_->mutex);
        ++(writeEnd_ ? pipe_->writers : pipe_->readers);
    }
    // The notify lets a blocked reader see that no writers remain, and a blocked writer see that
    // no readers remain.
    ~PipeEnd() override {
        std::lock_guard lock(pipe_->mutex);
        --(writeEnd_ ? pipe_->writers : pipe_->readers);
        pipe_->changed.notify_all();
    }

    BOOL Read(void* buffer, DWORD size, DWORD* read) override {
        if (writeEnd_) return Fail(ERROR_ACCESS_DENIED);
        if (Injected("ReadFile:pipe")) return FALSE;
        std::unique_lock lock(pipe_->mutex);
        // Waits for data or for the last writer to go. Data left behind after the writers close is
        // still read before the broken-pipe error.
        pipe_->changed.wait(lock, [&] { return !pipe_->data.empty() || pipe_->writers == 0; });
        if (pipe_->data.empty()) return Fail(ERROR_BROKEN_PIPE);
        // A read of size 0 returns TRUE with 0 bytes when data is waiting, but it still blocks on
        // an empty pipe.
        size_t count = std::min<size_t>(size, pipe_->data.size());
        std::copy_n(pipe_->data.begin(), count, static_cast<char*>(buffer));
        pipe_->data.erase(pipe_->data.begin(), pipe_->data.begin() + static_cast<std::ptrdiff_t>(count));
        pipe_->changed.notify_all();
        if (read) *read = static_cast<DWORD>(count);
        return TRUE;
    }

    BOOL Write(const void* buffer, DWORD size, DWORD* written) override {
        if (!writeEnd_) return Fail(ERROR_ACCESS_DENIED);
        if (Injected("WriteFile:pipe")) return FALSE;
        std::unique_lock lock(pipe_->mutex);
        // No stop flag is passed, so a handle write can only end by filling the pipe or losing
        // every reader.
        if (!WriteLocked(*pipe_, lock, static_cast<const char*>(buffer), size, nullptr)) return Fail(ERROR_NO_DATA);
        // Set only on success, and then always to the full size.
        if (written) *written = size;
        return TRUE;
    }

    const std::shared_ptr<Pipe>& pipe() const { return pipe_; }
    bool writeEnd() const { return writeEnd_; }

private:
    static BOOL Fail(DWORD error) {
        SetLastError(error);
        return FALSE;
    }

    std::shared_ptr<Pipe> pipe_;
    const bool writeEnd_;
};

class ChildWriteEnd : public InheritedPipeEnd {
public:
    explicit ChildWriteEnd(std::shared_ptr<Pipe> pipe) : pipe_(std::move(pipe)) {
        std::lock_guard lock(pipe_->mutex);
        ++pipe_->writers;
    }
    // Closing in the destructor keeps the writer count balanced even when Close was never called.
    ~ChildWriteEnd() override { Close(); }

    bool Write(std::string_view bytes, const std::atomic<bool>& stop) override {
        std::unique_lock lock(pipe_->mutex);
        // After Close this returns false without touching the pipe.
        return open_ && WriteLocked(*pipe_, lock, bytes.data(), bytes.size(), &stop);
    }

    void Close() override {
        std::lock_guard lock(pipe_->mutex);
        // `open_` makes a second Close a no-op, so the count drops only once.
        if (open_) --pipe_->writers;
        open_ = false;
        pipe_->changed.notify_all();
    }

private:
    std::shared_ptr<Pipe> pipe_;
    bool open_ = true;  // guarded by the pipe's lock
};

}  // namespace

std::shared_ptr<InheritedPipeEnd> InheritPipeEnd(HANDLE handle) {
    auto end = LookupHandleAs<PipeEnd>(handle);
    // A read end, or a handle that is not a pipe end, gives no inheritable copy.
    if (!end || !end->writeEnd()) return nullptr;
    return std::make_shared<ChildWriteEnd>(end->pipe());
}

}  // namespace hostwin

BOOL CreatePipe(HANDLE* readPipe, HANDLE* writePipe, LPSECURITY_ATTRIBUTES attributes, DWORD size) {
    if (!readPipe || !writePipe) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hostwin::Injected("CreatePipe")) return FALSE;
    auto pipe = std::make_shared<hostwin::Pipe>();
    // Size 0 keeps the default capacity.
    if (size) pipe->capacity = size;
    *readPipe = hostwin::InsertHandle(std::make_shared<hostwin::PipeEnd>(pipe, false));
    *writePipe = hostwin::InsertHandle(std::make_shared<hostwin::PipeEnd>(pipe, true));
    // Both ends get the same inherit flag from the one attributes record.
    const DWORD flags = attributes && attributes->bInheritHandle ? HANDLE_FLAG_INHERIT : 0;
    hostwin::SetHandleFlags(*readPipe, flags);
    hostwin::SetHandleFlags(*writePipe, flags);
    return TRUE;
}
