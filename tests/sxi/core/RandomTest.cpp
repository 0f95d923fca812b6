// Sxi::Random over the platform's source: the helpers share Fill, and without a source every call
// fails rather than hand out predictable bytes.
#include "sxi/core/Random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "tests/support/Platform.h"

namespace {

// Gives each test a platform::ScopedMachine, which the failure test reaches through machine to
// make the random source fail.
class SxiRandom : public ::testing::Test {
protected:
    platform::ScopedMachine machine;
};

TEST_F(SxiRandom, BytesAndFill) {
    // A size of zero or below yields a null array rather than an empty one.
    EXPECT_TRUE(Sxi::Random::Bytes(-1).IsNull());
    EXPECT_TRUE(Sxi::Random::Bytes(0).IsNull());
    EXPECT_EQ(Sxi::Random::Bytes(5).Size(), 5);
    Sxi::ByteArray a = Sxi::Random::Bytes(32), b = Sxi::Random::Bytes(32);
    // Two separate 32-byte draws are expected to differ.
    EXPECT_NE(a, b);

    uint8_t buffer[16] = {};
    EXPECT_FALSE(Sxi::Random::Fill(nullptr, 4));
    EXPECT_FALSE(Sxi::Random::Fill(buffer, 0));
    EXPECT_FALSE(Sxi::Random::Fill(buffer, -2));
    ASSERT_TRUE(Sxi::Random::Fill(buffer, 16));
    std::set<uint8_t> distinct(buffer, buffer + 16);
    // The distinct-value counts are loose bounds that random output meets with near certainty, so
    // they check for variety without making the test flaky.
    EXPECT_GT(distinct.size(), 4u);

    std::set<uint32_t> values;
    for (int i = 0; i < 20; ++i) values.insert(Sxi::Random::UInt32());
    EXPECT_GT(values.size(), 15u);
    uint16_t u16 = 0;
    EXPECT_TRUE(Sxi::Random::UInt16(u16));
}

TEST_F(SxiRandom, NoSourceMeansFailureNotPredictableBytes) {
    uint8_t buffer[6];
    std::memset(buffer, 0xAA, sizeof buffer);
    // kAlways makes every read of the platform's random source fail from here on.
    platform::Fail(*machine, platform::kRandomFails, sim::Failures::kAlways);
    EXPECT_FALSE(Sxi::Random::Fill(buffer, 6));
    EXPECT_TRUE(Sxi::Random::Bytes(6).IsNull());
    uint32_t value = 7;
    EXPECT_FALSE(Sxi::Random::UInt32(value));
    // A failed UInt32 sets its out value to 0 instead of leaving the old 7, and UInt8 without an
    // out value returns 0.
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(Sxi::Random::UInt8(), 0u);
    for (uint8_t byte : buffer) EXPECT_EQ(byte, 0xAA) << "a failed fill writes nothing";
}

}  // namespace
