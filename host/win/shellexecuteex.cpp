// ShellExecuteExW of the Windows stand-in, over the plain form's rules and record.
#include "host/win/shellexecuteex.h"

#include <cstdint>

#include "host/win/shellexecute.h"

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS) info->hProcess = nullptr;
    info->hInstApp = ShellExecuteW(info->hwnd, info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory,
                                   info->nShow);
    return reinterpret_cast<uintptr_t>(info->hInstApp) > 32 ? TRUE : FALSE;
}
