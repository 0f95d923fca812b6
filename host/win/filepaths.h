#pragma once
// What the file areas of the Windows stand-in share (files, listing, shell operations, version
// resources): path resolution against the simulated disk, attributes and file times of host
// files, and the table of open files that enforces share modes. Not a Windows interface.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/types.h"

namespace hostwin {

// The current machine's full path for a wide path text, taken against the current folder. On a
// path the system would refuse, sets the last error (ERROR_INVALID_NAME, ERROR_PATH_NOT_FOUND,
// ERROR_BAD_NETPATH) and gives nothing. The first use on a machine creates its standard folders.
std::optional<sim::ResolvedPath> ResolveWide(LPCWSTR path);

// ERROR_FILE_NOT_FOUND when the folder that would hold `host` exists, else ERROR_PATH_NOT_FOUND.
DWORD NotFoundError(const std::filesystem::path& host);
// A system error code for an errno value of a failed host call.
DWORD ErrorFromErrno(int error, const std::filesystem::path& host);

// The attributes the system would report for an existing host file or folder; nothing when it
// does not exist.
std::optional<DWORD> HostAttributes(const std::filesystem::path& host, bool isDriveRoot = false);

// The simulated UTC time, and file times of host files (100-ns ticks since 1601).
uint64_t NowFileTime();
uint64_t HostWriteTime(const std::filesystem::path& host);
uint64_t HostCreationTime(const std::filesystem::path& host);
void SetHostWriteTime(const std::filesystem::path& host, uint64_t fileTime);
inline FILETIME ToFILETIME(uint64_t ticks) {
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}
inline uint64_t FromFILETIME(const FILETIME& ft) {
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Open files of the current machine, for share-mode checks.
struct OpenFile {
    std::string key;   // the host path of what is open, junctions on the way followed
    DWORD access = 0;  // normalised: GENERIC_READ, GENERIC_WRITE, DELETE bits
    DWORD share = 0;
};
class OpenFiles {
public:
    // Whether a new open with `access` and `share` is compatible with the opens already there.
    bool Compatible(const std::filesystem::path& host, DWORD access, DWORD share) const;
    std::shared_ptr<OpenFile> Add(const std::filesystem::path& host, DWORD access, DWORD share);
    void Remove(const std::shared_ptr<OpenFile>& entry);
    // Whether any open of the file or of a file below the folder exists.
    bool AnyOpenUnder(const std::filesystem::path& host) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<OpenFile>> entries_;
};
// The table of the current machine; file objects keep it alive while they are open.
std::shared_ptr<OpenFiles> CurrentOpenFiles();

// The host path and the access of an open file or folder handle; false for any other handle.
bool OpenFileFacts(HANDLE handle, std::filesystem::path* host, DWORD* access);

}  // namespace hostwin
