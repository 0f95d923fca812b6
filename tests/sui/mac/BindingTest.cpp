// MacBindings: the shared language over typed inputs from the delegate, parsed once into a context of
// their own, a text that does not parse reported once and never changing, and nothing written to
// the standard output.
#include "tests/sui/mac/MacSuiTest.h"

#include <thread>

#include "sui/mac/lib/util/SUIBinding.h"
#include "sxi/core/Trace.h"

namespace suimactest {
namespace {

// Answers names from a table and counts what it is asked.
class TableDelegate : public SUIBindingDelegate {
public:
    // Names the delegate answers. A missing name makes resolveBinding return null.
    std::map<std::u16string, SUIRef<NSObject>> values;
    // Every identifier asked for, in order, found or not. The tests use it to see which names an
    // evaluation or a check looked up.
    std::vector<std::u16string> asked;
    NSObject* resolveBinding(const char16_t* identifier) override {
        asked.push_back(identifier);
        auto found = values.find(identifier);
        return found == values.end() ? nullptr : found->second.get();
    }
};

// A null result maps to "(none)", so a binding that produced nothing is told apart from one that
// produced empty text.
std::string Evaluate(SUIBinding* binding) {
    NSString* text = binding->evaluate();
    return text ? text->UTF8String() : "(none)";
}

using MacBindings = MacSuiTest;

TEST_F(MacBindings, InputsAreTypedAsTheLanguageKnowsThem) {
    TableDelegate delegate;
    delegate.values[u"Name"] = SUIRef<NSObject>(Text(u"router"));
    delegate.values[u"Count"] = SUIRef<NSObject>(NSNumber::numberWithInt(41));
    // 1 << 40 does not fit a 32-bit integer, and the cases below expect "NaN" for it.
    delegate.values[u"Large"] = SUIRef<NSObject>(NSNumber::numberWithLongLong(1LL << 40));
    delegate.values[u"Ratio"] = SUIRef<NSObject>(NSNumber::numberWithDouble(0.5));
    delegate.values[u"On"] = SUIRef<NSObject>(const_cast<CFBooleanObject*>(kCFBooleanTrue));
    delegate.values[u"Other"] = SUIRef<NSObject>(NSColor::redColor());
    struct Case {
        const char16_t* expression;
        const char* text;
    };
    // "and" yields its right operand when the left holds, giving 41. A colour is not a type the
    // language knows, so IsDefined is false for it. MaxInt + 1 wraps to the 32-bit minimum.
    const Case cases[] = {
        {u"~Name", "router"},
        {u"~Count + 1", "42"},
        {u"~Large", "NaN"},
        {u"~Ratio == Ratio", "false"},
        {u"~On and Count", "41"},
        {u"~!On", "false"},
        {u"~Missing", "undefined"},
        {u"~IsDefined(Missing)", "false"},
        {u"~IsDefined(Other)", "false"},
        {u"~Concat(Name, '#', Count)", "router#41"},
        {u"~On ? 1 : Missing", "1"},
        {u"~Name.GetLength()", "6"},
        {u"~MaxInt + 1", "-2147483648"},
    };
    for (const Case& c : cases) {
        // Adopt takes over the reference that bindingWithAttribute returns.
        SUIRef<SUIBinding> binding = SUIRef<SUIBinding>::Adopt(SUIBinding::bindingWithAttribute(c.expression, &delegate));
        EXPECT_EQ(Evaluate(binding.get()), c.text) << SUIUtf8(c.expression);
    }
}

TEST_F(MacBindings, LeavesAreRefreshedBeforeEachEvaluationAndChangesAreSeen) {
    TableDelegate delegate;
    delegate.values[u"Count"] = SUIRef<NSObject>(NSNumber::numberWithInt(1));
    SUIRef<SUIBinding> binding = SUIRef<SUIBinding>::Adopt(SUIBinding::bindingWithAttribute(u"~Count * 2", &delegate));
    // Before the first evaluation the answer is true without asking the delegate for anything.
    EXPECT_TRUE(binding->evaluationHasChanged()) << "never evaluated";
    EXPECT_TRUE(delegate.asked.empty()) << "answered without evaluating";
    EXPECT_EQ(Evaluate(binding.get()), "2");
    EXPECT_FALSE(binding->evaluationHasChanged());
    delegate.values[u"Count"] = SUIRef<NSObject>(NSNumber::numberWithInt(5));
    // The check sees that the delegate now answers 5, so evaluating again gives 5 * 2 = 10.
    EXPECT_TRUE(binding->evaluationHasChanged());
    EXPECT_EQ(Evaluate(binding.get()), "10");
    // The description joins the expression text with the last result in parentheses.
    EXPECT_EQ(binding->description(), "~Count * 2 (10)");

    // A short-circuit still asks for every name: the leaves are refreshed before evaluating.
    delegate.asked.clear();
    // "false and Missing" short-circuits, yet Missing is still asked for exactly once.
    SUIRef<SUIBinding> both = SUIRef<SUIBinding>::Adopt(SUIBinding::bindingWithAttribute(u"~false and Missing", &delegate));
    EXPECT_EQ(Evaluate(both.get()), "false");
    EXPECT_EQ(delegate.asked, std::vector<std::u16string>{u"Missing"});
}

// Counts the warnings of the library's trace (the list of listeners is emptied at the end).
class Warnings : public Sxi::ITraceCallback {
public:
    int count = 0;
    // Nothing to free: the object lives on the stack, and ReleaseCallbacks only empties the list.
    void Release() override {}
    // Only level 1 is counted as a warning. Other levels are ignored.
    void Trace(int level, const Sxi::String&) override { count += level == 1; }
};

TEST_F(MacBindings, ATextThatDoesNotParseIsReportedOnceAndNeverChanges) {
    TableDelegate delegate;
    Warnings warnings;
    Sxi::Trace::AddCallback(&warnings);
    // Six malformed texts: a dangling operator, an empty and a blank expression, "&&", an
    // unterminated quote and a stray '$'. For each, evaluation gives null, Parse fails with a
    // message, the result never counts as changed, and nothing reaches standard output.
    for (const char16_t* text : {u"~1 +", u"~", u"~  ", u"~a && b", u"~'open", u"~a $"}) {
        testing::internal::CaptureStdout();
        SUIRef<SUIBinding> binding = SUIRef<SUIBinding>::Adopt(SUIBinding::bindingWithAttribute(text, &delegate));
        EXPECT_EQ(Evaluate(binding.get()), "(none)");
        SuiString error;
        EXPECT_FALSE(binding->Parse(&error)) << SUIUtf8(text);
        EXPECT_FALSE(error.IsEmpty());
        EXPECT_FALSE(binding->evaluationHasChanged()) << SUIUtf8(text);
        EXPECT_EQ(Evaluate(binding.get()), "(none)");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << SUIUtf8(text);
    }
    // Nothing parsed, so no name was ever asked for.
    EXPECT_TRUE(delegate.asked.empty());
    EXPECT_EQ(warnings.count, 6) << "one warning for each text, however often it is asked";

    // A caller that takes the parser's message reports it itself: the binding writes nothing.
    warnings.count = 0;
    // This binding's first parse goes through Parse(&error). The caller took the message, so no
    // warning is traced, not even when it is evaluated afterwards.
    SUIRef<SUIBinding> asked = SUIRef<SUIBinding>::Adopt(SUIBinding::bindingWithAttribute(u"~1 +", &delegate));
    SuiString error;
    EXPECT_FALSE(asked->Parse(&error));
    EXPECT_EQ(SUIUtf8(error.c_str()), "Unexpected token.");
    EXPECT_EQ(Evaluate(asked.get()), "(none)");
    EXPECT_EQ(warnings.count, 0);
    Sxi::Trace::ReleaseCallbacks();
}

TEST_F(MacBindings, AFailedBindingInMarkupIsLoggedOnceAndLeavesTheValueUnset) {
    Warnings warnings;
    Sxi::Trace::AddCallback(&warnings);
    // The Text binding fails to parse while the Visible binding in the same element parses. The
    // failure is reported once through the loader, with the file, line, character and property.
    SUIBaseElement* root = Load("Page.sui", "<?Sui Version=\"1\"?>\n<Text Text=\"~1 +\" Visible=\"~Shown\"/>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(warnings.count, 1) << "one line, with the file, the line and the property";
    EXPECT_EQ(seen.problems, std::vector<std::string>{"Page.sui: Line 2, character 0: Invalid binding expression for the "
                                                     "'Text' property (Unexpected token.). (Text)"});
    EXPECT_EQ(root->text(), u"");
    host.names[u"Shown"] = SUIRef<NSObject>(const_cast<CFBooleanObject*>(kCFBooleanFalse));
    // The working binding reads the host's Shown, which is false.
    EXPECT_FALSE(root->boolValueForProperty(u"Visible"));
    // Two more passes over the tree neither re-report the failed binding nor add warnings.
    root->validateLoadedBindingsInTree();
    root->validateLoadedBindingsInTree();
    EXPECT_EQ(seen.problems.size(), 1u);
    EXPECT_EQ(warnings.count, 1);
    EXPECT_TRUE(handler->failures.empty());
    Sxi::Trace::ReleaseCallbacks();
}

TEST_F(MacBindings, BindingsMayBeMadeAndParsedOnSeveralThreads) {
    std::vector<std::thread> threads;
    std::vector<std::string> results(4);
    for (int i = 0; i < 4; ++i) {
        // Each thread has its own delegate and writes only results[i], so the shared vector needs
        // no lock. The bindings are parsed only, never evaluated, so no delegate is asked
        // anything.
        threads.emplace_back([&, i] {
            TableDelegate delegate;
            for (int n = 0; n < 50; ++n) {
                SUIRef<SUIBinding> binding =
                    SUIRef<SUIBinding>::Adopt(SUIBinding::bindingWithAttribute(u"~Concat(Left, 'x', Right)", &delegate));
                SuiString error;
                if (!binding->Parse(&error)) results[i] = "parse failed";
            }
        });
    }
    // Join before reading results so every thread's writes are visible.
    for (std::thread& thread : threads) thread.join();
    for (const std::string& result : results) EXPECT_EQ(result, "");
}

}  // namespace
}  // namespace suimactest

namespace suimactest {
namespace {

// A flag stored as the text "false" (how the wizard keeps its global properties) is false, so its
// negation shows a Container bound with "~!Flag"; other texts keep their meaning as text.
TEST_F(MacBindings, TheTextsTrueAndFalseAreBooleans) {
    TableDelegate delegate;
    // The delegate holds text, not booleans. Only the lower-case words "true" and "false" act as
    // booleans, so "False" stays text of length 5, and its negation is false.
    delegate.values[u"Off"] = SUIRef<NSObject>(Text(u"false"));
    delegate.values[u"On"] = SUIRef<NSObject>(Text(u"true"));
    delegate.values[u"Word"] = SUIRef<NSObject>(Text(u"False"));
    struct Case {
        const char16_t* expression;
        const char* text;
    };
    const Case cases[] = {
        {u"~!Off", "true"},        {u"~!On", "false"},         {u"~Off", "false"},
        {u"~On and !Off", "true"}, {u"~Off ? 1 : 2", "2"},     {u"~Concat(On, '/', Off)", "true/false"},
        {u"~!Word", "false"},      {u"~Word.GetLength()", "5"},
    };
    for (const Case& c : cases) {
        SUIRef<SUIBinding> binding = SUIRef<SUIBinding>::Adopt(SUIBinding::bindingWithAttribute(c.expression, &delegate));
        EXPECT_EQ(Evaluate(binding.get()), c.text) << SUIUtf8(c.expression);
    }

    // The host keeps the flag as the text "false", so "~!IsPopupShowing" makes DialogContent
    // visible.
    host.names[u"IsPopupShowing"] = SUIRef<NSObject>(Text(u"false"));
    SUIBaseElement* root = Load("Frame.sui",
                                "<?Sui Version=\"1\"?>\n<Container><Container Id=\"DialogContent\" Visible=\"~!IsPopupShowing\">"
                                "<CheckBox Id=\"AcceptedEula\"/></Container></Container>");
    ASSERT_NE(root, nullptr);
    // The first child of the root is DialogContent.
    auto* content = static_cast<SUIBaseElement*>(root->children()[0]);
    EXPECT_TRUE(content->isVisible());
    host.names[u"IsPopupShowing"] = SUIRef<NSObject>(Text(u"true"));
    // The pass evaluates Visible again with the new text "true", which hides the content, and no
    // problem is reported.
    root->validateLoadedBindingsInTree();
    EXPECT_FALSE(content->isVisible());
    EXPECT_TRUE(seen.problems.empty());
}

}  // namespace
}  // namespace suimactest
