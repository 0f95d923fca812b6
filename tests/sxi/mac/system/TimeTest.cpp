// Instants and zones on a simulated Mac: the double count's range, and system zones without
// rules, which answer daylight questions from the system.
#include "sxi/core/TimeZone.h"

#include <gtest/gtest.h>

#include "host/sim/MacIdentity.h"
#include "sxi/mac/system/MacTimeZone.h"
#include "tests/host/mac/MacTest.h"

namespace {

using Sxi::DateTime;
using Sxi::DateTimeParts;
using Sxi::TimeZone;

class MacTime : public mactest::MacTest {
protected:
    // Sets the zone name that the simulated identity reports, which TimeZone::Local then reads.
    void UseZone(const char* name) { machine->State<sim::MacIdentity>().timeZoneName = name; }
    // Builds an instant from calendar parts, at hour 12 unless another hour is given.
    static DateTime At(uint32_t year, uint8_t month, uint8_t day, uint8_t hour = 12) {
        return DateTime::FromParts(DateTimeParts(year, month, day, hour));
    }
};

TEST_F(MacTime, InstantsAreSecondsSince2001) {
    // The first instant of the count gives 0 seconds and 0 milliseconds.
    EXPECT_EQ(DateTime::FromParts(DateTimeParts(2001, 1, 1)).AbsoluteTime(), 0.0);
    EXPECT_EQ(DateTime::FromParts(DateTimeParts(2001, 1, 1)).TotalMilliseconds(), 0u);
    // The simulated clock is fixed, so Now formats to one known text.
    EXPECT_EQ(DateTime::Now().ToString(0x20, TimeZone::Utc()), Sxi::String("2012-05-01T10:30:00.000"));
    // A default DateTime is invalid. Min and Max are the valid ends, and one millisecond past
    // either end is invalid.
    EXPECT_TRUE(DateTime().IsInvalid());
    EXPECT_FALSE(DateTime::Min().IsInvalid());
    EXPECT_FALSE(DateTime::Max().IsInvalid());
    EXPECT_TRUE(DateTime::Min().AddMilliseconds(-1).IsInvalid());
    EXPECT_TRUE(DateTime::Max().AddMilliseconds(1).IsInvalid());
    // A NaN count of seconds gives an invalid instant.
    EXPECT_TRUE(DateTime::FromAbsoluteTime(__builtin_nan("")).IsInvalid());
    // Two invalid instants are 0 apart. From an invalid instant to a valid one answers INT64_MAX,
    // and the other way round answers INT64_MIN.
    EXPECT_EQ(DateTime::MillisecondsBetween(DateTime(), DateTime()), 0);
    EXPECT_EQ(DateTime::MillisecondsBetween(DateTime(), DateTime::Now()), INT64_MAX);
    EXPECT_EQ(DateTime::MillisecondsBetween(DateTime::Now(), DateTime()), INT64_MIN);
    // 59.9996 s into a minute is 59.999, never the next minute.
    DateTimeParts late = DateTime::FromAbsoluteTime(59.9996).ToParts();
    EXPECT_EQ(late.Minute(), 0);
    EXPECT_EQ(late.Second(), 59);
    EXPECT_EQ(late.Millisecond(), 999);
    // The latest parts the type holds survive a round trip through the stored count.
    EXPECT_EQ(DateTime::FromParts(DateTimeParts(9999, 12, 31, 23, 59, 59, 999)).ToParts(),
              DateTimeParts(9999, 12, 31, 23, 59, 59, 999));
    // Min sits at tick 0 and Max at kMaxTicks.
    EXPECT_EQ(DateTime::Min().Ticks(), 0u);
    EXPECT_EQ(DateTime::Max().Ticks(), DateTime::kMaxTicks);
}

TEST_F(MacTime, SystemZonesKeepTheirDaylightTime) {
    struct Case {
        const char* zone;
        int16_t standard;
        DateTime instant;
        bool daylight;
        int16_t offset;
    } table[] = {
        {"Europe/Berlin", 60, At(2012, 1, 15), false, 60},
        {"Europe/Berlin", 60, At(2012, 7, 15), true, 120},
        {"Australia/Sydney", 600, At(2012, 1, 15), true, 660},
        {"Australia/Sydney", 600, At(2012, 7, 15), false, 600},
    };
    // Each row gives a zone, its standard offset in minutes, an instant, whether daylight time
    // applies then, and the offset in force. Berlin gains 60 minutes in July, and Sydney gains 60
    // in January.
    for (const Case& c : table) {
        UseZone(c.zone);
        TimeZone local = TimeZone::Local();
        ASSERT_FALSE(local.IsNull()) << c.zone;
        EXPECT_FALSE(local.HasDaylightSaving()) << "a system zone has no rules of its own";
        EXPECT_EQ(local.StandardOffset(), c.standard) << c.zone;
        // Although the zone reports no rules, IsDaylight and OffsetAt still follow the system's
        // answer for that instant.
        EXPECT_EQ(local.IsDaylight(c.instant), c.daylight) << c.zone;
        EXPECT_EQ(local.OffsetAt(c.instant), c.offset) << c.zone;
    }
    EXPECT_FALSE(Sxi::MacOsX::TimeZoneFromName("Europe/Berlin").IsNull());
    // An unknown name and an empty name both give a null zone.
    EXPECT_TRUE(Sxi::MacOsX::TimeZoneFromName("Mars/Olympus").IsNull());
    EXPECT_TRUE(Sxi::MacOsX::TimeZoneFromName("").IsNull());
    // The list of known names must contain the Sydney zone.
    Sxi::Array<Sxi::String> names = Sxi::MacOsX::KnownTimeZoneNames();
    EXPECT_NE(names.Find(Sxi::String("Australia/Sydney")), names.End());
}

TEST_F(MacTime, ZonesOfAFixedOffset) {
    using Rule = TimeZone::TransitionRule;
    // Two transition rules for the zones below. A default Rule() means no transition.
    const Rule march(0, 2, 7, 5, 3), october(0, 3, 7, 5, 10);
    // An offset of 1081 minutes is refused.
    EXPECT_TRUE(TimeZone::Create(1081, Rule(), Rule(), 0).IsNull());
    // A zone with only one transition rule, or with the same rule for both, is refused.
    EXPECT_TRUE(TimeZone::Create(60, march, Rule(), 60).IsNull());
    EXPECT_TRUE(TimeZone::Create(60, march, march, 60).IsNull());
    // Offset 0 without rules gives a zone equal to Utc().
    TimeZone utc = TimeZone::Create(0, Rule(), Rule(), 0);
    ASSERT_FALSE(utc.IsNull());
    EXPECT_EQ(utc, TimeZone::Utc());
    // The last argument is the daylight amount: 60 on a standard offset of 60 gives 120 in July.
    TimeZone cet = TimeZone::Create(60, march, october, 60);
    EXPECT_TRUE(cet.HasDaylightSaving());
    EXPECT_EQ(cet.StandardOffset(), 60);
    EXPECT_EQ(cet.OffsetAt(At(2012, 7, 15)), 120);
    // With a daylight amount of 0, the zone has no daylight saving and keeps -300 all year.
    TimeZone plain = TimeZone::Create(-300, march, october, 0);
    EXPECT_FALSE(plain.HasDaylightSaving());
    EXPECT_EQ(plain.OffsetAt(At(2012, 7, 15)), -300);
}

}  // namespace
