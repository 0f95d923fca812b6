/*
 * Keeps the down and toggle state of 256 key numbers and the repeat settings under one mutex.
 */
#include "host/sim/Keyboard.h"

namespace sim {

namespace {
// Numbers outside 0 to 255, kKeypadEnterKey (0x10D) among them, are ignored by SetDown and read as
// up and untoggled.
bool Valid(int key) { return key >= 0 && key < 256; }
}  // namespace

void Keyboard::SetDown(int key, bool down) {
    if (!Valid(key)) return;
    std::lock_guard lock(mutex_);
    // Only an up-to-down change flips the toggle, so a second SetDown(key, true) while the key is
    // held flips nothing.
    if (down && !down_[key]) toggled_[key] = !toggled_[key];
    down_[key] = down;
}

bool Keyboard::IsDown(int key) const {
    if (!Valid(key)) return false;
    std::lock_guard lock(mutex_);
    return down_[key];
}

bool Keyboard::IsToggled(int key) const {
    if (!Valid(key)) return false;
    std::lock_guard lock(mutex_);
    return toggled_[key];
}

void Keyboard::ReleaseAll() {
    std::lock_guard lock(mutex_);
    // Toggle states are left as they are.
    down_.fill(false);
}

KeyRepeat Keyboard::Repeat() const {
    std::lock_guard lock(mutex_);
    return repeat_;
}

void Keyboard::SetRepeat(KeyRepeat repeat) {
    std::lock_guard lock(mutex_);
    repeat_ = repeat;
}

}  // namespace sim
