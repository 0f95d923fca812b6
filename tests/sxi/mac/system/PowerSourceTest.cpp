// The Mac power snapshot: its answers from a power source's description, and the snapshot of the
// machine's first power source.
#include "sxi/core/PowerSource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "host/mac/CoreFoundation.h"
#include "host/mac/IOPowerSources.h"
#include "host/sim/Power.h"
#include "sxi/mac/system/PlatformAccess.h"
#include "tests/sxi/mac/system/MacMachine.h"

namespace {

// What RemainingMilliseconds reports when no time is known: no battery, no minutes key, or a
// minutes value of -1.
constexpr int64_t kNoTime = std::numeric_limits<int64_t>::min();
// What RemainingMilliseconds reports when the source is not on battery.
constexpr int64_t kUnlimited = std::numeric_limits<int64_t>::max();

// An empty optional, or a null state, leaves that key out of the dictionary. The defaults describe
// a present battery, on battery power, at 57 of 100 with 90 minutes left.
struct Description {
    std::optional<bool> present = true;
    const char* state = kIOPSBatteryPowerValue;  // null: missing
    std::optional<double> maximum = 100;
    std::optional<double> current = 57;
    std::optional<int32_t> minutes = 90;
};

// The dictionary's CFType callbacks retain the number, so releasing this reference afterwards
// leaves it in the dictionary.
void SetNumber(CFMutableDictionaryRef dictionary, const char* key, CFNumberType type, const void* value) {
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, type, value);
    CFDictionarySetValue(dictionary, hostmac::ConstantString(key), number);
    CFRelease(number);
}

// The dictionary is not released here; it is handed to AdoptPowerDescription as built.
Sxi::PowerSource Snapshot(const Description& d) {
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                  &kCFTypeDictionaryValueCallBacks);
    // A presence flag of false is written as kCFBooleanFalse, which is different from leaving the
    // key out.
    if (d.present) CFDictionarySetValue(dictionary, CFSTR(kIOPSIsPresentKey), *d.present ? kCFBooleanTrue : kCFBooleanFalse);
    if (d.state) CFDictionarySetValue(dictionary, CFSTR(kIOPSPowerSourceStateKey), hostmac::ConstantString(d.state));
    if (d.maximum) SetNumber(dictionary, kIOPSMaxCapacityKey, kCFNumberFloat64Type, &*d.maximum);
    if (d.current) SetNumber(dictionary, kIOPSCurrentCapacityKey, kCFNumberFloat64Type, &*d.current);
    if (d.minutes) SetNumber(dictionary, kIOPSTimeToEmptyKey, kCFNumberSInt32Type, &*d.minutes);
    return Sxi::PlatformAccess::AdoptPowerDescription(dictionary);
}

TEST(SxiMacPowerSource, AnswersFromTheDescription) {
    struct Case {
        const char* what;
        Description description;
        bool present, onBattery;
        uint8_t percent;
        int64_t remaining;
    };
    // Percent is current over maximum, rounded: 2/3 = 66.7 becomes 67, and 1/8 = 12.5 becomes 13.
    // Above 100 it is capped, and 255 means unknown, as with a zero maximum or missing capacities.
    // Minutes become milliseconds, 90 × 60000. The state must match the battery value exactly, so
    // a lowercase "battery power" is not on battery. Without presence, no other key is believed.
    const Case cases[] = {
        {"57 of 100, 90 minutes", {}, true, true, 57, 90 * 60000},
        {"2 of 3", {.maximum = 3, .current = 2}, true, true, 67, 90 * 60000},
        {"1 of 8", {.maximum = 8, .current = 1}, true, true, 13, 90 * 60000},
        {"101 of 100", {.current = 101}, true, true, 100, 90 * 60000},
        {"0 of 0", {.maximum = 0, .current = 0}, true, true, 255, 90 * 60000},
        {"5 of 0: an empty maximum wins over a larger current", {.maximum = 0, .current = 5}, true, true, 255,
         90 * 60000},
        {"still working out the time", {.minutes = -1}, true, true, 57, kNoTime},
        {"no time at all", {.minutes = std::nullopt}, true, true, 57, kNoTime},
        {"on mains", {.state = kIOPSACPowerValue}, true, false, 57, kUnlimited},
        {"no state: not on battery", {.state = nullptr}, true, false, 57, kUnlimited},
        {"state in another case", {.state = "battery power"}, true, false, 57, kUnlimited},
        {"not present", {.present = false}, false, false, 255, kNoTime},
        {"no presence flag", {.present = std::nullopt}, false, false, 255, kNoTime},
        {"no capacities", {.maximum = std::nullopt}, true, true, 255, 90 * 60000},
        {"none of the keys",
         {.present = std::nullopt, .state = nullptr, .maximum = std::nullopt, .current = std::nullopt,
          .minutes = std::nullopt},
         false, false, 255, kNoTime},
    };
    for (const Case& c : cases) {
        Sxi::PowerSource source = Snapshot(c.description);
        EXPECT_EQ(source.HasBattery(), c.present) << c.what;
        EXPECT_EQ(source.IsOnBattery(), c.onBattery) << c.what;
        EXPECT_EQ(source.BatteryPercent(), c.percent) << c.what;
        EXPECT_EQ(source.RemainingMilliseconds(), c.remaining) << c.what;
    }
}

// Copies and assignments, including self-assignment through a reference, keep answering after the
// original is destroyed. A default snapshot answers 255.
TEST(SxiMacPowerSource, ACopyOutlivesItsOriginal) {
    std::optional<Sxi::PowerSource> original = Snapshot({.maximum = 3, .current = 2});
    Sxi::PowerSource copy = *original;
    Sxi::PowerSource assigned;
    assigned = copy;
    Sxi::PowerSource& same = assigned;
    assigned = same;
    original.reset();
    EXPECT_EQ(copy.BatteryPercent(), 67);
    EXPECT_EQ(assigned.RemainingMilliseconds(), 90 * 60000);
    EXPECT_EQ(Sxi::PowerSource().BatteryPercent(), 255) << "the default snapshot has no description";
}

class SxiMacPowerSourceCurrent : public mactest::MacMachine {};

TEST_F(SxiMacPowerSourceCurrent, FollowsTheMachinesFirstPowerSource) {
    // The default simulated machine has no battery: unknown percent and no time.
    Sxi::PowerSource desktop = Sxi::PowerSource::Current();
    EXPECT_FALSE(desktop.HasBattery());
    EXPECT_EQ(desktop.BatteryPercent(), 255);
    EXPECT_EQ(desktop.RemainingMilliseconds(), kNoTime);

    machine->State<sim::Power>().SetStatus(sim::PowerStatus::Laptop(50, false));
    // These figures give the same 13 percent and 90 minutes as the 1 of 8 case above.
    machine->State<sim::Power>().SetMacFigures(sim::MacBatteryFigures{8, 1, 90});
    Sxi::PowerSource laptop = Sxi::PowerSource::Current();
    EXPECT_TRUE(laptop.IsOnBattery());
    EXPECT_EQ(laptop.BatteryPercent(), 13);
    EXPECT_EQ(laptop.RemainingMilliseconds(), 90 * 60000);
    // Current returns a new snapshot each time; the earlier one keeps its desktop answers.
    EXPECT_EQ(desktop.BatteryPercent(), 255) << "a snapshot never changes";

    machine->failures().Fail("IOPSCopyPowerSourcesInfo", 1, 1);
    // When the power sources cannot be read, the result is a snapshot with no battery.
    EXPECT_FALSE(Sxi::PowerSource::Current().HasBattery());
}

}  // namespace
