#pragma once
// Sxi::Networking::WLanProfileList: the Wi-Fi profiles the system's WLAN service stores for one
// interface, in preference order (index 0 is tried first), as of the last refresh. Every change
// made through the list refreshes it. Copies share one record. Windows-only.
#include <memory>

#include "host/win/types.h"
#include "sxi/core/Array.h"
#include "sxi/core/String.h"
#include "sxi/win/net/WLanClientHandle.h"
#include "sxi/core/net/WLanConnectionProfile.h"

struct WLAN_PROFILE_INFO_LIST;

namespace Sxi::Networking {

class WLanProfileList {
public:
    // The empty list.
    WLanProfileList() = default;
    // The interface's list as stored now (empty without a GUID or a client handle).
    WLanProfileList(const GUID* interfaceGuid, WLanClientHandle* clientHandle);

    void Refresh();
    int Count() const;
    // The default profile out of range; a name-only profile (unknown security) when the stored
    // document cannot be read.
    WLanConnectionProfile GetProfileAt(int index) const;
    Array<WLanConnectionProfile> GetProfiles() const;
    // The first stored profile with the SSID, walking the whole list (a profile that cannot be
    // read matches by its name); the default profile when none or for an empty SSID.
    WLanConnectionProfile FindBySsid(const String& ssid) const;
    // The first stored profile with the same SSID and security (keys and modes not compared); -1
    // when absent or when the profile is empty or has no SSID.
    int IndexOfProfile(const WLanConnectionProfile& profile) const;
    bool DeleteAt(int index);
    // Moves the named profile to the index (clamped to the list); true whether or not the service
    // agreed (a refusal is traced).
    bool SetPosition(int index, const String& name);
    // Stores a valid profile at the preference index: written first under its name (a refused
    // write changes nothing), then other stored copies of it removed, then moved. A profile that is
    // not valid is only moved, when stored.
    bool SetProfile(int index, const WLanConnectionProfile& profile);

private:
    struct Record {
        Record() = default;
        Record(const Record&) = delete;
        Record& operator=(const Record&) = delete;
        ~Record();
        WLAN_PROFILE_INFO_LIST* list = nullptr;
    };

    String NameAt(int index) const;
    int IndexOfProfile(const WLanConnectionProfile& profile, const String& skipName) const;

    std::shared_ptr<Record> record_;
    GUID guid_{};
    bool hasGuid_ = false;
    WLanClientHandle* clientHandle_ = nullptr;
};

}  // namespace Sxi::Networking
