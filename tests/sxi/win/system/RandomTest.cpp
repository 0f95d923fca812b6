// The Windows half of Sxi::Random: the CryptoAPI provider and its keyset.
#include "sxi/core/Random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "host/sim/Machine.h"
#include "host/win/crypt.h"

namespace {

class SxiRandom : public ::testing::Test {
protected:
    sim::ScopedMachine machine;
};

// Only the first acquire fails with the keyset error, so two calls prove exactly one retry with a
// new keyset, and the eight bytes still arrive.
TEST_F(SxiRandom, AKeysetProblemIsRetriedWithANewKeyset) {
    machine->failures().Fail("CryptAcquireContextW", NTE_BAD_KEYSET, 1);
    EXPECT_EQ(Sxi::Random::Bytes(8).Size(), 8);
    EXPECT_EQ(machine->failures().Calls("CryptAcquireContextW"), 2);
}

TEST_F(SxiRandom, WithoutAProviderEveryCallFails) {
    uint8_t buffer[6];
    std::memset(buffer, 0xAA, sizeof buffer);

    // With no count every acquire fails: Fill, Bytes and UInt32 all report it, UInt32 also resets
    // its out value from 7 to 0, and UInt8 yields 0.
    machine->failures().Fail("CryptAcquireContextW", NTE_PROV_TYPE_NOT_DEF);
    EXPECT_FALSE(Sxi::Random::Fill(buffer, 6));
    EXPECT_TRUE(Sxi::Random::Bytes(6).IsNull());
    uint32_t value = 7;
    EXPECT_FALSE(Sxi::Random::UInt32(value));
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(Sxi::Random::UInt8(), 0u);
}

}  // namespace
