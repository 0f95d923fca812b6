#pragma once
// The updates installed on a simulated Windows beyond its release and service pack, by the names
// its maker gives them ("KB2533623"). An area of the machine (machine.State<sim::SystemUpdates>()):
// a function that an update brings to earlier releases is there only with it (host/win/exports.cpp).
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace sim {

class SystemUpdates {
public:
    void Install(std::string name) {
        std::lock_guard lock(mutex_);
        installed_.insert(std::move(name));
    }
    bool Has(std::string_view name) const {
        std::lock_guard lock(mutex_);
        return installed_.count(std::string(name)) > 0;
    }

private:
    mutable std::mutex mutex_;
    std::set<std::string> installed_;
};

}  // namespace sim
