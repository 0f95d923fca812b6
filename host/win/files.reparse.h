#pragma once
// Reparse points of the Windows stand-in: a program turns an empty folder into a junction (a
// directory mount point) with DeviceIoControl(FSCTL_SET_REPARSE_POINT) on the folder opened with
// FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT and write access; the disk then keeps it
// as sim::Disk::CreateJunction does (files.h: followed by every path through it, removed as a link).
//
// Kept from the platform: a mount point needs no privilege, only the right to change the folder
// (which an administrators-only folder refuses to others) and a handle with write access
// (ERROR_ACCESS_DENIED); the folder must be empty (ERROR_DIR_NOT_EMPTY) and a folder
// (ERROR_DIRECTORY); a symbolic link (IO_REPARSE_TAG_SYMLINK) needs the privilege to make one,
// which only an elevated administrator holds (ERROR_PRIVILEGE_NOT_HELD); the buffer's lengths must
// agree with its names (ERROR_INVALID_REPARSE_DATA); the target is the substitute name, "\??\"
// followed by a full path.
// Not kept: a target that is not an existing folder is refused (ERROR_PATH_NOT_FOUND; the system
// makes a junction that leads nowhere); a symbolic link made by an administrator is kept as a
// junction; other tags, replacing a reparse point and the other control codes of the file system
// (ERROR_INVALID_FUNCTION, ERROR_NOT_SUPPORTED).
// Failure switch: "DeviceIoControl".
#include <filesystem>
#include <optional>

#include "host/win/types.h"

constexpr DWORD FSCTL_SET_REPARSE_POINT = 0x000900A4;
constexpr DWORD IO_REPARSE_TAG_SYMLINK = 0xA000000Cu;
constexpr DWORD ERROR_INVALID_REPARSE_DATA = 4392;

// The documented layout of the control's input (the platform declares it for drivers only; programs
// spell it out themselves). Names are offsets and lengths in bytes into PathBuffer.
struct REPARSE_DATA_BUFFER {
    DWORD ReparseTag;
    WORD ReparseDataLength;  // the bytes after this header of 8
    WORD Reserved;
    union {
        struct {
            WORD SubstituteNameOffset;
            WORD SubstituteNameLength;
            WORD PrintNameOffset;
            WORD PrintNameLength;
            DWORD Flags;
            WCHAR PathBuffer[1];
        } SymbolicLinkReparseBuffer;
        struct {
            WORD SubstituteNameOffset;
            WORD SubstituteNameLength;
            WORD PrintNameOffset;
            WORD PrintNameLength;
            WCHAR PathBuffer[1];
        } MountPointReparseBuffer;
    };
};
constexpr DWORD REPARSE_DATA_BUFFER_HEADER_SIZE = 8;

namespace hostwin {

// An open file or folder as the reparse calls see it (from files.cpp): what its descriptor reaches
// now, its access, and whether it is a folder or a junction opened as itself.
struct OpenFileView {
    std::filesystem::path host;
    DWORD access = 0;
    bool directory = false;
    bool link = false;
};
std::optional<OpenFileView> ViewOpenFile(HANDLE handle);

// DeviceIoControl for an open file or folder (devio.cpp hands such handles here).
BOOL FileSystemControl(HANDLE file, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize, DWORD* bytesReturned);

}  // namespace hostwin
