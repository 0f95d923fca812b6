// The Mac half of the expression calls that follow an outside source: the current date and time,
// kept by a timer on the run loop; the registry, which the Mac has not; and the formatting calls,
// whose language identifiers the language table turns into the Mac's locales.
#include "tests/sui/mac/MacSuiTest.h"

#include "host/mac/CFRunLoop.h"
#include "sui/mac/lib/util/SUIBinding.h"

namespace suimactest {
namespace {

class NoNames : public SUIBindingDelegate {
public:
    NSObject* resolveBinding(const char16_t*) override { return nullptr; }
};

std::string ExpressionSourcesEvaluate(SUIBinding* binding) {
    NSString* text = binding->evaluate();
    return text ? text->UTF8String() : "(none)";
}

using MacExpressionSources = MacSuiTest;

TEST_F(MacExpressionSources, TheCurrentTimeTicksOnWholeSecondsOfTheRunLoop) {
    machine->clock().UseManual();
    machine->clock().SetUtcFileTime(129803418002500000ULL);  // 2012-05-01 10:30:00.250 UTC
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);      // the thread's run loop lives on
    NoNames names;
    SUIRef<SUIBinding> now = SUIRef<SUIBinding>::Adopt(SUIBinding::bindingWithAttribute(u"~CurrentIso8601DateTime()", &names));
    SUIRef<SUIBinding> label =
        SUIRef<SUIBinding>::Adopt(SUIBinding::bindingWithAttribute(u"~Concat('at ', CurrentIso8601DateTime())", &names));
    EXPECT_EQ(ExpressionSourcesEvaluate(now.get()), "2012-05-01T10:30:00") << "the Mac's zone is GMT";
    EXPECT_EQ(ExpressionSourcesEvaluate(label.get()), "at 2012-05-01T10:30:00");

    machine->clock().Advance(749);  // 10:30:00.999: still the same second
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_FALSE(now->evaluationHasChanged());
    machine->clock().Advance(1);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_TRUE(now->evaluationHasChanged());
    EXPECT_EQ(ExpressionSourcesEvaluate(now.get()), "2012-05-01T10:30:01");
    EXPECT_EQ(ExpressionSourcesEvaluate(label.get()), "at 2012-05-01T10:30:01");
    machine->clock().Advance(60000);
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_EQ(ExpressionSourcesEvaluate(now.get()), "2012-05-01T10:31:01") << "a late pass shows the time it runs at";
}

TEST_F(MacExpressionSources, TheRegistryIsUndefinedAndFormatsFollowTheLanguageTable) {
    struct Case {
        const char16_t* expression;
        const char* text;
    } cases[] = {
        {uR"(~RegKeyValue('HKCU\\Software\\A', 'Mode'))", "undefined"},
        {uR"(~RegKeyValue('HKCU\\Software\\A\\\\Mode'))", "undefined"},
        {u"~FormatNumber(1234567)", "1,234,567"},
        {u"~FormatNumber(-1234567, 1033)", "-1,234,567"},
        {u"~FormatNumber(1234567, 1031)", "1.234.567"},
        {u"~FormatNumber(1234, 12345)", "undefined"},
        {u"~FormatIso8601Date('2012-02-03')", "2/3/12"},
        {u"~FormatIso8601Date('2012-02-03', 'LongDate', 1031)", "3. Februar 2012"},
        {u"~FormatIso8601Date('2012-02-03', 'ShortDate', 12345)", "undefined"},
        {u"~FormatIso8601Time('2012-02-03T14:05:09', 'HoursMinutes', 1031)", "14:05"},
    };
    NoNames names;
    for (const Case& c : cases) {
        SUIRef<SUIBinding> binding = SUIRef<SUIBinding>::Adopt(SUIBinding::bindingWithAttribute(c.expression, &names));
        EXPECT_EQ(ExpressionSourcesEvaluate(binding.get()), c.text) << SUIUtf8(c.expression);
    }
    EXPECT_TRUE(handler->failures.empty());
}

}  // namespace
}  // namespace suimactest
