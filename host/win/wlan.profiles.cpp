// The WLAN API's profile calls.
#include <algorithm>

#include "host/sim/Machine.h"
#include "host/win/inject.h"
#include "host/win/wide.h"
#include "host/win/wlan.internal.h"
#include "host/win/wlan.profilexml.h"

using namespace hostwin;
using namespace hostwin::wlan;

namespace {

// Plain-text keys go to administrators only (elevated from Vista on).
bool MayReadKeys() {
    sim::Machine& machine = sim::Machine::Current();
    // Before Vista being an administrator is enough; from Vista on the token must also be
    // elevated, so an administrator who is not elevated gets false.
    return machine.user.isAdministrator && (!machine.os.IsVistaOrLater() || machine.user.isElevated);
}

}  // namespace

// Hands back one entry for each profile the service returns for the interface, in one allocated
// block the caller releases with WlanFreeMemory.
DWORD WlanGetProfileList(HANDLE clientHandle, const GUID* interfaceGuid, PVOID reserved, PWLAN_PROFILE_INFO_LIST* profileList) {
    if (reserved || !clientHandle || !profileList) return ERROR_INVALID_PARAMETER;
    DWORD error = 0;
    auto id = ClientInterface(clientHandle, interfaceGuid, &error);
    if (!id) return error;
    // The injected code is checked only after the parameter, handle and interface checks, so it
    // never hides those errors.
    if (auto code = InjectedCode("WlanGetProfileList")) return *code;
    auto profiles = Service().Profiles(*id);
    // At least one entry is allocated, so an empty list is still a valid block with
    // dwNumberOfItems 0; with three profiles the block is the header plus three WLAN_PROFILE_INFO.
    size_t size = offsetof(WLAN_PROFILE_INFO_LIST, ProfileInfo) + std::max<size_t>(profiles.size(), 1) * sizeof(WLAN_PROFILE_INFO);
    auto* list = AllocateAs<WLAN_PROFILE_INFO_LIST>(size);
    list->dwNumberOfItems = static_cast<DWORD>(profiles.size());
    for (size_t i = 0; i < profiles.size(); ++i) {
        // Cut to WLAN_MAX_NAME_LENGTH - 1 UTF-16 units, which leaves the array's last unit
        // unwritten for the terminator.
        std::u16string name = FromUtf8(profiles[i].name).substr(0, WLAN_MAX_NAME_LENGTH - 1);
        std::copy(name.begin(), name.end(), list->ProfileInfo[i].strProfileName);
        list->ProfileInfo[i].dwFlags = profiles[i].user ? WLAN_PROFILE_USER : 0;
    }
    *profileList = list;
    return ERROR_SUCCESS;
}

DWORD WlanGetProfile(HANDLE clientHandle, const GUID* interfaceGuid, LPCWSTR profileName, PVOID reserved,
                     LPWSTR* profileXml, DWORD* flags, DWORD* grantedAccess) {
    // profileName and profileXml are required; flags and grantedAccess are optional and are
    // written only when given.
    if (reserved || !clientHandle || !profileName || !profileXml) return ERROR_INVALID_PARAMETER;
    DWORD error = 0;
    Client client;
    auto id = ClientInterface(clientHandle, interfaceGuid, &error, &client);
    if (!id) return error;
    if (auto code = InjectedCode("WlanGetProfile")) return *code;
    sim::Wlan& service = Service();
    auto profile = service.FindProfile(*id, ToUtf8(profileName));
    if (!profile) return ERROR_NOT_FOUND;
    // flags is read as input here and overwritten below. A plain-text key needs a version 2
    // client, the WLAN_PROFILE_GET_PLAINTEXT_KEY bit and MayReadKeys; otherwise the key goes out
    // protected.
    bool plain = client.version >= 2 && flags && (*flags & WLAN_PROFILE_GET_PLAINTEXT_KEY) && MayReadKeys();
    std::u16string document = WriteProfileXml(*profile, plain, service);
    // One WCHAR more than the document is allocated, for its terminator.
    auto* text = AllocateAs<WCHAR>((document.size() + 1) * sizeof(WCHAR));
    std::copy(document.begin(), document.end(), text);
    *profileXml = text;
    if (flags) *flags = profile->user ? WLAN_PROFILE_USER : 0;
    // Access follows the same key rule: callers who may read keys get WLAN_WRITE_ACCESS, everyone
    // else WLAN_EXECUTE_ACCESS.
    if (grantedAccess) *grantedAccess = MayReadKeys() ? WLAN_WRITE_ACCESS : WLAN_EXECUTE_ACCESS;
    return ERROR_SUCCESS;
}

DWORD WlanSetProfile(HANDLE clientHandle, const GUID* interfaceGuid, DWORD flags, LPCWSTR profileXml, LPCWSTR,
                     BOOL overwrite, PVOID reserved, DWORD* reasonCode) {
    // reasonCode is required because it is written on every path that reaches parsing.
    if (reserved || !clientHandle || !profileXml || !reasonCode) return ERROR_INVALID_PARAMETER;
    // WLAN_PROFILE_USER is the only flag accepted; any other bit is an invalid parameter.
    if (flags & ~WLAN_PROFILE_USER) return ERROR_INVALID_PARAMETER;
    DWORD error = 0;
    Client client;
    auto id = ClientInterface(clientHandle, interfaceGuid, &error, &client);
    if (!id) return error;
    // Per-user profiles need a version 2 handle.
    if ((flags & WLAN_PROFILE_USER) && client.version < 2) return ERROR_NOT_SUPPORTED;
    if (auto code = InjectedCode("WlanSetProfile")) return *code;
    sim::Wlan& service = Service();
    DWORD reason = 0;
    auto profile = ReadProfileXml(WideView(profileXml), service, &reason);
    *reasonCode = reason;
    if (!profile) return ERROR_BAD_PROFILE;
    // The user flag comes from the call's flags, not from the document.
    profile->user = (flags & WLAN_PROFILE_USER) != 0;
    // When the service declines to store the profile, the call reports ERROR_ALREADY_EXISTS.
    if (!service.SetProfile(*id, *profile, overwrite != FALSE)) return ERROR_ALREADY_EXISTS;
    return ERROR_SUCCESS;
}

DWORD WlanDeleteProfile(HANDLE clientHandle, const GUID* interfaceGuid, LPCWSTR profileName, PVOID reserved) {
    if (reserved || !clientHandle || !profileName) return ERROR_INVALID_PARAMETER;
    DWORD error = 0;
    auto id = ClientInterface(clientHandle, interfaceGuid, &error);
    if (!id) return error;
    if (auto code = InjectedCode("WlanDeleteProfile")) return *code;
    return Service().DeleteProfile(*id, ToUtf8(profileName)) ? ERROR_SUCCESS : ERROR_NOT_FOUND;
}

DWORD WlanSetProfilePosition(HANDLE clientHandle, const GUID* interfaceGuid, LPCWSTR profileName, DWORD position,
                             PVOID reserved) {
    if (reserved || !clientHandle || !profileName) return ERROR_INVALID_PARAMETER;
    DWORD error = 0;
    auto id = ClientInterface(clientHandle, interfaceGuid, &error);
    if (!id) return error;
    if (auto code = InjectedCode("WlanSetProfilePosition")) return *code;
    sim::Wlan& service = Service();
    std::string name = ToUtf8(profileName);
    // Checked first so that an unknown name gives ERROR_NOT_FOUND; after that, any refusal by
    // SetProfilePosition becomes ERROR_INVALID_PARAMETER.
    if (!service.FindProfile(*id, name)) return ERROR_NOT_FOUND;
    return service.SetProfilePosition(*id, name, position) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}
