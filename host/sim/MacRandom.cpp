/*
 * Supplies the simulated machine's random bytes: MacRandom guards one 64-bit Mersenne Twister with
 * a mutex and copies its words into buffers, and the urandom device's open file reads through the
 * machine's MacRandom state on each read.
 */
#include "host/sim/MacRandom.h"

#include <cstring>

#include "host/sim/MacOpenFile.h"
#include "host/sim/Machine.h"

namespace sim {

namespace {

class UrandomDevice : public MacOpenFile {
public:
    UrandomDevice(Machine& machine, int flags) : MacOpenFile(flags), machine_(machine) {}
    int64_t Read(void* buffer, size_t size) override {
        if (!CanRead()) return -EBADF;
        // With the switch taken, the size is halved before filling, so a one-byte read delivers
        // and returns 0.
        if (machine_.failures().Take("urandom:short")) size /= 2;
        machine_.State<MacRandom>().Fill(buffer, size);
        return static_cast<int64_t>(size);
    }
    // Writing adds to the pool on the platform; here the bytes are taken and change nothing.
    int64_t Write(const void*, size_t size) override { return CanWrite() ? static_cast<int64_t>(size) : -EBADF; }
    int64_t Seek(int64_t, int) override { return 0; }
    int Stat(MacNode& node) const override {
        node = MacNode{};
        node.mode = S_IFCHR | 0666;
        node.special = "urandom";
        return 0;
    }

private:
    Machine& machine_;
};

}  // namespace

// Two 32-bit random_device draws form the 64-bit seed: the second is shifted into the upper half
// and XORed with the first.
MacRandom::MacRandom() : engine_(std::random_device{}() ^ (static_cast<uint64_t>(std::random_device{}()) << 32)) {}

void MacRandom::Seed(uint64_t seed) {
    std::lock_guard lock(mutex_);
    engine_.seed(seed);
}

void MacRandom::Fill(void* buffer, size_t size) {
    std::lock_guard lock(mutex_);
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        uint64_t word = engine_();
        // Each engine word gives up to 8 bytes; for 13 bytes, two words are drawn and only 5 bytes
        // of the second are used, the rest dropped.
        size_t n = size < sizeof word ? size : sizeof word;
        std::memcpy(bytes, &word, n);
        bytes += n;
        size -= n;
    }
}

std::shared_ptr<MacOpenFile> MacRandom::OpenDevice(Machine& machine, int flags) {
    return std::make_shared<UrandomDevice>(machine, flags);
}

}  // namespace sim
