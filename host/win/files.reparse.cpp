/*
 * Turns an empty folder opened by handle into a junction. FileSystemControl checks the handle, an
 * injected "DeviceIoControl" failure, the control code, write access, that the handle is a folder
 * and not a link, then the tag. It then reads the substitute name with SubstituteName and resolves
 * it to an existing folder. Only after every check passes does it remove the folder and put a
 * directory link to the target in its place.
 */
#include "host/win/files.reparse.h"

#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <system_error>

#include "host/win/filepaths.h"
#include "host/win/files.h"
#include "host/win/inject.h"
#include "host/win/security.h"
#include "host/win/wide.h"

namespace hostwin {

namespace {

namespace fs = std::filesystem;

// A handle holding any one of these rights may make the junction.
constexpr DWORD kChangeAccess = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES;

BOOL ReparseFail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The substitute name of a mount point or symbolic link buffer; nothing when the lengths do not
// agree with the buffer.
std::optional<std::u16string> SubstituteName(const BYTE* in, DWORD inSize) {
    REPARSE_DATA_BUFFER header{};
    if (inSize < REPARSE_DATA_BUFFER_HEADER_SIZE) return std::nullopt;
    std::memcpy(&header, in, REPARSE_DATA_BUFFER_HEADER_SIZE);
    const bool symlink = header.ReparseTag == IO_REPARSE_TAG_SYMLINK;
    // Both layouts keep the substitute offset and length in the first two WORDs after the header,
    // so only where PathBuffer starts differs: 16 for a mount point, 20 for a symbolic link.
    const size_t names = symlink ? offsetof(REPARSE_DATA_BUFFER, SymbolicLinkReparseBuffer.PathBuffer)
                                 : offsetof(REPARSE_DATA_BUFFER, MountPointReparseBuffer.PathBuffer);
    const size_t data = REPARSE_DATA_BUFFER_HEADER_SIZE + size_t{header.ReparseDataLength};
    if (data > inSize || data < names) return std::nullopt;
    WORD offset = 0, length = 0;
    std::memcpy(&offset, in + REPARSE_DATA_BUFFER_HEADER_SIZE, sizeof offset);
    std::memcpy(&length, in + REPARSE_DATA_BUFFER_HEADER_SIZE + 2, sizeof length);
    const size_t end = names + offset + length;
    if (length == 0 || length % 2 || end > data)
        return std::nullopt;
    std::u16string name(length / 2, u'\0');
    std::memcpy(name.data(), in + names + offset, length);
    return name;
}

}  // namespace

BOOL FileSystemControl(HANDLE handle, DWORD code, LPVOID inBuffer, DWORD inSize, DWORD* returned) {
    const std::optional<OpenFileView> file = ViewOpenFile(handle);
    if (!file) return ReparseFail(ERROR_INVALID_HANDLE);
    if (Injected("DeviceIoControl")) return FALSE;
    if (returned) *returned = 0;
    if (code != FSCTL_SET_REPARSE_POINT) return ReparseFail(ERROR_INVALID_FUNCTION);
    if (!inBuffer) return ReparseFail(ERROR_INVALID_PARAMETER);
    if (!(file->access & kChangeAccess)) return ReparseFail(ERROR_ACCESS_DENIED);
    if (!file->directory) return ReparseFail(ERROR_DIRECTORY);
    if (file->link) return ReparseFail(ERROR_NOT_SUPPORTED);
    const auto* in = static_cast<const BYTE*>(inBuffer);
    DWORD tag = 0;
    // A buffer shorter than four bytes leaves tag 0, refused below as not supported.
    if (inSize >= sizeof tag) std::memcpy(&tag, in, sizeof tag);
    // Checked before the tag test, so a symbolic link from a non-elevated caller fails on
    // privilege.
    if (tag == IO_REPARSE_TAG_SYMLINK && !CallerIsElevatedAdministrator()) return ReparseFail(ERROR_PRIVILEGE_NOT_HELD);
    if (tag != IO_REPARSE_TAG_MOUNT_POINT && tag != IO_REPARSE_TAG_SYMLINK) return ReparseFail(ERROR_NOT_SUPPORTED);
    const std::optional<std::u16string> target = SubstituteName(in, inSize);
    if (!target || target->compare(0, 4, u"\\??\\") != 0) return ReparseFail(ERROR_INVALID_REPARSE_DATA);
    const std::optional<sim::ResolvedPath> reached = ResolveWide(target->substr(4).c_str());
    std::error_code error;
    if (!reached || !fs::is_directory(reached->host, error)) return ReparseFail(ERROR_PATH_NOT_FOUND);
    // A failed emptiness check counts as not empty.
    if (!fs::is_empty(file->host, error) || error) return ReparseFail(ERROR_DIR_NOT_EMPTY);
    // The folder becomes the link: the disk keeps a junction as a link to its target's folder.
    if (::rmdir(file->host.c_str()) != 0) return ReparseFail(ErrorFromErrno(errno, file->host));
    // Forget is told about the old folder before a link takes its path.
    sim::Machine::Current().disk().Forget(file->host);
    fs::create_directory_symlink(sim::Machine::Current().disk().Reached(reached->host), file->host, error);
    if (error) return ReparseFail(ErrorFromErrno(error.value(), file->host));
    return TRUE;
}

}  // namespace hostwin
