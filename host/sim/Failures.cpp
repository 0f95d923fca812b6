#include "host/sim/Failures.h"

#include <cstdio>
#include <cstdlib>

namespace sim {

void Failures::Retire(const std::string& point, const Switch& retired) {
    // A switch erased by Take after its last failure never comes here, so only a switch that
    // leaves without firing is kept.
    if (!retired.fired && !retired.optional) unfired_.push_back(point);
}

void Failures::Fail(std::string_view point, uint32_t error, int times, int skip) {
    std::lock_guard lock(mutex_);
    auto it = switches_.find(point);
    if (it != switches_.end()) {
        Retire(it->first, it->second);
        // Re-arming replaces the whole switch, so fired and optional start false again.
        it->second = Switch{error, times, skip};
    } else {
        switches_.emplace(std::string(point), Switch{error, times, skip});
    }
}

void Failures::MarkOptional(std::string_view point) {
    std::lock_guard lock(mutex_);
    // A point not armed yet is ignored, so MarkOptional has to follow Fail.
    if (auto it = switches_.find(point); it != switches_.end()) it->second.optional = true;
}

void Failures::Clear(std::string_view point) {
    std::lock_guard lock(mutex_);
    if (auto it = switches_.find(point); it != switches_.end()) {
        Retire(it->first, it->second);
        switches_.erase(it);
    }
}

void Failures::ClearAll() {
    std::lock_guard lock(mutex_);
    for (const auto& [point, armed] : switches_) Retire(point, armed);
    switches_.clear();
}

void Failures::SetWatcher(Watcher watcher) {
    std::lock_guard lock(mutex_);
    // An empty function is stored as null, so Take skips it.
    watcher_ = watcher ? std::make_shared<const Watcher>(std::move(watcher)) : nullptr;
}

std::optional<uint32_t> Failures::Take(std::string_view point) {
    // Set while this thread runs the watcher; a Take the watcher itself makes skips fetching it,
    // so the watcher is never re-entered.
    thread_local bool watching = false;
    std::shared_ptr<const Watcher> watcher;
    if (!watching) {
        std::lock_guard lock(mutex_);
        watcher = watcher_;
    }
    // The watcher runs on a copied pointer and without the lock, so it may arm or clear switches,
    // and a SetWatcher meanwhile does not destroy the one being called.
    if (watcher) {
        struct Watching {
            Watching() { watching = true; }
            ~Watching() { watching = false; }
        } inside;
        (*watcher)(point);
    }
    std::lock_guard lock(mutex_);
    auto counted = calls_.find(point);
    // Counted before the switch is looked up, so Calls also sees points that were never armed.
    if (counted == calls_.end()) counted = calls_.emplace(std::string(point), 0).first;
    ++counted->second;
    auto it = switches_.find(point);
    if (it == switches_.end()) return std::nullopt;
    Switch& s = it->second;
    if (s.skip > 0) {
        --s.skip;
        return std::nullopt;
    }
    s.fired = true;
    uint32_t error = s.error;
    // E.g. times 2: the first firing leaves 1, the second reaches 0 and erases the switch; kAlways
    // never counts down.
    if (s.times != kAlways && --s.times == 0) switches_.erase(it);
    return error;
}

int Failures::Calls(std::string_view point) const {
    std::lock_guard lock(mutex_);
    auto it = calls_.find(point);
    return it == calls_.end() ? 0 : it->second;
}

std::vector<std::string> Failures::Unfired() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names = unfired_;
    for (const auto& [point, armed] : switches_)
        if (!armed.fired && !armed.optional) names.push_back(point);
    return names;
}

void Failures::ReportUnfired() const {
    std::vector<std::string> names = Unfired();
    if (names.empty()) return;
    std::fprintf(stderr, "\nFAILED: the simulated machine ends with failure switches that never fired:");
    for (const std::string& name : names) std::fprintf(stderr, " \"%s\"", name.c_str());
    std::fprintf(stderr, "\n(the path they were armed for did not run; MarkOptional a switch whose not firing "
                         "is legitimate)\n");
    std::fflush(stderr);
    // Any unfired switch ends the process, so a test cannot pass with one left.
    std::abort();
}

}  // namespace sim
