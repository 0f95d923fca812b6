#include "host/sim/Failures.h"

namespace sim {

void Failures::Fail(std::string_view point, uint32_t error, int times, int skip) {
    std::lock_guard lock(mutex_);
    switches_[std::string(point)] = Switch{error, times, skip};
}

void Failures::Clear(std::string_view point) {
    std::lock_guard lock(mutex_);
    if (auto it = switches_.find(point); it != switches_.end()) switches_.erase(it);
}

void Failures::ClearAll() {
    std::lock_guard lock(mutex_);
    switches_.clear();
}

std::optional<uint32_t> Failures::Take(std::string_view point) {
    std::lock_guard lock(mutex_);
    auto counted = calls_.find(point);
    if (counted == calls_.end()) counted = calls_.emplace(std::string(point), 0).first;
    ++counted->second;
    auto it = switches_.find(point);
    if (it == switches_.end()) return std::nullopt;
    Switch& s = it->second;
    if (s.skip > 0) {
        --s.skip;
        return std::nullopt;
    }
    uint32_t error = s.error;
    if (s.times != kAlways && --s.times == 0) switches_.erase(it);
    return error;
}

int Failures::Calls(std::string_view point) const {
    std::lock_guard lock(mutex_);
    auto it = calls_.find(point);
    return it == calls_.end() ? 0 : it->second;
}

}  // namespace sim
