#pragma once
// Sxi::Wow64FsRedirectionGuard switches the file-system redirection of a 32-bit program on 64-bit
// Windows off for the calling thread while it lives.
#include "host/win/types.h"

namespace Sxi {

class Wow64FsRedirectionGuard {
public:
    Wow64FsRedirectionGuard();
    ~Wow64FsRedirectionGuard();
    Wow64FsRedirectionGuard(const Wow64FsRedirectionGuard&) = delete;
    Wow64FsRedirectionGuard& operator=(const Wow64FsRedirectionGuard&) = delete;

    bool IsSwitchedOff() const { return switchedOff_; }

private:
    HMODULE kernel_ = nullptr;
    PVOID saved_ = nullptr;
    bool switchedOff_ = false;
};

}  // namespace Sxi
