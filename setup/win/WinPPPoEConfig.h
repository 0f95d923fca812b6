#pragma once
// The PPPoE dial-up connection of a Windows computer, over the remote access service: the first
// active connection whose device type is "PPPoE" is kept when its phone-book entry is a broadband
// entry of that device type; hanging it up waits (polling every 100 ms, at most 15 s) until the
// service has let it go.
#include <cstdint>
#include <memory>

#include "host/win/ras.h"
#include "setup/engine/SetupPlatform.h"

class WinPPPoEConfig : public PPPoEConfig {
public:
    int32_t Initialize() override;
    int32_t HangUpConnection() override;

    // The longest wait for a hung-up connection to go, and the time between two looks.
    static constexpr uint64_t kHangUpTimeoutMs = 15001;
    static constexpr DWORD kPollMs = 100;

private:
    // 0 and the first active PPPoE connection, 1 when there is none, or the failure's HRESULT.
    int32_t GetRasConn(RASCONNW& connection);
    // 0 with the connection and its entry's properties; 1 when there is no PPPoE connection, or
    // the failure's HRESULT.
    int32_t GetRasConnProperties(RASCONNW& connection, std::unique_ptr<RASENTRYW[]>& properties);

    HRASCONN connection_ = nullptr;
    std::unique_ptr<RASENTRYW[]> properties_;
};
