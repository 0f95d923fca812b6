// SendOrlaRequest, the router object's one way of sending an ORLA action: the action table, the
// mapping of the reply's result value onto the setup's codes, the side-effect bits and the retry
// policy; and the typed wrappers around it.
#include <cstring>

#include "quill/client/Client.h"
#include "quill/client/Device.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupThread.h"
#include "setup/router/Hotspot.h"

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

namespace {

// Every request is tried at most this often, with this pause between two attempts.
constexpr int kMaxAttempts = 30;
// SendOrlaRequest waits this long between attempts through PauseBetweenAttempts. With 30 attempts
// a request pauses at most 29 times, 29 × 3000 = 87000 ms, on top of each attempt's own timeout.
constexpr int64_t kRetryPauseMs = 3000;

// One generated action call over the caller's trees.
using ActionCall = int (*)(QUILL::ITarget* target, QUILL_Member* input, QUILL_Member* response, int* result,
                           int timeoutSeconds);

// Adapts a generated call that takes no input to the ActionCall shape. The input tree is ignored,
// and the caller's response tree is wrapped in the typed Response so the call can fill it.
template <class Response, int (*Call)(QUILL::ITarget*, Response*, int*, int)>
int CallWithoutInput(QUILL::ITarget* target, QUILL_Member*, QUILL_Member* response, int* result, int timeoutSeconds) {
    Response view(response);
    return Call(target, &view, result, timeoutSeconds);
}

// Same adapter for calls with input: the input tree is wrapped in the typed Input and passed as
// const, and the response tree is handled as in CallWithoutInput.
template <class Input, class Response, int (*Call)(QUILL::ITarget*, const Input*, Response*, int*, int)>
int CallWithInput(QUILL::ITarget* target, QUILL_Member* input, QUILL_Member* response, int* result,
                  int timeoutSeconds) {
    Input in(input);
    Response view(response);
    return Call(target, &in, &view, result, timeoutSeconds);
}

// One row of kActions. index is compared with the action index given to SendOrlaRequest, call
// performs the request, and readsSideEffects decides whether the reply is scanned for side effects
// after each attempt.
struct ActionEntry {
    int32_t index;
    ActionCall call;
    bool readsSideEffects;
};

// Builds a row for an action without input. The response type comes from pasting ResponseStruct
// onto the action name, and such rows never read side effects.
#define ORLA_OUTPUT(ns, name) \
    { OrlaAction::name, &CallWithoutInput<ns::name##ResponseStruct, &ns::name>, false }
// Builds a row for an action with input by pasting Struct and ResponseStruct onto the name. Every
// such row in kActions passes true for effects.
#define ORLA_INPUT(ns, name, effects) \
    { OrlaAction::name, &CallWithInput<ns::name##Struct, ns::name##ResponseStruct, &ns::name>, effects }

// The 28 actions the setup uses.
const ActionEntry kActions[] = {
    ORLA_OUTPUT(core, CheckAdminPassword),
    ORLA_OUTPUT(core, FactoryReset),
    ORLA_OUTPUT(core, GetDeviceInfo),
    ORLA_OUTPUT(core, IsAdminPasswordDefault),
    ORLA_INPUT(core, SetAdminPassword, true),
    ORLA_INPUT(core, SetUnsecuredWiFiWarning, true),
    ORLA_INPUT(devicelist, GetDevices, true),
    ORLA_INPUT(devicelist, SetDeviceProperties, true),
    ORLA_OUTPUT(firmware, GetFirmwareUpdateSettings),
    ORLA_OUTPUT(firmware, GetFirmwareUpdateStatus),
    ORLA_INPUT(firmware, SetFirmwareUpdateSettings, true),
    ORLA_INPUT(firmware, UpdateFirmwareNow, true),
    ORLA_OUTPUT(guest, GetGuestNetworkSettings),
    ORLA_INPUT(guest, SetGuestNetworkSettings, true),
    ORLA_OUTPUT(locale, GetTimeSettings),
    ORLA_INPUT(locale, SetTimeSettings, true),
    ORLA_OUTPUT(owned, GetOwnedNetworkID),
    ORLA_OUTPUT(router, GetLANSettings),
    ORLA_OUTPUT(router, GetMACAddressCloneSettings),
    ORLA_OUTPUT(router, GetWANSettings),
    ORLA_OUTPUT(router, GetWANStatus),
    ORLA_INPUT(router, SetLANSettings, true),
    ORLA_INPUT(router, SetMACAddressCloneSettings, true),
    ORLA_INPUT(router, SetWANSettings, true),
    ORLA_OUTPUT(ui, GetRemoteSetting),
    ORLA_INPUT(ui, SetRemoteSetting, true),
    ORLA_OUTPUT(wireless, GetRadioInfo),
    ORLA_INPUT(wireless, SetRadioSettings, true),
};

#undef ORLA_OUTPUT
#undef ORLA_INPUT

// Linear search by action index. It returns nullptr for an index missing from kActions, which ends
// SendOrlaRequest before any request is sent.
const ActionEntry* FindAction(int32_t index) {
    for (const ActionEntry& entry : kActions) {
        if (entry.index == index) return &entry;
    }
    return nullptr;
}

// The side-effect names of the reply, in the order of their bits.
const char* const kSideEffectNames[] = {"DeviceRestart", "DHCPRestart", "WiredInterruption", "WirelessInterruption",
                                        "WANInterruption"};

// One retry is made for failures that a second try may cure: no connection, no answer in time, an
// answer the router did not expect to give.
bool IsRetriedOnce(int32_t code) {
    return code == S_E_QUILLCLIENT_CONNECTION || code == S_E_QUILLCLIENT_TIMEOUT || code == S_E_ORLARESULT_UNEXPECTED;
}

// A response structure of the action's own type, whose output goes to the caller.
template <class Response, class Output>
bool SendForOutput(Hotspot& hotspot, int32_t index, Output& output) {
    // The output is copied whether or not the request succeeded, so after a failure it holds
    // whatever the last attempt's reply contained; callers must go by the returned bool.
    Response response;
    bool sent = hotspot.SendOrlaRequest(index, nullptr, response.Get());
    output.CopyFrom(response.GetOutput());
    return sent;
}

// The reply is discarded once sent; only the bool, lastResult_ and sideEffects_ tell the caller
// how it went.
template <class Response, class Input>
bool SendInput(Hotspot& hotspot, int32_t index, const Input& input) {
    Response response;
    return hotspot.SendOrlaRequest(index, input.Get(), response.Get());
}

}  // namespace

// Sends one action, repeating it under two modes. Normally a transient failure gets a single retry
// and anything else ends the loop. A not-ready answer, or any non-zero result from GetDevices,
// switches to persist mode, where every failure is retried and the first non-negative result ends
// the loop. At most kMaxAttempts requests are sent. Returns true only when lastResult_ is
// non-negative afterwards; lastResult_ and sideEffects_ describe the last attempt.
bool Hotspot::SendOrlaRequest(int32_t actionIndex, QUILL_Member* input, QUILL_Member* response) {
    bool retried = false;  // the one retry of a failure that a second try may cure was made
    bool persist = false;  // the router is getting ready: every further failure is retried
    for (int attempt = 1;; ++attempt) {
        // Cleared before every attempt, so the bits left behind come from the last reply only;
        // they are also zero when the action is not found.
        sideEffects_ = 0;
        const ActionEntry* action = FindAction(actionIndex);
        // An unknown index returns false without setting lastResult_, which keeps the value from
        // the previous request.
        if (!action) return false;
        // Each attempt reads its reply into an empty tree.
        if (response) QUILL_XML_Struct_Free(response);
        // -1 marks that the call gave no result value; only a value of 0 or more is looked up as a
        // result name.
        int resultValue = -1;
        const int client = action->call(device_, input, response, &resultValue, requestTimeoutSeconds_);
        // The client's status stands as the result until a result name from the reply overrides it
        // below.
        lastResult_ = ProtocolClientErrorToHresult(client);
        // Read on every attempt, failed ones included, for input actions; output-only actions
        // leave sideEffects_ at 0.
        if (action->readsSideEffects) RecordSideEffects(actionIndex, response);

        // A reply without a result value keeps the client's code (no reply, an unreadable one).
        const char* resultName =
            resultValue >= 0 ? QUILL_Client_ResultText(OrlaModule(), actionIndex, resultValue) : nullptr;
        // On OK the client's status stands. A negative status returns false at once and skips
        // every retry and persist rule, while a non-negative one goes on to the rules below.
        if (resultName && std::strcmp(resultName, "OK") == 0) {
            // The router said OK but the reply did not hold up (validation): no retry.
            if (lastResult_ < 0) return false;
        } else if (resultName) {
            // Any other result name replaces the client's code with the setup's code for that
            // name.
            lastResult_ = OrlaResultToHresult(resultName);
        }

        // Normal mode: the branch that matches decides between the single retry, switching to
        // persist mode, or stopping.
        if (!persist) {
            if (IsRetriedOnce(lastResult_)) {
                // The single retry is shared by all three transient codes: a connection failure
                // followed by a timeout stops after two attempts, with the timeout as the result.
                if (retried) break;
                SetupLog(LogInfo,
                         "SendOrlaRequest: retrying on error S_E_QUILLCLIENT_CONNECTION/S_E_ORLARESULT_UNEXPECTED");
                retried = true;
            } else if (lastResult_ == S_E_ORLARESULT_NOTREADY) {
                SetupLog(LogInfo, "SendOrlaRequest: got _ErrorNotReady, ignoring subsequent errors with ORLA calls");
                // From now on only a non-negative result ends the loop early; the not-ready
                // request itself is sent again after the pause.
                persist = true;
            } else if (actionIndex == OrlaAction::GetDevices && lastResult_ != 0) {
                SetupLog(LogInfo, "SendOrlaRequest: got GetDevices error, ignoring subsequent errors with ORLA calls");
                persist = true;
            } else {
                // Every other code, success included, is final.
                break;
            }
        } else if (lastResult_ >= 0) {
            // Persist mode: the first non-negative result ends the loop, and negative results of
            // any kind keep it going.
            break;
        }
        // Checked after the rules above, so the thirtieth attempt's result is returned as final
        // even in persist mode.
        if (attempt >= kMaxAttempts) break;
        // A stopped wait returns false, with lastResult_ already set to the stop code by
        // PauseBetweenAttempts.
        if (!PauseBetweenAttempts()) return false;
    }
    return lastResult_ >= 0;
}

bool Hotspot::PauseBetweenAttempts() {
    if (!setupThread_) return true;  // nothing to sleep on: the next attempt follows at once
    // Zero means the full pause passed. Any other value is the stop code, kept in lastResult_ so
    // the caller of SendOrlaRequest sees why the request ended.
    const int32_t stop = InterruptibleWait(*setupThread_, kRetryPauseMs);
    if (stop == 0) return true;
    lastResult_ = stop;
    return false;
}

void Hotspot::RecordSideEffects(int32_t actionIndex, QUILL_Member* response) {
    // Each module names the list with an element of its own: find it by name in the reply's schema.
    const QUILL_Schema* schema = QUILL_Client_Method(OrlaModule(), actionIndex)->outputSchema;
    // Stays -1 until found. When a lookup fails the method returns without touching sideEffects_,
    // which SendOrlaRequest has just cleared.
    int32_t listRow = -1;
    int32_t itemRow = -1;
    if (!response || !QUILL_Schema_FindChildRowByName(&listRow, schema, 0, "sideEffects") ||
        !QUILL_Schema_FindChildRowByName(&itemRow, schema, listRow, "string")) {
        return;
    }
    // Element id that the list's items must carry; children with another element are skipped
    // below.
    const int32_t itemElement = schema->rows[itemRow].element;
    // A reply without the list yields null, and the loop below then runs no times.
    QUILL_Member* list = QUILL_XML_Get_Struct(response, schema->rows[listRow].element);
    for (QUILL_Member* item = list ? list->value.structValue.first : nullptr; item; item = item->next) {
        if (item->element != itemElement) continue;
        char** text = QUILL_XML_Member_AsString(item);
        // A missing string is treated as empty: it is logged but matches no name.
        const char* effect = text && *text ? *text : "";
        SetupLog(LogInfo, "SideEffects: %1", effect);
        // The bit is the name's position in kSideEffectNames, so DeviceRestart sets 1u << 0 = 1
        // and WANInterruption sets 1u << 4 = 16. Unknown names set nothing, and a repeated name
        // sets the same bit again.
        for (size_t bit = 0; bit < std::size(kSideEffectNames); ++bit) {
            if (std::strcmp(effect, kSideEffectNames[bit]) == 0) {
                sideEffects_ |= 1u << bit;
                break;
            }
        }
    }
}

// --- Typed wrappers --------------------------------------------------------------------------------

bool Hotspot::CheckAdminPassword(core::CheckAdminPasswordResponseStruct& response) {
    // Unlike SendForOutput, this copies the whole reply structure rather than its output part, and
    // it does so whether or not the request succeeded.
    core::CheckAdminPasswordResponseStruct reply;
    bool sent = SendOrlaRequest(OrlaAction::CheckAdminPassword, nullptr, reply.Get());
    response.CopyFrom(reply);
    return sent;
}

// The reply is discarded. FactoryReset is an output-only row, so it never sets side-effect bits.
bool Hotspot::FactoryReset() {
    core::FactoryResetResponseStruct response;
    return SendOrlaRequest(OrlaAction::FactoryReset, nullptr, response.Get());
}

bool Hotspot::GetDeviceInfo(core::GetDeviceInfoOutputStruct& output) {
    return SendForOutput<core::GetDeviceInfoResponseStruct>(*this, OrlaAction::GetDeviceInfo, output);
}

bool Hotspot::IsAdminPasswordDefault(core::IsAdminPasswordDefaultOutputStruct& output) {
    return SendForOutput<core::IsAdminPasswordDefaultResponseStruct>(*this, OrlaAction::IsAdminPasswordDefault, output);
}

bool Hotspot::SetAdminPassword(const core::SetAdminPasswordStruct& input) {
    return SendInput<core::SetAdminPasswordResponseStruct>(*this, OrlaAction::SetAdminPassword, input);
}

bool Hotspot::SetUnsecuredWiFiWarning(const core::SetUnsecuredWiFiWarningStruct& input) {
    return SendInput<core::SetUnsecuredWiFiWarningResponseStruct>(*this, OrlaAction::SetUnsecuredWiFiWarning, input);
}

// Written out because it both sends input and returns output. A failure here puts SendOrlaRequest
// into persist mode, so it can take up to 30 attempts.
bool Hotspot::GetDevices(const devicelist::GetDevicesStruct& input, devicelist::GetDevicesOutputStruct& output) {
    devicelist::GetDevicesResponseStruct response;
    bool sent = SendOrlaRequest(OrlaAction::GetDevices, input.Get(), response.Get());
    output.CopyFrom(response.GetOutput());
    return sent;
}

bool Hotspot::SetDeviceProperties(const devicelist::SetDevicePropertiesStruct& input) {
    return SendInput<devicelist::SetDevicePropertiesResponseStruct>(*this, OrlaAction::SetDeviceProperties, input);
}

bool Hotspot::GetFirmwareUpdateSettings(firmware::GetFirmwareUpdateSettingsOutputStruct& output) {
    return SendForOutput<firmware::GetFirmwareUpdateSettingsResponseStruct>(
        *this, OrlaAction::GetFirmwareUpdateSettings, output);
}

bool Hotspot::GetFirmwareUpdateStatus(firmware::GetFirmwareUpdateStatusOutputStruct& output) {
    return SendForOutput<firmware::GetFirmwareUpdateStatusResponseStruct>(*this, OrlaAction::GetFirmwareUpdateStatus,
                                                                          output);
}

bool Hotspot::SetFirmwareUpdateSettings(const firmware::SetFirmwareUpdateSettingsStruct& input) {
    return SendInput<firmware::SetFirmwareUpdateSettingsResponseStruct>(*this, OrlaAction::SetFirmwareUpdateSettings,
                                                                        input);
}

bool Hotspot::UpdateFirmwareNow(const firmware::UpdateFirmwareNowStruct& input) {
    return SendInput<firmware::UpdateFirmwareNowResponseStruct>(*this, OrlaAction::UpdateFirmwareNow, input);
}

bool Hotspot::GetGuestNetworkSettings(guest::GetGuestNetworkSettingsOutputStruct& output) {
    return SendForOutput<guest::GetGuestNetworkSettingsResponseStruct>(*this, OrlaAction::GetGuestNetworkSettings,
                                                                       output);
}

bool Hotspot::SetGuestNetworkSettings(const guest::SetGuestNetworkSettingsStruct& input) {
    return SendInput<guest::SetGuestNetworkSettingsResponseStruct>(*this, OrlaAction::SetGuestNetworkSettings, input);
}

bool Hotspot::GetTimeSettings(locale::GetTimeSettingsOutputStruct& output) {
    return SendForOutput<locale::GetTimeSettingsResponseStruct>(*this, OrlaAction::GetTimeSettings, output);
}

bool Hotspot::SetTimeSettings(const locale::SetTimeSettingsStruct& input) {
    return SendInput<locale::SetTimeSettingsResponseStruct>(*this, OrlaAction::SetTimeSettings, input);
}

bool Hotspot::GetOwnedNetworkID(owned::GetOwnedNetworkIDOutputStruct& output) {
    return SendForOutput<owned::GetOwnedNetworkIDResponseStruct>(*this, OrlaAction::GetOwnedNetworkID, output);
}

bool Hotspot::GetLANSettings(router::GetLANSettingsOutputStruct& output) {
    return SendForOutput<router::GetLANSettingsResponseStruct>(*this, OrlaAction::GetLANSettings, output);
}

bool Hotspot::GetMACAddressCloneSettings(router::GetMACAddressCloneSettingsOutputStruct& output) {
    return SendForOutput<router::GetMACAddressCloneSettingsResponseStruct>(
        *this, OrlaAction::GetMACAddressCloneSettings, output);
}

bool Hotspot::GetWANSettings(router::GetWANSettingsOutputStruct& output) {
    return SendForOutput<router::GetWANSettingsResponseStruct>(*this, OrlaAction::GetWANSettings, output);
}

bool Hotspot::GetWANStatus(router::GetWANStatusOutputStruct& output) {
    return SendForOutput<router::GetWANStatusResponseStruct>(*this, OrlaAction::GetWANStatus, output);
}

bool Hotspot::SetLANSettings(const router::SetLANSettingsStruct& input) {
    return SendInput<router::SetLANSettingsResponseStruct>(*this, OrlaAction::SetLANSettings, input);
}

bool Hotspot::SetMACAddressCloneSettings(const router::SetMACAddressCloneSettingsStruct& input) {
    return SendInput<router::SetMACAddressCloneSettingsResponseStruct>(*this, OrlaAction::SetMACAddressCloneSettings,
                                                                       input);
}

bool Hotspot::SetWANSettings(const router::SetWANSettingsStruct& input) {
    return SendInput<router::SetWANSettingsResponseStruct>(*this, OrlaAction::SetWANSettings, input);
}

bool Hotspot::GetRemoteSetting(ui::GetRemoteSettingOutputStruct& output) {
    return SendForOutput<ui::GetRemoteSettingResponseStruct>(*this, OrlaAction::GetRemoteSetting, output);
}

bool Hotspot::SetRemoteSetting(const ui::SetRemoteSettingStruct& input) {
    return SendInput<ui::SetRemoteSettingResponseStruct>(*this, OrlaAction::SetRemoteSetting, input);
}

bool Hotspot::GetRadioInfo(wireless::GetRadioInfoOutputStruct& output) {
    return SendForOutput<wireless::GetRadioInfoResponseStruct>(*this, OrlaAction::GetRadioInfo, output);
}

bool Hotspot::SetRadioSettings(const wireless::SetRadioSettingsStruct& input) {
    return SendInput<wireless::SetRadioSettingsResponseStruct>(*this, OrlaAction::SetRadioSettings, input);
}
