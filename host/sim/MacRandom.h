#pragma once
// The simulated Mac's source of random bytes: what "/dev/urandom" delivers and what new UUIDs are
// made from. Seeded from the host's entropy unless a test seeds it, so that a seeded machine gives
// the same bytes every run.
//
// The device "/dev/urandom" (registered with the machine's disk) reads from it. Failure switch
// "urandom:short": a read delivers only half of the bytes asked for (none of a single byte), as a
// device that is being torn down may; opening it fails through the switch of open(2) itself.
//
// Attach it with machine.State<sim::MacRandom>().
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>

namespace sim {

class Machine;
class MacOpenFile;

class MacRandom {
public:
    MacRandom();
    void Seed(uint64_t seed);
    void Fill(void* buffer, size_t size);

    // The open file of "/dev/urandom" on a machine.
    static std::shared_ptr<MacOpenFile> OpenDevice(Machine& machine, int flags);

private:
    std::mutex mutex_;
    std::mt19937_64 engine_;
};

}  // namespace sim
