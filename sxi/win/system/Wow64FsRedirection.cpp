/*
 * Turns off WOW64 file-system redirection for the guard's lifetime when the process runs under
 * WOW64, and restores the saved state only when turning it off succeeded; kernel32 stays loaded
 * meanwhile.
 */
#include "sxi/win/system/Wow64FsRedirection.h"

#include "host/win/library.h"
#include "sxi/core/System.h"

namespace Sxi {

Wow64FsRedirectionGuard::Wow64FsRedirectionGuard() {
    kernel_ = LoadLibraryW(u"kernel32.dll");
    if (!kernel_ || !System::IsWow64()) return;
    if (auto disable = ProcAs<BOOL(PVOID*)>(GetProcAddress(kernel_, "Wow64DisableWow64FsRedirection")))
        switchedOff_ = disable(&saved_) != FALSE;
}

Wow64FsRedirectionGuard::~Wow64FsRedirectionGuard() {
    if (switchedOff_) {
        if (auto revert = ProcAs<BOOL(PVOID)>(GetProcAddress(kernel_, "Wow64RevertWow64FsRedirection")))
            revert(saved_);
    }
    if (kernel_) FreeLibrary(kernel_);
}

}  // namespace Sxi
