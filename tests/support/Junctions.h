#pragma once
// A junction made as any program of the user makes one: an empty folder of its own (made here when
// missing) opened with backup semantics as itself, turned into a mount point with
// FSCTL_SET_REPARSE_POINT. The system's error when it is refused (0 when made).
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "host/win/devio.h"
#include "host/win/files.h"
#include "host/win/files.reparse.h"
#include "host/win/handles.h"

namespace testsupport {

inline DWORD MakeJunction(const std::u16string& link, const std::u16string& target) {
    if (!CreateDirectoryW(link.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return GetLastError();
    HANDLE folder = CreateFileW(link.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return GetLastError();
    // The substitute name "\??\<target>" and an empty print name, each ending in a NUL.
    const std::u16string substitute = u"\\??\\" + target;
    const size_t names = offsetof(REPARSE_DATA_BUFFER, MountPointReparseBuffer.PathBuffer);
    const size_t nameBytes = (substitute.size() + 2) * sizeof(char16_t);
    std::vector<BYTE> buffer(names + nameBytes, 0);
    REPARSE_DATA_BUFFER header{};
    header.ReparseTag = IO_REPARSE_TAG_MOUNT_POINT;
    header.ReparseDataLength = static_cast<WORD>(buffer.size() - REPARSE_DATA_BUFFER_HEADER_SIZE);
    header.MountPointReparseBuffer.SubstituteNameLength = static_cast<WORD>(substitute.size() * sizeof(char16_t));
    header.MountPointReparseBuffer.PrintNameOffset = static_cast<WORD>((substitute.size() + 1) * sizeof(char16_t));
    std::memcpy(buffer.data(), &header, names);
    std::memcpy(buffer.data() + names, substitute.data(), substitute.size() * sizeof(char16_t));
    DWORD returned = 0;
    const BOOL made = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      nullptr, 0, &returned, nullptr);
    const DWORD error = made ? 0 : GetLastError();
    CloseHandle(folder);
    return error;
}

}  // namespace testsupport
