/*
 * Tests CFDateFormatter output for one fixed instant, kAt, across locales and styles in the
 * machine's time zone, and the null results when creation is made to fail. Format creates a
 * locale, a formatter and a string, copies the string into UTF-8 and releases all three, so each
 * check builds fresh objects under whatever time zone is set at that moment.
 */
#include "host/mac/CFDateFormatter.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/host/mac/MacTest.h"

namespace {

class MacDateFormatter : public mactest::MacTest {};

// 3 * 3600 + 35 * 60 + 9 = 12909 seconds, so kAt is 357573909 seconds after the Core Foundation
// reference date.
constexpr CFAbsoluteTime kAt = 357561000.0 + 3 * 3600 + 35 * 60 + 9;  // 2012-05-01 14:05:09 UTC

std::string Format(const char* identifier, CFDateFormatterStyle date, CFDateFormatterStyle time) {
    CFLocaleRef locale = CFLocaleCreate(kCFAllocatorDefault, hostmac::ConstantString(identifier));
    CFDateFormatterRef formatter = CFDateFormatterCreate(kCFAllocatorDefault, locale, date, time);
    CFStringRef text = CFDateFormatterCreateStringWithAbsoluteTime(kCFAllocatorDefault, formatter, kAt);
    std::string result = hostmac::Utf8(text);
    CFRelease(text);
    CFRelease(formatter);
    CFRelease(locale);
    return result;
}

TEST_F(MacDateFormatter, EachLocaleHasItsStylesInTheDefaultZone) {
    // Berlin is two hours ahead of UTC in May, so 14:05:09 UTC prints as 16:05:09 with GMT+02:00.
    ASSERT_TRUE(sim::SetMacTimeZone(*machine, "Europe/Berlin"));
    constexpr auto None = kCFDateFormatterNoStyle;
    constexpr auto Short = kCFDateFormatterShortStyle;
    constexpr auto Long = kCFDateFormatterLongStyle;
    struct Case {
        const char* identifier;
        CFDateFormatterStyle date, time;
        const char* text;
    } cases[] = {
        {"en_US", Long, Long, "May 1, 2012 4:05:09 PM GMT+02:00"},
        {"en_US", Short, Short, "5/1/12 4:05 PM"},
        {"en_US", None, Short, "4:05 PM"},
        {"en_US", None, None, ""},
        {"en_GB", Short, Short, "01/05/2012 16:05"},
        {"de_DE", Short, None, "01.05.12"},
        {"de_DE", Long, Long, "1. Mai 2012 16:05:09 GMT+02:00"},
        {"fr_FR", Long, None, "1 mai 2012"},
        {"fr_CA", Long, Short, "1 mai 2012 16:05"},  // the language's calendar
        {"ja_JP", Short, Long, "12-05-01 16:05:09 GMT+02:00"},  // the root calendar
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.identifier, c.date, c.time), c.text) << c.identifier << " " << c.date << "/" << c.time;

    ASSERT_TRUE(sim::SetMacTimeZone(*machine, "UTC"));
    // A formatter made after the switch to UTC writes the zone as plain GMT.
    EXPECT_EQ(Format("en_US", None, Long), "2:05:09 PM GMT") << "the zone of the formatter's making";
}

TEST_F(MacDateFormatter, AFailedCreationGivesNull) {
    machine->failures().Fail("CFDateFormatterCreate", 1, 1);
    CFLocaleRef locale = CFLocaleCreate(kCFAllocatorDefault, CFSTR("en_US"));
    EXPECT_EQ(CFDateFormatterCreate(kCFAllocatorDefault, locale, 1, 1), nullptr);
    // The null formatter from the failed creation yields a null string, not a crash or empty text.
    EXPECT_EQ(CFDateFormatterCreateStringWithAbsoluteTime(kCFAllocatorDefault, nullptr, kAt), nullptr);
    CFRelease(locale);
}

}  // namespace
