// The WLAN API: client handles, memory, interfaces and their settings (scans, connections and
// profiles are in wlan.scan.cpp, wlan.connect.cpp and wlan.profiles.cpp).
#include "host/win/wlanapi.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

#include "host/sim/Machine.h"
#include "host/win/inject.h"
#include "host/win/netcommon.h"
#include "host/win/wide.h"
#include "host/win/wlan.internal.h"

namespace hostwin::wlan {

namespace {

// The blocks handed out, process-wide (a block may outlive the machine it came from).
std::mutex& BlocksMutex() {
    static std::mutex mutex;
    return mutex;
}
// Holds every pointer from Allocate that WlanFreeMemory has not yet released; it is guarded by
// BlocksMutex.
std::set<void*>& Blocks() {
    static std::set<void*> blocks;
    return blocks;
}

// The client handles of one machine.
struct Clients {
    // The machine argument is not used.
    explicit Clients(sim::Machine&) {}
    std::mutex mutex;
    // Keyed by the handle value given to the caller.
    std::map<uintptr_t, Client> sessions;
    // Handles count up from this nonzero start, so none is a null HANDLE until the counter wraps.
    uintptr_t next = 0x5A10;
};

// Each simulated machine has its own table, so a handle from one machine is unknown on another.
Clients& ClientTable() { return sim::Machine::Current().State<Clients>(); }

}  // namespace

// The current machine's service state; every call reaches the service through here.
sim::Wlan& Service() { return sim::Machine::Current().State<sim::Wlan>(); }

// Version 2 from Vista on and 1 before; WlanOpenHandle negotiates down to this value.
DWORD ServiceVersion() { return sim::Machine::Current().os.IsVistaOrLater() ? 2 : 1; }

// Checks the module first, then the service. OS 5.1 with service pack 2 gets ERROR_MOD_NOT_FOUND,
// 5.2 passes the OS test at any service pack, and a stopped service gives
// ERROR_SERVICE_NOT_ACTIVE.
DWORD ServiceError() {
    sim::Machine& machine = sim::Machine::Current();
    const sim::OsIdentity& os = machine.os;
    bool beforeXpSp3 = os.major < 5 || (os.major == 5 && os.minor < 1) ||
                       (os.major == 5 && os.minor == 1 && os.servicePackMajor < 3);
    if (beforeXpSp3 || !machine.libraries.HasLibrary("wlanapi.dll")) return ERROR_MOD_NOT_FOUND;
    if (!Service().Running()) return ERROR_SERVICE_NOT_ACTIVE;
    return ERROR_SUCCESS;
}

std::optional<Client> FindClient(HANDLE handle, DWORD* error) {
    // Sets *error on every path: to the service error, to ERROR_INVALID_HANDLE, or to 0 when the
    // client is found.
    if ((*error = ServiceError())) return std::nullopt;
    Clients& clients = ClientTable();
    std::lock_guard lock(clients.mutex);
    auto it = clients.sessions.find(reinterpret_cast<uintptr_t>(handle));
    // A handle opened under an earlier service generation is treated as unknown.
    if (it == clients.sessions.end() || it->second.generation != Service().Generation()) {
        *error = ERROR_INVALID_HANDLE;
        return std::nullopt;
    }
    // Returns a copy, so a change to the stored client has to go through UpdateClient.
    return it->second;
}

// Applies change to the stored client under the table lock. Unlike FindClient, it skips the
// service and generation checks and fails only for an unknown handle.
bool UpdateClient(HANDLE handle, const std::function<void(Client&)>& change) {
    Clients& clients = ClientTable();
    std::lock_guard lock(clients.mutex);
    auto it = clients.sessions.find(reinterpret_cast<uintptr_t>(handle));
    if (it == clients.sessions.end()) return false;
    change(it->second);
    return true;
}

std::optional<std::string> InterfaceId(const GUID* interfaceGuid, DWORD* error) {
    if (!interfaceGuid) {
        *error = ERROR_INVALID_PARAMETER;
        return std::nullopt;
    }
    // Interfaces are looked up by the text form of the GUID; the id returned is what the service's
    // other calls take.
    auto adapter = Service().Interface(GuidText(*interfaceGuid));
    if (!adapter) {
        *error = ERROR_NOT_FOUND;
        return std::nullopt;
    }
    return adapter->id;
}

// Combines FindClient and InterfaceId, so a bad handle is reported before a bad GUID. session is
// filled as soon as the client is found, even if the interface then turns out to be missing.
std::optional<std::string> ClientInterface(HANDLE handle, const GUID* interfaceGuid, DWORD* error, Client* session) {
    auto client = FindClient(handle, error);
    if (!client) return std::nullopt;
    if (session) *session = *client;
    return InterfaceId(interfaceGuid, error);
}

void* Allocate(size_t size) {
    // The block is zero-filled, and a request for 0 bytes still gets a 1-byte block, so each
    // answer is a distinct pointer that WlanFreeMemory can recognise.
    void* block = std::calloc(1, size ? size : 1);
    std::lock_guard lock(BlocksMutex());
    Blocks().insert(block);
    return block;
}

void FillSsid(DOT11_SSID& target, const std::string& ssid) {
    // Truncates to DOT11_SSID_MAX_LENGTH bytes and zeroes the rest of the array.
    size_t length = std::min<size_t>(ssid.size(), DOT11_SSID_MAX_LENGTH);
    target.uSSIDLength = static_cast<ULONG>(length);
    std::memset(target.ucSSID, 0, sizeof target.ucSSID);
    std::memcpy(target.ucSSID, ssid.data(), length);
}

std::string SsidOf(const DOT11_SSID& ssid) {
    // The length is clamped, so an oversized uSSIDLength from a caller never reads past the array.
    return std::string(reinterpret_cast<const char*>(ssid.ucSSID), std::min<size_t>(ssid.uSSIDLength, DOT11_SSID_MAX_LENGTH));
}

std::vector<SecurityPair> SecurityPairs(const std::vector<sim::WifiSecurity>& securities) {
    // The pairs each security takes; the NDIS modes and states are those of the same pair.
    struct Row {
        sim::WifiSecurity security;
        SecurityPair pair;
    };
    static const Row kRows[] = {
        {sim::WifiSecurity::Open, {DOT11_AUTH_ALGO_80211_OPEN, DOT11_CIPHER_ALGO_NONE, 0, 1}},
        {sim::WifiSecurity::Wep, {DOT11_AUTH_ALGO_80211_OPEN, DOT11_CIPHER_ALGO_WEP, 0, 0}},
        {sim::WifiSecurity::Wep, {DOT11_AUTH_ALGO_80211_SHARED_KEY, DOT11_CIPHER_ALGO_WEP, 1, 0}},
        {sim::WifiSecurity::WpaPskTkip, {DOT11_AUTH_ALGO_WPA_PSK, DOT11_CIPHER_ALGO_TKIP, 4, 4}},
        {sim::WifiSecurity::Wpa2PskAes, {DOT11_AUTH_ALGO_RSNA_PSK, DOT11_CIPHER_ALGO_CCMP, 7, 6}},
        {sim::WifiSecurity::MixedPsk, {DOT11_AUTH_ALGO_WPA_PSK, DOT11_CIPHER_ALGO_TKIP, 4, 4}},
        {sim::WifiSecurity::MixedPsk, {DOT11_AUTH_ALGO_WPA_PSK, DOT11_CIPHER_ALGO_CCMP, 4, 6}},
        {sim::WifiSecurity::MixedPsk, {DOT11_AUTH_ALGO_RSNA_PSK, DOT11_CIPHER_ALGO_TKIP, 7, 4}},
        {sim::WifiSecurity::MixedPsk, {DOT11_AUTH_ALGO_RSNA_PSK, DOT11_CIPHER_ALGO_CCMP, 7, 6}},
        {sim::WifiSecurity::Wpa2Eap, {DOT11_AUTH_ALGO_RSNA, DOT11_CIPHER_ALGO_CCMP, 6, 6}},
    };
    // Walks the securities in order, and the table rows for each. A pair whose auth and cipher are
    // already listed is skipped, so the first row wins. For example, WpaPskTkip then MixedPsk
    // gives four pairs: WPA-PSK/TKIP once, then WPA-PSK/CCMP and both RSNA-PSK pairs.
    std::vector<SecurityPair> pairs;
    for (sim::WifiSecurity security : securities) {
        for (const Row& row : kRows) {
            if (row.security != security) continue;
            bool known = std::any_of(pairs.begin(), pairs.end(), [&](const SecurityPair& p) {
                return p.auth == row.pair.auth && p.cipher == row.pair.cipher;
            });
            if (!known) pairs.push_back(row.pair);
        }
    }
    return pairs;
}

}  // namespace hostwin::wlan

namespace hostwin {
// Counts blocks handed out by any machine and not yet freed, under the same lock.
size_t WlanOutstandingAllocations() {
    std::lock_guard lock(wlan::BlocksMutex());
    return wlan::Blocks().size();
}
}  // namespace hostwin

using namespace hostwin;
using namespace hostwin::wlan;

// The size is passed through unchanged, so a request for 0 still gets a block.
PVOID WlanAllocateMemory(DWORD size) { return Allocate(size); }

VOID WlanFreeMemory(PVOID memory) {
    // A null pointer is ignored.
    if (!memory) return;
    {
        std::lock_guard lock(BlocksMutex());
        // Only blocks of the service are freed: anything else is left alone, not corrupted.
        if (!Blocks().erase(memory)) return;
    }
    // Freed outside the lock, after the pointer has been removed from the registry.
    std::free(memory);
}

DWORD WlanOpenHandle(DWORD clientVersion, PVOID reserved, DWORD* negotiatedVersion, HANDLE* clientHandle) {
    // Only versions 1 and 2 are accepted from the caller.
    if (reserved || !negotiatedVersion || !clientHandle || clientVersion < 1 || clientVersion > 2)
        return ERROR_INVALID_PARAMETER;
    if (DWORD error = ServiceError()) return error;
    if (auto code = InjectedCode("WlanOpenHandle")) return *code;
    Client client;
    // Negotiated down, so a version 2 client on a machine before Vista gets version 1.
    client.version = std::min(clientVersion, ServiceVersion());
    // Recording the generation ties the handle to the service's current generation; FindClient
    // rejects the handle once that generation changes.
    client.generation = Service().Generation();
    Clients& clients = ClientTable();
    std::lock_guard lock(clients.mutex);
    // Handles come from the counter under the table lock, so two opens never share one.
    uintptr_t handle = clients.next++;
    clients.sessions[handle] = client;
    *negotiatedVersion = client.version;
    *clientHandle = reinterpret_cast<HANDLE>(handle);
    return ERROR_SUCCESS;
}

DWORD WlanCloseHandle(HANDLE clientHandle, PVOID reserved) {
    if (reserved || !clientHandle) return ERROR_INVALID_PARAMETER;
    // Only a missing module stops a close, so the handle is still removed while the service is
    // stopped. The generation is not checked, so an outdated handle can still be closed.
    if (DWORD error = ServiceError(); error == ERROR_MOD_NOT_FOUND) return error;
    if (auto code = InjectedCode("WlanCloseHandle")) return *code;
    Clients& clients = ClientTable();
    uint64_t subscription = 0;
    {
        std::lock_guard lock(clients.mutex);
        auto it = clients.sessions.find(reinterpret_cast<uintptr_t>(clientHandle));
        if (it == clients.sessions.end()) return ERROR_INVALID_HANDLE;
        // The subscription is read and the entry erased under the lock; the unsubscribe happens
        // after the lock is released.
        subscription = it->second.subscription;
        clients.sessions.erase(it);
    }
    // Waits for a running callback of this client, as the system does.
    if (subscription) Service().Unsubscribe(subscription);
    return ERROR_SUCCESS;
}

namespace {

// Associating and connected map to their own values; disconnected and any other state give the
// disconnected value.
WLAN_INTERFACE_STATE WlanapiStateOf(const sim::WlanAssociation& association) {
    switch (association.state) {
        case sim::WlanState::Connected:
            return wlan_interface_state_connected;
        case sim::WlanState::Associating:
            return wlan_interface_state_associating;
        case sim::WlanState::Disconnected:
            break;
    }
    return wlan_interface_state_disconnected;
}

// Picks a single PHY in the same order as the BSS list: HT, then OFDM on 5 GHz, then ERP, then
// HR/DSSS.
DOT11_PHY_TYPE PhyTypeOf(uint32_t phy, int channel) {
    if (phy & sim::kPhyN) return dot11_phy_type_ht;
    if (sim::Is5GHzChannel(channel)) return dot11_phy_type_ofdm;
    if (phy & sim::kPhyG) return dot11_phy_type_erp;
    return dot11_phy_type_hrdsss;
}

// Gives one type per band bit, always in A, B, G, N order; the count also sizes the radio-state
// answer.
std::vector<DOT11_PHY_TYPE> PhyTypes(uint32_t phy) {
    std::vector<DOT11_PHY_TYPE> types;
    if (phy & sim::kPhyA) types.push_back(dot11_phy_type_ofdm);
    if (phy & sim::kPhyB) types.push_back(dot11_phy_type_hrdsss);
    if (phy & sim::kPhyG) types.push_back(dot11_phy_type_erp);
    if (phy & sim::kPhyN) types.push_back(dot11_phy_type_ht);
    return types;
}

DOT11_AUTH_ALGORITHM AuthOf(const std::string& authentication) {
    if (authentication == "shared") return DOT11_AUTH_ALGO_80211_SHARED_KEY;
    if (authentication == "WPA") return DOT11_AUTH_ALGO_WPA;
    if (authentication == "WPAPSK") return DOT11_AUTH_ALGO_WPA_PSK;
    if (authentication == "WPA2") return DOT11_AUTH_ALGO_RSNA;
    if (authentication == "WPA2PSK") return DOT11_AUTH_ALGO_RSNA_PSK;
    return DOT11_AUTH_ALGO_80211_OPEN;
}

// none and any unknown name give no cipher.
DOT11_CIPHER_ALGORITHM CipherOf(const std::string& encryption) {
    if (encryption == "WEP") return DOT11_CIPHER_ALGO_WEP;
    if (encryption == "TKIP") return DOT11_CIPHER_ALGO_TKIP;
    if (encryption == "AES") return DOT11_CIPHER_ALGO_CCMP;
    return DOT11_CIPHER_ALGO_NONE;
}

// Hands a copy of a record to the caller.
template <class T>
void WlanapiAnswer(const T& value, DWORD* dataSize, PVOID* data) {
    // The block's size is returned in *dataSize, and the caller frees the block with
    // WlanFreeMemory.
    T* block = AllocateAs<T>();
    *block = value;
    *dataSize = sizeof(T);
    *data = block;
}

}  // namespace

DWORD WlanEnumInterfaces(HANDLE clientHandle, PVOID reserved, PWLAN_INTERFACE_INFO_LIST* interfaceList) {
    if (reserved || !clientHandle || !interfaceList) return ERROR_INVALID_PARAMETER;
    DWORD error = 0;
    // Needs only a valid handle; no interface GUID is involved.
    if (!FindClient(clientHandle, &error)) return error;
    if (auto code = InjectedCode("WlanEnumInterfaces")) return *code;
    auto interfaces = Service().Interfaces();
    // Leaves room for at least one entry even when there are no interfaces, so the answer is still
    // a valid block.
    size_t size = offsetof(WLAN_INTERFACE_INFO_LIST, InterfaceInfo) +
                  std::max<size_t>(interfaces.size(), 1) * sizeof(WLAN_INTERFACE_INFO);
    auto* list = AllocateAs<WLAN_INTERFACE_INFO_LIST>(size);
    list->dwNumberOfItems = static_cast<DWORD>(interfaces.size());
    for (size_t i = 0; i < interfaces.size(); ++i) {
        WLAN_INTERFACE_INFO& info = list->InterfaceInfo[i];
        // An id that does not parse as a GUID falls back to a value-initialized GUID.
        info.InterfaceGuid = GuidFromText(interfaces[i].id).value_or(GUID{});
        std::u16string description = FromUtf8(interfaces[i].description).substr(0, WLAN_MAX_NAME_LENGTH - 1);
        std::copy(description.begin(), description.end(), info.strInterfaceDescription);
        // The state comes from the service's current association for that interface.
        info.isState = WlanapiStateOf(Service().Association(interfaces[i].id));
    }
    *interfaceList = list;
    return ERROR_SUCCESS;
}

DWORD WlanQueryInterface(HANDLE clientHandle, const GUID* interfaceGuid, WLAN_INTF_OPCODE opCode, PVOID reserved,
                         DWORD* dataSize, PVOID* data, WLAN_OPCODE_VALUE_TYPE* valueType) {
    if (reserved || !clientHandle || !dataSize || !data) return ERROR_INVALID_PARAMETER;
    DWORD error = 0;
    Client client;
    auto id = ClientInterface(clientHandle, interfaceGuid, &error, &client);
    if (!id) return error;
    if (auto code = InjectedCode("WlanQueryInterface")) return *code;
    sim::Wlan& service = Service();
    // The configuration and the association are each copied once before the switch, and every case
    // answers from those copies.
    sim::WlanInterfaceConfig config = service.Config(*id);
    sim::WlanAssociation association = service.Association(*id);
    bool version2 = client.version >= 2;
    // Defaults to query-only; autoconf_enabled is the only opcode that reports a value set by the
    // user.
    if (valueType) *valueType = wlan_opcode_value_type_query_only;
    switch (opCode) {
        case wlan_intf_opcode_autoconf_enabled:
            if (valueType) *valueType = wlan_opcode_value_type_set_by_user;
            WlanapiAnswer<BOOL>(config.autoConfig ? TRUE : FALSE, dataSize, data);
            return ERROR_SUCCESS;
        case wlan_intf_opcode_bss_type:
            WlanapiAnswer<DOT11_BSS_TYPE>(dot11_BSS_type_infrastructure, dataSize, data);
            return ERROR_SUCCESS;
        case wlan_intf_opcode_interface_state:
            WlanapiAnswer<WLAN_INTERFACE_STATE>(WlanapiStateOf(association), dataSize, data);
            return ERROR_SUCCESS;
        case wlan_intf_opcode_current_connection: {
            // Only a fully disconnected interface fails here; an associating one still answers
            // with its attributes.
            if (association.state == sim::WlanState::Disconnected) return ERROR_INVALID_STATE;
            WLAN_CONNECTION_ATTRIBUTES attributes{};
            attributes.isState = WlanapiStateOf(association);
            attributes.wlanConnectionMode = association.mode == sim::JoinMode::Temporary ? wlan_connection_mode_temporary_profile
                                                                                         : wlan_connection_mode_profile;
            std::u16string name = FromUtf8(association.profile.name).substr(0, WLAN_MAX_NAME_LENGTH - 1);
            std::copy(name.begin(), name.end(), attributes.strProfileName);
            WLAN_ASSOCIATION_ATTRIBUTES& link = attributes.wlanAssociationAttributes;
            FillSsid(link.dot11Ssid, association.profile.ssid);
            link.dot11BssType = dot11_BSS_type_infrastructure;
            std::memcpy(link.dot11Bssid, association.point.bssid.data(), 6);
            // The PHY is judged on what both the access point and the interface support.
            link.dot11PhyType = PhyTypeOf(association.point.Phy() & config.phy, association.point.channel);
            link.wlanSignalQuality = static_cast<WLAN_SIGNAL_QUALITY>(std::clamp(association.point.SignalFor(*id), 0, 100));
            // Receive and transmit rates are the same: 144400 when both sides support N, else
            // 54000.
            link.ulRxRate = link.ulTxRate = (association.point.Phy() & config.phy & sim::kPhyN) ? 144400 : 54000;
            WLAN_SECURITY_ATTRIBUTES& security = attributes.wlanSecurityAttributes;
            const sim::WlanProfile& profile = association.profile;
            // Security counts as enabled unless the profile is both open and unencrypted.
            security.bSecurityEnabled = profile.authentication != "open" || profile.encryption != "none";
            security.bOneXEnabled = profile.oneX;
            security.dot11AuthAlgorithm = AuthOf(profile.authentication);
            security.dot11CipherAlgorithm = CipherOf(profile.encryption);
            WlanapiAnswer(attributes, dataSize, data);
            return ERROR_SUCCESS;
        }
        case wlan_intf_opcode_channel_number:
            if (!version2) return ERROR_NOT_SUPPORTED;
            // Unlike current_connection, the channel needs a completed connection, so an
            // associating interface gives ERROR_INVALID_STATE.
            if (association.state != sim::WlanState::Connected) return ERROR_INVALID_STATE;
            WlanapiAnswer<ULONG>(static_cast<ULONG>(association.point.channel), dataSize, data);
            return ERROR_SUCCESS;
        case wlan_intf_opcode_radio_state: {
            if (!version2) return ERROR_NOT_SUPPORTED;
            WLAN_RADIO_STATE state{};
            // One radio entry per supported PHY type; a PHY with no configured radio gets a
            // default-constructed WlanRadio.
            size_t phys = PhyTypes(config.phy).size();
            state.dwNumberOfPhys = static_cast<DWORD>(phys);
            for (size_t i = 0; i < phys; ++i) {
                sim::WlanRadio radio = i < config.radios.size() ? config.radios[i] : sim::WlanRadio();
                // The loop index is the PHY index, and software and hardware state each map to on
                // or off on their own.
                state.PhyRadioState[i] = {static_cast<DWORD>(i), radio.software ? dot11_radio_state_on : dot11_radio_state_off,
                                          radio.hardware ? dot11_radio_state_on : dot11_radio_state_off};
            }
            WlanapiAnswer(state, dataSize, data);
            return ERROR_SUCCESS;
        }
        case wlan_intf_opcode_supported_infrastructure_auth_cipher_pairs: {
            if (!version2) return ERROR_NOT_SUPPORTED;
            auto pairs = SecurityPairs(config.securities);
            // Leaves room for at least one pair; *dataSize is the full allocated size, not the
            // size of one record.
            size_t size = offsetof(WLAN_AUTH_CIPHER_PAIR_LIST, pAuthCipherPairList) +
                          std::max<size_t>(pairs.size(), 1) * sizeof(DOT11_AUTH_CIPHER_PAIR);
            auto* list = AllocateAs<WLAN_AUTH_CIPHER_PAIR_LIST>(size);
            list->dwNumberOfItems = static_cast<DWORD>(pairs.size());
            for (size_t i = 0; i < pairs.size(); ++i) list->pAuthCipherPairList[i] = {pairs[i].auth, pairs[i].cipher};
            *dataSize = static_cast<DWORD>(size);
            *data = list;
            return ERROR_SUCCESS;
        }
        // These known opcodes are answered as unsupported, while any other opcode is an invalid
        // parameter.
        case wlan_intf_opcode_background_scan_enabled:
        case wlan_intf_opcode_media_streaming_mode:
        case wlan_intf_opcode_supported_adhoc_auth_cipher_pairs:
        case wlan_intf_opcode_supported_country_or_region_string_list:
        case wlan_intf_opcode_current_operation_mode:
            return ERROR_NOT_SUPPORTED;
        default:
            return ERROR_INVALID_PARAMETER;
    }
}

DWORD WlanSetInterface(HANDLE clientHandle, const GUID* interfaceGuid, WLAN_INTF_OPCODE opCode, DWORD dataSize,
                       const PVOID data, PVOID reserved) {
    // data is required for every opcode, even for those rejected as unsupported below.
    if (reserved || !clientHandle || !data) return ERROR_INVALID_PARAMETER;
    DWORD error = 0;
    Client client;
    auto id = ClientInterface(clientHandle, interfaceGuid, &error, &client);
    if (!id) return error;
    if (auto code = InjectedCode("WlanSetInterface")) return *code;
    switch (opCode) {
        case wlan_intf_opcode_autoconf_enabled: {
            // The size must be exactly one BOOL. The value is copied out with memcpy, and any
            // nonzero value turns automatic configuration on.
            if (dataSize != sizeof(BOOL)) return ERROR_INVALID_PARAMETER;
            BOOL on;
            std::memcpy(&on, data, sizeof on);
            Service().SetAutoConfig(*id, on != FALSE);
            return ERROR_SUCCESS;
        }
        case wlan_intf_opcode_radio_state: {
            if (client.version < 2) return ERROR_NOT_SUPPORTED;
            // Exactly one WLAN_PHY_RADIO_STATE is expected; only its PHY index and software state
            // are used, and the hardware state is ignored.
            if (dataSize != sizeof(WLAN_PHY_RADIO_STATE)) return ERROR_INVALID_PARAMETER;
            WLAN_PHY_RADIO_STATE state;
            std::memcpy(&state, data, sizeof state);
            if (state.dot11SoftwareRadioState != dot11_radio_state_on && state.dot11SoftwareRadioState != dot11_radio_state_off)
                return ERROR_INVALID_PARAMETER;
            // A change the service refuses is reported as an invalid parameter.
            if (!Service().SetSoftwareRadio(*id, state.dwPhyIndex, state.dot11SoftwareRadioState == dot11_radio_state_on))
                return ERROR_INVALID_PARAMETER;
            return ERROR_SUCCESS;
        }
        default:
            return ERROR_NOT_SUPPORTED;
    }
}

DWORD WlanGetInterfaceCapability(HANDLE clientHandle, const GUID* interfaceGuid, PVOID reserved,
                                 PWLAN_INTERFACE_CAPABILITY* capability) {
    if (reserved || !clientHandle || !capability) return ERROR_INVALID_PARAMETER;
    DWORD error = 0;
    Client client;
    auto id = ClientInterface(clientHandle, interfaceGuid, &error, &client);
    if (!id) return error;
    // Capabilities need a version 2 handle, which is checked before the injected code.
    if (client.version < 2) return ERROR_NOT_SUPPORTED;
    if (auto code = InjectedCode("WlanGetInterfaceCapability")) return *code;
    auto* answer = AllocateAs<WLAN_INTERFACE_CAPABILITY>();
    answer->interfaceType = wlan_interface_type_native_802_11;
    // Fixed limits: one desired SSID and eight desired BSSIDs.
    answer->dwMaxDesiredSsidListSize = 1;
    answer->dwMaxDesiredBssidListSize = 8;
    // The supported PHY types come from the interface's band bits, in A, B, G, N order.
    auto types = PhyTypes(Service().Config(*id).phy);
    answer->dwNumberOfSupportedPhys = static_cast<DWORD>(types.size());
    std::copy(types.begin(), types.end(), answer->dot11PhyTypes);
    *capability = answer;
    return ERROR_SUCCESS;
}
