// The router operations on the internet side: the WAN status, connection type and address, the
// PPPoE credentials and MAC address cloning; and the conversions between the platform's address
// values and the protocol's.
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/SetupLog.h"
#include "setup/router/DebugSwitches.h"
#include "setup/router/Hotspot.h"
#include "setup/router/ProtocolText.h"
#include "sxi/core/DateTime.h"

namespace router = QUILL::Velmor_orla_router;

namespace {

// PollForWanIpAddress gives up after 60 s and queries every 5 s, which is roughly twelve status
// queries in one call.
constexpr int64_t kWanAddressTimeoutMs = 60000;
constexpr int64_t kWanAddressPollMs = 5000;

// The PPPoE settings the setup gives every router.
constexpr int32_t kPppoeReconnectAfterSeconds = 20;
constexpr int32_t kPppoeMaxIdleMinutes = 1;

}  // namespace

// --- Conversions -----------------------------------------------------------------------------------

QUILL::IPAddressValue ToQuillIpAddress(const Sxi::Networking::Ip4Address& address) {
    QUILL::IPAddressValue value;
    // Converts through the address's text form, encoded as UTF-8, rather than through raw bytes.
    value.Parse(ProtocolText::Utf8(address.ToString()).c_str());
    return value;
}

Sxi::Networking::Ip4Address FromQuillIpAddress(const QUILL::IPAddressValue& address) {
    // 16 bytes hold the longest IPv4 text (15 characters) plus the terminating NUL. A null result
    // from WriteText becomes empty text for the Ip4Address.
    char text[16];
    const char* written = QUILL::Struct::WriteText(address, text, sizeof text);
    return Sxi::Networking::Ip4Address(Sxi::String(written ? written : ""));
}

QUILL::MACAddressValue ToQuillMacAddress(const Sxi::Networking::MacAddress& mac) {
    QUILL::MACAddressValue value;
    value.Parse(ProtocolText::Utf8(mac.ToString()).c_str());
    return value;
}

Sxi::Networking::MacAddress FromQuillMacAddress(const QUILL::MACAddressValue& mac) {
    // A blank protocol value maps to a default-constructed MacAddress instead of reading its
    // bytes.
    return mac.IsBlank() ? Sxi::Networking::MacAddress() : Sxi::Networking::MacAddress(mac.Address());
}

// --- WAN status ------------------------------------------------------------------------------------

int32_t Hotspot::GetWanStatus(bool& detecting, int32_t& wanStatus, int32_t& wanType) {
    // Either switch skips the router entirely and reports a finished detection with a connected
    // WAN; DHCP wins when both are set. lastResult_ is left untouched and 0 is returned.
    if (DebugSwitches::IsSet("SimulateDhcpWanType") || DebugSwitches::IsSet("SimulatePppWanType")) {
        detecting = false;
        wanStatus = router::WANStatus::kConnected;
        wanType = DebugSwitches::IsSet("SimulateDhcpWanType") ? router::WANType::kDHCP : router::WANType::kPPPoE;
        return 0;
    }
    router::GetWANStatusOutputStruct status;
    // The return is lastResult_ as the query left it; on failure the three outputs keep the
    // caller's values.
    if (GetWANStatus(status)) {
        detecting = status.GetIsDetectingWANType();
        wanStatus = status.GetWanStatus();
        wanType = status.GetDetectedWANType();
    }
    return lastResult_;
}

// Maps the status to a WanConnection. Detection in progress wins. Connecting or connected gives
// Dhcp or Other by type, disconnected gives Disconnected, and any other status gives Unclear. For
// example, kConnecting with type kPPPoE gives Other.
int32_t Hotspot::GetWanConnectionType(int32_t& type) {
    bool detecting = false;
    int32_t wanStatus = -1;
    int32_t wanType = -1;
    if (GetWanStatus(detecting, wanStatus, wanType) >= 0) {
        if (detecting) {
            wanConnectionType_ = WanConnection::Detecting;
        } else if (wanStatus == router::WANStatus::kConnecting || wanStatus == router::WANStatus::kConnected) {
            wanConnectionType_ = wanType == router::WANType::kDHCP ? WanConnection::Dhcp : WanConnection::Other;
        } else if (wanStatus == router::WANStatus::kDisconnected) {
            wanConnectionType_ = WanConnection::Disconnected;
        } else {
            wanConnectionType_ = WanConnection::Unclear;
        }
    }
    // The cached wanConnectionType_ survives a failed query, and the output is written only when
    // lastResult_ is not negative.
    if (lastResult_ >= 0) type = wanConnectionType_;
    return lastResult_;
}

int32_t Hotspot::GetWanIpAddress(Sxi::Networking::Ip4Address& address) {
    // The switch reports a default-constructed address and success, as if the router had none.
    if (DebugSwitches::IsSet("SimulateNoInternetConnection")) {
        wanIpAddress_ = address = Sxi::Networking::Ip4Address();
        return 0;
    }
    router::GetWANStatusOutputStruct status;
    // The cache and the output are written only when the query succeeds, and they take the address
    // even if the WAN is not connected.
    if (GetWANStatus(status)) wanIpAddress_ = address = FromQuillIpAddress(status.GetWanConnection().GetIpAddress());
    return lastResult_;
}

// Queries every 5 s until the WAN is connected with a non-null address, a query fails, Wait
// returns nonzero, or 60 s pass.
int32_t Hotspot::PollForWanIpAddress(Sxi::Networking::Ip4Address& address) {
    // Cleared first, so a run that never sees a connected WAN ends with a null address and is
    // reported as the timeout code.
    address = Sxi::Networking::Ip4Address();
    const Sxi::DateTime start = Sxi::DateTime::Now();
    int32_t result = 0;
    while (Sxi::DateTime::MillisecondsBetween(start, Sxi::DateTime::Now()) < kWanAddressTimeoutMs) {
        router::GetWANStatusOutputStruct status;
        if (!GetWANStatus(status)) {
            result = lastResult_;
            break;
        }
        if (status.GetWanStatus() == router::WANStatus::kConnected) {
            wanIpAddress_ = address = FromQuillIpAddress(status.GetWanConnection().GetIpAddress());
            if (!address.IsNull()) break;
        }
        // Any nonzero Wait result ends the polling and becomes the result.
        result = Wait(kWanAddressPollMs);
        if (result != 0) break;
    }
    // Order matters: a negative code is reported as it is. Otherwise a null address, whether from
    // the time limit or a connected WAN without an address, becomes S_E_ADAPTER_NO_IP_TIMEOUT.
    if (result < 0) {
        SetupLog(LogError, "PollForWanIpAddress: Failed with %1", ErrorCodeName(result));
    } else if (address.IsNull()) {
        SetupLog(LogError, "PollForWanIpAddress: No IP address found");
        result = S_E_ADAPTER_NO_IP_TIMEOUT;
    } else {
        SetupLog(LogInfo, "PollForWanIpAddress: found IP address %1", address.ToString());
    }
    return result;
}

// --- WAN settings ----------------------------------------------------------------------------------

int32_t Hotspot::SetPppoeCredentials(const Sxi::String& user, const Sxi::String& password) {
    // Reads the current settings first so that the service name and MTU carry over; only the user,
    // the password and the fixed keep-alive timing are new.
    router::GetWANSettingsOutputStruct current;
    if (!GetWANSettings(current)) return lastResult_;
    router::PPPoESettingsStruct pppoe;
    pppoe.SetUsername(ProtocolText::Utf8(user).c_str());
    pppoe.SetPassword(ProtocolText::Utf8(password).c_str());
    // A missing PPPoE block and a null service name both become an empty service name.
    const char* serviceName = current.HasPppoeSettings() ? current.GetPppoeSettings().GetServiceName() : nullptr;
    pppoe.SetServiceName(serviceName ? serviceName : "");
    pppoe.SetBehavior(router::PPPConnectionBehavior::kKeepAlive);
    pppoe.SetReconnectAfterSeconds(kPppoeReconnectAfterSeconds);
    pppoe.SetMaxIdleMinutes(kPppoeMaxIdleMinutes);
    router::SetWANSettingsStruct input;
    // The WAN type is forced to PPPoE whatever it was; modified_ is raised only when the write
    // succeeds.
    input.SetWanType(router::WANType::kPPPoE);
    input.SetPppoeSettings(pppoe);
    input.SetMtu(current.GetMtu());
    // The caller reconnects afterwards.
    if (SetWANSettings(input)) modified_ = true;
    return lastResult_;
}

// Returns 1, not 0, when the router already clones this address, so callers can tell that nothing
// was written; modified_ then stays as it was.
int32_t Hotspot::CloneMacAddress(const Sxi::Networking::MacAddress& mac) {
    router::GetMACAddressCloneSettingsOutputStruct current;
    if (!GetMACAddressCloneSettings(current)) return lastResult_;
    // A router reporting no clone address compares as a default MACAddressValue.
    const QUILL::MACAddressValue cloned = current.HasMacAddress() ? current.GetMacAddress() : QUILL::MACAddressValue();
    const QUILL::MACAddressValue wanted = ToQuillMacAddress(mac);
    if (cloned == wanted) {
        SetupLog(LogInfo, "CloneMacAddress: addresses are already the same, nothing to do.");
        return 1;
    }
    // Room for a 17-character MAC text plus the NUL; a null result from ToText is logged as empty
    // text.
    char text[18];
    const char* clonedText = cloned.ToText(text, sizeof text);
    SetupLog(LogInfo, "CloneMacAddress: Cloning the MAC address (%1 --> %2).", clonedText ? clonedText : "",
             mac.ToString());
    router::SetMACAddressCloneSettingsStruct input;
    // Cloning is switched on together with the address in one write.
    input.SetIsMACAddressCloneEnabled(true);
    input.SetMacAddress(wanted);
    if (SetMACAddressCloneSettings(input)) modified_ = true;
    return lastResult_;
}
