/*
 * Answers the folder and short-path queries from the current simulated machine. Folder names are
 * converted from UTF-8 to UTF-16 and copied out under the platform's size protocol. Each entry
 * point returns 0 at once when its failure switch is set.
 */
#include "host/win/pathnames.h"

#include "host/sim/Machine.h"
#include "host/win/files.h"
#include "host/win/inject.h"
#include "host/win/wide.h"

DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD bufferLength) {
    if (hostwin::Injected("GetShortPathNameW")) return 0;
    // A null path is rejected here, before the long-path lookup sees it.
    if (!longPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Without short names the long form is the short form: the same existence check and answer.
    return GetLongPathNameW(longPath, shortPath, bufferLength);
}

namespace {

UINT FolderOut(const char* name, LPWSTR buffer, UINT size) {
    std::u16string folder = hostwin::FromUtf8(sim::Machine::Current().Folder(name));
    return hostwin::CopyOutWide(folder, buffer, size);
}

}  // namespace

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) {
    if (hostwin::Injected("GetSystemDirectoryW")) return 0;
    return FolderOut("system", buffer, size);
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
    if (hostwin::Injected("GetWindowsDirectoryW")) return 0;
    return FolderOut("windows", buffer, size);
}
