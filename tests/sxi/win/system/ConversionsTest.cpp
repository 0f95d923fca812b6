// The Windows forms of the shared values (sxi/win/system/Conversions.h).
#include "sxi/win/system/Conversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/types.h"
#include "tests/sxi/core/DateTimeTestSupport.h"
#include "tests/support/Command.h"
#include "tests/sxi/core/TextTestSupport.h"

namespace {

using Sxi::Guid;
using Sxi::GuidFromGUID;
using Sxi::String;
using Sxi::ToGUID;
using Sxi::DateTime;
using Sxi::TimeZone;
using Rule = Sxi::TimeZoneTransitionRule;

using datetest::At;

using texttest::Units;

// The text form of the GUID built field by field in the round-trip test.
constexpr const char16_t* kText = u"6B29FC40-CA47-1067-B31D-00DD010662DA";

// GuidFromGUID stores Data1 most significant byte first, so the Guid's bytes follow the text order
// rather than the GUID's memory layout. ToGUID restores the exact memory layout, and an empty Guid
// converts to an all-zero GUID.
TEST(Guid, WindowsFieldsRoundTrip) {
    GUID windows{0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}};
    Guid guid = GuidFromGUID(windows);
    EXPECT_EQ(Units(guid.ToString()), kText) << "reads like the system's own text";
    EXPECT_EQ(guid.Bytes()[0], 0x6B) << "the first field most significant byte first";
    GUID back = ToGUID(guid);
    EXPECT_EQ(std::memcmp(&back, &windows, sizeof windows), 0);
    GUID zero = ToGUID(Guid());
    EXPECT_EQ(zero.Data1, 0u);
    EXPECT_TRUE(guid.Bytes().IsReadOnly());
}

// Python's uuid module: `bytes` is the text order, `bytes_le` the Windows GUID's memory layout.
TEST(Guid, ByteOrderAgreesWithPythonUuid) {
    // One parsed identifier and eight newly created ones go to a single python run. Each output
    // line holds bytes, bytes_le, upper-case text and version, and is read back in that order.
    sim::ScopedMachine machine;
    std::vector<Guid> guids = {Guid::Parse(kText)};
    for (int i = 0; i < 8; ++i) guids.push_back(Guid::Create());
    std::string arguments;
    for (const Guid& g : guids) arguments += " " + texttest::Utf8(g.ToString());
    std::string output = testsupport::RunCommand(
        "python3 -c \"import sys, uuid\nfor t in sys.argv[1:]: u = uuid.UUID(t); print(u.bytes.hex(), "
        "u.bytes_le.hex(), str(u).upper(), u.version)\"" + arguments);
    std::istringstream lines(output);
    for (const Guid& g : guids) {
        std::string bytes, bytesLe, text;
        int version = 0;
        lines >> bytes >> bytesLe >> text >> version;
        // Hex is compared ignoring case, because the two sides may print different letter cases.
        EXPECT_EQ(String::CompareIgnoreCase(g.Bytes().ToHex(), String(bytes.c_str())), 0);
        GUID windows = ToGUID(g);
        EXPECT_EQ(String::CompareIgnoreCase(Sxi::ByteArray(&windows, 16).ToHex(), String(bytesLe.c_str())), 0);
        EXPECT_EQ(texttest::Utf8(g.ToString()), text);
        // The version check skips the parsed constant, which Guid::Create did not make.
        if (&g != &guids[0]) {
            EXPECT_EQ(version, 4) << "new identifiers are random (version 4)";
        }
    }
}

TEST(Conversions, FileTimesSystemTimesAndZoneRecords) {
    EXPECT_EQ(Sxi::ToFileTime(Sxi::DateTime::Max()).dwHighDateTime, 0x24C85A5Eu);
    EXPECT_EQ(Sxi::ToFileTime(Sxi::DateTime::Max()).dwLowDateTime, 0xD1C018F0u);
    EXPECT_EQ(Sxi::DateTimeFromFileTime(FILETIME{0xD1C018F0u, 0x24C85A5Eu}), Sxi::DateTime::Max());
    // ToSystemTime also fills the weekday field, and converting back yields the same seven parts.
    SYSTEMTIME st = Sxi::ToSystemTime(Sxi::DateTimeParts(2012, 5, 1, 10, 30, 15, 42));
    EXPECT_EQ(st.wDayOfWeek, 0);
    EXPECT_EQ(Sxi::DateTimePartsFromSystemTime(st), Sxi::DateTimeParts(2012, 5, 1, 10, 30, 15, 42));

    // In the POSIX rule form, M10.5.0 means the last (fifth) Sunday of October. The record form
    // keeps the week in wDay and the weekday in wDayOfWeek.
    Rule october = Rule::Parse(String("M10.5.0/03:00"));
    SYSTEMTIME rule = Sxi::ToSystemTime(october);
    EXPECT_EQ(rule.wMonth, 10);
    EXPECT_EQ(rule.wDayOfWeek, 0) << "Sunday is 0 in the record";
    EXPECT_EQ(rule.wDay, 5);
    EXPECT_EQ(Sxi::TransitionRuleFromSystemTime(rule), october);
    SYSTEMTIME absolute{2012, 3, 0, 25, 2, 0, 0, 0};
    EXPECT_EQ(Sxi::TransitionRuleFromSystemTime(absolute).Week(), 0) << "a day above 5 is no week";

    // Windows' Bias is the number of minutes added to local time to reach UTC, so a zone 60
    // minutes east becomes -60. The daylight delta of 60 likewise becomes a DaylightBias of -60.
    TimeZone berlin = TimeZone::Create(60, Rule::Parse(String("M3.5.0")), october, 60);
    EXPECT_EQ(Sxi::ToZoneRecord(berlin).Bias, -60);
    EXPECT_EQ(Sxi::ToZoneRecord(berlin).DaylightBias, -60);
    EXPECT_EQ(Sxi::TimeZoneFromRecord(Sxi::ToZoneRecord(berlin)), berlin);
    // A default TimeZone converts to a zero bias.
    EXPECT_EQ(Sxi::ToZoneRecord(TimeZone()).Bias, 0);
}

TEST(Conversions, LocalZoneRecordOfTheMachine) {
    sim::ScopedMachine machine;
    machine->clock().UseManual();
    machine->clock().SetUtcFileTime(129803418150420000ULL);  // 2012-05-01
    // In POSIX zone strings, a negative offset means east of UTC, so "-10" reads as a
    // StandardOffset of 600 minutes.
    machine->timeZone = *sim::TimeZoneRecord::FromPosix("AEST-10AEDT,M10.1.0,M4.1.0/3");
    machine->timeZone.standardName = "AUS Eastern Standard Time";
    TimeZone local = TimeZone::Local();
    ASSERT_FALSE(local.IsNull());
    EXPECT_EQ(local.StandardOffset(), 600);
    EXPECT_EQ(local.DaylightDelta(), 60);
    EXPECT_EQ(std::u16string(Sxi::ToZoneRecord(local).StandardName), u"AUS Eastern Standard Time");
    // A rule without a time gets the POSIX default of 02:00 when read back from the record.
    EXPECT_EQ(local.DaylightStartRule(), Rule::Parse(String("M10.1.0/02:00")));
    EXPECT_EQ(local.DayAfterDaylightStart(), At(2012, 10, 8, 2));
    EXPECT_EQ(local.DayAfterStandardStart(), At(2012, 4, 2, 3));
    EXPECT_TRUE(TimeZone::Utc().DayAfterDaylightStart().IsInvalid());
    // UTC has no daylight start, so that answer is invalid. Its standard-time answer is the
    // current instant of the manual clock.
    EXPECT_EQ(TimeZone::Utc().DayAfterStandardStart(), DateTime::Now());
    EXPECT_TRUE(TimeZone().DayAfterStandardStart().IsInvalid());
    EXPECT_TRUE(Rule::Parse(String("M4.1.0")) < Rule::Parse(String("M10.1.0")));
    machine->failures().Fail("GetTimeZoneInformation", ERROR_ACCESS_DENIED, 1);
    // When the system zone query fails, Local returns a null zone.
    EXPECT_TRUE(TimeZone::Local().IsNull());
}

}  // namespace
