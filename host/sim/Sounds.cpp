/*
 * Collects the sound type of each MessageBeep call in arrival order behind one mutex; Beeps
 * returns a copy, so a caller can read it while other threads keep recording.
 */
#include "host/sim/Sounds.h"

namespace sim {

void Sounds::RecordBeep(uint32_t type) {
    std::lock_guard<std::mutex> lock(mutex_);
    beeps_.push_back(type);
}

std::vector<uint32_t> Sounds::Beeps() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return beeps_;
}

void Sounds::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    beeps_.clear();
}

}  // namespace sim
