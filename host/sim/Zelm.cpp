/*
 * Keeps Zelm's per-machine state: whether it is present and available, which adapters it manages,
 * a service flag, a count of service commands and per-adapter profile lists keyed by upper-case
 * adapter id. Every accessor takes the one mutex, so each call sees a consistent state, but a read
 * followed by a change is not atomic. ToWlanProfile turns a stored profile into the WLAN service's
 * profile words, and the two flag functions give the bits a security is stored with.
 */
#include "host/sim/Zelm.h"

#include <algorithm>

#include "host/sim/Machine.h"

namespace sim {

Zelm::Zelm(Machine&) {}

bool Zelm::Present() const {
    std::lock_guard lock(mutex_);
    return present_;
}

void Zelm::SetPresent(bool present) {
    std::lock_guard lock(mutex_);
    present_ = present;
}

bool Zelm::Available() const {
    std::lock_guard lock(mutex_);
    return available_;
}

void Zelm::SetAvailable(bool available) {
    std::lock_guard lock(mutex_);
    available_ = available;
}

void Zelm::SetAdapters(std::vector<std::string> ids) {
    std::lock_guard lock(mutex_);
    adapters_ = std::move(ids);
}

// An empty adapter list manages every adapter; otherwise ids match without regard to case.
bool Zelm::Manages(std::string_view adapterId) const {
    std::lock_guard lock(mutex_);
    return adapters_.empty() ||
           std::any_of(adapters_.begin(), adapters_.end(), [&](const std::string& id) { return EqualsNoCase(id, adapterId); });
}

int32_t Zelm::ServiceFlag() const {
    std::lock_guard lock(mutex_);
    return serviceFlag_;
}

void Zelm::SetServiceFlag(int32_t flag) {
    std::lock_guard lock(mutex_);
    serviceFlag_ = flag;
}

int Zelm::ServiceCommands() const {
    std::lock_guard lock(mutex_);
    return serviceCommands_;
}

void Zelm::CountServiceCommand() {
    std::lock_guard lock(mutex_);
    ++serviceCommands_;
}

// Returns a copy and uses find, so asking about an unknown adapter gives an empty list without
// creating an entry.
std::vector<ZelmProfile> Zelm::Profiles(std::string_view adapterId) const {
    std::lock_guard lock(mutex_);
    auto it = profiles_.find(AsciiUpper(adapterId));
    return it == profiles_.end() ? std::vector<ZelmProfile>() : it->second;
}

// Searches the copy from Profiles, so the lock is not held during the search; the first name
// matching without regard to case wins.
std::optional<ZelmProfile> Zelm::FindProfile(std::string_view adapterId, std::string_view name) const {
    for (auto& profile : Profiles(adapterId))
        if (EqualsNoCase(profile.name, name)) return profile;
    return std::nullopt;
}

// The rank counts positions after the old profile of that name is removed: in [A,B,C], saving "b"
// at rank 0 gives [b,A,C]; a negative rank or one past the end appends.
bool Zelm::SaveProfile(std::string_view adapterId, ZelmProfile profile, int32_t rank) {
    if (profile.name.empty()) return false;
    std::lock_guard lock(mutex_);
    auto& list = profiles_[AsciiUpper(adapterId)];
    list.erase(std::remove_if(list.begin(), list.end(), [&](const ZelmProfile& p) { return EqualsNoCase(p.name, profile.name); }),
               list.end());
    size_t at = rank < 0 || static_cast<size_t>(rank) > list.size() ? list.size() : static_cast<size_t>(rank);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(profile));
    return true;
}

bool Zelm::DeleteProfile(std::string_view adapterId, std::string_view name) {
    std::lock_guard lock(mutex_);
    // operator[] leaves an empty list behind for an adapter that had none.
    auto& list = profiles_[AsciiUpper(adapterId)];
    auto it = std::find_if(list.begin(), list.end(), [&](const ZelmProfile& p) { return EqualsNoCase(p.name, name); });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

WlanProfile Zelm::ToWlanProfile(const ZelmProfile& profile) {
    WlanProfile joined;
    joined.name = profile.name;
    joined.ssid = profile.ssid;
    joined.nonBroadcast = !profile.broadcast;
    joined.manual = !profile.autoConnect;
    int32_t auth = profile.authentication, encryption = profile.encryption;
    // Bits are tested from the strongest down, so 0x48 gives "WPA2PSK"; WEP's authentication 0x01
    // gives "open", and its encryption 0x02 gives "WEP".
    joined.authentication = auth & 0x40 ? "WPA2PSK" : auth & 0x20 ? "WPA2" : auth & 0x08 ? "WPAPSK" : auth & 0x04 ? "WPA"
                          : auth & 0x02 ? "shared" : "open";
    joined.encryption = encryption & (0x20 | 0x40) ? "AES" : encryption & 0x10 ? "TKIP" : encryption & (0x02 | 0x04) ? "WEP" : "none";
    joined.oneX = joined.authentication == "WPA" || joined.authentication == "WPA2";
    // Without a passphrase keyType and key stay empty; WEP keys are typed networkKey, all others
    // passPhrase.
    if (!profile.passphrase.empty()) {
        joined.keyType = joined.encryption == "WEP" ? "networkKey" : "passPhrase";
        joined.key = profile.passphrase;
    }
    return joined;
}

int32_t Zelm::AuthenticationFlags(WifiSecurity security) {
    switch (security) {
        case WifiSecurity::Open:
        case WifiSecurity::Wep:
            return 0x01;
        case WifiSecurity::WpaPskTkip:
            return 0x08;
        case WifiSecurity::Wpa2PskAes:
            return 0x40;
        case WifiSecurity::MixedPsk:
            return 0x40 | 0x08;
        case WifiSecurity::Wpa2Eap:
            return 0x20;
    }
    return 0;
}

// Open's 0x01 matches none of ToWlanProfile's encryption tests and so reads back as "none".
int32_t Zelm::EncryptionFlags(WifiSecurity security) {
    switch (security) {
        case WifiSecurity::Open:
            return 0x01;
        case WifiSecurity::Wep:
            return 0x02;
        case WifiSecurity::WpaPskTkip:
            return 0x10;
        case WifiSecurity::Wpa2PskAes:
        case WifiSecurity::Wpa2Eap:
            return 0x20;
        case WifiSecurity::MixedPsk:
            return 0x40;
    }
    return 0;
}

}  // namespace sim
