#pragma once
// Scan lists as raw bytes, in place of what a wireless adapter hears: the stand-ins hand the bytes
// over for that adapter as the driver's BSSID list (OID_802_11_BSSID_LIST) and as the WLAN
// service's BSS list (whose header then gives the size of the bytes as its total, as the service's
// own would). The scan list readers' fuzz target sets them; a machine holds none unless told.
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace sim {

class RawScanLists {
public:
    void Set(const std::string& adapterId, std::string bytes) {
        std::lock_guard lock(mutex_);
        lists_[adapterId] = std::move(bytes);
    }
    void Clear(const std::string& adapterId) {
        std::lock_guard lock(mutex_);
        lists_.erase(adapterId);
    }
    std::optional<std::string> Find(const std::string& adapterId) const {
        std::lock_guard lock(mutex_);
        auto found = lists_.find(adapterId);
        if (found == lists_.end()) return std::nullopt;
        return found->second;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> lists_;
};

}  // namespace sim
