#pragma once
// Sxi::Networking::WLanClientHandle: an adapter's session with the system's WLAN service, shared
// by the adapter's Wi-Fi back end and the WLAN interface operations. Closed when made; Open
// negotiates the API version (1 on Windows XP SP3, 2 from Vista on). Used by one thread at a time.
#include <cstdint>

namespace Sxi::Networking {

class WLanClientHandle {
public:
    WLanClientHandle() = default;
    WLanClientHandle(const WLanClientHandle&) = delete;
    WLanClientHandle& operator=(const WLanClientHandle&) = delete;
    ~WLanClientHandle() { Close(); }

    // Closes a held handle first (false when that fails); false on systems before XP SP3 without
    // asking the service; otherwise whether the service gave a handle.
    bool Open();
    // True when nothing is held or the service closed it; on failure the handle stays held.
    bool Close();
    bool IsOpen() const { return handle_ != nullptr; }
    // The negotiated WLAN API version; 0 while closed.
    uint32_t Version() const { return version_; }
    // The service's handle (a HANDLE on Windows); null while closed.
    void* Handle() const { return handle_; }

private:
    void* handle_ = nullptr;
    uint32_t version_ = 0;
};

}  // namespace Sxi::Networking
