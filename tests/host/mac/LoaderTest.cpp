// The dynamic loader over the machine's library table, "/dev/urandom" and CFUUID.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/mac/CFUUID.h"
#include "host/mac/posix.h"
#include "host/sim/MacLibraries.h"
#include "host/sim/MacRandom.h"
#include "tests/host/mac/MacTest.h"

namespace {

class MacLoader : public mactest::MacTest {
protected:
    // The machine's library table: which paths exist, their symbols and their load counts.
    sim::MacLibraries& libraries() { return machine->State<sim::MacLibraries>(); }
};

// An empty function; its address serves as the symbol's value.
void Answer() {}

TEST_F(MacLoader, LibrariesLoadUntilTheLastCloseAndAnswerTheirSymbols) {
    // The path holds non-ASCII UTF-8 bytes, and AddSymbol, dlopen and Loads all get the same
    // string.
    const std::string path = "/Library/Frameworks/Caf\xC3\xA9.framework/Caf\xC3\xA9";
    libraries().AddSymbol(path, "Answer", &Answer);
    void* first = posix::dlopen(path.c_str(), posix::RTLD_LOCAL);
    void* second = posix::dlopen(path.c_str(), posix::RTLD_LOCAL);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each dlopen of the same path counts one load, and each dlclose takes one away.
    EXPECT_EQ(libraries().Loads(path), 2);
    EXPECT_EQ(posix::dlsym(first, "Answer"), reinterpret_cast<void*>(&Answer));
    EXPECT_EQ(posix::dlsym(first, "Missing"), nullptr);
    // A failed dlsym leaves a message that the next dlerror reads and clears.
    EXPECT_NE(posix::dlerror(), nullptr);
    EXPECT_EQ(posix::dlerror(), nullptr) << "told once";
    EXPECT_EQ(posix::dlclose(first), 0);
    EXPECT_EQ(libraries().Loads(path), 1);
    // With the unload set to fail, dlclose reports non-zero, yet the count still drops to 0.
    libraries().FailUnload(path);
    EXPECT_NE(posix::dlclose(second), 0);
    EXPECT_EQ(libraries().Loads(path), 0);

    EXPECT_EQ(posix::dlopen("/no/such/library", posix::RTLD_LOCAL), nullptr);
    EXPECT_NE(posix::dlerror(), nullptr);
    libraries().RemoveSymbol(path, "Answer");
    // A removed symbol is gone for a fresh handle of the same library too.
    void* again = posix::dlopen(path.c_str(), posix::RTLD_LOCAL);
    EXPECT_EQ(posix::dlsym(again, "Answer"), nullptr);
    posix::dlclose(again);
}

TEST_F(MacLoader, UrandomDeliversTheMachinesBytesAndCanFail) {
    auto read = [](size_t size) {
        std::string bytes(size, '\0');
        int fd = posix::open("/dev/urandom", O_RDONLY);
        if (fd < 0) return std::string("open failed");
        ssize_t got = posix::read(fd, bytes.data(), size);
        posix::close(fd);
        // A failed read gives an empty string instead of resizing to a negative length.
        bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
        return bytes;
    };
    // Seeding the same value twice yields the same 32 bytes. A third read continues the sequence,
    // so it differs.
    machine->State<sim::MacRandom>().Seed(42);
    std::string a = read(32);
    machine->State<sim::MacRandom>().Seed(42);
    EXPECT_EQ(read(32), a) << "a seeded machine repeats itself";
    EXPECT_NE(read(32), a);
    // More than 8 distinct byte values in 32 rule out a constant or near-constant fill.
    EXPECT_GT(std::set<char>(a.begin(), a.end()).size(), 8u);

    // The next read returns only half of what was asked: 8 of 16 bytes.
    machine->failures().Fail("urandom:short", 0, 1);
    EXPECT_EQ(read(16).size(), 8u);
    // The next open fails with ENOENT, and the lambda answers its marker text.
    machine->failures().Fail("open", ENOENT, 1);
    EXPECT_EQ(read(16), "open failed");
}

TEST_F(MacLoader, UuidsAreRandomVersionFour) {
    CFUUIDRef one = CFUUIDCreate(kCFAllocatorDefault);
    CFUUIDRef two = CFUUIDCreate(kCFAllocatorDefault);
    ASSERT_NE(one, nullptr);
    CFUUIDBytes bytes = CFUUIDGetUUIDBytes(one);
    // Version field: the high four bits of byte 6 are 4.
    EXPECT_EQ(bytes.byte6 >> 4, 4);
    // Variant field: the top two bits of byte 8 are binary 10.
    EXPECT_EQ(bytes.byte8 & 0xC0, 0x80);
    EXPECT_FALSE(CFEqual(one, two));
    CFRelease(one);
    CFRelease(two);
    // Only the next CFUUIDCreate fails, answering null.
    machine->failures().Fail("CFUUIDCreate", 0, 1);
    EXPECT_EQ(CFUUIDCreate(kCFAllocatorDefault), nullptr);
}

}  // namespace
