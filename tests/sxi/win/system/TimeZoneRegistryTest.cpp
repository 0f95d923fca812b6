/*
 * Checks how Sxi::TimeZoneRegistry turns the Windows time-zone keys of a simulated registry into
 * zone names and Sxi::TimeZone values. Each test gets a fresh sim::ScopedMachine whose
 * sim::Registry already holds zone keys. The tests read that store directly to build their
 * expectations, and write new keys or scripted failures into it before calling the registry
 * functions. A zone is read from its binary TZI value. A record that is absent, of the wrong size
 * or type, or whose biases go past a day comes back as the null zone.
 */
#include "sxi/win/system/TimeZoneRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "host/win/types.h"
#include "sxi/core/DateTime.h"

namespace {

using TimeZoneRegistryRoot = sim::Registry::Root;
using TimeZoneRegistryRule = Sxi::TimeZone::TransitionRule;
// Path under the local-machine root. The zone names are its subkeys, and each zone key holds a TZI
// value.
const char* const kZones = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones";

class SxiTimeZoneRegistry : public ::testing::Test {
protected:
    // The registry state owned by this test's machine. Writes here are what the library reads
    // back.
    sim::Registry& store() { return machine->State<sim::Registry>(); }
    sim::ScopedMachine machine;
};

TEST_F(SxiTimeZoneRegistry, NamesAreTheZoneKeysInRegistryOrder) {
    Sxi::Array<Sxi::String> names = Sxi::TimeZoneRegistry::RegistryNames();
    std::vector<std::string> expected = store().SubkeyNames(TimeZoneRegistryRoot::LocalMachine, kZones);
    ASSERT_EQ(names.Count(), expected.size());
    // Order matters: the names must match the subkeys position by position, not only as a set.
    for (uint32_t i = 0; i < names.Count(); ++i) EXPECT_EQ(names[i], Sxi::String(expected[i].c_str()));
    EXPECT_NE(names.Find(Sxi::String("W. Europe Standard Time")), names.End());

    // From here an open of a registry key fails with access denied. RegistryNames must then give
    // an empty array, not an error or partial names.
    machine->failures().Fail("RegOpenKeyExW", ERROR_ACCESS_DENIED, 1);
    EXPECT_TRUE(Sxi::TimeZoneRegistry::RegistryNames().IsEmpty());
}

TEST_F(SxiTimeZoneRegistry, AZoneComesFromItsTziValue) {
    Sxi::TimeZone berlin = Sxi::TimeZoneRegistry::FromRegistry("W. Europe Standard Time");
    ASSERT_FALSE(berlin.IsNull());
    // Offsets are in minutes east of UTC. Berlin has 60 standard minutes plus a 60-minute daylight
    // delta.
    EXPECT_EQ(berlin.StandardOffset(), 60);
    EXPECT_TRUE(berlin.HasDaylightSaving());
    EXPECT_EQ(berlin.DaylightDelta(), 60);
    EXPECT_EQ(berlin.DaylightStartRule(), TimeZoneRegistryRule::Parse("M3.5.0/02:00"));
    EXPECT_EQ(berlin.StandardStartRule(), TimeZoneRegistryRule::Parse("M10.5.0/03:00"));
    EXPECT_EQ(berlin.Name(false), Sxi::String("UTC+01:00")) << "the record's names stay empty";
    // 1 July 2012 lies between the last Sunday of March and the last Sunday of October, so
    // daylight saving applies: 60 + 60 = 120.
    EXPECT_EQ(berlin.OffsetAt(Sxi::DateTime::FromParts(Sxi::DateTimeParts(2012, 7, 1, 12, 0))), 120);

    Sxi::TimeZone newYork = Sxi::TimeZoneRegistry::FromRegistry("Eastern Standard Time");
    EXPECT_EQ(newYork.StandardOffset(), -300);
    EXPECT_EQ(newYork.DaylightStartRule(), TimeZoneRegistryRule::Parse("M3.2.0/02:00"));

    Sxi::TimeZone tokyo = Sxi::TimeZoneRegistry::FromRegistry("Tokyo Standard Time");
    EXPECT_EQ(tokyo.StandardOffset(), 540);
    EXPECT_FALSE(tokyo.HasDaylightSaving());
}

TEST_F(SxiTimeZoneRegistry, AMissingOrMisSizedRecordGivesTheNullZone) {
    // An unknown key and an empty name both give the null zone, not an error.
    EXPECT_TRUE(Sxi::TimeZoneRegistry::FromRegistry("Atlantis Standard Time").IsNull());
    EXPECT_TRUE(Sxi::TimeZoneRegistry::FromRegistry("").IsNull());
    // A TZI record is 44 bytes: three 32-bit biases and two 16-byte SYSTEMTIME rules. The UTC
    // record is copied here so it can be made one byte short, then one byte long.
    auto tzi = store().GetValue(TimeZoneRegistryRoot::LocalMachine, std::string(kZones) + "\\UTC", "TZI")->data;
    tzi.pop_back();
    store().SetBinary(TimeZoneRegistryRoot::LocalMachine, std::string(kZones) + "\\Short", "TZI", tzi);
    EXPECT_TRUE(Sxi::TimeZoneRegistry::FromRegistry("Short").IsNull()) << "43 bytes";
    tzi.push_back(0);
    tzi.push_back(0);
    store().SetBinary(TimeZoneRegistryRoot::LocalMachine, std::string(kZones) + "\\Long", "TZI", tzi);
    EXPECT_TRUE(Sxi::TimeZoneRegistry::FromRegistry("Long").IsNull()) << "45 bytes";
    // A DWORD-typed value stored under the TZI name is rejected, even though a value of that name
    // exists.
    store().SetDword(TimeZoneRegistryRoot::LocalMachine, std::string(kZones) + "\\Typed", "TZI", 0);
    EXPECT_TRUE(Sxi::TimeZoneRegistry::FromRegistry("Typed").IsNull());
}

// Biases from the registry are outside input: past a day they give the null zone instead of
// offsets that overflow (these records once tripped signed overflow under UBSan).
TEST_F(SxiTimeZoneRegistry, BiasesBeyondADayGiveTheNullZone) {
    struct Case {
        int32_t bias, standardBias, daylightBias;
        bool valid;
    } cases[] = {
        {-60, 0, -60, true},
        {-1440, 0, -1440, true},
        {1440, 1440, -1440, true},
        {INT32_MIN, 0, -60, false},
        {0, 803536653, -1426721308, false},
        {-60, 0, -1441, false},
        {1441, 0, 0, false},
    };
    // W. Europe's record is reused so its March and October rules stay in place. Only the three
    // biases are overwritten in each round.
    auto tzi = store().GetValue(TimeZoneRegistryRoot::LocalMachine, std::string(kZones) + "\\W. Europe Standard Time", "TZI")->data;
    for (const Case& c : cases) {
        auto put = [&](size_t at, int32_t value) {
            // Writes value little-endian at byte offset at: the bias at 0, the standard bias at 4,
            // the daylight bias at 8.
            for (int i = 0; i < 4; ++i) tzi[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
        };
        put(0, c.bias);
        put(4, c.standardBias);
        put(8, c.daylightBias);
        // Every round overwrites the same key, so the zone read is always the record just written.
        store().SetBinary(TimeZoneRegistryRoot::LocalMachine, std::string(kZones) + "\\Hostile", "TZI", tzi);
        Sxi::TimeZone zone = Sxi::TimeZoneRegistry::FromRegistry("Hostile");
        EXPECT_EQ(zone.IsNull(), !c.valid) << c.bias << " " << c.standardBias << " " << c.daylightBias;
        if (!c.valid) continue;
        int16_t july = zone.OffsetAt(Sxi::DateTime::FromParts(Sxi::DateTimeParts(2012, 7, 1, 12, 0)));
        // Traced for the first case: -(-60) + (0 - (-60)) = 120. For the third case: -1440 + (1440
        // + 1440) = 1440.
        EXPECT_EQ(july, -c.bias + (c.standardBias - c.daylightBias));
    }
}

}  // namespace
