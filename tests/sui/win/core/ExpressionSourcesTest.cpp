// The functions that follow the clock, the registry and the locale: CurrentIso8601DateTime,
// RegKeyValue and the formatting functions.
#include <cstdio>

#include "host/sim/Registry.h"
#include "host/win/time.h"
#include "sui/core/ExpressionParser.h"
#include "sui/win/core/Bindings.h"
#include "sui/win/core/RegistryWatcher.h"
#include "tests/sui/win/core/ExpressionSupport.h"
#include "tests/support/Messages.h"

namespace {

using Root = sim::Registry::Root;
using suitest::Probe;

// Fixture whose clock stands still between steps, so timer ticks and registry polls happen only
// inside Pass, at points the test picks.
class ExpressionSourcesTest : public suitest::FrameworkTest {
protected:
    // The manual clock is switched on after the base setup, so no time passes between checks and
    // the write counts in the date-time test stay exact.
    void SetUp() override {
        FrameworkTest::SetUp();
        machine->clock().UseManual();
    }
    // Moves the clock, then pumps the queue, so every timer or poll due within `ms` is dispatched
    // before the test looks at a probe.
    void Pass(uint64_t ms) {
        machine->clock().Advance(ms);
        testing_support::PumpMessages();
    }
    // Evaluates an expression that has no bindings. A parse failure fails the test with the
    // parser's error text and yields an empty string.
    std::u16string Value(const WCHAR* expression) {
        SuiString error;
        ExpressionNodePtr node = ParseExpression(expression, nullptr, &error);
        EXPECT_TRUE(node) << suitest::Utf8(suitest::U16Text(error));
        return node ? std::u16string(node->GetString()) : u"";
    }
    // Local time in the same shape the bound text is compared against, whole seconds only; the
    // milliseconds are dropped.
    static std::u16string LocalNow() {
        SYSTEMTIME t{};
        GetLocalTime(&t);
        char text[64];
        std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                      t.wSecond);
        return hostwin::FromUtf8(text);
    }
    // The machine's simulated registry, which RegKeyValue reads.
    sim::Registry& store() { return machine->State<sim::Registry>(); }
};

TEST_F(ExpressionSourcesTest, CurrentDateTimeTicksOnWholeSecondsOfTheClock) {
    // SYSTEMTIME order is year, month, day of week, day, hour, minute, second, millisecond. So the
    // clock starts at 10:30:00.250 UTC, 750 ms before the next whole second.
    SYSTEMTIME start{2012, 5, 2, 1, 10, 30, 0, 250};
    FILETIME file{};
    ASSERT_TRUE(SystemTimeToFileTime(&start, &file));
    // The two 32-bit halves of the FILETIME are joined into one 64-bit count for the clock.
    machine->clock().SetUtcFileTime((uint64_t{file.dwHighDateTime} << 32) | file.dwLowDateTime);

    Probe first, second;
    ASSERT_EQ(BindProperty(&first, u"Text", u"CurrentIso8601DateTime()", nullptr, nullptr), 0);
    ASSERT_EQ(BindProperty(&second, u"Text", u"Concat('at ', CurrentIso8601DateTime())", nullptr, nullptr), 0);
    // Parsing the same text again returns the node already bound, so both bindings share one
    // parsed node.
    EXPECT_EQ(first.GetBindingList()->GetAt(0)->GetExpression(),
              ParseExpression(u"CurrentIso8601DateTime()", nullptr, nullptr).get())
        << "both bindings share one node (and with it one timer)";
    std::u16string shown = LocalNow();
    EXPECT_EQ(first.text, shown);
    EXPECT_EQ(second.text, u"at " + shown);

    // 250 + 749 = 999 ms, so the second has not changed and there is still only the first write.
    Pass(749);  // 10:30:00.999: still the same second
    EXPECT_EQ(first.writes.size(), 1u);
    // 999 + 1 reaches 10:30:01.000. The text changes once, and the concatenated binding follows
    // it.
    Pass(1);  // the whole second
    EXPECT_NE(first.text, shown);
    EXPECT_EQ(first.text, LocalNow());
    EXPECT_EQ(second.text, u"at " + LocalNow());
    // One more whole second gives the third write: one write per second.
    Pass(1000);
    EXPECT_EQ(first.writes.size(), 3u);
    EXPECT_EQ(first.text, LocalNow());
}

TEST_F(ExpressionSourcesTest, RegKeyValueFollowsTheRegistryWithoutReparsing) {
    store().CreateKey(Root::CurrentUser, "Software\\A");
    Probe probe, named;
    // Only Software\A exists, so B\C is missing and the text starts as undefined. The one-argument
    // form marks the value name with a doubled backslash; the two-argument form passes it on its
    // own.
    ASSERT_EQ(BindProperty(&probe, u"Text", uR"(RegKeyValue('HKCU\\Software\\A\\B\\C\\\\Mode'))", nullptr, nullptr), 0);
    ASSERT_EQ(BindProperty(&named, u"Text", uR"(RegKeyValue('HKCU\\Software\\A\\B\\C', 'Mode'))", nullptr, nullptr), 0);
    ExpressionNode* bound = probe.GetBindingList()->GetAt(0)->GetExpression();
    EXPECT_EQ(probe.text, u"undefined");

    struct Step {
        const char* what;
        void (*change)(sim::Registry& store);
        const char16_t* text;
    } steps[] = {
        {"B made", [](sim::Registry& s) { s.CreateKey(Root::CurrentUser, "Software\\A\\B"); }, u"undefined"},
        {"C made with the value", [](sim::Registry& s) { s.SetString(Root::CurrentUser, "Software\\A\\B\\C", "Mode", "on"); },
         u"on"},
        {"value changed", [](sim::Registry& s) { s.SetString(Root::CurrentUser, "Software\\A\\B\\C", "Mode", "off"); },
         u"off"},
        {"a DWORD now", [](sim::Registry& s) { s.SetDword(Root::CurrentUser, "Software\\A\\B\\C", "Mode", 0xFFFFFFFF); },
         u"-1"},
        {"C deleted", [](sim::Registry& s) { s.DeleteTree(Root::CurrentUser, "Software\\A\\B\\C"); }, u"undefined"},
        {"C again", [](sim::Registry& s) { s.SetDword(Root::CurrentUser, "Software\\A\\B\\C", "Mode", 7); }, u"7"},
    };
    // Each step changes the registry, waits one poll interval, and expects both forms to agree. A
    // DWORD of 0xFFFFFFFF shows as -1, so DWORD values come out as signed 32-bit numbers. Deleting
    // C and making it again shows the watch survives a missing key.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(store());
        Pass(RegistryWatcher::kPollIntervalMs);
        EXPECT_EQ(probe.text, step.text);
        EXPECT_EQ(named.text, step.text);
        // The same node pointer after every change shows that values are refreshed in place, not
        // by parsing again.
        EXPECT_EQ(probe.GetBindingList()->GetAt(0)->GetExpression(), bound) << "the same node throughout";
    }
    EXPECT_EQ(Value(uR"(RegKeyValue('HKCU\\Software\\A\\B\\C\\\\Mode', 'Other'))"), u"undefined")
        << "a path that names a value takes no value name";
    // An unknown root name gives undefined rather than a parse failure.
    EXPECT_EQ(Value(uR"(RegKeyValue('HKXX\\Software'))"), u"undefined");
}

TEST_F(ExpressionSourcesTest, RegKeyValueFollowsAPathThatChanges) {
    store().SetString(Root::CurrentUser, "Software\\P", "V", "p");
    store().SetString(Root::CurrentUser, "Software\\Q", "V", "q");
    GetSuiGlobalObject()->SetString(u"Key", uR"(HKCU\Software\P)");
    Probe probe;
    ASSERT_EQ(BindProperty(&probe, u"Text", u"RegKeyValue(Key, 'V')", nullptr, nullptr), 0);
    EXPECT_EQ(probe.text, u"p");
    // Changing the bound path re-evaluates at once, with no poll needed.
    GetSuiGlobalObject()->SetString(u"Key", uR"(HKCU\Software\Q)");
    EXPECT_EQ(probe.text, u"q");
    // Both keys change, yet after the poll only Q's value shows, so the old path P is no longer
    // followed.
    store().SetString(Root::CurrentUser, "Software\\Q", "V", "q2");
    store().SetString(Root::CurrentUser, "Software\\P", "V", "p2");
    Pass(RegistryWatcher::kPollIntervalMs);
    EXPECT_EQ(probe.text, u"q2");
    // A path that does not name a registry key gives undefined.
    GetSuiGlobalObject()->SetString(u"Key", u"nonsense");
    EXPECT_EQ(probe.text, u"undefined");
}

TEST_F(ExpressionSourcesTest, RegKeyValueThatCannotBeReadIsUndefinedUntilTheNextChange) {
    store().SetString(Root::CurrentUser, "Software\\F", "V", "one");
    Probe probe;
    // The next two RegQueryValueExW calls fail with access denied, covering both read attempts
    // made while binding.
    machine->failures().Fail("RegQueryValueExW", ERROR_ACCESS_DENIED, 2);  // the DWORD and the string reads
    ASSERT_EQ(BindProperty(&probe, u"Text", uR"(RegKeyValue('HKCU\\Software\\F\\\\V'))", nullptr, nullptr), 0);
    EXPECT_EQ(probe.text, u"undefined");
    // The failures are used up, so the change picked up by the poll reads normally and the binding
    // recovers.
    store().SetString(Root::CurrentUser, "Software\\F", "V", "two");
    Pass(RegistryWatcher::kPollIntervalMs);
    EXPECT_EQ(probe.text, u"two");
}

TEST_F(ExpressionSourcesTest, FormattingFollowsTheUsersLocale) {
    // Without a locale argument the user's locale applies: comma grouping here and month/day/year
    // dates. Locale 1031 gives dot grouping and day.month.year.
    EXPECT_EQ(Value(u"FormatNumber(1234567)"), u"1,234,567");
    EXPECT_EQ(Value(u"FormatNumber(-1234)"), u"-1,234");
    EXPECT_EQ(Value(u"FormatNumber(1234567, 1031)"), u"1.234.567");
    EXPECT_EQ(Value(u"FormatIso8601Date('2012-02-03')"), u"2/3/2012");
    EXPECT_EQ(Value(u"FormatIso8601Date('2012-02-03T10:11', 'LongDate')"), u"Friday, February 03, 2012");
    EXPECT_EQ(Value(u"FormatIso8601Date('2012-02-29', 'ShortDate', 1031)"), u"29.02.2012");
    EXPECT_EQ(Value(u"FormatIso8601Time('2012-02-03T13:04:05')"), u"1:04:05 PM");
    EXPECT_EQ(Value(u"FormatIso8601Time('2012-02-03T13:04:05', 'HoursMinutes')"), u"1:04 PM");
    EXPECT_EQ(Value(u"FormatIso8601Time('2012-02-03T13:04', 'Hours')"), u"1 PM");
    // A third argument is not accepted and gives undefined.
    EXPECT_EQ(Value(u"FormatIso8601Time('2012-02-03T13:04', 'Hours', 'x')"), u"undefined");
    EXPECT_EQ(Value(u"FormatByteCount(512)"), u"512 bytes");
    // 1536 / 1024 = 1.5, shown with two decimals in KB. 512 stays under 1024 and is shown in
    // bytes.
    EXPECT_EQ(Value(u"FormatByteCount(1536)"), u"1.50 KB");
    // In these cases the third argument is the pattern for kilobytes and the second for bytes. A
    // single # stands for the number and ## for a literal #, so '## #' with 5 gives '# 5'.
    EXPECT_EQ(Value(u"FormatByteCount(1536, '', 'kilo: #')"), u"kilo: 1.50");
    EXPECT_EQ(Value(u"FormatByteCount(5, '## #')"), u"# 5");
    // 1610612736 = 1.5 × 1024³, which gives 1.50 GB.
    EXPECT_EQ(Value(u"FormatByteCount(1610612736)"), u"1.50 GB");
    // 3 × 1024³ = 3221225472 does not fit in 32 bits and wraps to -1073741824; halved, that is
    // -536870912. A negative count formats as undefined.
    EXPECT_EQ(Value(u"FormatByteCount(3 * 1024 * 1024 * 1024 / 2)"), u"undefined") << "the product wraps negative";
}

}  // namespace
