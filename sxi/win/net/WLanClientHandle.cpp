/*
 * Keeps one WLAN service session open at a time and records the API version the service agreed to.
 * Open always closes first, so a reopen never leaks the old handle.
 */
#include "sxi/win/net/WLanClientHandle.h"

#include "host/win/wlanapi.h"
#include "sxi/core/System.h"

namespace Sxi::Networking {

namespace {
constexpr DWORD kClientVersion = 2;
// The WLAN API first shipped with Windows XP Service Pack 3.
constexpr OsVersion kFirstWlanApiSystem(5, 1, 3, 0, 0);
}  // namespace

bool WLanClientHandle::Open() {
    // A handle that will not close blocks the reopen, so the old session stays held and reported.
    if (!Close()) {
        return false;
    }
    if (System::OsVersion() < kFirstWlanApiSystem) {
        return false;
    }
    DWORD negotiated = 0;
    HANDLE handle = nullptr;
    // A call that succeeds but gives a null handle counts as failure; both fields keep their
    // closed values.
    if (WlanOpenHandle(kClientVersion, nullptr, &negotiated, &handle) == ERROR_SUCCESS && handle != nullptr) {
        handle_ = handle;
        version_ = negotiated;
    }
    return IsOpen();
}

bool WLanClientHandle::Close() {
    if (handle_ == nullptr) {
        return true;
    }
    // On failure both fields stay set, so the caller still sees the session as open.
    if (WlanCloseHandle(handle_, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    handle_ = nullptr;
    version_ = 0;
    return true;
}

}  // namespace Sxi::Networking
