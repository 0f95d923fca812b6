/*
 * Implements the Windows file calls over host files of the simulated machine's disk: opening,
 * reading, writing, seeking, sizes, times, attributes, folders, deleting, copying, moving, path
 * queries and temporary names. A path call resolves with ResolveWide, then checks existence, the
 * administrators-only rule, read-only attributes, share modes in the open-file table and running
 * images. It then acts on the host and updates the disk's records of attributes, creation times
 * and owners. CreateFileW wraps a host descriptor in a FileObject holding its table entry; handle
 * calls find it with LookupFile, and its destructor closes the descriptor and drops the entry.
 * Most calls return failure at once when Injected reports true for their name.
 */
#include "host/win/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

#include "host/sim/PendingDeletions.h"
#include "host/win/devio.h"
#include "host/win/filepaths.h"
#include "host/win/files.images.h"
#include "host/win/files.reparse.h"
#include "host/win/handles.h"
#include "host/win/inject.h"
#include "host/win/pipes.h"
#include "host/win/security.h"
#include "host/win/wide.h"

namespace hostwin {

namespace fs = std::filesystem;

namespace {

// The access bits that let a handle write or read, matching the two halves of Normalise.
constexpr DWORD kWriteAccess = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr DWORD kReadAccess = GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE | FILE_READ_DATA;
// Only these bits are kept from CreateFileW flags and SetFileAttributesW values; any other
// attribute bit is dropped.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | 0x1000 | 0x2000;

// An open file or folder.
class FileObject : public KernelObject {
public:
    FileObject(int fd, fs::path host, DWORD access, bool directory, bool deleteOnClose,
               std::shared_ptr<OpenFiles> table, std::shared_ptr<OpenFile> entry, bool link = false)
        : fd(fd), host(std::move(host)), access(access), directory(directory), deleteOnClose(deleteOnClose),
          link(link), table_(std::move(table)), entry_(std::move(entry)) {}
    // Runs when the last reference to the object goes. The descriptor is closed and the share
    // entry dropped before a delete-on-close file is removed, and removal errors are ignored.
    ~FileObject() override {
        ::close(fd);
        table_->Remove(entry_);
        if (deleteOnClose) {
            std::error_code ignored;
            fs::remove(host, ignored);
        }
    }

    // Folders never read or write through the handle, whatever access they were opened with.
    bool CanRead() const { return (access & kReadAccess) != 0 && !directory; }
    bool CanWrite() const { return (access & kWriteAccess) != 0 && !directory; }

    const int fd;
    const fs::path host;
    // Kept as the caller gave it, not normalised, so WriteFile can still tell append-only rights
    // from plain write rights.
    const DWORD access;
    const bool directory;
    const bool deleteOnClose;
    const bool link;  // a junction opened as itself (FILE_FLAG_OPEN_REPARSE_POINT)

    // What the descriptor reaches now, whatever path it was opened by (the opened path when that
    // cannot be told).
    fs::path RealPath() const {
        std::error_code error;
        // Linux's /proc/self/fd link reads as the descriptor's current target and gains a "
        // (deleted)" suffix once the file is unlinked; then the opened path is used.
        fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
        return error || real.empty() || real.native().find(" (deleted)") != std::string::npos ? host : real;
    }

private:
    // Holding the table keeps it alive until every open object has removed its entry.
    std::shared_ptr<OpenFiles> table_;
    std::shared_ptr<OpenFile> entry_;
};

std::shared_ptr<FileObject> LookupFile(HANDLE handle) {
    auto file = LookupHandleAs<FileObject>(handle);
    if (!file) SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

bool IsDirectory(const fs::path& host) {
    std::error_code error;
    return fs::is_directory(host, error);
}

bool Exists(const fs::path& host) {
    std::error_code error;
    return fs::exists(host, error);
}

// A drive root's machine path is exactly three characters, such as C:\.
bool IsDriveRoot(const sim::ResolvedPath& path) { return path.machine.size() == 3; }

DWORD AttributesOf(const sim::ResolvedPath& path) {
    return HostAttributes(path.host, IsDriveRoot(path)).value_or(INVALID_FILE_ATTRIBUTES);
}

// Sets the error and gives false, so each check can return FilesFail(code) in one line.
bool FilesFail(DWORD error) {
    SetLastError(error);
    return false;
}

// Whether the caller may make, remove or rename entries of a folder, and change a file or folder
// itself: inside a folder made administrators-only (security.h), only an elevated administrator.
bool MayChangeEntriesOf(const fs::path& folder) {
    return CallerIsElevatedAdministrator() || !sim::Machine::Current().disk().InAdministratorsOnlyTree(folder);
}
// The same administrators-only rule as for a folder's entries, applied to the path itself.
bool MayChange(const fs::path& host) { return MayChangeEntriesOf(host); }

// -1 when fstat fails.
int64_t FileSizeOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return -1;
    return info.st_size;
}

// A file copy with the system's rules: the source readable by share mode, the target not a
// read-only or open file; the copy keeps the attributes and the last-write time.
bool CopyOneFile(const sim::ResolvedPath& from, const sim::ResolvedPath& to, bool failIfExists) {
    // Checks run in this order: missing source, source a folder, source open without read sharing,
    // missing target folder, protected target folder. An existing target then meets the
    // fail-if-exists flag and the folder, read-only or hidden tests. The read test passes share
    // FILE_SHARE_READ, so a source open for writing blocks the copy.
    sim::Disk& disk = sim::Machine::Current().disk();
    auto open = CurrentOpenFiles();
    if (!Exists(from.host)) return FilesFail(NotFoundError(from.host));
    if (IsDirectory(from.host)) return FilesFail(ERROR_ACCESS_DENIED);
    if (!open->Compatible(from.host, GENERIC_READ, FILE_SHARE_READ)) return FilesFail(ERROR_SHARING_VIOLATION);
    if (!IsDirectory(to.host.parent_path())) return FilesFail(ERROR_PATH_NOT_FOUND);
    if (!MayChangeEntriesOf(to.host.parent_path())) return FilesFail(ERROR_ACCESS_DENIED);
    if (Exists(to.host)) {
        if (failIfExists) return FilesFail(ERROR_FILE_EXISTS);
        if (IsDirectory(to.host)) return FilesFail(ERROR_ACCESS_DENIED);
        DWORD existing = AttributesOf(to);
        if (existing & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)) return FilesFail(ERROR_ACCESS_DENIED);
        // Share 0 means any existing open of the target holding read, write or delete rights
        // blocks replacing it.
        if (!open->Compatible(to.host, GENERIC_WRITE, 0)) return FilesFail(ERROR_SHARING_VIOLATION);
    }
    std::error_code error;
    fs::copy_file(from.host, to.host, fs::copy_options::overwrite_existing, error);
    if (error) return FilesFail(ErrorFromErrno(error.value(), to.host));
    DWORD attributes = AttributesOf(from);
    // A source reporting FILE_ATTRIBUTE_NORMAL is stored as no attributes, and the copy always
    // gains the archive bit: a read-only source gives a read-only, archive copy.
    disk.SetAttributes(to.host, (attributes == FILE_ATTRIBUTE_NORMAL ? 0 : attributes) | FILE_ATTRIBUTE_ARCHIVE);
    // The copy is a new file, so its creation time is now while its write time is the source's.
    disk.SetCreationTime(to.host, NowFileTime());
    SetHostWriteTime(to.host, HostWriteTime(from.host));
    if (CallerIsElevatedAdministrator()) disk.SetAdministratorsOwner(to.host);
    return true;
}

// The machine path of a host path as the disk resolves it (links followed), against each drive's
// folder resolved the same way; empty outside every drive.
std::string RealMachinePath(const fs::path& real) {
    // Drive folders are canonicalised so they compare with the already followed path. With drive C
    // at /srv/c, the path /srv/c/a/b gives C:\a\b. The path /srv/c itself gives the relative ".",
    // which is skipped, leaving C: that then gets a trailing backslash.
    sim::Disk& disk = sim::Machine::Current().disk();
    for (char letter : disk.Drives()) {
        std::error_code error;
        const fs::path base = fs::canonical(*disk.DriveFolder(letter), error);
        if (error) continue;
        const fs::path rest = real.lexically_relative(base);
        // Outside this drive, the relative form is empty or starts with "..".
        if (rest.empty() || *rest.begin() == "..") continue;
        std::string machine = std::string(1, letter) + ":";
        for (const fs::path& part : rest)
            if (part != ".") machine += "\\" + part.string();
        return machine.size() == 2 ? machine + "\\" : machine;
    }
    return {};
}

}  // namespace

// Fills only the outputs given; the path is the one the descriptor reaches now.
bool OpenFileFacts(HANDLE handle, fs::path* host, DWORD* access) {
    auto file = LookupHandleAs<FileObject>(handle);
    if (!file) return false;
    if (host) *host = file->RealPath();
    if (access) *access = file->access;
    return true;
}

std::optional<OpenFileView> ViewOpenFile(HANDLE handle) {
    auto file = LookupHandleAs<FileObject>(handle);
    if (!file) return std::nullopt;
    return OpenFileView{file->RealPath(), file->access, file->directory, file->link};
}

}  // namespace hostwin

using namespace hostwin;

// Only the normalised DOS form is supported, and any other flag combination is an invalid
// parameter. The handle is checked before the injected failure. A target outside every drive, or a
// link that cannot be read, gives ERROR_PATH_NOT_FOUND; success yields text such as \\?\C:\a\b.
DWORD GetFinalPathNameByHandleW(HANDLE handle, LPWSTR buffer, DWORD bufferLength, DWORD flags) {
    auto file = LookupFile(handle);
    if (!file) return 0;
    if (Injected("GetFinalPathNameByHandleW")) return 0;
    if (flags != (FILE_NAME_NORMALIZED | VOLUME_NAME_DOS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // What the descriptor reaches now, whatever path it was opened by.
    std::error_code error;
    const fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(file->fd), error);
    const std::string machine = error ? std::string() : RealMachinePath(real);
    if (machine.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    return CopyOutWide(u"\\\\?\\" + FromUtf8(machine), buffer, bufferLength);
}

// Tests run in this order: device names, path resolution, disposition range, the folder or
// junction branch, trailing separator, missing file or folder, CREATE_NEW on an existing file, the
// administrators-only rule, then the read-only, hidden or system, share-mode and running-image
// rules. Only after all of them is the host file opened and its records set.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD disposition, DWORD flags, HANDLE) {
    if (Injected("CreateFileW")) return INVALID_HANDLE_VALUE;
    // "\\.\NAME" names a device, not a file.
    if (std::u16string_view name = WideView(fileName); name.substr(0, 4) == u"\\\\.\\")
        return OpenDevice(name.substr(4), desiredAccess, shareMode);
    auto path = ResolveWide(fileName);
    if (!path) return INVALID_HANDLE_VALUE;
    // CREATE_NEW through TRUNCATE_EXISTING are contiguous values; anything outside is rejected.
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    sim::Disk& disk = sim::Machine::Current().disk();
    const fs::path& host = path->host;
    const bool exists = Exists(host);
    const bool wantsWrite = (desiredAccess & kWriteAccess) != 0;
    const bool wantsRead = (desiredAccess & kReadAccess) != 0;
    auto open = CurrentOpenFiles();

    // A junction at the end of the path, opened as itself.
    struct stat linkInfo {};
    // Only a last path part that is itself a link counts; without the flag, a link to a folder
    // opens as that folder.
    const bool openLink = (flags & FILE_FLAG_OPEN_REPARSE_POINT) && ::lstat(host.c_str(), &linkInfo) == 0 &&
                          S_ISLNK(linkInfo.st_mode);
    if (openLink || (exists && IsDirectory(host))) {
        // Folders open only with backup semantics, for their metadata or, where the caller may change
        // the folder, to change it (a junction is changed as an entry of the folder it lies in).
        const bool mayChange = openLink ? MayChangeEntriesOf(host.parent_path()) : MayChange(host);
        // Refused without FILE_FLAG_BACKUP_SEMANTICS, with a disposition that would create, or
        // with write access where changing is not allowed.
        if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || (disposition != OPEN_EXISTING && disposition != OPEN_ALWAYS) ||
            (wantsWrite && !mayChange)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        // O_PATH with O_NOFOLLOW gives a descriptor for the link itself, usable for stat but not
        // for reading.
        const int fd = openLink ? ::open(host.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)
                                : ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            SetLastError(ErrorFromErrno(errno, host));
            return INVALID_HANDLE_VALUE;
        }
        // Sharing belongs to the folder reached (or the junction itself), not to the path as written.
        auto entry = open->Add(openLink ? host : disk.Reached(host), desiredAccess, shareMode);
        // A folder is never created here, so OPEN_ALWAYS always reports that it already existed.
        SetLastError(disposition == OPEN_ALWAYS ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return InsertHandle(std::make_shared<FileObject>(fd, host, desiredAccess, true, false, open, entry, openLink));
    }
    // A trailing separator on anything but a folder is refused: ERROR_INVALID_NAME when the file
    // exists, ERROR_PATH_NOT_FOUND when not.
    if (path->trailingSeparator) {
        SetLastError(exists ? ERROR_INVALID_NAME : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (!exists && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) {
        SetLastError(NotFoundError(host));
        return INVALID_HANDLE_VALUE;
    }
    if (!exists && !IsDirectory(host.parent_path())) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (exists && disposition == CREATE_NEW) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
    }
    // True only for an existing file opened with CREATE_ALWAYS or TRUNCATE_EXISTING.
    const bool truncate = exists && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
    // For an existing file, only writing or truncating needs the right to change it; for a new
    // file, the right to change the folder's entries.
    if (exists ? (wantsWrite || truncate) && !MayChange(host) : !MayChangeEntriesOf(host.parent_path())) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (exists) {
        DWORD attributes = AttributesOf(*path);
        if ((wantsWrite || truncate) && (attributes & FILE_ATTRIBUTE_READONLY)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        // Replacing a hidden or system file must name those attributes again.
        DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        // Example: CREATE_ALWAYS over a hidden file with flags lacking FILE_ATTRIBUTE_HIDDEN fails
        // with access denied.
        if (disposition == CREATE_ALWAYS && (flags & kept) != kept) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        // Truncating counts as writing for share checks even when only reading was asked; a
        // running image can be neither written nor truncated.
        if (!open->Compatible(host, desiredAccess | (truncate ? GENERIC_WRITE : 0), shareMode) ||
            ((wantsWrite || truncate) && IsRunningImage(host))) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
    }

    // O_EXCL makes a file created meanwhile fail rather than be opened. POSIX leaves O_TRUNC with
    // O_RDONLY unspecified, so a truncate without write access opens read-write.
    int mode = wantsWrite ? (wantsRead ? O_RDWR : O_WRONLY) : O_RDONLY;
    if (!exists) mode |= O_CREAT | O_EXCL;
    if (truncate) {
        if (!wantsWrite) mode = (mode & ~O_ACCMODE) | O_RDWR;
        mode |= O_TRUNC;
    }
    // New files get host mode 0644, less the umask.
    int fd = ::open(host.c_str(), mode | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno, host));
        return INVALID_HANDLE_VALUE;
    }
    uint64_t now = NowFileTime();
    // New files and CREATE_ALWAYS replacements get the flags' settable bits plus archive, while
    // OPEN_EXISTING keeps the stored attributes.
    if (!exists || disposition == CREATE_ALWAYS) {
        disk.SetAttributes(host, (flags & kSettableAttributes) | FILE_ATTRIBUTE_ARCHIVE);
        if (!exists) disk.SetCreationTime(host, now);
    }
    if (!exists && CallerIsElevatedAdministrator()) disk.SetAdministratorsOwner(host);
    // The write time moves to now only when the content was created or emptied.
    if (!exists || truncate) SetHostWriteTime(host, now);
    auto entry = open->Add(host, desiredAccess, shareMode);
    auto object = std::make_shared<FileObject>(fd, host, desiredAccess, false, (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0,
                                               open, entry);
    // CREATE_ALWAYS or OPEN_ALWAYS on an existing file succeeds with ERROR_ALREADY_EXISTS as last
    // error; other successes clear it.
    SetLastError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                        : ERROR_SUCCESS);
    return InsertHandle(object);
}

// Stream handles are tried first and read by their own object. Only synchronous reads are
// supported, and a null buffer is allowed only for zero bytes. The loop retries after EINTR and
// stops at end of file: a 100-byte request 30 bytes before the end returns TRUE with 30.
BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytesToRead, DWORD* bytesRead, OVERLAPPED* overlapped) {
    if (bytesRead) *bytesRead = 0;
    if (auto stream = LookupHandleAs<StreamObject>(handle)) {
        if (overlapped || (!buffer && bytesToRead)) return FilesFail(ERROR_INVALID_PARAMETER);
        return stream->Read(buffer, bytesToRead, bytesRead);
    }
    auto file = LookupFile(handle);
    if (!file) return FALSE;
    if (overlapped || (!buffer && bytesToRead)) return FilesFail(ERROR_INVALID_PARAMETER);
    if (!file->CanRead()) return FilesFail(ERROR_ACCESS_DENIED);
    if (Injected("ReadFile")) return FALSE;
    DWORD total = 0;
    while (total < bytesToRead) {
        ssize_t n = ::read(file->fd, static_cast<char*>(buffer) + total, bytesToRead - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            return FilesFail(ERROR_READ_FAULT);
        }
        if (n == 0) break;  // the end of the file: success with fewer bytes
        total += static_cast<DWORD>(n);
    }
    if (bytesRead) *bytesRead = total;
    return TRUE;
}

// Same parameter rules as ReadFile. A failed write still reports the bytes written before it, and
// ENOSPC becomes ERROR_DISK_FULL. After success, the write time is set from the simulated clock.
BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytesToWrite, DWORD* bytesWritten, OVERLAPPED* overlapped) {
    if (bytesWritten) *bytesWritten = 0;
    if (auto stream = LookupHandleAs<StreamObject>(handle)) {
        if (overlapped || (!buffer && bytesToWrite)) return FilesFail(ERROR_INVALID_PARAMETER);
        return stream->Write(buffer, bytesToWrite, bytesWritten);
    }
    auto file = LookupFile(handle);
    if (!file) return FALSE;
    if (overlapped || (!buffer && bytesToWrite)) return FilesFail(ERROR_INVALID_PARAMETER);
    if (!file->CanWrite()) return FilesFail(ERROR_ACCESS_DENIED);
    if (Injected("WriteFile")) return FALSE;
    // Append rights without plain write rights move the position to the end before each write.
    if ((file->access & FILE_APPEND_DATA) && !(file->access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA)))
        ::lseek(file->fd, 0, SEEK_END);
    DWORD total = 0;
    while (total < bytesToWrite) {
        ssize_t n = ::write(file->fd, static_cast<const char*>(buffer) + total, bytesToWrite - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (bytesWritten) *bytesWritten = total;
            return FilesFail(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
        }
        total += static_cast<DWORD>(n);
    }
    if (bytesWritten) *bytesWritten = total;
    SetHostWriteTime(file->host, NowFileTime());
    return TRUE;
}

// The target is checked before seeking: moving -10 from position 5 fails with ERROR_NEGATIVE_SEEK
// and leaves the position unchanged. Folders have no position.
BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method) {
    auto file = LookupFile(handle);
    if (!file) return FALSE;
    if (file->directory) return FilesFail(ERROR_INVALID_FUNCTION);
    int64_t base = 0;
    if (method == FILE_CURRENT)
        base = ::lseek(file->fd, 0, SEEK_CUR);
    else if (method == FILE_END)
        base = FileSizeOf(file->fd);
    else if (method != FILE_BEGIN)
        return FilesFail(ERROR_INVALID_PARAMETER);
    int64_t target = base + distance.QuadPart;
    if (target < 0) return FilesFail(ERROR_NEGATIVE_SEEK);
    if (::lseek(file->fd, target, SEEK_SET) < 0) return FilesFail(ERROR_INVALID_PARAMETER);
    if (newPosition) newPosition->QuadPart = target;
    return TRUE;
}

// With distanceHigh, the two halves form one signed 64-bit move: high 1 and low 0 give
// 0x100000000. Without it, the 32-bit distance is sign-extended.
DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
    LARGE_INTEGER move{};
    move.QuadPart = distanceHigh ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                                         static_cast<uint32_t>(distance))
                                 : distance;
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(handle, move, &position, method)) return INVALID_SET_FILE_POINTER;
    // Without a high half, a position above 0xFFFFFFFE cannot be told from failure, so it is
    // refused.
    if (!distanceHigh && position.QuadPart > 0xFFFFFFFELL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh) *distanceHigh = static_cast<LONG>(position.QuadPart >> 32);
    SetLastError(ERROR_SUCCESS);  // callers tell a position of 0xFFFFFFFF from a failure by this
    return static_cast<DWORD>(position.QuadPart & 0xFFFFFFFF);
}

BOOL GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size) {
    auto file = LookupFile(handle);
    if (!file) return FALSE;
    if (!size) return FilesFail(ERROR_INVALID_PARAMETER);
    if (Injected("GetFileSizeEx")) return FALSE;
    int64_t bytes = file->directory ? 0 : FileSizeOf(file->fd);
    if (bytes < 0) return FilesFail(ERROR_GEN_FAILURE);
    size->QuadPart = bytes;
    return TRUE;
}

// Folders report size 0. The last error is cleared so a low half of 0xFFFFFFFF can be told from
// INVALID_FILE_SIZE.
DWORD GetFileSize(HANDLE handle, DWORD* sizeHigh) {
    auto file = LookupFile(handle);
    if (!file) return INVALID_FILE_SIZE;
    if (Injected("GetFileSize")) return INVALID_FILE_SIZE;
    int64_t bytes = file->directory ? 0 : FileSizeOf(file->fd);
    if (bytes < 0) {
        SetLastError(ERROR_GEN_FAILURE);
        return INVALID_FILE_SIZE;
    }
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(static_cast<uint64_t>(bytes) >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(bytes & 0xFFFFFFFF);
}

// Cuts or extends the file at the current position; any failure reports ERROR_DISK_FULL.
BOOL SetEndOfFile(HANDLE handle) {
    auto file = LookupFile(handle);
    if (!file) return FALSE;
    if (!file->CanWrite()) return FilesFail(ERROR_ACCESS_DENIED);
    if (Injected("SetEndOfFile")) return FALSE;
    off_t position = ::lseek(file->fd, 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(file->fd, position) != 0) return FilesFail(ERROR_DISK_FULL);
    SetHostWriteTime(file->host, NowFileTime());
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
    auto file = LookupFile(handle);
    if (!file) return FALSE;
    // Write access is still required, though nothing remains to flush.
    if (!file->CanWrite()) return FilesFail(ERROR_ACCESS_DENIED);
    if (Injected("FlushFileBuffers")) return FALSE;
    return TRUE;  // writes reach the host file at once
}

// Uses the opened path; the access time is reported equal to the last-write time.
BOOL GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
    auto file = LookupFile(handle);
    if (!file) return FALSE;
    if (Injected("GetFileTime")) return FALSE;
    uint64_t written = HostWriteTime(file->host);
    if (creation) *creation = ToFILETIME(HostCreationTime(file->host));
    if (lastAccess) *lastAccess = ToFILETIME(written);
    if (lastWrite) *lastWrite = ToFILETIME(written);
    return TRUE;
}

// A handle opened on a junction itself stats as the link and reads as a folder reparse point.
// Other handles use the followed path's attributes, with the reparse bit cleared for folders. The
// volume serial is the drive letter's character code, 0 outside every drive, and the file index is
// the host inode, so two handles to one file match.
BOOL GetFileInformationByHandle(HANDLE handle, BY_HANDLE_FILE_INFORMATION* information) {
    auto file = LookupFile(handle);
    if (!file) return FALSE;
    if (!information) return FilesFail(ERROR_INVALID_PARAMETER);
    if (Injected("GetFileInformationByHandle")) return FALSE;
    struct stat info {};
    if (::fstat(file->fd, &info) != 0) return FilesFail(ERROR_GEN_FAILURE);
    const fs::path real = file->RealPath();
    const std::string machine = RealMachinePath(real);
    DWORD attributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    if (!S_ISLNK(info.st_mode)) {
        attributes = HostAttributes(real, machine.size() == 3).value_or(S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY
                                                                                               : FILE_ATTRIBUTE_NORMAL);
        // The folder itself: a junction that took the place of its path since does not count.
        attributes &= S_ISDIR(info.st_mode) ? ~FILE_ATTRIBUTE_REPARSE_POINT : ~0u;
    }
    const uint64_t size = S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
    *information = BY_HANDLE_FILE_INFORMATION{};
    information->dwFileAttributes = attributes;
    information->ftCreationTime = ToFILETIME(HostCreationTime(real));
    information->ftLastAccessTime = information->ftLastWriteTime = ToFILETIME(HostWriteTime(real));
    information->dwVolumeSerialNumber = machine.empty() ? 0 : static_cast<DWORD>(machine[0]);
    information->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    information->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    information->nNumberOfLinks = static_cast<DWORD>(info.st_nlink);
    information->nFileIndexHigh = static_cast<DWORD>(static_cast<uint64_t>(info.st_ino) >> 32);
    information->nFileIndexLow = static_cast<DWORD>(info.st_ino & 0xFFFFFFFF);
    return TRUE;
}

// Needs write data access or FILE_WRITE_ATTRIBUTES. The creation time goes to the disk's records
// and the write time to the host; the access time argument is ignored.
BOOL SetFileTime(HANDLE handle, const FILETIME* creation, const FILETIME*, const FILETIME* lastWrite) {
    auto file = LookupFile(handle);
    if (!file) return FALSE;
    if (!file->CanWrite() && !(file->access & FILE_WRITE_ATTRIBUTES)) return FilesFail(ERROR_ACCESS_DENIED);
    if (Injected("SetFileTime")) return FALSE;
    if (creation) sim::Machine::Current().disk().SetCreationTime(file->host, FromFILETIME(*creation));
    if (lastWrite) SetHostWriteTime(file->host, FromFILETIME(*lastWrite));
    return TRUE;
}

// A missing entry sets ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND by whether its folder exists;
// a trailing separator on a file gives ERROR_INVALID_NAME.
DWORD GetFileAttributesW(LPCWSTR fileName) {
    if (Injected("GetFileAttributesW")) return INVALID_FILE_ATTRIBUTES;
    auto path = ResolveWide(fileName);
    if (!path) return INVALID_FILE_ATTRIBUTES;
    DWORD attributes = AttributesOf(*path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        SetLastError(NotFoundError(path->host));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (path->trailingSeparator && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_FILE_ATTRIBUTES;
    }
    return attributes;
}

// Built on GetFileAttributesW and so shares its errors. The path is resolved again for size and
// times, and folders report size 0.
BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
    if (level != GetFileExInfoStandard || !information) return FilesFail(ERROR_INVALID_PARAMETER);
    DWORD attributes = GetFileAttributesW(fileName);
    if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
    auto path = ResolveWide(fileName);
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
    uint64_t size = 0;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        std::error_code error;
        size = fs::file_size(path->host, error);
    }
    data->dwFileAttributes = attributes;
    data->ftCreationTime = ToFILETIME(HostCreationTime(path->host));
    data->ftLastAccessTime = data->ftLastWriteTime = ToFILETIME(HostWriteTime(path->host));
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes) {
    if (Injected("SetFileAttributesW")) return FALSE;
    auto path = ResolveWide(fileName);
    if (!path) return FALSE;
    if (!Exists(path->host)) return FilesFail(NotFoundError(path->host));
    if (!MayChange(path->host)) return FilesFail(ERROR_ACCESS_DENIED);
    // FILE_ATTRIBUTE_NORMAL stores 0, which HostAttributes reads back as normal. Other values keep
    // only settable bits: READONLY | DIRECTORY stores READONLY.
    DWORD stored = attributes == FILE_ATTRIBUTE_NORMAL ? 0 : attributes & kSettableAttributes;
    sim::Machine::Current().disk().SetAttributes(path->host, stored);
    return TRUE;
}

// The owner check comes before mkdir, so a refused call leaves no folder behind.
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES security) {
    if (Injected("CreateDirectoryW")) return FALSE;
    auto path = ResolveWide(pathName);
    if (!path) return FALSE;
    if (Exists(path->host)) return FilesFail(ERROR_ALREADY_EXISTS);
    if (!IsDirectory(path->host.parent_path())) return FilesFail(ERROR_PATH_NOT_FOUND);
    if (!MayChangeEntriesOf(path->host.parent_path())) return FilesFail(ERROR_ACCESS_DENIED);
    // Only an elevated administrator's token may name the administrators as owner.
    const bool elevated = CallerIsElevatedAdministrator();
    if (security && NamesAdministratorsAsOwner(security->lpSecurityDescriptor) && !elevated)
        return FilesFail(ERROR_INVALID_OWNER);
    if (::mkdir(path->host.c_str(), 0755) != 0) return FilesFail(ErrorFromErrno(errno, path->host));
    uint64_t now = NowFileTime();
    // An administrators-only descriptor marks the new folder, and MayChangeEntriesOf then limits
    // changes inside it.
    if (security && IsAdministratorsOnlyDescriptor(security->lpSecurityDescriptor))
        sim::Machine::Current().disk().SetAdministratorsOnly(path->host);
    if (elevated) sim::Machine::Current().disk().SetAdministratorsOwner(path->host);
    sim::Machine::Current().disk().SetCreationTime(path->host, now);
    SetHostWriteTime(path->host, now);
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR pathName) {
    if (Injected("RemoveDirectoryW")) return FALSE;
    auto path = ResolveWide(pathName);
    if (!path) return FALSE;
    if (!Exists(path->host)) return FilesFail(NotFoundError(path->host));
    if (!IsDirectory(path->host)) return FilesFail(ERROR_DIRECTORY);
    // A drive root or read-only folder is refused, as is any folder with an open handle or running
    // image anywhere below it.
    if (IsDriveRoot(*path) || (AttributesOf(*path) & FILE_ATTRIBUTE_READONLY)) return FilesFail(ERROR_ACCESS_DENIED);
    if (!MayChangeEntriesOf(path->host.parent_path())) return FilesFail(ERROR_ACCESS_DENIED);
    if (CurrentOpenFiles()->AnyOpenUnder(path->host) || AnyRunningImageUnder(path->host))
        return FilesFail(ERROR_SHARING_VIOLATION);
    // A junction goes as a link; the folder it leads to stays.
    const bool junction = AttributesOf(*path) & FILE_ATTRIBUTE_REPARSE_POINT;
    // rmdir fails on a non-empty folder, which ErrorFromErrno turns into ERROR_DIR_NOT_EMPTY.
    if ((junction ? ::unlink(path->host.c_str()) : ::rmdir(path->host.c_str())) != 0)
        return FilesFail(ErrorFromErrno(errno, path->host));
    sim::Machine::Current().disk().Forget(path->host);
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName) {
    if (Injected("DeleteFileW")) return FALSE;
    auto path = ResolveWide(fileName);
    if (!path) return FALSE;
    if (!Exists(path->host)) return FilesFail(NotFoundError(path->host));
    if (IsDirectory(path->host)) return FilesFail(ERROR_ACCESS_DENIED);
    if (AttributesOf(*path) & FILE_ATTRIBUTE_READONLY) return FilesFail(ERROR_ACCESS_DENIED);
    if (!MayChangeEntriesOf(path->host.parent_path())) return FilesFail(ERROR_ACCESS_DENIED);
    // Asking DELETE while sharing everything fails exactly when some open of the file lacks
    // FILE_SHARE_DELETE.
    if (!CurrentOpenFiles()->Compatible(path->host, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
        return FilesFail(ERROR_SHARING_VIOLATION);
    // A running image is refused with access denied rather than a sharing violation.
    if (IsRunningImage(path->host)) return FilesFail(ERROR_ACCESS_DENIED);
    if (::unlink(path->host.c_str()) != 0) return FilesFail(ErrorFromErrno(errno, path->host));
    sim::Machine::Current().disk().Forget(path->host);
    return TRUE;
}

// Both paths are resolved before copying, so a bad target name changes nothing.
BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists) {
    if (Injected("CopyFileW")) return FALSE;
    auto from = ResolveWide(existingFileName);
    if (!from) return FALSE;
    auto to = ResolveWide(newFileName);
    if (!to) return FALSE;
    return CopyOneFile(*from, *to, failIfExists != FALSE) ? TRUE : FALSE;
}

namespace {

// The system keeps delayed operations in the local machine's settings, which only an (elevated)
// administrator may change.
BOOL ScheduleDeletionAtReboot(const sim::ResolvedPath& path, LPCWSTR newFileName, DWORD flags) {
    // Only deletion can be scheduled, so a new name or MOVEFILE_COPY_ALLOWED is refused. The
    // caller must be an administrator, and also elevated where IsVistaOrLater holds; the machine
    // path is recorded in PendingDeletions.
    if (newFileName || (flags & MOVEFILE_COPY_ALLOWED)) return FilesFail(ERROR_INVALID_PARAMETER);
    sim::Machine& machine = sim::Machine::Current();
    if (!machine.user.isAdministrator || (machine.os.IsVistaOrLater() && !machine.user.isElevated))
        return FilesFail(ERROR_ACCESS_DENIED);
    machine.State<sim::PendingDeletions>().Add(path.machine);
    return TRUE;
}

}  // namespace

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags) {
    if (Injected("MoveFileExW")) return FALSE;
    auto from = ResolveWide(existingFileName);
    if (!from) return FALSE;
    // A delayed operation skips every existence and share check.
    if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) return ScheduleDeletionAtReboot(*from, newFileName, flags);
    if (!newFileName) return FilesFail(ERROR_INVALID_PARAMETER);
    auto to = ResolveWide(newFileName);
    if (!to) return FALSE;
    sim::Disk& disk = sim::Machine::Current().disk();
    if (!Exists(from->host)) return FilesFail(NotFoundError(from->host));
    if (!IsDirectory(to->host.parent_path())) return FilesFail(ERROR_PATH_NOT_FOUND);
    if (!MayChangeEntriesOf(from->host.parent_path()) || !MayChangeEntriesOf(to->host.parent_path()))
        return FilesFail(ERROR_ACCESS_DENIED);
    const bool folder = IsDirectory(from->host);
    auto open = CurrentOpenFiles();
    // A folder with an open or running image below it cannot move and gives access denied; a file
    // is checked as DeleteFileW checks it.
    if (folder ? open->AnyOpenUnder(from->host) || AnyRunningImageUnder(from->host)
               : !open->Compatible(from->host, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
        return FilesFail(folder ? ERROR_ACCESS_DENIED : ERROR_SHARING_VIOLATION);
    bool sameTarget = from->host == to->host;  // a change of case only
    if (Exists(to->host) && !sameTarget) {
        // An existing target is replaced only with MOVEFILE_REPLACE_EXISTING, only by a file and
        // only over a file.
        if (!(flags & MOVEFILE_REPLACE_EXISTING) || folder || IsDirectory(to->host)) return FilesFail(ERROR_ALREADY_EXISTS);
        if ((AttributesOf(*to) & FILE_ATTRIBUTE_READONLY) || IsRunningImage(to->host)) return FilesFail(ERROR_ACCESS_DENIED);
        if (!open->Compatible(to->host, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
            return FilesFail(ERROR_SHARING_VIOLATION);
    }
    // Across drives, only files move, by copy and delete, and only with MOVEFILE_COPY_ALLOWED,
    // which MoveFileW always passes. The copy then takes the source's creation time, and errors
    // removing the source are ignored.
    const bool sameDrive = from->drive == to->drive;
    if (!sameDrive) {
        if (folder || !(flags & MOVEFILE_COPY_ALLOWED)) return FilesFail(ERROR_NOT_SAME_DEVICE);
        if (!CopyOneFile(*from, *to, false)) return FALSE;
        disk.SetCreationTime(to->host, HostCreationTime(from->host));
        std::error_code ignored;
        fs::remove(from->host, ignored);
        disk.Forget(from->host);
        return TRUE;
    }
    fs::path target = to->host;
    if (sameTarget) {
        // Only the spelling changes: the disk keeps the new spelling.
        std::string name = to->machine.substr(to->machine.find_last_of('\\') + 1);
        target = to->host.parent_path() / name;
    }
    std::error_code error;
    fs::rename(from->host, target, error);
    if (error) return FilesFail(ErrorFromErrno(error.value(), target));
    // Records of any earlier entry at the target are dropped before the disk is told of the move.
    disk.Forget(target);
    disk.Moved(from->host, target);
    return TRUE;
}

BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName) {
    return MoveFileExW(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

// The trailing separator is kept except on a drive root, which already ends in one. filePart is
// set only when the whole path was copied out, and is null for a path ending in a separator.
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart) {
    auto path = ResolveWide(fileName);
    if (!path) return 0;
    std::u16string full = FromUtf8(path->machine);
    if (path->trailingSeparator && full.size() > 3) full.push_back(u'\\');
    DWORD result = CopyOutWide(full, buffer, bufferLength);
    if (filePart && result == full.size()) {
        size_t slash = full.find_last_of(u'\\');
        *filePart = slash == full.size() - 1 ? nullptr : buffer + slash + 1;
    }
    return result;
}

DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD bufferLength) {
    if (Injected("GetLongPathNameW")) return 0;
    auto path = ResolveWide(shortPath);
    if (!path) return 0;
    if (!Exists(path->host)) {
        SetLastError(NotFoundError(path->host));
        return 0;
    }
    // The simulated disk keeps no short (8.3) names, so every name is already in its long form.
    return CopyOutWide(WideView(shortPath), longPath, bufferLength);
}

// Tries TMP, TEMP, USERPROFILE and then the windows folder, skipping unset or empty values. The
// result is resolved to a full machine path where possible and always ends in a backslash.
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
    sim::Machine& machine = sim::Machine::Current();
    std::optional<std::string> folder = machine.Getenv("TMP");
    if (!folder || folder->empty()) folder = machine.Getenv("TEMP");
    if (!folder || folder->empty()) folder = machine.Getenv("USERPROFILE");
    if (!folder || folder->empty()) folder = machine.Folder("windows");
    sim::ResolvedPath resolved = machine.disk().Resolve(*folder, machine.CurrentDirectory());
    std::u16string text = FromUtf8(resolved.machine.empty() ? *folder : resolved.machine);
    if (text.empty() || text.back() != u'\\') text.push_back(u'\\');
    return CopyOutWide(text, buffer, bufferLength);
}

// A name is the folder, up to three prefix characters, the low 16 bits of the number in upper-case
// hex, and .tmp: C:\t, prefix "abcd" and 0x1A2B3 give C:\t\abcA2B3.tmp. With a given number,
// nothing is created and the low 16 bits are returned.
UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique, LPWSTR tempFileName) {
    if (Injected("GetTempFileNameW")) return 0;
    if (!pathName || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string folder(WideView(pathName));
    if (!folder.empty() && folder.back() != u'\\') folder.push_back(u'\\');
    std::u16string prefix(WideView(prefixString).substr(0, 3));
    auto name = [&](UINT number) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", number & 0xFFFF);
        return folder + prefix + FromUtf8(hex) + u".tmp";
    };
    auto finish = [&](const std::u16string& text) -> bool {
        // Names of MAX_PATH characters or more are refused before copying into the caller's
        // buffer.
        if (text.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return false;
        }
        std::memcpy(tempFileName, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
        return true;
    };
    if (unique) return finish(name(unique)) ? unique & 0xFFFF : 0;
    // Without a given number, try numbers from the clock until a new file could be created.
    UINT start = static_cast<UINT>(sim::Machine::Current().clock().TickCountMs() & 0xFFFF);
    // Each 16-bit number is tried at most once, starting from the clock and wrapping, with 0
    // replaced by 1 because 0 means failure. Each try creates the file with CREATE_NEW and closes
    // it at once, and any error other than ERROR_FILE_EXISTS ends the search.
    for (UINT i = 0; i < 0x10000; ++i) {
        UINT number = ((start + i) & 0xFFFF) ? (start + i) & 0xFFFF : 1;
        std::u16string candidate = name(number);
        HANDLE file = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return finish(candidate) ? number : 0;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return 0;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
    return CopyOutWide(FromUtf8(sim::Machine::Current().CurrentDirectory()), buffer, bufferLength);
}

BOOL SetCurrentDirectoryW(LPCWSTR pathName) {
    if (Injected("SetCurrentDirectoryW")) return FALSE;
    auto path = ResolveWide(pathName);
    if (!path) return FALSE;
    // A file gives ERROR_DIRECTORY; the stored folder is the resolved machine path, so a relative
    // argument becomes absolute.
    if (!IsDirectory(path->host)) return FilesFail(Exists(path->host) ? ERROR_DIRECTORY : NotFoundError(path->host));
    sim::Machine::Current().SetCurrentDirectory(path->machine);
    return TRUE;
}

char* _getcwd(char* buffer, int size) {
    std::u16string folder = FromUtf8(sim::Machine::Current().CurrentDirectory());
    // A missing buffer, or one too small for the path and its terminator, gives null with ERANGE:
    // a 10-character folder needs size 11.
    if (!buffer || size <= 0 || folder.size() + 1 > static_cast<size_t>(size)) {
        errno = ERANGE;
        return nullptr;
    }
    // The narrow form is the ANSI code page's: characters beyond Latin-1 read as '?'.
    for (size_t i = 0; i < folder.size(); ++i) buffer[i] = folder[i] <= 0xFF ? static_cast<char>(folder[i]) : '?';
    buffer[folder.size()] = '\0';
    return buffer;
}
