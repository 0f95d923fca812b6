#pragma once
// An open file of the simulated Mac (what the system calls an open file description): a regular
// file, a folder, a device under /dev or one end of a pipe. Descriptors of processes share them
// (host/sim/MacProcesses.h); the last descriptor's close ends them.
//
// Results follow the system calls: a count, or a negative errno value.
#include <fcntl.h>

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
    explicit MacOpenFile(int accessMode) : accessMode_(accessMode & O_ACCMODE) {}
    virtual ~MacOpenFile() = default;
    MacOpenFile(const MacOpenFile&) = delete;
    MacOpenFile& operator=(const MacOpenFile&) = delete;

    bool CanRead() const { return accessMode_ != O_WRONLY; }
    bool CanWrite() const { return accessMode_ != O_RDONLY; }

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
    int accessMode_;
};

}  // namespace sim
