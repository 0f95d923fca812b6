/*
 * Remote access calls served from the machine's sim::DialUp state. Each call first records itself
 * in the DialUp log, before any check, so rejected calls appear in the log too. Where a handle is
 * given, the record carries the entry's name, or "?" when the handle is unknown. Only then does a
 * call validate its arguments, take its armed failure switch and read the connections or entries.
 * Text fields are filled from UTF-8 entry text converted to UTF-16 and cut to the field's size.
 * Connection handles are the table's 32-bit ids cast to HRASCONN and back.
 */
#include "host/win/ras.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/sim/DialUp.h"
#include "host/sim/Machine.h"
#include "host/sim/Utf16.h"

namespace {

sim::DialUp& CurrentDialUp() { return sim::Machine::Current().State<sim::DialUp>(); }

// The armed failure of a function, as its answer.
std::optional<DWORD> Armed(std::string_view point) { return sim::Machine::Current().failures().Take(point); }

// A text into a fixed record field, cut to fit and always terminated.
template <size_t N>
void CopyText(const std::string& text, WCHAR (&target)[N]) {
    // The entry text is stored as UTF-8 and converted here.
    const std::u16string wide = sim::Utf8ToUtf16(text);
    // For szDeviceType, N is 17: a 20-unit text keeps 16 units and a terminator at index 16. The
    // fill also zeroes the rest of the field.
    const size_t count = std::min(wide.size(), N - 1);
    std::copy_n(wide.begin(), count, target);
    std::fill(target + count, target + N, u'\0');
}

// A null pointer becomes an empty text.
std::string RasText(LPCWSTR text) { return text ? sim::Utf16ToUtf8(text) : std::string(); }

HRASCONN ToHandle(uint32_t handle) { return reinterpret_cast<HRASCONN>(static_cast<uintptr_t>(handle)); }
// Values above 32 bits map to 0 instead of being cut to their low bits, so they cannot alias a
// real id.
uint32_t FromHandle(HRASCONN handle) {
    const auto value = reinterpret_cast<uintptr_t>(handle);
    return value > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(value);
}

// A stable id of an entry, from its name.
GUID EntryGuid(const std::string& name) {
    // Only Data1 varies, taken from std::hash of the name; Data4 stays zero. Equal names give
    // equal GUIDs within one build.
    GUID guid{};
    guid.Data1 = static_cast<uint32_t>(std::hash<std::string>{}(name));
    guid.Data2 = 0x5241;  // "RA"
    guid.Data3 = 0x4000;
    return guid;
}

}  // namespace

// The order is: record the call, check the null pointers, take the failure switch, then check
// dwSize. *lpcConnections is set before the buffer check. With 2 connections and a short buffer,
// the call returns ERROR_BUFFER_TOO_SMALL with *lpcb set to 2 * sizeof(RASCONNW) and the count
// already set to 2.
DWORD RasEnumConnectionsW(RASCONNW* lprasconn, LPDWORD lpcb, LPDWORD lpcConnections) {
    sim::DialUp& dialUp = CurrentDialUp();
    dialUp.Record("RasEnumConnectionsW");
    if (!lpcb || !lpcConnections) return ERROR_INVALID_PARAMETER;
    if (auto error = Armed("RasEnumConnectionsW")) return *error;
    // dwSize is read only when the caller's size says at least a DWORD is there.
    if (lprasconn && *lpcb >= sizeof(DWORD) && lprasconn->dwSize != sizeof(RASCONNW)) return ERROR_INVALID_SIZE;
    // The connections are read once, so the count and the records come from the same snapshot.
    const std::vector<sim::DialUpConnection> connections = dialUp.Connections();
    const DWORD needed = static_cast<DWORD>(connections.size() * sizeof(RASCONNW));
    *lpcConnections = static_cast<DWORD>(connections.size());
    // With no connections the call succeeds even with a null buffer, and *lpcb is left as the
    // caller gave it.
    if (connections.empty()) return ERROR_SUCCESS;
    if (!lprasconn || *lpcb < needed) {
        *lpcb = needed;
        return ERROR_BUFFER_TOO_SMALL;
    }
    *lpcb = needed;
    for (size_t i = 0; i < connections.size(); ++i) {
        const sim::DialUpEntry& entry = connections[i].entry;
        RASCONNW& record = lprasconn[i];
        // Zeroing first leaves every field not set below, such as dwSubEntry, at 0.
        record = RASCONNW{};
        record.dwSize = sizeof(RASCONNW);
        record.hrasconn = ToHandle(connections[i].handle);
        CopyText(entry.name, record.szEntryName);
        CopyText(entry.deviceType, record.szDeviceType);
        CopyText(entry.deviceName, record.szDeviceName);
        CopyText(entry.phonebook, record.szPhonebook);
        record.guidEntry = EntryGuid(entry.name);
    }
    return ERROR_SUCCESS;
}

DWORD RasGetEntryPropertiesW(LPCWSTR lpszPhonebook, LPCWSTR lpszEntry, RASENTRYW* lpRasEntry,
                             LPDWORD lpdwEntryInfoSize, LPBYTE lpbDeviceInfo, LPDWORD lpdwDeviceInfoSize) {
    sim::DialUp& dialUp = CurrentDialUp();
    dialUp.Record("RasGetEntryPropertiesW(" + RasText(lpszEntry) + ")");
    // A non-null device information buffer is rejected, since the device block is not served.
    if (!lpdwEntryInfoSize || lpbDeviceInfo) return ERROR_INVALID_PARAMETER;
    if (auto error = Armed("RasGetEntryPropertiesW")) return *error;
    // As in RasEnumConnectionsW, dwSize is read only when the given size covers it.
    if (lpRasEntry && *lpdwEntryInfoSize >= sizeof(DWORD) && lpRasEntry->dwSize != sizeof(RASENTRYW))
        return ERROR_INVALID_SIZE;
    const auto entry = dialUp.FindEntry(RasText(lpszPhonebook), RasText(lpszEntry));
    // An unknown entry is reported before the buffer size is looked at.
    if (!entry) return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    // The device block size is set to 0 once the entry is found, even when the buffer turns out
    // too small.
    if (lpdwDeviceInfoSize) *lpdwDeviceInfoSize = 0;
    // A buffer of any size below sizeof(RASENTRYW), or no buffer, gets the needed size back with
    // ERROR_BUFFER_TOO_SMALL.
    if (!lpRasEntry || *lpdwEntryInfoSize < sizeof(RASENTRYW)) {
        *lpdwEntryInfoSize = sizeof(RASENTRYW);
        return ERROR_BUFFER_TOO_SMALL;
    }
    *lpdwEntryInfoSize = sizeof(RASENTRYW);
    *lpRasEntry = RASENTRYW{};
    lpRasEntry->dwSize = sizeof(RASENTRYW);
    CopyText(entry->deviceType, lpRasEntry->szDeviceType);
    CopyText(entry->deviceName, lpRasEntry->szDeviceName);
    lpRasEntry->dwType = entry->type;
    lpRasEntry->guidId = EntryGuid(entry->name);
    return ERROR_SUCCESS;
}

// The handle is looked up first only to name the entry in the log. The hang-up itself is decided
// by DialUp::HangUp, and its false result becomes ERROR_INVALID_HANDLE.
DWORD RasHangUpW(HRASCONN hrasconn) {
    sim::DialUp& dialUp = CurrentDialUp();
    const auto connection = dialUp.Connection(FromHandle(hrasconn));
    dialUp.Record("RasHangUpW(" + (connection ? connection->entry.name : std::string("?")) + ")");
    if (auto error = Armed("RasHangUpW")) return *error;
    return dialUp.HangUp(FromHandle(hrasconn)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// The checks run in this order: null record, failure switch, dwSize, then handle. A wrong dwSize
// is therefore reported ahead of an unknown handle.
DWORD RasGetConnectStatusW(HRASCONN hrasconn, RASCONNSTATUSW* lprasconnstatus) {
    sim::DialUp& dialUp = CurrentDialUp();
    const auto connection = dialUp.Connection(FromHandle(hrasconn));
    dialUp.Record("RasGetConnectStatusW(" + (connection ? connection->entry.name : std::string("?")) + ")");
    if (!lprasconnstatus) return ERROR_INVALID_PARAMETER;
    if (auto error = Armed("RasGetConnectStatusW")) return *error;
    if (lprasconnstatus->dwSize != sizeof(RASCONNSTATUSW)) return ERROR_INVALID_SIZE;
    if (!connection) return ERROR_INVALID_HANDLE;
    // A connection that is hanging up still exists and reads RASCS_Disconnected until it is
    // removed.
    lprasconnstatus->rasconnstate = connection->hangingUp ? RASCS_Disconnected : RASCS_Connected;
    lprasconnstatus->dwError = 0;
    CopyText(connection->entry.deviceType, lprasconnstatus->szDeviceType);
    CopyText(connection->entry.deviceName, lprasconnstatus->szDeviceName);
    return ERROR_SUCCESS;
}
