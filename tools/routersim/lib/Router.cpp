/*
 * Simulates a router's ORLA endpoint over the Orla module's method table. Handle serves one
 * request under mutex_: it matches the action header to a method and takes the first scripted
 * Fault that applies. It then either answers as the fault says, or parses and validates the JSON
 * input, checks Basic credentials and calls Dispatch, which runs one action function on
 * RouterState through a Context. Actions return indexes into their result list and add side-effect
 * names; Handle writes these into a schema-checked reply, records the request and calls the
 * side-effect listener after releasing the lock.
 */
#include "tools/routersim/lib/Router.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "quill/client/Array.h"
#include "quill/client/Client.h"
#include "quill/client/Struct.h"
#include "quill/client/Values.h"
#include "quill/generated/Orla.h"
#include "quill/runtime/ReplyReader.h"
#include "quill/runtime/Writer.h"

namespace routersim {

namespace {

namespace core = QUILL::Velmor_orla_core;
namespace devicelist = QUILL::Velmor_orla_devicelist;
namespace firmware = QUILL::Velmor_orla_firmwareupdate;
namespace guest = QUILL::Velmor_orla_guestnetwork;
namespace locale = QUILL::Velmor_orla_locale;
namespace owned = QUILL::Velmor_orla_ownednetwork;
namespace router = QUILL::Velmor_orla_router;
namespace ui = QUILL::Velmor_orla_ui;
namespace wireless = QUILL::Velmor_orla_wirelessap;
namespace OrlaAction = QUILL::OrlaAction;

// The largest request body the router reads.
constexpr size_t kMaxRequestBytes = 1 << 20;
// The property limit per device: GetDevices reports it as maxAllowedProperties, and
// SetDeviceProperties refuses a change that would leave more.
constexpr int32_t kMaxDeviceProperties = 16;

// The module's description of action index; the lookups below pass indexes from 0 to
// OrlaAction::Count - 1.
const QUILL_MethodInfo* Method(int32_t index) { return QUILL_Client_Method(OrlaModule(), index); }

// Returns the part of the action URI after its last '/', or the whole URI when it has none; faults
// and request records name actions this way.
std::string ActionName(int32_t index) {
    const char* uri = Method(index)->actionUri;
    const char* slash = strrchr(uri, '/');
    return slash ? slash + 1 : uri;
}

int32_t FindAction(const std::string& header) {
    std::string uri = header;
    // The header may arrive quoted. One pair of surrounding quotes is removed before the exact
    // comparison with each full action URI; -1 is returned when none matches.
    if (uri.size() >= 2 && uri.front() == '"' && uri.back() == '"') uri = uri.substr(1, uri.size() - 2);
    for (int32_t i = 0; i < OrlaAction::Count; ++i) {
        if (uri == Method(i)->actionUri) return i;
    }
    return -1;
}

// A linear search by short name, which checks the action a fault names when the fault is parsed.
int32_t FindActionByName(const std::string& name) {
    for (int32_t i = 0; i < OrlaAction::Count; ++i) {
        if (name == ActionName(i)) return i;
    }
    return -1;
}

// The index of a result text in the action's own result list, -1 when the list lacks it.
int32_t ResultIndex(int32_t action, const char* text) {
    const QUILL_MethodInfo* method = Method(action);
    // resultEnumType is stored as a negative number: -1 selects enumLists[0] and -2 selects
    // enumLists[1]. The list ends with a null entry, and the position returned is the value the
    // reply's result enum takes.
    const char* const* texts = method->outputSchema->enumLists[-method->resultEnumType - 1];
    for (int32_t i = 0; texts[i]; ++i) {
        if (strcmp(texts[i], text) == 0) return i;
    }
    return -1;
}

QUILL::IPAddressValue Ip(const uint8_t* bytes) { return QUILL::IPAddressValue(bytes); }

QUILL::IPAddressValue Ip(const char* dotted) {
    QUILL::IPAddressValue value;
    value.Parse(dotted);
    return value;
}

bool SameSubnet(const uint8_t* a, const uint8_t* b, int32_t prefix) {
    // A prefix of 24 gives ~((1 << 8) - 1) = 0xFFFFFF00. Prefixes of 0 and 32 are handled apart
    // because shifting a 32-bit value by 32 bits is undefined.
    uint32_t mask = prefix <= 0 ? 0 : prefix >= 32 ? 0xFFFFFFFFu : ~((1u << (32 - prefix)) - 1);
    return (QUILL_IPAddress_ToUInt32(a) & mask) == (QUILL_IPAddress_ToUInt32(b) & mask);
}

bool IsHostAddress(const uint8_t* address, int32_t prefix) {
    uint32_t value = QUILL_IPAddress_ToUInt32(address);
    uint32_t host = prefix >= 32 ? 0 : value & ((1u << (32 - prefix)) - 1);
    uint32_t all = prefix >= 32 ? 0 : (1u << (32 - prefix)) - 1;
    return value != 0 && host != 0 && host != all;
}

bool IsPrintableAscii(const std::string& text) {
    // Accepts space through tilde only; the guest network reports this same range as its allowed
    // characters.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

bool IsHex(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// A valid name has 1 to 15 letters, digits or hyphens and does not start or end with a hyphen:
// "router-1" passes, while "-router" and an empty name fail.
bool IsHostName(const std::string& name) {
    if (name.empty() || name.size() > 15 || name.front() == '-' || name.back() == '-') return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}

bool Contains(const std::vector<int32_t>& values, int32_t value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Treats an absent string as empty, so the checks below see a null value the same as a missing
// one.
std::string Text(const char* text) { return text ? text : ""; }

bool IsPersonal(int32_t security) {
    return security == wireless::WirelessSecurity::kWPA_Personal ||
           security == wireless::WirelessSecurity::kWPA2_Personal ||
           security == wireless::WirelessSecurity::kWPA_Mixed_Personal;
}

bool IsEnterprise(int32_t security) {
    return security == wireless::WirelessSecurity::kWPA_Enterprise ||
           security == wireless::WirelessSecurity::kWPA2_Enterprise ||
           security == wireless::WirelessSecurity::kWPA_Mixed_Enterprise;
}

// Nothing is appended when the list is null, here and in AppendInts.
void AppendEnums(QUILL_Member* list, int32_t element, int32_t enumType, const std::vector<int32_t>& values) {
    if (!list) return;
    for (int32_t value : values) QUILL_XML_Append_Enum(list, element, enumType, value);
}

void AppendInts(QUILL_Member* list, int32_t element, const std::vector<int32_t>& values) {
    if (!list) return;
    for (int32_t value : values) QUILL_XML_Append_Int(list, element, value);
}

// The router looks at its WAN line again from fromMs on (polls and time as configured).
void StartWanDetection(const RouterConfig& config, Wan& wan, uint64_t fromMs) {
    // Detection lasts for wanDetectPolls status polls and until wanDetectMilliseconds after
    // fromMs, with a negative time counting as 0; GetWANStatus spends the polls.
    wan.detectPollsLeft = config.wanDetectPolls;
    wan.detectUntilMs = fromMs + static_cast<uint64_t>(std::max(0, config.wanDetectMilliseconds));
}

// When config.uiSettingsService is off, GetDeviceInfo leaves this service out and the
// remote-setting actions answer as unknown.
const char kUiSettingsService[] = "http://velmor.com/orla/ui/Settings";

// ---- the actions

struct Context {
    // The view one action call works with: the config and state, the parsed input, the reply being
    // built, the list that side effects are added to, and the time the request was taken at.
    const RouterConfig& config;
    RouterState& state;
    QUILL_Member* input;
    QUILL_Member* response;
    std::vector<std::string>* sideEffects;
    uint64_t nowMs;
};

int32_t GetDeviceInfo(Context& c) {
    // Reports the configured identity and the firmware version from the state, which changes only
    // when an update completes.
    core::GetDeviceInfoOutputStruct out = core::GetDeviceInfoResponseStruct(c.response).ResetOutput();
    out.SetManufacturer(c.config.manufacturer.c_str());
    out.SetModelNumber(c.config.modelNumber.c_str());
    out.SetHardwareVersion(c.config.hardwareVersion.c_str());
    out.SetDescription(c.config.description.c_str());
    out.SetSerialNumber(c.config.serialNumber.c_str());
    out.SetFirmwareVersion(c.state.firmwareVersion.c_str());
    out.SetFirmwareDate(c.config.firmwareDate);
    QUILL::StringArray<core::Element::k_string> services = out.ResetServices();
    // The module's service table ends at an entry whose URI is null.
    for (const QUILL_Service* service = OrlaModule()->services; service->uri; ++service) {
        if (!c.config.uiSettingsService && strcmp(service->uri, kUiSettingsService) == 0) continue;
        services.Append(service->uri);
    }
    return core::GetDeviceInfoResult::kOK;
}

int32_t IsAdminPasswordDefault(Context& c) {
    // True exactly while the current admin password equals the configured factory password.
    core::IsAdminPasswordDefaultResponseStruct(c.response).ResetOutput().SetIsAdminPasswordDefault(
        c.state.adminPassword == c.config.factoryPassword);
    return core::IsAdminPasswordDefaultResult::kOK;
}

int32_t SetAdminPassword(Context& c) {
    std::string password = Text(core::SetAdminPasswordStruct(c.input).GetAdminPassword());
    // The password must be 1 to 64 printable ASCII characters and is replaced only when valid;
    // Authorized checks later requests' credentials against the new one.
    if (password.empty() || password.size() > 64 || !IsPrintableAscii(password)) {
        return core::SetAdminPasswordResult::kErrorInvalidAdminPassword;
    }
    c.state.adminPassword = password;
    return core::SetAdminPasswordResult::kOK;
}

int32_t SetUnsecuredWiFiWarning(Context& c) {
    c.state.unsecuredWiFiWarning = core::SetUnsecuredWiFiWarningStruct(c.input).GetEnabled();
    return core::SetUnsecuredWiFiWarningResult::kOK;
}

int32_t GetDevices(Context& c) {
    devicelist::GetDevicesStruct in(c.input);
    std::vector<QUILL::UUIDValue> wanted;
    auto ids = in.GetDeviceIDs();
    // An empty ID list asks for every device; otherwise only the listed IDs are reported.
    for (auto it = ids.Begin(); it != ids.End(); ++it) wanted.emplace_back(QUILL_XML_Member_AsUUID(it.Node()));
    bool since = in.HasSinceRevision();
    int32_t sinceRevision = in.GetSinceRevision();

    devicelist::GetDevicesOutputStruct out = devicelist::GetDevicesResponseStruct(c.response).ResetOutput();
    out.SetRevision(c.state.revision);
    auto devices = out.ResetDevices();
    for (const DeviceEntry& entry : c.state.devices) {
        QUILL::UUIDValue id(entry.deviceID);
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), id) == wanted.end()) continue;
        // With sinceRevision, only devices changed after it are sent: an entry at revision 5 is
        // left out for sinceRevision 5 and sent for 4.
        if (since && entry.lastChangeRevision <= sinceRevision) continue;
        devicelist::DeviceStruct device = devices.Append(devicelist::DeviceStruct(nullptr));
        device.SetDeviceID(id);
        device.SetLastChangeRevision(entry.lastChangeRevision);
        QUILL_Member* model = device.ResetModel().Get();
        QUILL_XML_Set_String(model, devicelist::Element::k_deviceType, entry.deviceType.c_str());
        devicelist::UnitInfoStruct unit = device.ResetUnit();
        // Only the authority entry gets the router's model details and firmware, taken from the
        // config and the state.
        if (entry.isAuthority) {
            QUILL_XML_Set_String(model, devicelist::Element::k_manufacturer, c.config.manufacturer.c_str());
            QUILL_XML_Set_String(model, devicelist::Element::k_modelNumber, c.config.modelNumber.c_str());
            QUILL_XML_Set_String(model, devicelist::Element::k_hardwareVersion, c.config.hardwareVersion.c_str());
            QUILL_XML_Set_String(model, devicelist::Element::k_description, c.config.description.c_str());
            unit.SetFirmwareVersion(c.state.firmwareVersion.c_str());
            unit.SetFirmwareDate(c.config.firmwareDate);
        }
        if (!entry.serialNumber.empty()) unit.SetSerialNumber(entry.serialNumber.c_str());
        device.SetIsAuthority(entry.isAuthority);
        if (!entry.friendlyName.empty()) device.SetFriendlyName(entry.friendlyName.c_str());
        QUILL_XML_Append_MACAddress(device.ResetKnownMACAddresses().Get(), devicelist::Element::k_MACAddress, entry.mac);
        auto connections = device.ResetConnections();
        // A device without an IP address is sent with an empty connection list.
        if (!entry.ipAddress.empty()) {
            QUILL::Struct connection = connections.Append(QUILL::Struct(nullptr));
            QUILL_XML_Set_MACAddress(connection.Get(), devicelist::Element::k_macAddress, entry.mac);
            QUILL_XML_Set_IPAddress(connection.Get(), devicelist::Element::k_ipAddress,
                                    Ip(entry.ipAddress.c_str()).Address());
        }
        auto properties = device.ResetProperties();
        for (const auto& property : entry.properties) {
            devicelist::PropertyStruct item = properties.Append(devicelist::PropertyStruct(nullptr));
            item.SetName(property.first.c_str());
            item.SetValue(property.second.c_str());
        }
        device.SetMaxAllowedProperties(kMaxDeviceProperties);
    }
    return devicelist::GetDevicesResult::kOK;
}

bool IsPropertyName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        return isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.' || ch == '-';
    });
}

int32_t SetDeviceProperties(Context& c) {
    using Result = devicelist::SetDevicePropertiesResult;
    devicelist::SetDevicePropertiesStruct in(c.input);
    QUILL::UUIDValue id = in.GetDeviceID();
    DeviceEntry* entry = nullptr;
    for (DeviceEntry& candidate : c.state.devices) {
        if (QUILL::UUIDValue(candidate.deviceID) == id) entry = &candidate;
    }
    if (!entry) return Result::kErrorUnknownDevice;
    // Changes are made to a copy, so a refused name, value or count leaves the device untouched.
    std::map<std::string, std::string> properties = entry->properties;
    auto removed = in.GetPropertiesToRemove();
    // Removals come before modifications, so a name in both lists ends up with the new value.
    for (auto it = removed.Begin(); it != removed.End(); ++it) properties.erase(Text(*it));
    auto modified = in.GetPropertiesToModify();
    for (auto it = modified.Begin(); it != modified.End(); ++it) {
        std::string name = Text((*it).GetName());
        std::string value = Text((*it).GetValue());
        if (!IsPropertyName(name)) return Result::kErrorInvalidPropertyName;
        if (value.size() > 255) return Result::kErrorPropertyValueTooLong;
        properties[name] = value;
    }
    // The limit is checked after both lists are applied: a device at 16 properties that removes
    // one and adds two would reach 17 and is refused.
    if (static_cast<int32_t>(properties.size()) > kMaxDeviceProperties) return Result::kErrorTooManyProperties;
    entry->properties = properties;
    // userDeviceName also becomes the friendly name that GetDevices reports; removing it leaves
    // the friendly name as it was.
    auto name = properties.find("userDeviceName");
    if (name != properties.end()) entry->friendlyName = name->second;
    // Each change takes the next value of the router-wide revision, which GetDevices reports and
    // compares against sinceRevision.
    entry->lastChangeRevision = ++c.state.revision;
    return Result::kOK;
}

int32_t GetFirmwareUpdateSettings(Context& c) {
    firmware::GetFirmwareUpdateSettingsOutputStruct out =
        firmware::GetFirmwareUpdateSettingsResponseStruct(c.response).ResetOutput();
    out.SetUpdatePolicy(c.state.firmware.updatePolicy);
    firmware::FirmwareAutoUpdateWindowStruct window = out.ResetAutoUpdateWindow();
    window.SetStartMinute(c.state.firmware.windowStartMinute);
    window.SetDurationMinutes(c.state.firmware.windowDurationMinutes);
    return firmware::GetFirmwareUpdateSettingsResult::kOK;
}

int32_t SetFirmwareUpdateSettings(Context& c) {
    using Result = firmware::SetFirmwareUpdateSettingsResult;
    firmware::SetFirmwareUpdateSettingsStruct in(c.input);
    firmware::FirmwareAutoUpdateWindowStruct window = in.GetAutoUpdateWindow();
    int32_t policy = in.GetUpdatePolicy();
    // The window must start 0 to 1439 minutes into the day and last from 1 minute to a whole day
    // of 1440. Nothing is stored until every check passes.
    if (window.GetStartMinute() < 0 || window.GetStartMinute() >= 1440) {
        return Result::kErrorInvalidAutoUpdateWindowStartMinute;
    }
    if (window.GetDurationMinutes() < 1 || window.GetDurationMinutes() > 1440) {
        return Result::kErrorInvalidAutoUpdateWindowDurationMinutes;
    }
    if (policy < 0) return Result::k_ErrorInvalidInput;
    c.state.firmware.updatePolicy = policy;
    c.state.firmware.windowStartMinute = window.GetStartMinute();
    c.state.firmware.windowDurationMinutes = window.GetDurationMinutes();
    return Result::kOK;
}

int32_t UpdateFirmwareNow(Context& c) {
    firmware::UpdateFirmwareNowStruct in(c.input);
    // Only the URL's scheme is checked, http or https, and the URL is not kept.
    if (in.HasUpdateServerURL()) {
        std::string url = Text(in.GetUpdateServerURL());
        if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
            return firmware::UpdateFirmwareNowResult::kErrorInvalidUpdateServerURL;
        }
    }
    Firmware& state = c.state.firmware;
    // Starts a new run at the checking stage with no progress and clears the last failure, so a
    // failure is reported only until the next UpdateFirmwareNow.
    state.pendingOperation = firmware::FirmwareOperation::kChecking;
    state.progressPercent = 0;
    state.pollsInStage = 0;
    state.onlyCheck = in.GetOnlyCheck();
    state.lastOperationFailure = -1;
    return firmware::UpdateFirmwareNowResult::kOK;
}

// Reports the firmware state, then moves a pending operation one poll further (a stage takes
// firmwareStepsPerStage polls). Sets restart when the update finished with the router's reboot.
int32_t GetFirmwareUpdateStatus(Context& c, bool* restart) {
    using Operation = firmware::FirmwareOperation;
    Firmware& state = c.state.firmware;
    firmware::GetFirmwareUpdateStatusOutputStruct out =
        firmware::GetFirmwareUpdateStatusResponseStruct(c.response).ResetOutput();
    out.SetLastSuccessfulCheckTime(state.lastSuccessfulCheckTime);
    // An available update is offered only while no operation is pending. Its date is 90 days of
    // 86400 seconds after the installed firmware's date.
    if (state.updateAvailable && state.pendingOperation < 0) {
        QUILL_Member* update = out.ResetAvailableUpdate().Get();
        QUILL_XML_Set_String(update, firmware::Element::k_firmwareVersion, c.config.newFirmwareVersion.c_str());
        QUILL_XML_Set_DateTime(update, firmware::Element::k_firmwareDate, c.config.firmwareDate + 90 * 86400);
        QUILL_XML_Set_String(update, firmware::Element::k_description, "Stability and security improvements");
    }
    if (state.pendingOperation >= 0) {
        firmware::FirmwareUpdateOperationStatusStruct pending = out.ResetPendingOperation();
        pending.SetOperation(state.pendingOperation);
        pending.SetProgressPercent(state.progressPercent);
    }
    if (state.lastOperationFailure >= 0) out.SetLastOperationFailure(state.lastOperationFailure);

    // The reply is written before the state moves on, so each poll reports the progress that the
    // polls before it reached.
    if (state.pendingOperation < 0) return firmware::GetFirmwareUpdateStatusResult::kOK;
    int steps = std::max(1, c.config.firmwareStepsPerStage);
    state.pollsInStage++;
    // With firmwareStepsPerStage 4, the polls after UpdateFirmwareNow report Checking at 0, 25, 50
    // and 75 percent. The fourth poll also ends the stage, so the fifth reports the next stage at
    // 0. A setting below 1 counts as 1.
    state.progressPercent = std::min(100, state.pollsInStage * 100 / steps);
    if (state.pollsInStage < steps) return firmware::GetFirmwareUpdateStatusResult::kOK;
    state.pollsInStage = 0;
    state.progressPercent = 0;
    // A scripted failure hits the stage that matches failure.operation while failure.count is not
    // 0. A positive count is used up one failure at a time; a negative count fails every run.
    if (state.failure.operation >= 0 && state.failure.operation == state.pendingOperation &&
        state.failure.count != 0) {
        // The stage fails: the operation ends and the failure (CheckFailed, DownloadFailed or
        // InstallFailed, numbered as the stages) is reported until the next UpdateFirmwareNow.
        if (state.failure.count > 0) state.failure.count--;
        state.lastOperationFailure = state.pendingOperation;
        state.pendingOperation = -1;
        return firmware::GetFirmwareUpdateStatusResult::kOK;
    }
    switch (state.pendingOperation) {
        case Operation::kChecking:
            // A finished check records the time and finds an update when a new version is
            // configured and differs from the installed one. The run ends here when there is no
            // update or when only a check was asked for.
            state.lastSuccessfulCheckTime = c.config.now();
            state.updateAvailable =
                !c.config.newFirmwareVersion.empty() && c.config.newFirmwareVersion != c.state.firmwareVersion;
            state.pendingOperation = state.onlyCheck || !state.updateAvailable ? -1 : Operation::kDownloading;
            break;
        case Operation::kDownloading:
            state.pendingOperation = Operation::kInstalling;
            break;
        case Operation::kInstalling:
            state.pendingOperation = Operation::kRebooting;
            break;
        default:
            // Leaving the last stage installs the new version and sets restart, which Dispatch
            // turns into a DeviceRestart side effect.
            c.state.firmwareVersion = c.config.newFirmwareVersion;
            state.updateAvailable = false;
            state.pendingOperation = -1;
            *restart = true;
            break;
    }
    return firmware::GetFirmwareUpdateStatusResult::kOK;
}

int32_t GetGuestNetworkSettings(Context& c) {
    const GuestNetwork& g = c.state.guest;
    guest::GetGuestNetworkSettingsOutputStruct out = guest::GetGuestNetworkSettingsResponseStruct(c.response).ResetOutput();
    out.SetIsGuestNetworkEnabled(g.isEnabled);
    out.SetBroadcastGuestSSID(g.broadcastSSID);
    out.SetGuestSSID(g.ssid.c_str());
    out.SetGuestPassword(g.password.c_str());
    out.SetMaxSimultaneousGuests(g.maxSimultaneousGuests);
    out.SetCanEnableGuestNetwork(g.canEnable);
    // These restrictions are the ones SetGuestNetworkSettings enforces: the length bounds, and one
    // range of printable ASCII that matches IsPrintableAscii.
    QUILL_Member* restrictions = out.ResetGuestPasswordRestrictions().Get();
    QUILL_XML_Set_Int(restrictions, guest::Element::k_minLength, g.passwordMinLength);
    QUILL_XML_Set_Int(restrictions, guest::Element::k_maxLength, g.passwordMaxLength);
    QUILL_Member* ranges = QUILL_XML_Reset_Struct(restrictions, guest::Element::k_allowedCharacters);
    // The UnicodeRange item and its members live in the unicode namespace (ids 310 to 312).
    QUILL_Member* range = QUILL_XML_Append_Struct(ranges, 310);
    QUILL_XML_Set_Int(range, 312, 0x20);
    QUILL_XML_Set_Int(range, 311, 0x7E);
    out.SetMaxSimultaneousGuestsLimit(g.maxSimultaneousGuestsLimit);
    return guest::GetGuestNetworkSettingsResult::kOK;
}

int32_t SetGuestNetworkSettings(Context& c) {
    using Result = guest::SetGuestNetworkSettingsResult;
    guest::SetGuestNetworkSettingsStruct in(c.input);
    GuestNetwork& g = c.state.guest;
    std::string ssid = Text(in.GetGuestSSID());
    std::string password = Text(in.GetGuestPassword());
    // Every check runs before the first change, so a refused request leaves the guest network as
    // it was.
    if (ssid.empty() || ssid.size() > 32) return Result::kErrorInvalidGuestSSID;
    // The guest SSID may not equal the SSID of any radio.
    for (const Radio& radio : c.state.radios) {
        if (radio.ssid == ssid) return Result::kErrorGuestSSIDConflict;
    }
    if (static_cast<int32_t>(password.size()) < g.passwordMinLength ||
        static_cast<int32_t>(password.size()) > g.passwordMaxLength || !IsPrintableAscii(password)) {
        return Result::kErrorInvalidGuestPassword;
    }
    int32_t guests = in.GetMaxSimultaneousGuests();
    // The guest count must be between 1 and the router's limit on simultaneous guests.
    if (guests < 1 || guests > g.maxSimultaneousGuestsLimit) return Result::kErrorInvalidMaxSimultaneousGuests;
    if (in.GetIsGuestNetworkEnabled() && !g.canEnable) return Result::kErrorCannotEnableGuestNetwork;
    g.isEnabled = in.GetIsGuestNetworkEnabled();
    g.broadcastSSID = in.GetBroadcastGuestSSID();
    g.ssid = ssid;
    g.password = password;
    g.maxSimultaneousGuests = guests;
    // Each accepted call reports a wireless interruption, even when nothing differs.
    c.sideEffects->push_back("WirelessInterruption");
    return Result::kOK;
}

int32_t GetTimeSettings(Context& c) {
    locale::GetTimeSettingsOutputStruct out = locale::GetTimeSettingsResponseStruct(c.response).ResetOutput();
    out.SetTimeZoneID(c.state.timeZoneID.c_str());
    out.SetAutoAdjustForDST(c.state.autoAdjustForDST);
    auto zones = out.ResetSupportedTimeZones();
    for (const TimeZone& zone : c.state.timeZones) {
        locale::TimeZoneStruct item = zones.Append(locale::TimeZoneStruct(nullptr));
        item.SetTimeZoneID(zone.id.c_str());
        item.SetUtcOffsetMinutes(zone.utcOffsetMinutes);
        item.SetObservesDST(zone.observesDST);
        item.SetDescription(zone.description.c_str());
    }
    // The current time comes from config.now(), not from the state.
    out.SetCurrentTime(c.config.now());
    return locale::GetTimeSettingsResult::kOK;
}

int32_t SetTimeSettings(Context& c) {
    using Result = locale::SetTimeSettingsResult;
    locale::SetTimeSettingsStruct in(c.input);
    std::string id = Text(in.GetTimeZoneID());
    const TimeZone* zone = nullptr;
    // The zone must be one the router lists, and automatic DST is refused for a zone that does not
    // observe it.
    for (const TimeZone& candidate : c.state.timeZones) {
        if (candidate.id == id) zone = &candidate;
    }
    if (!zone) return Result::kErrorUnknownTimeZone;
    if (in.GetAutoAdjustForDST() && !zone->observesDST) return Result::kErrorTimeZoneDoesNotObserveDST;
    c.state.timeZoneID = id;
    c.state.autoAdjustForDST = in.GetAutoAdjustForDST();
    return Result::kOK;
}

int32_t GetOwnedNetworkID(Context& c) {
    owned::GetOwnedNetworkIDOutputStruct out = owned::GetOwnedNetworkIDResponseStruct(c.response).ResetOutput();
    // No ID is sent while the router has none.
    if (!c.state.ownedNetworkID.empty()) out.SetOwnedNetworkID(c.state.ownedNetworkID.c_str());
    return owned::GetOwnedNetworkIDResult::kOK;
}

int32_t GetLANSettings(Context& c) {
    const Lan& lan = c.state.lan;
    router::GetLANSettingsOutputStruct out = router::GetLANSettingsResponseStruct(c.response).ResetOutput();
    out.SetIpAddress(Ip(lan.ipAddress));
    out.SetNetworkPrefixLength(lan.networkPrefixLength);
    // The prefix bounds of 16 to 30 and the lease bounds of 1 to 10080 minutes (a week) are the
    // same ones SetLANSettings enforces.
    out.SetMinNetworkPrefixLength(16);
    out.SetMaxNetworkPrefixLength(30);
    out.SetHostName(lan.hostName.c_str());
    out.SetMinAllowedDHCPLeaseMinutes(1);
    out.SetMaxAllowedDHCPLeaseMinutes(10080);
    out.SetMaxDHCPReservationDescriptionLength(32);
    out.SetIsDHCPEnabled(lan.isDHCPEnabled);
    router::DHCPSettingsStruct dhcp = out.ResetDhcpSettings();
    dhcp.SetLeaseMinutes(lan.leaseMinutes);
    dhcp.SetFirstClientIPAddress(Ip(lan.firstClient));
    dhcp.SetLastClientIPAddress(Ip(lan.lastClient));
    // The reservation list is always sent empty.
    dhcp.ResetReservations();
    return router::GetLANSettingsResult::kOK;
}

int32_t SetLANSettings(Context& c) {
    using Result = router::SetLANSettingsResult;
    router::SetLANSettingsStruct in(c.input);
    Lan& lan = c.state.lan;
    QUILL::IPAddressValue ip = in.GetIpAddress();
    int32_t prefix = in.GetNetworkPrefixLength();
    std::string host = Text(in.GetHostName());
    // With prefix 30 the subnet has four addresses, and only the two middle ones count as host
    // addresses.
    if (prefix < 16 || prefix > 30) return Result::kErrorInvalidNetworkPrefixLength;
    if (!IsHostAddress(ip.Address(), prefix)) return Result::kErrorInvalidIPAddress;
    if (!IsHostName(host)) return Result::kErrorInvalidHostName;
    bool dhcpEnabled = in.GetIsDHCPEnabled();
    // Changes are gathered in a copy and stored only once every check has passed.
    Lan changed = lan;
    // DHCP settings may be left out only while DHCP is disabled; the old lease and range are then
    // kept.
    if (in.HasDhcpSettings()) {
        router::DHCPSettingsStruct dhcp = in.GetDhcpSettings();
        if (dhcp.GetLeaseMinutes() < 1 || dhcp.GetLeaseMinutes() > 10080) return Result::kErrorInvalidLeaseMinutes;
        QUILL::IPAddressValue first = dhcp.GetFirstClientIPAddress();
        QUILL::IPAddressValue last = dhcp.GetLastClientIPAddress();
        if (!SameSubnet(first.Address(), ip.Address(), prefix) || !IsHostAddress(first.Address(), prefix)) {
            return Result::kErrorInvalidFirstClientIPAddress;
        }
        if (!SameSubnet(last.Address(), ip.Address(), prefix) || !IsHostAddress(last.Address(), prefix) ||
            QUILL_IPAddress_ToUInt32(last.Address()) < QUILL_IPAddress_ToUInt32(first.Address())) {
            return Result::kErrorInvalidLastClientIPAddress;
        }
        changed.leaseMinutes = dhcp.GetLeaseMinutes();
        memcpy(changed.firstClient, first.Address(), 4);
        memcpy(changed.lastClient, last.Address(), 4);
    } else if (dhcpEnabled) {
        return Result::kErrorMissingDHCPSettings;
    }
    memcpy(changed.ipAddress, ip.Address(), 4);
    changed.networkPrefixLength = prefix;
    changed.hostName = host;
    changed.isDHCPEnabled = dhcpEnabled;
    // The host name is not part of this comparison, so changing only the name answers OK without a
    // DHCPRestart.
    bool networkChanged = memcmp(changed.ipAddress, lan.ipAddress, 4) != 0 ||
                          changed.networkPrefixLength != lan.networkPrefixLength ||
                          changed.isDHCPEnabled != lan.isDHCPEnabled || changed.leaseMinutes != lan.leaseMinutes ||
                          memcmp(changed.firstClient, lan.firstClient, 4) != 0 ||
                          memcmp(changed.lastClient, lan.lastClient, 4) != 0;
    lan = changed;
    if (networkChanged) c.sideEffects->push_back("DHCPRestart");
    return Result::kOK;
}

int32_t GetMACAddressCloneSettings(Context& c) {
    router::GetMACAddressCloneSettingsOutputStruct out =
        router::GetMACAddressCloneSettingsResponseStruct(c.response).ResetOutput();
    out.SetIsMACAddressCloneEnabled(c.state.wan.macCloneEnabled);
    // A clone MAC is reported only while cloning is enabled; one stored before cloning was
    // disabled stays in the state.
    if (c.state.wan.macCloneEnabled && c.state.wan.hasCloneMac) {
        out.SetMacAddress(QUILL::MACAddressValue(c.state.wan.cloneMac));
    }
    return router::GetMACAddressCloneSettingsResult::kOK;
}

int32_t SetMACAddressCloneSettings(Context& c) {
    using Result = router::SetMACAddressCloneSettingsResult;
    router::SetMACAddressCloneSettingsStruct in(c.input);
    bool enabled = in.GetIsMACAddressCloneEnabled();
    bool hasMac = in.HasMacAddress();
    // Enabling requires a MAC, and disabling forbids one.
    if (enabled && !hasMac) return Result::kErrorMissingMACAddress;
    if (!enabled && hasMac) return Result::kErrorSuperfluousMACAddress;
    Wan& wan = c.state.wan;
    if (hasMac) {
        QUILL::MACAddressValue mac = in.GetMacAddress();
        static const uint8_t kZero[6] = {};
        // The low bit of the first byte marks a multicast address; such an address, or all zeros,
        // is refused.
        if ((mac.Address()[0] & 0x01) || memcmp(mac.Address(), kZero, 6) == 0) return Result::kErrorInvalidMACAddress;
        memcpy(wan.cloneMac, mac.Address(), 6);
        wan.hasCloneMac = true;
    }
    wan.macCloneEnabled = enabled;
    // Each accepted call reports a WAN interruption, even when the setting is unchanged.
    c.sideEffects->push_back("WANInterruption");
    return Result::kOK;
}

int32_t GetWANSettings(Context& c) {
    const Wan& wan = c.state.wan;
    router::GetWANSettingsOutputStruct out = router::GetWANSettingsResponseStruct(c.response).ResetOutput();
    out.SetWanType(wan.wanType);
    // PPPoE settings are sent whenever some were stored, whatever the current WAN type.
    if (wan.hasPppoe) {
        router::PPPoESettingsStruct pppoe = out.ResetPppoeSettings();
        pppoe.SetUsername(wan.pppoeUser.c_str());
        pppoe.SetPassword(wan.pppoePassword.c_str());
        pppoe.SetServiceName(wan.pppoeServiceName.c_str());
        pppoe.SetBehavior(wan.pppoeBehavior);
        pppoe.SetMaxIdleMinutes(wan.pppoeMaxIdleMinutes);
        pppoe.SetReconnectAfterSeconds(wan.pppoeReconnectAfterSeconds);
    }
    out.SetMtu(wan.mtu);
    return router::GetWANSettingsResult::kOK;
}

int32_t SetWANSettings(Context& c) {
    using Result = router::SetWANSettingsResult;
    using Type = router::WANType;
    router::SetWANSettingsStruct in(c.input);
    int32_t type = in.GetWanType();
    // Telstra and DS-Lite are refused. Each remaining type needs its own settings block and may
    // carry no other; the checks run in this order, so the first mismatch decides the error.
    if (type == Type::kTelstra || type == Type::kDSLite || type < 0) return Result::kErrorUnsupportedWANType;
    if (type == Type::kPPPoE && !in.HasPppoeSettings()) return Result::kErrorMissingPPPoESettings;
    if (type != Type::kPPPoE && in.HasPppoeSettings()) return Result::kErrorSuperfluousPPPoESettings;
    bool tunnel = type == Type::kPPTP || type == Type::kL2TP;
    if (tunnel && !in.HasTpSettings()) return Result::kErrorMissingTPSettings;
    if (!tunnel && in.HasTpSettings()) return Result::kErrorSuperfluousTPSettings;
    if (type == Type::kStatic && !in.HasStaticSettings()) return Result::kErrorMissingStaticSettings;
    if (type != Type::kStatic && in.HasStaticSettings()) return Result::kErrorSuperfluousStaticSettings;
    if (type == Type::kBridge && !in.HasBridgeSettings()) return Result::kErrorMissingBridgeSettings;
    if (type != Type::kBridge && in.HasBridgeSettings()) return Result::kErrorSuperfluousBridgeSettings;
    if (in.HasTelstraSettings()) return Result::kErrorSuperfluousTelstraSettings;
    int32_t mtu = in.GetMtu();
    // 0 keeps the default MTU, which GetWANStatus reports as 1492 for PPPoE and 1500 otherwise;
    // any other value must be 576 to 1500.
    if (mtu != 0 && (mtu < 576 || mtu > 1500)) return Result::kErrorInvalidMTU;
    Wan& wan = c.state.wan;
    // Only PPPoE settings are stored; the tunnel, static and bridge blocks are only checked for
    // presence. Optional idle and reconnect times keep their old values when left out.
    if (type == Type::kPPPoE) {
        router::PPPoESettingsStruct pppoe = in.GetPppoeSettings();
        std::string user = Text(pppoe.GetUsername());
        if (user.empty() || user.size() > 64) return Result::kErrorInvalidUsername;
        std::string password = Text(pppoe.GetPassword());
        if (password.size() > 64) return Result::kErrorInvalidPassword;
        if (Text(pppoe.GetServiceName()).size() > 64) return Result::kErrorInvalidServiceName;
        if (pppoe.HasMaxIdleMinutes() && (pppoe.GetMaxIdleMinutes() < 1 || pppoe.GetMaxIdleMinutes() > 9999)) {
            return Result::kErrorInvalidMaxIdleMinutes;
        }
        if (pppoe.HasReconnectAfterSeconds() &&
            (pppoe.GetReconnectAfterSeconds() < 20 || pppoe.GetReconnectAfterSeconds() > 180)) {
            return Result::kErrorInvalidReconnectAfterSeconds;
        }
        wan.hasPppoe = true;
        wan.pppoeUser = user;
        wan.pppoePassword = password;
        wan.pppoeServiceName = Text(pppoe.GetServiceName());
        wan.pppoeBehavior = pppoe.GetBehavior();
        if (pppoe.HasMaxIdleMinutes()) wan.pppoeMaxIdleMinutes = pppoe.GetMaxIdleMinutes();
        if (pppoe.HasReconnectAfterSeconds()) wan.pppoeReconnectAfterSeconds = pppoe.GetReconnectAfterSeconds();
    }
    wan.wanType = type;
    wan.mtu = mtu;
    // The router detects its WAN line again, starting from the request's time.
    StartWanDetection(c.config, wan, c.nowMs);
    c.sideEffects->push_back("WANInterruption");
    return Result::kOK;
}

int32_t GetWANStatus(Context& c) {
    using Type = router::WANType;
    using Status = router::WANStatus;
    Wan& wan = c.state.wan;
    const WanReport report = ReportWan(c.config, wan, c.nowMs);
    // Each poll made while detection runs spends one of its polls.
    if (report.detecting && wan.detectPollsLeft > 0) wan.detectPollsLeft--;
    router::GetWANStatusOutputStruct out = router::GetWANStatusResponseStruct(c.response).ResetOutput();
    AppendEnums(out.ResetSupportedWANTypes().Get(), router::Element::k_string, Type::kType,
                {Type::kDHCP, Type::kPPPoE, Type::kPPTP, Type::kL2TP, Type::kStatic, Type::kBridge});
    out.SetIsDetectingWANType(report.detecting);
    if (report.detectedType >= 0) out.SetDetectedWANType(report.detectedType);
    if (report.connected) {
        router::WANConnectionInfoStruct connection = out.ResetWanConnection();
        connection.SetWanType(wan.wanType);
        // The connection details are fixed addresses in a documentation range. Only the type, the
        // MTU and the DHCP lease depend on the settings.
        connection.SetIpAddress(Ip("203.0.113.57"));
        connection.SetNetworkPrefixLength(24);
        connection.SetGateway(Ip("203.0.113.1"));
        connection.SetMtu(wan.mtu ? wan.mtu : (wan.wanType == Type::kPPPoE ? 1492 : 1500));
        if (wan.wanType == Type::kDHCP) connection.SetDhcpLeaseMinutes(1440);
        connection.SetDnsServer1(Ip("203.0.113.1"));
    }
    if (report.state >= 0) out.SetState(report.state);
    out.SetWanStatus(report.status);
    out.SetWanIPv6Status(Status::kDisconnected);
    // The cloned MAC is shown while cloning is on and one is stored; the router's own MAC is shown
    // otherwise.
    out.SetMacAddress(QUILL::MACAddressValue(wan.macCloneEnabled && wan.hasCloneMac ? wan.cloneMac : wan.mac));
    return router::GetWANStatusResult::kOK;
}

int32_t GetRemoteSetting(Context& c) {
    ui::GetRemoteSettingResponseStruct(c.response).ResetOutput().SetIsEnabled(c.state.remoteSettingEnabled);
    return ui::GetRemoteSettingResult::kOK;
}

int32_t SetRemoteSetting(Context& c) {
    c.state.remoteSettingEnabled = ui::SetRemoteSettingStruct(c.input).GetIsEnabled();
    return ui::SetRemoteSettingResult::kOK;
}

int32_t GetRadioInfo(Context& c) {
    using namespace wireless;
    GetRadioInfoOutputStruct out = GetRadioInfoResponseStruct(c.response).ResetOutput();
    auto radios = out.ResetRadios();
    for (const Radio& radio : c.state.radios) {
        RadioInfoStruct item = radios.Append(RadioInfoStruct(nullptr));
        item.SetRadioID(radio.radioID.c_str());
        item.SetPhysicalRadioID(radio.physicalRadioID.c_str());
        item.SetBssid(QUILL::MACAddressValue(radio.bssid));
        item.SetBand(radio.band);
        // The capability lists come from each radio's state and are the same lists
        // SetRadioSettings checks against.
        AppendEnums(item.ResetSupportedModes().Get(), Element::k_string, RadioMode::kType, radio.supportedModes);
        AppendInts(item.ResetSupportedChannels().Get(), Element::k_int, radio.supportedChannels);
        AppendInts(item.ResetSupportedWideChannels().Get(), Element::k_int, radio.supportedWideChannels);
        AppendEnums(item.ResetSupportedSecurityTypes().Get(), Element::k_string, WirelessSecurity::kType,
                    radio.supportedSecurityTypes);
        item.SetMaxRADIUSSharedKeyLength(radio.maxRADIUSSharedKeyLength);
        RadioSettingsStruct settings = item.ResetSettings();
        settings.SetIsEnabled(radio.isEnabled);
        settings.SetMode(radio.mode);
        settings.SetSsid(radio.ssid.c_str());
        settings.SetBroadcastSSID(radio.broadcastSSID);
        settings.SetChannelWidth(radio.channelWidth);
        settings.SetChannel(radio.channel);
        settings.SetSecurity(radio.security);
        // Only the settings of the radio's current security type are sent: WEP keys, a personal
        // passphrase, or the RADIUS server of an enterprise type.
        if (radio.security == WirelessSecurity::kWEP) {
            WEPSettingsStruct wep = settings.ResetWepSettings();
            wep.SetEncryption(radio.wepEncryption);
            wep.SetKey1(radio.wepKeys[0].c_str());
            wep.SetKey2(radio.wepKeys[1].c_str());
            wep.SetKey3(radio.wepKeys[2].c_str());
            wep.SetKey4(radio.wepKeys[3].c_str());
            wep.SetTxKey(radio.wepTxKey);
        } else if (IsPersonal(radio.security)) {
            settings.ResetWpaPersonalSettings().SetPassphrase(radio.passphrase.c_str());
        } else if (IsEnterprise(radio.security)) {
            QUILL_Member* enterprise = settings.ResetWpaEnterpriseSettings().Get();
            QUILL_XML_Set_IPAddress(enterprise, Element::k_radiusServer, Ip(radio.radiusServer.c_str()).Address());
            QUILL_XML_Set_Int(enterprise, Element::k_radiusPort, radio.radiusPort);
            QUILL_XML_Set_String(enterprise, Element::k_sharedKey, radio.radiusSharedKey.c_str());
        }
    }
    return GetRadioInfoResult::kOK;
}

bool IsPassphrase(const std::string& text) {
    // A 64-character passphrase must be hexadecimal; any other passphrase must be 8 to 63
    // printable ASCII characters.
    if (text.size() == 64) return IsHex(text);
    return text.size() >= 8 && text.size() <= 63 && IsPrintableAscii(text);
}

int32_t SetRadioSettings(Context& c) {
    using namespace wireless;
    using Result = SetRadioSettingsResult;
    // All entries are applied to a copy that is stored at the end, so one refused entry leaves
    // every radio unchanged, the entries before it included.
    std::vector<Radio> radios = c.state.radios;
    auto entries = SetRadioSettingsStruct(c.input).GetRadios();
    for (auto it = entries.Begin(); it != entries.End(); ++it) {
        NewRadioSettingsStruct entry = *it;
        std::string id = Text(entry.GetRadioID());
        // Entries name radios by radioID, and an ID the router lacks refuses the whole request.
        auto radio = std::find_if(radios.begin(), radios.end(), [&](const Radio& r) { return r.radioID == id; });
        if (radio == radios.end()) return Result::kErrorUnknownRadio;
        RadioSettingsStruct settings = entry.GetSettings();
        std::string ssid = Text(settings.GetSsid());
        if (ssid.empty() || ssid.size() > 32) return Result::kErrorInvalidSSID;
        if (!Contains(radio->supportedModes, settings.GetMode())) return Result::kErrorUnsupportedMode;
        if (!Contains(radio->supportedChannels, settings.GetChannel())) return Result::kErrorUnsupportedChannel;
        int32_t width = settings.GetChannelWidth();
        // The kWide80 width is accepted only on a 5 GHz radio.
        if (width < 0 || (width == ChannelWidth::kWide80 && radio->band != RadioBand::k5GHz)) {
            return Result::kErrorUnsupportedChannelWidth;
        }
        int32_t security = settings.GetSecurity();
        if (!Contains(radio->supportedSecurityTypes, security)) return Result::kErrorUnsupportedSecurity;
        if (IsPersonal(security)) {
            if (!settings.HasWpaPersonalSettings()) return Result::kErrorMissingWPAPersonalSettings;
            std::string passphrase = Text(settings.GetWpaPersonalSettings().GetPassphrase());
            if (!IsPassphrase(passphrase)) return Result::kErrorInvalidPassphrase;
            radio->passphrase = passphrase;
        } else if (security == WirelessSecurity::kWEP) {
            if (!settings.HasWepSettings()) return Result::kErrorMissingWEPSettings;
            WEPSettingsStruct wep = settings.GetWepSettings();
            // WEP-64 keys are 10 hex digits and other WEP keys 26. Empty keys are allowed except
            // for the transmit key: with tx 2 under the longer encryption, key2 must be 26 digits
            // while key1 may be empty.
            size_t length = wep.GetEncryption() == WEPEncryption::kWEP_64 ? 10 : 26;
            const char* keys[4] = {wep.GetKey1(), wep.GetKey2(), wep.GetKey3(), wep.GetKey4()};
            int32_t tx = wep.GetTxKey();
            if (tx < 1 || tx > 4) return Result::kErrorInvalidTXKey;
            for (int i = 0; i < 4; ++i) {
                std::string key = Text(keys[i]);
                if ((!key.empty() || i + 1 == tx) && (key.size() != length || !IsHex(key))) {
                    return Result::kErrorInvalidKey;
                }
                // Keys are written into the copy as they pass, and a later failure discards them
                // along with the copy.
                radio->wepKeys[i] = key;
            }
            radio->wepEncryption = wep.GetEncryption();
            radio->wepTxKey = tx;
        } else if (IsEnterprise(security)) {
            QUILL_Member* enterprise = QUILL_XML_Get_Struct(settings.Get(), Element::k_wpaEnterpriseSettings);
            if (!enterprise) return Result::kErrorMissingWPAEnterpriseSettings;
            QUILL::IPAddressValue server(QUILL_XML_Get_IPAddress(enterprise, Element::k_radiusServer, QUILL::kZeroBytes));
            if (QUILL_IPAddress_ToUInt32(server.Address()) == 0) return Result::kErrorInvalidRADIUSServer;
            int32_t port = QUILL_XML_Get_Int(enterprise, Element::k_radiusPort, 0);
            if (port < 1 || port > 65535) return Result::kErrorInvalidRADIUSPort;
            std::string key = Text(QUILL_XML_Get_StringOr(enterprise, Element::k_sharedKey, nullptr));
            // The shared key must be non-empty and no longer than the radio's
            // maxRADIUSSharedKeyLength, which GetRadioInfo reports.
            if (key.empty() || static_cast<int32_t>(key.size()) > radio->maxRADIUSSharedKeyLength) {
                return Result::kErrorInvalidSharedKey;
            }
            // 16 bytes hold the longest dotted address, which is 15 characters, plus its
            // terminator.
            char text[16];
            radio->radiusServer = server.ToText(text, sizeof text);
            radio->radiusPort = port;
            radio->radiusSharedKey = key;
        }
        radio->isEnabled = settings.GetIsEnabled();
        radio->mode = settings.GetMode();
        radio->ssid = ssid;
        radio->broadcastSSID = settings.GetBroadcastSSID();
        radio->channelWidth = width;
        radio->channel = settings.GetChannel();
        radio->security = security;
    }
    c.state.radios = radios;
    // A wireless interruption is reported after any accepted request, even one with no entries.
    c.sideEffects->push_back("WirelessInterruption");
    return Result::kOK;
}

std::string ResultText(int32_t action, int32_t value) {
    const char* text = QUILL_Client_ResultText(OrlaModule(), action, value);
    // Gives "?" when the value has no text in the action's list.
    return text ? text : "?";
}

std::string Trim(const std::string& text) {
    // Only spaces and tabs are removed; an all-blank text becomes empty.
    size_t start = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    return start == std::string::npos ? std::string() : text.substr(start, end - start + 1);
}

bool ParseInt(const std::string& text, int* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    long value = strtol(text.c_str(), &end, 10);
    // The whole text must be a decimal number from -1 to 1000000000. -1 gets through for count,
    // and TakeFault never uses up a fault with that count.
    if (*end || value < -1 || value > 1000000000) return false;
    *out = static_cast<int>(value);
    return true;
}

}  // namespace

bool ParseFault(const std::string& text, Fault* fault, std::string* error) {
    // A fault is an action's short name or *, followed by colon-separated fields.
    // "GetWANStatus:status=503:after=1:count=2" answers HTTP 503 to the second and third
    // GetWANStatus requests.
    Fault parsed;
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        // A field starting with "reply=" directly after a colon takes the rest of the text, colons
        // included, as its body. The check runs before trimming, so a space before reply= makes it
        // an ordinary field that is split at later colons.
        if (start > 0 && text.compare(start, 6, "reply=") == 0) {
            fields.push_back(text.substr(start));  // the body, colons and spaces as they are
            break;
        }
        size_t colon = text.find(':', start);
        fields.push_back(Trim(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start)));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    auto fail = [error](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    parsed.action = fields[0];
    // fields always holds at least the action, because the loop adds a field before it can stop.
    if (parsed.action.empty()) return fail("the fault names no action (use * for every action)");
    if (parsed.action != "*" && FindActionByName(parsed.action) < 0) return fail("unknown action '" + parsed.action + "'");
    for (size_t i = 1; i < fields.size(); ++i) {
        const std::string& field = fields[i];
        size_t equals = field.find('=');
        std::string key = equals == std::string::npos ? field : field.substr(0, equals);
        std::string value = equals == std::string::npos ? std::string() : field.substr(equals + 1);
        // An empty result= falls through to the unknown-field error, and so does a flag given a
        // value, such as cut=1.
        if (key == "result" && !value.empty()) {
            parsed.result = value;
        } else if (key == "status") {
            if (!ParseInt(value, &parsed.httpStatus) || parsed.httpStatus < 100 || parsed.httpStatus > 599) {
                return fail("bad HTTP status '" + value + "'");
            }
        } else if (key == "side-effects") {
            size_t from = 0;
            // Side effects are comma-separated and trimmed, and empty ones are dropped: "a, ,b"
            // gives a and b.
            while (from <= value.size()) {
                size_t comma = value.find(',', from);
                std::string effect = Trim(value.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
                if (!effect.empty()) parsed.sideEffects.push_back(effect);
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
        } else if (key == "no-side-effects" && value.empty()) {
            parsed.dropSideEffects = true;
        } else if (key == "delay") {
            if (!ParseInt(value, &parsed.delayMilliseconds) || parsed.delayMilliseconds < 0) {
                return fail("bad delay '" + value + "'");
            }
        } else if (key == "malformed" && value.empty()) {
            parsed.malformed = true;
        } else if (key == "cut" && value.empty()) {
            parsed.cut = true;
        } else if (key == "oversize" && value.empty()) {
            parsed.oversize = true;
        } else if (key == "reply" && equals != std::string::npos) {
            parsed.hasReply = true;
            parsed.reply = value;
        } else if (key == "count") {
            // A count of 0 is refused. -1, like always, keeps the fault from being used up.
            if (!ParseInt(value, &parsed.count) || parsed.count == 0) return fail("bad count '" + value + "'");
        } else if (key == "always" && value.empty()) {
            parsed.count = -1;
        } else if (key == "after") {
            if (!ParseInt(value, &parsed.after) || parsed.after < 0) return fail("bad after '" + value + "'");
        } else {
            return fail("unknown fault field '" + field + "'");
        }
    }
    *fault = parsed;
    return true;
}

// The router starts detecting its WAN line as soon as it is constructed.
Router::Router(RouterConfig config) : config_(std::move(config)), state_(InitialState(config_)) {
    StartWanDetection(config_, state_.wan, NowMs());
}

// Without an elapsed-time source the clock stays at 0.
uint64_t Router::NowMs() const { return config_.elapsedMs ? config_.elapsedMs() : 0; }

RouterConfig Router::Config() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return config_;
}

RouterState Router::State() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

// The change runs while the lock is held, so it must not call back into the router.
void Router::Update(const std::function<void(RouterState&)>& change) {
    std::lock_guard<std::mutex> lock(mutex_);
    change(state_);
}

void Router::FactoryReset() {
    std::lock_guard<std::mutex> lock(mutex_);
    ResetToFactoryLocked();
}

void Router::ResetToFactoryLocked() {
    // What a reset cannot undo: the installed firmware, the cable and what is scripted to fail.
    const RouterState before = state_;
    // Called with mutex_ held, both from FactoryReset and from the FactoryReset action in
    // Dispatch; WAN detection then starts again from now.
    state_ = FactoryState(config_);
    state_.firmwareVersion = before.firmwareVersion;
    state_.wan.cablePlugged = before.wan.cablePlugged;
    state_.firmware.failure = before.firmware.failure;
    StartWanDetection(config_, state_.wan, NowMs());
}

void Router::SetWanCable(bool plugged) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Plugging a cable into an unplugged port starts detection again; marking it plugged a second
    // time does not.
    if (plugged && !state_.wan.cablePlugged) StartWanDetection(config_, state_.wan, NowMs());
    state_.wan.cablePlugged = plugged;
}

std::vector<std::string> Router::ChangesFromFactory() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return routersim::ChangesFromFactory(config_, state_);
}

WanReport Router::CurrentWan() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ReportWan(config_, state_.wan, NowMs());
}

void Router::SetComputer(const ComputerEntry& computer) {
    std::lock_guard<std::mutex> lock(mutex_);
    config_.computer = computer;
    RouterState fresh = FactoryState(config_);
    // Each Computer entry is replaced by the entry that a fresh factory state builds for the new
    // computer. It also gets a new revision, so GetDevices with sinceRevision reports it.
    for (DeviceEntry& entry : state_.devices) {
        if (entry.deviceType != "Computer") continue;
        for (const DeviceEntry& made : fresh.devices) {
            if (made.deviceType == "Computer") entry = made;
        }
        entry.lastChangeRevision = ++state_.revision;
    }
}

void Router::SetLanAddress(const std::string& dotted) {
    std::lock_guard<std::mutex> lock(mutex_);
    config_.lanAddress = dotted;
    RouterState fresh = FactoryState(config_);
    // The LAN settings and the device list go back to what the factory state holds for the new
    // address; the revision counter does not advance.
    state_.lan = fresh.lan;
    state_.devices = fresh.devices;
}

void Router::AddFault(const Fault& fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.push_back(fault);
}

bool Router::AddFault(const std::string& text, std::string* error) {
    Fault fault;
    // Nothing is added when the text is refused; *error then gives the reason.
    if (!ParseFault(text, &fault, error)) return false;
    AddFault(fault);
    return true;
}

void Router::ClearFaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

std::vector<RequestRecord> Router::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void Router::ClearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

void Router::SetSideEffectListener(
    std::function<void(const std::string& action, const std::vector<std::string>&)> listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    listener_ = std::move(listener);
}

bool Router::TakeFault(const std::string& action, Fault* fault) {
    // Takes the first fault, in the order added, that names this action or *. A fault whose after
    // is above 0 lets that many matching requests pass, counting down. Once used, a positive count
    // is decremented and the fault is removed at 0; a count not above 0 never runs out.
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->action != "*" && it->action != action) continue;
        if (it->after > 0) {
            it->after--;
            continue;
        }
        *fault = *it;
        if (it->count > 0 && --it->count == 0) faults_.erase(it);
        return true;
    }
    return false;
}

bool Router::Authorized(const std::string& header) const {
    static const char kBasic[] = "Basic ";
    // Expects "Basic " followed by base64 of "user:password", compared with the configured user
    // and the current admin password. Anything else, undecodable text included, is refused.
    if (header.compare(0, sizeof kBasic - 1, kBasic) != 0) return false;
    std::string encoded = Trim(header.substr(sizeof kBasic - 1));
    // Decoded base64 is shorter than its text, so size + 1 bytes are enough. length goes in as the
    // room available and is then used as the decoded length.
    std::vector<uint8_t> decoded(encoded.size() + 1);
    uint32_t length = static_cast<uint32_t>(decoded.size());
    if (!QUILL_Parse_Blob(decoded.data(), &length, encoded.c_str())) return false;
    std::string credentials(reinterpret_cast<const char*>(decoded.data()), length);
    return credentials == config_.adminUser + ":" + state_.adminPassword;
}

int32_t Router::Dispatch(int32_t index, QUILL_Member* input, QUILL_Member* response,
                         std::vector<std::string>* sideEffects) {
    // nowMs is read once, so the action sees a single time throughout.
    Context c{config_, state_, input, response, sideEffects, NowMs()};
    bool restart = false;
    switch (index) {
        case OrlaAction::CheckAdminPassword:
            return core::CheckAdminPasswordResult::kOK;  // the credentials were checked already
        case OrlaAction::FactoryReset:
            // The reset runs under the lock that Handle holds; the DeviceRestart side effect then
            // makes Handle restart WAN detection after the reboot time.
            ResetToFactoryLocked();
            sideEffects->push_back("DeviceRestart");
            return core::FactoryResetResult::kOK;
        case OrlaAction::GetDeviceInfo:
            return GetDeviceInfo(c);
        case OrlaAction::IsAdminPasswordDefault:
            return IsAdminPasswordDefault(c);
        case OrlaAction::Reboot:
            sideEffects->push_back("DeviceRestart");
            return core::RebootResult::kOK;
        case OrlaAction::SetAdminPassword:
            return SetAdminPassword(c);
        case OrlaAction::SetUnsecuredWiFiWarning:
            return SetUnsecuredWiFiWarning(c);
        case OrlaAction::GetDevices:
            return GetDevices(c);
        case OrlaAction::SetDeviceProperties:
            return SetDeviceProperties(c);
        case OrlaAction::GetFirmwareUpdateSettings:
            return GetFirmwareUpdateSettings(c);
        case OrlaAction::GetFirmwareUpdateStatus: {
            int32_t result = GetFirmwareUpdateStatus(c, &restart);
            if (restart) sideEffects->push_back("DeviceRestart");
            return result;
        }
        case OrlaAction::SetFirmwareUpdateSettings:
            return SetFirmwareUpdateSettings(c);
        case OrlaAction::UpdateFirmwareNow:
            return UpdateFirmwareNow(c);
        case OrlaAction::GetGuestNetworkSettings:
            return GetGuestNetworkSettings(c);
        case OrlaAction::SetGuestNetworkSettings:
            return SetGuestNetworkSettings(c);
        case OrlaAction::GetTimeSettings:
            return GetTimeSettings(c);
        case OrlaAction::SetTimeSettings:
            return SetTimeSettings(c);
        case OrlaAction::GetOwnedNetworkID:
            return GetOwnedNetworkID(c);
        case OrlaAction::GetLANSettings:
            return GetLANSettings(c);
        case OrlaAction::GetMACAddressCloneSettings:
            return GetMACAddressCloneSettings(c);
        case OrlaAction::GetWANSettings:
            return GetWANSettings(c);
        case OrlaAction::GetWANStatus:
            return GetWANStatus(c);
        case OrlaAction::SetLANSettings:
            return SetLANSettings(c);
        case OrlaAction::SetMACAddressCloneSettings:
            return SetMACAddressCloneSettings(c);
        case OrlaAction::SetWANSettings:
            return SetWANSettings(c);
        case OrlaAction::GetRemoteSetting:
            // With the UI settings service off, both remote-setting actions answer as unknown,
            // matching GetDeviceInfo leaving the service out.
            if (!config_.uiSettingsService) return ResultIndex(index, "_ErrorUnknownAction");
            return GetRemoteSetting(c);
        case OrlaAction::SetRemoteSetting:
            if (!config_.uiSettingsService) return ResultIndex(index, "_ErrorUnknownAction");
            return SetRemoteSetting(c);
        case OrlaAction::GetRadioInfo:
            return GetRadioInfo(c);
        case OrlaAction::SetRadioSettings:
            return SetRadioSettings(c);
        default:
            // Any index without a case gets _ErrorUnknownAction.
            return ResultIndex(index, "_ErrorUnknownAction");
    }
}

HttpReply Router::Handle(const HttpRequest& request) {
    HttpReply reply;
    // Both /ORLA/ and /ORLA are served; any other path gets a plain 404 and is not recorded.
    if (request.path != "/ORLA/" && request.path != "/ORLA") {
        reply.status = 404;
        reply.contentType = "text/plain";
        reply.body = "Not found\n";
        return reply;
    }
    int32_t index = FindAction(request.action);
    // Unknown actions are recorded, and matched against faults, under the header text as it was
    // sent.
    std::string name = index >= 0 ? ActionName(index) : request.action;
    std::vector<std::string> sideEffects;
    std::function<void(const std::string&, const std::vector<std::string>&)> listener;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Each request to the ORLA path is recorded with the time it was taken, and every return
        // below pushes its record first.
        RequestRecord record{name, true, "", {}, NowMs()};
        Fault fault;
        // The fault is taken before the action is known to exist, so a * fault is used up by
        // unknown actions too, and its delay applies to them.
        bool faulted = TakeFault(name, &fault);
        if (faulted) reply.delayMilliseconds = fault.delayMilliseconds;
        if (index < 0) {
            reply.body = "{\"result\":\"_ErrorUnknownAction\"}";
            record.result = "_ErrorUnknownAction";
            requests_.push_back(record);
            return reply;
        }
        const QUILL_MethodInfo* method = Method(index);
        bool needsCredentials = !(method->flags & QUILL_METHOD_NO_AUTHORIZATION);
        record.authorized = !needsCredentials || Authorized(request.authorization);
        // Whole-reply faults are checked in this order: HTTP status, malformed JSON, scripted
        // body, oversize. Each answers before credentials or input are examined, so they also hit
        // unauthorized requests.
        if (faulted && fault.httpStatus) {
            reply.status = fault.httpStatus;
            reply.contentType = "text/plain";
            reply.body = "Simulated HTTP status " + std::to_string(fault.httpStatus) + "\n";
            record.result = "HTTP " + std::to_string(fault.httpStatus);
            requests_.push_back(record);
            return reply;
        }
        if (faulted && fault.malformed) {
            // The body breaks off inside a string, so the JSON never ends.
            reply.body = "{\"result\": \"OK\", \"output\": {\"unterminated";
            record.result = "malformed";
            requests_.push_back(record);
            return reply;
        }
        if (faulted && fault.hasReply) {
            reply.body = fault.reply;
            record.result = "scripted reply";
            requests_.push_back(record);
            return reply;
        }
        if (faulted && fault.oversize) {
            // Valid JSON that only ends after the client's 4 MB limit.
            reply.body = "{\"result\": \"OK\", \"padding\": \"" + std::string(5 << 20, 'x') + "\"}";
            record.result = "oversize";
            requests_.push_back(record);
            return reply;
        }
        // For a cut fault the reply is built as usual and only marked as cut.
        reply.cut = faulted && fault.cut;
        // Refused credentials become HTTP 401 only when so configured. Otherwise the input is
        // parsed first, so bad input is reported as _ErrorInvalidInput ahead of
        // _ErrorUnauthorized.
        if (!record.authorized && config_.unauthorizedAsHttp401) {
            reply.status = 401;
            reply.body = "{\"result\":\"_ErrorUnauthorized\"}";
            record.result = "HTTP 401";
            requests_.push_back(record);
            return reply;
        }

        // Row 0 of each schema names the top struct of the request and of the reply.
        QUILL::Struct input(method->inputSchema->rows[0].element);
        QUILL::Struct response(method->outputSchema->rows[0].element);
        int32_t result;
        std::string rawResult;  // a scripted result text the action's list does not have
        // A body above 1 << 20 bytes (1 MiB) is refused without being parsed.
        if (request.body.size() > kMaxRequestBytes) {
            result = ResultIndex(index, "_ErrorInvalidInput");
        } else {
            QUILL_ParseContext* parser = QUILL_Parse_Create(method->inputSchema, input.Get(), QUILL_PARSE_JSON, 0, 0);
            int status = QUILL_PARSE_OUT_OF_MEMORY;
            if (parser) {
                QUILL_Parse_Feed(parser, request.body.data(), request.body.size(), 1);
                status = QUILL_Parse_Free(parser);
            }
            // Parse errors, out-of-memory included, and input the schema rejects all answer
            // _ErrorInvalidInput.
            if (status != QUILL_PARSE_OK || !QUILL_ValidateEx(method->inputSchema, input.Get(), 0, 0, nullptr, 0)) {
                result = ResultIndex(index, "_ErrorInvalidInput");
            } else if (!record.authorized) {
                result = ResultIndex(index, "_ErrorUnauthorized");
            } else if (faulted && !fault.result.empty()) {
                result = ResultIndex(index, fault.result.c_str());
                if (result < 0) rawResult = fault.result;
            } else {
                result = Dispatch(index, input.Get(), response.Get(), &sideEffects);
            }
        }
        // no-side-effects drops what the action reported, and scripted side effects are added
        // afterwards, so the two together replace them.
        if (faulted && fault.dropSideEffects) sideEffects.clear();
        if (faulted) sideEffects.insert(sideEffects.end(), fault.sideEffects.begin(), fault.sideEffects.end());

        QUILL_Member* node = response.Get();
        const QUILL_Schema* schema = method->outputSchema;
        int32_t outputRow = -1;
        int32_t sideEffectsRow = -1;
        int32_t itemRow = -1;
        // The item row is searched under the sideEffects row, not at the top.
        QUILL_Schema_FindChildRowByName(&outputRow, schema, 0, "output");
        QUILL_Schema_FindChildRowByName(&sideEffectsRow, schema, 0, "sideEffects");
        QUILL_Schema_FindChildRowByName(&itemRow, schema, sideEffectsRow, "string");
        // Any result other than index 0 is treated as an error here and loses its output.
        if (result != 0 && outputRow > 0) {
            // An error reply carries no output.
            QUILL_Member* output = QUILL_XML_Get_Struct(node, schema->rows[outputRow].element);
            if (output) QUILL_XML_Remove_Member(node, output);
        }
        // Skipped for a raw result, which has no index in the list.
        if (rawResult.empty()) QUILL_XML_Set_Enum(node, method->resultElement, method->resultEnumType, result);
        if (!sideEffects.empty()) {
            QUILL_Member* list = QUILL_XML_Reset_Struct(node, schema->rows[sideEffectsRow].element);
            for (const std::string& effect : sideEffects) {
                QUILL_XML_Append_String(list, schema->rows[itemRow].element, effect.c_str());
            }
        }
        char problem[512];
        // A reply that fails its schema is logged, emptied and answered as _ErrorUnexpected with
        // no side effects.
        if (rawResult.empty() && !QUILL_ValidateEx(method->outputSchema, node, result != 0, 0, problem, sizeof problem)) {
            fprintf(stderr, "routersim: the reply to %s does not fit its schema: %s\n", name.c_str(), problem);
            QUILL_XML_Struct_Free(node);
            QUILL_XML_Set_Enum(node, method->resultElement, method->resultEnumType,
                               ResultIndex(index, "_ErrorUnexpected"));
            result = ResultIndex(index, "_ErrorUnexpected");
            sideEffects.clear();
        }
        QUILL::GrowBuffer buffer;
        QUILL_XML_WriteDocument(nullptr, &QUILL_Buffer_Append, buffer.Buffer(), method->outputSchema, node,
                                QUILL_WRITE_JSON | QUILL_WRITE_COMPACT, 0);
        // An empty buffer gives an empty body.
        reply.body.assign(buffer.Data() ? buffer.Data() : "", buffer.Length());
        if (!rawResult.empty()) {
            // The writer cannot write a text outside the list; the router may still send one.
            std::string prefix = "{\"result\":\"" + rawResult + "\"";
            // The raw result is spliced in as the first member: a written body
            // {"sideEffects":["A"]} becomes {"result":"X","sideEffects":["A"]}, and {} becomes
            // {"result":"X"}.
            reply.body = reply.body.size() > 2 ? prefix + "," + reply.body.substr(1) : prefix + "}";
        }
        record.result = rawResult.empty() ? ResultText(index, result) : rawResult;
        if (reply.cut) record.result += " (cut)";
        record.sideEffects = sideEffects;
        // Any DeviceRestart, from an action or a fault, marks the reply as a restart. WAN
        // detection then starts when the reboot ends, rebootMilliseconds after the request, with a
        // negative time counting as 0.
        reply.restart = std::find(sideEffects.begin(), sideEffects.end(), "DeviceRestart") != sideEffects.end();
        // A restarted router looks at its WAN line again once it is back.
        if (reply.restart) {
            StartWanDetection(config_, state_.wan, record.atMs + static_cast<uint64_t>(std::max(0, config_.rebootMilliseconds)));
        }
        requests_.push_back(record);
        // The listener is copied under the lock and called after it is released, so it may call
        // back into the router without deadlocking.
        if (!sideEffects.empty()) listener = listener_;
    }
    if (listener) listener(name, sideEffects);
    return reply;
}

}  // namespace routersim
