#pragma once
// An open file of the simulated Mac (what the system calls an open file description): a regular
// file, a folder, a device under /dev or one end of a pipe or of a named pipe (a FIFO). Descriptors
// of processes share them (host/sim/MacProcesses.h); the last descriptor's close ends them.
//
// Results follow the system calls: a count, or a negative errno value.
#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "host/sim/MacDisk.h"

namespace sim {

class MacPipeEnd;

class MacOpenFile {
public:
    // `flags` as open(2) had them: the access mode and the status flags O_APPEND and O_NONBLOCK.
    explicit MacOpenFile(int flags) : accessMode_(flags & O_ACCMODE), status_(flags & kStatusFlags) {}
    virtual ~MacOpenFile() = default;
    MacOpenFile(const MacOpenFile&) = delete;
    MacOpenFile& operator=(const MacOpenFile&) = delete;

    static constexpr int kStatusFlags = O_APPEND | O_NONBLOCK;

    bool CanRead() const { return accessMode_ != O_WRONLY; }
    bool CanWrite() const { return accessMode_ != O_RDONLY; }
    // fcntl's F_GETFL and F_SETFL. Only O_NONBLOCK changes: it makes a pipe's read or write that
    // would wait fail with EAGAIN instead, and does nothing to files, as on the platform.
    int StatusFlags() const { return accessMode_ | status_.load(); }
    void SetNonBlocking(bool on) { status_ = on ? (status_.load() | O_NONBLOCK) : (status_.load() & ~O_NONBLOCK); }
    bool NonBlocking() const { return (status_.load() & O_NONBLOCK) != 0; }
    // False where O_NONBLOCK is not kept (sockets, event queues): F_SETFL refuses to set it there.
    virtual bool KeepsNonBlocking() const { return true; }

    // Pipes block; they are read and written through MacProcesses, which waits for them.
    virtual MacPipeEnd* AsPipe() { return nullptr; }

    virtual int64_t Read(void*, size_t) { return -EBADF; }
    virtual int64_t Write(const void*, size_t) { return -EBADF; }
    virtual int64_t Seek(int64_t, int) { return -ESPIPE; }
    virtual int Stat(MacNode& node) const = 0;
    virtual int ChangeMode(uint32_t, const MacCredentials&) { return EINVAL; }
    // chown(2) of the open node; a value of -1 (as uint32_t) keeps that id.
    virtual int ChangeOwner(uint32_t, uint32_t, const MacCredentials&) { return EINVAL; }
    // Where the open node is on the host now (it follows renames), for calls relative to an open
    // folder; nothing for pipes and devices.
    virtual std::optional<std::filesystem::path> HostPath() const { return std::nullopt; }

private:
    const int accessMode_;
    std::atomic<int> status_;
};

}  // namespace sim
