/*
 * Keeps the WLAN service's stored profile list for one interface and edits it. The constructor
 * copies the GUID and calls Refresh, which fetches the list into a Record held by a shared_ptr;
 * the Record frees the list when the last copy of the WLanProfileList lets go of it. Reads by
 * index fetch the profile's name and document from the service on each call; nothing is cached
 * beyond the list. Every change goes to the service first, then Refresh, so Count and indices
 * describe the new order. SetProfile combines the write, the removal of duplicates and
 * SetPosition, in that order.
 */
#include "sxi/win/net/WLanProfileList.h"

#include "host/win/wlanapi.h"
#include "sxi/core/Trace.h"
#include "sxi/core/net/WLanSsid.h"
#include "sxi/win/system/Conversions.h"

namespace Sxi::Networking {

namespace {
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005);

// The system's codes as HRESULTs, as the traces show them.
int32_t WLanProfileListAsHresult(DWORD code) {
    // Zero and negative codes pass through; others become 0x8007 plus the low 16 bits, so 5 gives
    // 0x80070005, which equals kAccessDenied.
    return code == 0 || static_cast<int32_t>(code) < 0 ? static_cast<int32_t>(code)
                                                         : static_cast<int32_t>(0x80070000u | (code & 0xFFFF));
}

bool EqualProfiles(const WLanConnectionProfile& a, const WLanConnectionProfile& b) {
    return a.GetSsid() == b.GetSsid() && a.GetSecurity() == b.GetSecurity();
}
}  // namespace

// Only this destructor frees the service's list; Record cannot be copied, so list copies share it
// through record_.
WLanProfileList::Record::~Record() {
    if (list) WlanFreeMemory(list);
}

WLanProfileList::WLanProfileList(const GUID* interfaceGuid, WLanClientHandle* clientHandle)
    : hasGuid_(interfaceGuid != nullptr), clientHandle_(clientHandle) {
    if (interfaceGuid) guid_ = *interfaceGuid;
    Refresh();
}

void WLanProfileList::Refresh() {
    // The reset comes first: when a fetch fails or cannot be made, the list is empty and Count is
    // 0.
    record_.reset();
    if (!hasGuid_ || !clientHandle_ || !clientHandle_->IsOpen()) return;
    auto record = std::make_shared<Record>();
    // The new record is kept only on success with a non-null list; otherwise it is dropped,
    // freeing whatever was returned.
    if (WlanGetProfileList(clientHandle_->Handle(), &guid_, nullptr, &record->list) == ERROR_SUCCESS && record->list) {
        record_ = std::move(record);
    }
}

// Every index check goes through Count, so no reader reaches a null record_.
int WLanProfileList::Count() const { return record_ ? static_cast<int>(record_->list->dwNumberOfItems) : 0; }

String WLanProfileList::NameAt(int index) const {
    if (index < 0 || index >= Count()) return String();
    const WCHAR* name = record_->list->ProfileInfo[index].strProfileName;
    int32_t length = 0;
    while (length < static_cast<int32_t>(WLAN_MAX_NAME_LENGTH) && name[length] != 0) ++length;
    return String(reinterpret_cast<const char16_t*>(name), length);
}

WLanConnectionProfile WLanProfileList::GetProfileAt(int index) const {
    if (index < 0 || index >= Count()) return WLanConnectionProfile();
    String name = NameAt(index);
    LPWSTR document = nullptr;
    DWORD status = WlanGetProfile(clientHandle_->Handle(), &guid_, reinterpret_cast<LPCWSTR>(name.Units()), nullptr,
                                  &document, nullptr, nullptr);
    WLanConnectionProfile profile;
    if (status == ERROR_SUCCESS && document) {
        profile = WLanConnectionProfile::FromXml(String(reinterpret_cast<const char16_t*>(document)));
        WlanFreeMemory(document);
    }
    // Another program's document that cannot be read stands in the list by its name, as one that
    // cannot be fetched does: the profiles after it stay reachable and it can still be deleted.
    if (!profile.IsEmpty()) return profile;
    Trace(0, "Unable to retrieve profile at index %1 for adapter %2!  (Name = %3).", index,
          hasGuid_ ? GuidFromGUID(guid_).ToString() : String(), name);
    WLanConnectionProfile nameOnly;
    nameOnly.SetSsid(name);
    return nameOnly;
}

Array<WLanConnectionProfile> WLanProfileList::GetProfiles() const {
    Array<WLanConnectionProfile> profiles;
    // Each profile costs one WlanGetProfile call, so n stored profiles mean n calls.
    for (int i = 0; i < Count(); ++i) profiles.Append(GetProfileAt(i));
    return profiles;
}

WLanConnectionProfile WLanProfileList::FindBySsid(const String& ssid) const {
    if (ssid.IsEmpty()) return WLanConnectionProfile();
    for (int i = 0; i < Count(); ++i) {
        WLanConnectionProfile profile = GetProfileAt(i);
        // A name-only profile carries its profile name as SSID, so it matches by name.
        if (profile.GetSsid() == ssid) return profile;
    }
    return WLanConnectionProfile();
}

int WLanProfileList::IndexOfProfile(const WLanConnectionProfile& profile) const {
    return IndexOfProfile(profile, String());
}

int WLanProfileList::IndexOfProfile(const WLanConnectionProfile& profile, const String& skipName) const {
    if (profile.IsEmpty() || profile.GetSsid().IsEmpty()) return -1;
    for (int i = 0; i < Count(); ++i) {
        // The skipped name is compared ignoring case; SetProfile uses it to pass over the profile
        // it has just written.
        if (!skipName.IsEmpty() && String::CompareIgnoreCase(NameAt(i), skipName) == 0) continue;
        if (EqualProfiles(GetProfileAt(i), profile)) return i;
    }
    return -1;
}

bool WLanProfileList::DeleteAt(int index) {
    if (index < 0 || index >= Count()) return false;
    String name = NameAt(index);
    if (WlanDeleteProfile(clientHandle_->Handle(), &guid_, reinterpret_cast<LPCWSTR>(name.Units()), nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    // After a deletion, later entries shift down by one, so callers must look indices up again.
    Refresh();
    return true;
}

bool WLanProfileList::SetPosition(int index, const String& name) {
    if (name.IsEmpty()) return false;
    // Out of range is clamped to the last entry: with 3 profiles, index 7 becomes 2; an empty list
    // gives 0.
    if (index < 0 || index >= Count()) index = Count() > 0 ? Count() - 1 : 0;
    HANDLE client = clientHandle_ ? clientHandle_->Handle() : nullptr;
    DWORD status = WlanSetProfilePosition(client, &guid_, reinterpret_cast<LPCWSTR>(name.Units()),
                                          static_cast<DWORD>(index), nullptr);
    // Access denied is recognised either as the converted code or as the raw one; every failure is
    // only traced.
    if (WLanProfileListAsHresult(status) == kAccessDenied || status == ERROR_ACCESS_DENIED) {
        Trace(1, "WlanSetProfilePosition returned E_ACCESSDENIED... Continuing anyway...");
    } else if (status != ERROR_SUCCESS) {
        Trace(1, "WlanSetProfilePosition failed with %1... Continuing anyway...", WLanProfileListAsHresult(status));
    }
    Refresh();
    return true;
}

bool WLanProfileList::SetProfile(int index, const WLanConnectionProfile& profile) {
    if (!profile.IsValid()) {
        int found = IndexOfProfile(profile);
        if (found < 0) return false;
        // A profile already at the requested index needs no call.
        if (found == index) return true;
        return SetPosition(index, ProfileNameOfSsid(profile.GetSsid()));
    }
    if (!clientHandle_ || !clientHandle_->IsOpen()) return false;
    String document = profile.ToXml();
    if (document.IsEmpty()) return false;
    // The position is judged against the list as it was before the write.
    int position = index < 0 || index >= Count() ? (Count() > 0 ? Count() - 1 : 0) : index;

    // Written first, under its name: a refused document leaves every stored profile as it was.
    DWORD reason = 0;
    if (WlanSetProfile(clientHandle_->Handle(), &guid_, 0, reinterpret_cast<LPCWSTR>(document.Units()), nullptr, TRUE,
                       nullptr, &reason) != ERROR_SUCCESS) {
        // Refreshed even on failure, so the list matches what the service holds.
        Refresh();
        return false;
    }
    Refresh();

    // Other stored copies of the same network go; each round must remove one, or the loop stops.
    for (;;) {
        // The profile stored under the name this system writes is skipped; any other with the same
        // SSID and security is removed.
        int found = IndexOfProfile(profile, ProfileNameOfSsid(profile.GetSsid()));
        if (found < 0) break;
        int before = Count();
        // A deletion that fails or does not shrink the list ends the loop instead of finding the
        // same entry again.
        if (!DeleteAt(found) || Count() >= before) {
            Trace(1, "Could not delete profile in order to replace it...Continuing anyway...");
            break;
        }
    }
    return SetPosition(position, ProfileNameOfSsid(profile.GetSsid()));
}

}  // namespace Sxi::Networking
