/*
 * Holds the input queue, the pointer position and the count of outstanding routed messages under
 * one mutex. The queueing helpers each build InputEvent values and pass them through Queue, which
 * appends and then wakes subscribers; the platform face reads with Front, spends a pause with
 * SpendFrontPause and removes with TakeFront.
 */
#include "host/sim/InputStream.h"

namespace sim {

void InputStream::Queue(InputEvent event) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    // The lock is released before Notify, which takes it again itself to copy the listeners.
    Notify();
}

void InputStream::MoveTo(int32_t x, int32_t y, uint64_t pauseMs) {
    InputEvent event;
    event.kind = InputEvent::Kind::Move;
    event.x = x;
    event.y = y;
    event.pauseMs = pauseMs;
    Queue(event);
}

void InputStream::ButtonDown(MouseButton button, uint64_t pauseMs) {
    InputEvent event;
    event.kind = InputEvent::Kind::ButtonDown;
    event.button = button;
    event.pauseMs = pauseMs;
    Queue(event);
}

void InputStream::ButtonUp(MouseButton button, uint64_t pauseMs) {
    InputEvent event;
    event.kind = InputEvent::Kind::ButtonUp;
    event.button = button;
    event.pauseMs = pauseMs;
    Queue(event);
}

void InputStream::Click(int32_t x, int32_t y, MouseButton button, uint64_t pauseMs) {
    // Only the move carries the pause; press and release follow it with none.
    MoveTo(x, y, pauseMs);
    ButtonDown(button);
    ButtonUp(button);
}

void InputStream::Wheel(int32_t delta, uint64_t pauseMs) {
    InputEvent event;
    event.kind = InputEvent::Kind::Wheel;
    event.wheelDelta = delta;
    event.pauseMs = pauseMs;
    Queue(event);
}

void InputStream::KeyDown(int key, uint64_t pauseMs) {
    InputEvent event;
    event.kind = InputEvent::Kind::KeyDown;
    event.key = key;
    event.pauseMs = pauseMs;
    Queue(event);
}

void InputStream::KeyUp(int key, uint64_t pauseMs) {
    InputEvent event;
    event.kind = InputEvent::Kind::KeyUp;
    event.key = key;
    event.pauseMs = pauseMs;
    Queue(event);
}

void InputStream::Key(int key, uint64_t pauseMs) {
    // The pause goes before the press only; the release follows at once.
    KeyDown(key, pauseMs);
    KeyUp(key);
}

void InputStream::Hold(int key, uint64_t holdMs, KeyRepeat repeat, uint64_t pauseMs) {
    KeyDown(key, pauseMs);
    uint64_t held = 0;  // time since the press, as queued so far
    if (repeat.intervalMs > 0) {
        // With intervalMs 0 no repeats are queued, which also keeps this loop from running
        // forever. E.g. holdMs 600, delay 500, interval 33: repeats at 500, 533, 566 and 599 with
        // pauses 500, 33, 33 and 33.
        for (uint64_t next = repeat.delayMs; next < holdMs; next += repeat.intervalMs) {
            InputEvent event;
            event.kind = InputEvent::Kind::KeyDown;
            event.key = key;
            event.repeat = true;
            event.pauseMs = next - held;
            held = next;
            Queue(event);
        }
    }
    // The release takes the rest of the hold, 600 - 599 = 1 in that example; when holdMs is at
    // most delayMs no repeat is queued and the release pauses the whole holdMs.
    KeyUp(key, holdMs - held);
}

void InputStream::Type(std::u16string_view text, uint64_t pauseMs) {
    for (char16_t unit : text) {
        InputEvent event;
        event.kind = InputEvent::Kind::Text;
        event.unit = unit;
        event.pauseMs = pauseMs;
        // Only the first unit waits; the rest of the text follows at once.
        pauseMs = 0;
        Queue(event);
    }
}

void InputStream::Wait(uint64_t milliseconds) {
    InputEvent event;
    event.kind = InputEvent::Kind::Wait;
    event.pauseMs = milliseconds;
    Queue(event);
}

size_t InputStream::Pending() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

bool InputStream::Idle() const {
    std::lock_guard lock(mutex_);
    // Both are needed: an empty queue can still have messages of the last routed event waiting in
    // the platform.
    return events_.empty() && outstanding_ == 0;
}

void InputStream::Clear() {
    std::lock_guard lock(mutex_);
    // The cursor and the outstanding count are left as they are.
    events_.clear();
}

CursorPoint InputStream::Cursor() const {
    std::lock_guard lock(mutex_);
    return cursor_;
}

void InputStream::SetCursor(CursorPoint point) {
    std::lock_guard lock(mutex_);
    cursor_ = point;
}

std::optional<InputEvent> InputStream::Front() const {
    std::lock_guard lock(mutex_);
    if (events_.empty()) return std::nullopt;
    return events_.front();
}

std::optional<InputEvent> InputStream::TakeFront() {
    std::lock_guard lock(mutex_);
    if (events_.empty()) return std::nullopt;
    InputEvent event = events_.front();
    events_.pop_front();
    return event;
}

void InputStream::SpendFrontPause() {
    std::lock_guard lock(mutex_);
    // The event stays first, so the next look routes it without waiting again.
    if (!events_.empty()) events_.front().pauseMs = 0;
}

void InputStream::SetOutstanding(size_t count) {
    std::lock_guard lock(mutex_);
    outstanding_ = count;
}

int InputStream::Subscribe(Listener listener) {
    std::lock_guard lock(mutex_);
    // Tokens start at 1 and only grow, so Unsubscribe with an old token never removes a later
    // listener.
    int token = nextToken_++;
    listeners_.emplace_back(token, std::move(listener));
    return token;
}

void InputStream::Unsubscribe(int token) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [token](const auto& entry) { return entry.first == token; });
}

void InputStream::Notify() {
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [token, listener] : listeners_) listeners.push_back(listener);
    }
    // Listeners are copied under the lock and called without it, so a listener may queue or
    // unsubscribe; one unsubscribed during this call may still run this time.
    for (const Listener& listener : listeners) listener();
}

}  // namespace sim
