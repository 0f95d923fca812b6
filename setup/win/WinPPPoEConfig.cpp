/*
 * Finds the computer's active PPPoE dial-up connection through the Windows remote access service
 * and can hang it up. GetRasConn lists the active connections, and GetRasConnProperties reads the
 * phone-book entry of the first PPPoE one. Initialize keeps the connection handle and the entry
 * only when the entry is broadband of PPPoE type. HangUpConnection acts only on that kept handle
 * and then polls until the service reports it gone.
 */
#include "setup/win/WinPPPoEConfig.h"

#include <algorithm>
#include <new>
#include <vector>

#include "host/win/time.h"
#include "setup/engine/SetupLog.h"
#include "sxi/core/String.h"

namespace {

// The most connections a listing is grown for: far above any computer's dial-up connections, it
// keeps a wrong size answer from asking for an absurd buffer.
constexpr DWORD kMaxConnections = 1024;

bool IsPppoeDeviceType(const WCHAR* deviceType) {
    return Sxi::String::CompareIgnoreCase(Sxi::String(deviceType), Sxi::String(RASDT_PPPoE)) == 0;
}

std::vector<RASCONNW> ConnectionBuffer(DWORD bytes) {
    // Rounds the byte count up to whole records and clamps it between 1 and 1024. For example, 3
    // records plus 1 byte gives 4 records, and 0 bytes gives 1.
    const DWORD count = std::clamp<DWORD>((bytes + sizeof(RASCONNW) - 1) / sizeof(RASCONNW), 1, kMaxConnections);
    std::vector<RASCONNW> buffer(count);
    // The service reads the record size from the first entry only.
    buffer[0].dwSize = sizeof(RASCONNW);
    return buffer;
}

}  // namespace

int32_t WinPPPoEConfig::GetRasConn(RASCONNW& connection) {
    // The first try has room for two connections.
    std::vector<RASCONNW> buffer = ConnectionBuffer(2 * sizeof(RASCONNW));
    DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(RASCONNW));
    DWORD count = 0;
    DWORD error = RasEnumConnectionsW(buffer.data(), &bytes, &count);
    // When the buffer is too small, the service writes the needed size into `bytes`; the listing
    // is retried once with that size.
    if (error == ERROR_BUFFER_TOO_SMALL || error == ERROR_NOT_ENOUGH_MEMORY) {
        buffer = ConnectionBuffer(bytes);
        bytes = static_cast<DWORD>(buffer.size() * sizeof(RASCONNW));
        count = 0;
        error = RasEnumConnectionsW(buffer.data(), &bytes, &count);
    }
    if (error != ERROR_SUCCESS) {
        SetupLog(LogError, "PPPoEConfig::_GetRasConn() : RasEnumConnectionsA failure = %1.\r\n", error);
        return HRESULT_FROM_WIN32(error);
    }
    // Keeps the loop inside the buffer even if the reported count is larger.
    count = std::min<DWORD>(count, static_cast<DWORD>(buffer.size()));
    for (DWORD i = 0; i < count; ++i) {
        SetupLog(LogError, "PPPoEConfig::_GetRasConn() : connection '%1', device type '%2'.\r\n",
                 Sxi::String(buffer[i].szEntryName), Sxi::String(buffer[i].szDeviceType));
        if (IsPppoeDeviceType(buffer[i].szDeviceType)) {
            connection = buffer[i];
            return 0;
        }
    }
    return 1;
}

int32_t WinPPPoEConfig::GetRasConnProperties(RASCONNW& connection, std::unique_ptr<RASENTRYW[]>& properties) {
    if (const int32_t found = GetRasConn(connection)) return found;
    DWORD bytes = 0;
    // Asks for the entry's size first by passing no buffer; a success without a buffer gives no
    // size, so it is answered with E_UNEXPECTED.
    DWORD error = RasGetEntryPropertiesW(connection.szPhonebook, connection.szEntryName, nullptr, &bytes, nullptr, nullptr);
    if (error == ERROR_SUCCESS) return E_UNEXPECTED;
    if (error == ERROR_BUFFER_TOO_SMALL) {
        // The service may ask for more than this build's record (a newer record with more fields).
        const size_t count = (std::max<size_t>(bytes, sizeof(RASENTRYW)) + sizeof(RASENTRYW) - 1) / sizeof(RASENTRYW);
        properties.reset(new (std::nothrow) RASENTRYW[count]());
        if (!properties) return E_OUTOFMEMORY;
        properties[0].dwSize = sizeof(RASENTRYW);
        bytes = static_cast<DWORD>(count * sizeof(RASENTRYW));
        error = RasGetEntryPropertiesW(connection.szPhonebook, connection.szEntryName, properties.get(), &bytes, nullptr,
                                       nullptr);
        if (error == ERROR_SUCCESS) return 0;
        // On failure the caller gets no properties.
        properties.reset();
    }
    SetupLog(LogError, "PPPoEConfig::_GetRasConnProperties() : RasGetEntryProperties failure = %1.\r\n", error);
    return HRESULT_FROM_WIN32(error);
}

int32_t WinPPPoEConfig::Initialize() {
    // The state is cleared first, so after a failure or a missing connection nothing is held; a
    // connection kept earlier is forgotten, not hung up.
    connection_ = nullptr;
    properties_.reset();
    RASCONNW connection{};
    std::unique_ptr<RASENTRYW[]> properties;
    if (const int32_t result = GetRasConnProperties(connection, properties)) return result;
    // Only the line of a DSL modem is the router's to dial; a VPN or modem line through a
    // PPPoE-typed device is left alone.
    if (properties[0].dwType == RASET_Broadband && IsPppoeDeviceType(properties[0].szDeviceType)) {
        connection_ = connection.hrasconn;
        properties_ = std::move(properties);
    }
    // The result is also 0 when the entry does not qualify; the handle then stays null and
    // HangUpConnection answers 1.
    return 0;
}

int32_t WinPPPoEConfig::HangUpConnection() {
    if (!connection_) return 1;
    DWORD error = RasHangUpW(connection_);
    if (error != ERROR_SUCCESS) {
        SetupLog(LogError, "PPPoEConfig::HangUpConnection() : RasHangUp failure = %1.\r\n", error);
        return HRESULT_FROM_WIN32(error);
    }
    // Only an invalid handle counts as gone; any other successful status means the service still
    // holds the connection.
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        RASCONNSTATUSW status{};
        status.dwSize = sizeof(RASCONNSTATUSW);
        error = RasGetConnectStatusW(connection_, &status);
        if (error == ERROR_INVALID_HANDLE) {
            // Gone: nothing is held any more.
            connection_ = nullptr;
            properties_.reset();
            return 0;
        }
        if (error != ERROR_SUCCESS) {
            SetupLog(LogError, "PPPoEConfig::HangUpConnection() : RasGetConnectStatus failure = %1.\r\n", error);
            return HRESULT_FROM_WIN32(error);
        }
        // On timeout the handle is kept, so a later call can try again.
        if (GetTickCount64() - start >= kHangUpTimeoutMs) return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
        Sleep(kPollMs);
    }
}
