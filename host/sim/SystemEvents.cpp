/*
 * Each subscriber is stored under a token that starts at 1 and only grows, so tokens are never
 * reused and Unsubscribe with an unknown or already removed token changes nothing.
 */
#include "host/sim/SystemEvents.h"

namespace sim {

int SystemEvents::Subscribe(Listener listener) {
    std::lock_guard lock(mutex_);
    int token = nextToken_++;
    listeners_.emplace_back(token, std::move(listener));
    return token;
}

void SystemEvents::Unsubscribe(int token) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [token](const auto& entry) { return entry.first == token; });
}

void SystemEvents::Raise(SystemEvent event) {
    std::vector<std::pair<int, Listener>> listeners;
    {
        std::lock_guard lock(mutex_);
        // The copy lets a listener subscribe, unsubscribe or raise without deadlocking on mutex_.
        listeners = listeners_;
    }
    // Called outside the lock: a subscriber may itself subscribe or raise.
    for (auto& [token, listener] : listeners) listener(event);
}

}  // namespace sim
