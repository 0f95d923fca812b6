#pragma once
// The sounds programs asked the simulated machine's speaker for, in order: the Windows stand-in's
// MessageBeep records its sound type here, so tests can see that a refused key beeped once.
// Attach it with machine.State<sim::Sounds>(). Any thread may record.
#include <cstdint>
#include <mutex>
#include <vector>

namespace sim {

class Sounds {
public:
    void RecordBeep(uint32_t type);
    // The beeps so far, oldest first.
    std::vector<uint32_t> Beeps() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<uint32_t> beeps_;
};

}  // namespace sim
