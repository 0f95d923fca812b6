// Shared nodes, the three-pass propagation, the trace and the live-node count.
#include "sui/core/ExpressionParser.h"

#include <memory>
#include <vector>

#include "tests/sui/win/core/ExpressionSupport.h"

namespace {

using suitest::CountTrace;
using suitest::Probe;

class ExpressionPropagationTest : public suitest::FrameworkTest {
protected:
    void TearDown() override {
        SetExpressionTraceEnabled(false);  // also after a failed check
        FrameworkTest::TearDown();
    }
    // Parses against the context given, or none; failure is reported with the error text and the
    // null node is still returned for the caller to check.
    ExpressionNodePtr Parse(const WCHAR* text, IExpressionContext* context = nullptr) {
        SuiString error;
        ExpressionNodePtr node = ParseExpression(text, context, &error);
        EXPECT_TRUE(node) << suitest::Utf8(suitest::U16Text(error));
        return node;
    }
    // A node recomputes by one of two paths, an input change or an invalid cache; the sum counts
    // either, so one recompute reads as 1 whichever path ran.
    static int Recomputes(const ExpressionNode* node) {
        return CountTrace(node, "An input changed, recomputing value...") +
               CountTrace(node, "Cached value is invalid - recomputing...");
    }
    GlobalExpressionPropertyCollection& global() { return *GetSuiGlobalObject(); }
};

// Parsing normalises text before looking up a node: extra spaces and outer parentheses, the method
// form Count.Max(1) against Max(Count, 1), and either quote style all map to one shared node,
// while a different constant does not.
TEST_F(ExpressionPropagationTest, EqualExpressionsShareOneNodeThatLeavesWhenTheLastGoes) {
    int before = GetExpressionNodeCount();
    ExpressionNodePtr first = Parse(u"Count + 1");
    ExpressionNodePtr second = Parse(u"(Count  +  1)");
    EXPECT_EQ(first.get(), second.get());
    ExpressionNodePtr call = Parse(u"Count.Max(1)");
    EXPECT_EQ(call.get(), Parse(u"Max(Count, 1)").get());
    EXPECT_NE(Parse(u"Count + 2").get(), first.get());
    // Single-quoted 'a"b' and double-quoted "a\"b" are one node, written back in the double-quoted
    // form.
    EXPECT_EQ(Parse(u"'a\"b'").get(), Parse(u"\"a\\\"b\"").get());
    EXPECT_EQ(suitest::U16Text(Parse(u"'a\"b'")->GetExpressionText()), u"\"a\\\"b\"");

    // Node count with both owners alive, to show the first Reset frees nothing.
    int withBoth = GetExpressionNodeCount();
    first.Reset();
    EXPECT_EQ(GetExpressionNodeCount(), withBoth) << "the second parse still holds it";
    ExpressionNode* shared = second.get();
    second.Reset();
    call.Reset();
    // Gone from its registry: a new parse makes a new node, which it would not if the old one
    // were still registered (and dangling).
    EXPECT_LT(GetExpressionNodeCount(), withBoth);
    ExpressionNodePtr again = Parse(u"Count + 1");
    // An undefined Count makes the sum NaN, which GetNumber reports as 0.
    EXPECT_EQ(again->GetNumber(), 0) << "Count is undefined, so the sum is not a number";
    EXPECT_TRUE(again->IsNaN());
    (void)shared;
    again.Reset();
    SuiUninitialize();
    // After uninitialising, the count is back to where it stood before this test.
    EXPECT_EQ(GetExpressionNodeCount(), before > 0 ? before : 0);
    ASSERT_TRUE(SuiInitialize(false));
}

// With A at 1 the bound value is (1 + 1) × (1 × 2) = 4; at 2 it is 3 × 4 = 12. Both halves feed
// the product, yet each of the three recomputes once and the probe gets a single new write.
TEST_F(ExpressionPropagationTest, DiamondRecomputesEachNodeOnceAndNotifiesOnce) {
    global().SetNumber(u"A", 1);
    Probe probe;
    ASSERT_EQ(BindProperty(&probe, u"Text", u"(A + 1) * (A * 2)", nullptr, nullptr), 0);
    EXPECT_EQ(probe.text, u"4");
    // Parsing the same texts returns the nodes the binding already holds, so their trace lines can
    // be counted.
    ExpressionNodePtr b = Parse(u"A + 1"), c = Parse(u"A * 2"), d = Parse(u"(A + 1) * (A * 2)");

    SetExpressionTraceEnabled(true);
    hostwin::ClearDebugOutput();
    global().SetNumber(u"A", 2);
    SetExpressionTraceEnabled(false);
    EXPECT_EQ(probe.text, u"12");
    EXPECT_EQ(probe.writes.size(), 2u) << "one write when bound, one for the change";
    EXPECT_EQ(Recomputes(b.get()), 1);
    EXPECT_EQ(Recomputes(c.get()), 1);
    EXPECT_EQ(Recomputes(d.get()), 1);
    EXPECT_EQ(CountTrace(d.get(), "Revalidated."), 1);
    for (ExpressionNode* node : {b.get(), c.get(), d.get()})
        EXPECT_EQ(static_cast<ComputedExpressionNode*>(node)->GetState(), ComputedExpressionNode::Valid);
}

// A > 0 is true for 1 and for 2, so it recomputes but its value stays, and Concat neither
// recomputes nor writes: the probe keeps its one write from binding.
TEST_F(ExpressionPropagationTest, AnUnchangedIntermediateStopsTheChange) {
    global().SetNumber(u"A", 1);
    Probe probe;
    ASSERT_EQ(BindProperty(&probe, u"Text", u"Concat(A > 0, '!')", nullptr, nullptr), 0);
    ExpressionNodePtr positive = Parse(u"A > 0"), top = Parse(u"Concat(A > 0, '!')");
    SetExpressionTraceEnabled(true);
    hostwin::ClearDebugOutput();
    global().SetNumber(u"A", 2);
    SetExpressionTraceEnabled(false);
    EXPECT_EQ(Recomputes(positive.get()), 1);
    EXPECT_EQ(Recomputes(top.get()), 0);
    EXPECT_EQ(probe.writes.size(), 1u);
    EXPECT_EQ(probe.text, u"true!");
}

// Setting the value the property already holds returns false and writes no trace at all, so no
// pass ran.
TEST_F(ExpressionPropagationTest, SettingTheSameValueRunsNoPass) {
    global().SetString(u"Name", u"x");
    Probe probe;
    ASSERT_EQ(BindProperty(&probe, u"Text", u"Name", nullptr, nullptr), 0);
    SetExpressionTraceEnabled(true);
    hostwin::ClearDebugOutput();
    EXPECT_FALSE(global().SetString(u"Name", u"x"));
    SetExpressionTraceEnabled(false);
    EXPECT_TRUE(suitest::TraceLines().empty());
    EXPECT_EQ(probe.writes.size(), 1u);
}

// An unset global reads as "undefined" in Concat; setting it later reaches a binding made before
// it existed.
TEST_F(ExpressionPropagationTest, AGlobalPublishedAfterTheBindingIsFollowed) {
    Probe probe;
    ASSERT_EQ(BindProperty(&probe, u"Text", u"Concat('Hello, ', UserName)", nullptr, nullptr), 0);
    EXPECT_EQ(probe.text, u"Hello, undefined");
    global().SetString(u"UserName", u"Ann");
    EXPECT_EQ(probe.text, u"Hello, Ann");
    // Removing a global keeps its node; the binding hears undefined and follows a later value.
    EXPECT_TRUE(global().RemoveProperty(u"UserName"));
    EXPECT_EQ(probe.text, u"Hello, undefined");
    // The property is still found after removal, so later sets land on the node the binding
    // listens to.
    EXPECT_NE(global().FindProperty(u"UserName"), nullptr);
    global().SetString(u"UserName", u"Bo");
    EXPECT_EQ(probe.text, u"Hello, Bo");
}

// Size is a property of the probe itself, passed as the context; removing it turns Size * 2 into
// NaN, and a second removal returns false.
TEST_F(ExpressionPropagationTest, RemovingAnElementsPropertyLeavesDependentsUndefined) {
    Probe probe;
    ASSERT_TRUE(probe.SetExpressionPropertyNumber(u"Size", 4));
    ASSERT_EQ(BindProperty(&probe, u"Text", u"Size * 2", &probe, nullptr), 0);
    EXPECT_EQ(probe.text, u"8");
    EXPECT_TRUE(probe.GetExpressionProperties()->RemoveProperty(u"Size"));
    EXPECT_EQ(probe.text, u"NaN");
    EXPECT_EQ(probe.GetExpressionPropertyCount(), 0);
    EXPECT_FALSE(probe.GetExpressionProperties()->RemoveProperty(u"Size"));
}

TEST_F(ExpressionPropagationTest, ListenersThatGoDuringAPassAreNotCalled) {
    // The first binding's write deletes the second element: the pass must not reach its binding.
    struct Deleting : Probe {
        // Pointer to the test's own pointer, so the deletion can null it and the test can check it
        // happened.
        Probe** victim = nullptr;
        int SetProperty(const WCHAR* name, const WCHAR* value) override {
            // Only the value "2" triggers, so the write made at binding time, "1", deletes
            // nothing.
            if (victim && *victim && std::u16string(value) == u"2") {
                delete *victim;
                *victim = nullptr;
            }
            return Probe::SetProperty(name, value);
        }
    };
    global().SetNumber(u"N", 1);
    Deleting first;
    auto* second = new Probe;
    first.victim = &second;
    ASSERT_EQ(BindProperty(&first, u"Text", u"N", nullptr, nullptr), 0);
    ASSERT_EQ(BindProperty(second, u"Text", u"N", nullptr, nullptr), 0);
    global().SetNumber(u"N", 2);
    // The deletion happened during the pass, and first still got the new value.
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(first.text, u"2");
}

TEST_F(ExpressionPropagationTest, ManyListenersOnOneNodeComeAndGoInAnyOrder) {
    // Every binding to one global property listens to its node: hundreds of them, removed from the
    // front, the middle and the back, and one removed by another's write during a pass.
    struct Deleting : Probe {
        std::unique_ptr<Probe>* victim = nullptr;
        int SetProperty(const WCHAR* name, const WCHAR* value) override {
            if (victim && std::u16string(value) == u"2") victim->reset();
            return Probe::SetProperty(name, value);
        }
    };
    global().SetNumber(u"M", 1);
    // 300 probes plus first, all on M's one node; first deletes probes[250] when it hears "2".
    std::vector<std::unique_ptr<Probe>> probes(300);
    Deleting first;
    first.victim = &probes[250];
    ASSERT_EQ(BindProperty(&first, u"Text", u"M", nullptr, nullptr), 0);
    for (auto& probe : probes) {
        probe = std::make_unique<Probe>();
        ASSERT_EQ(BindProperty(probe.get(), u"Text", u"M", nullptr, nullptr), 0);
    }
    // Resets 0, 3, …, 297, which is 100 probes; 250 = 3 × 83 + 1 survives for first to delete.
    for (size_t i = 0; i < probes.size(); i += 3) probes[i].reset();
    // Then 100 to 199, some already gone, which clears the middle.
    for (size_t i = 100; i < 200; ++i) probes[i].reset();
    global().SetNumber(u"M", 2);
    EXPECT_EQ(first.text, u"2");
    EXPECT_EQ(probes[250], nullptr);
    for (const auto& probe : probes)
        if (probe) EXPECT_EQ(probe->text, u"2");
    // Gone from the back, then new ones: they hear the next change, and only they.
    for (size_t i = probes.size(); i-- > 0;) probes[i].reset();
    for (size_t i = 0; i < 40; ++i) {
        probes[i] = std::make_unique<Probe>();
        ASSERT_EQ(BindProperty(probes[i].get(), u"Text", u"M", nullptr, nullptr), 0);
    }
    // No victim now, so the value 3 deletes nothing.
    first.victim = nullptr;
    global().SetNumber(u"M", 3);
    for (size_t i = 0; i < 40; ++i) EXPECT_EQ(probes[i]->text, u"3");
    EXPECT_EQ(first.text, u"3");
}

TEST_F(ExpressionPropagationTest, AChangeMadeByABoundSetterIsHeardAfterTheRunningOne) {
    // The sum hears of A first; then the first probe's setter changes B in the middle of A's passes.
    struct Publishing : Probe {
        // Sets B to ten times the number received, so each value of A starts another change while
        // A's own is running.
        int SetProperty(const WCHAR* name, const WCHAR* value) override {
            bool ok = false;
            int32_t n = ParseIntegerText(value, &ok);
            if (ok) GetSuiGlobalObject()->SetNumber(u"B", n * 10);
            return Probe::SetProperty(name, value);
        }
    };
    global().SetNumber(u"A", 1);
    Probe sum;
    ASSERT_EQ(BindProperty(&sum, u"Text", u"A + B", nullptr, nullptr), 0);
    Publishing publisher;
    ASSERT_EQ(BindProperty(&publisher, u"Text", u"A", nullptr, nullptr), 0);
    // Binding gave NaN while B was unset, then 1 + 10 = 11 once the publisher's binding wrote "1".
    EXPECT_EQ(sum.text, u"11");
    global().SetNumber(u"A", 2);
    EXPECT_EQ(sum.text, u"22");
    // A = 2 first gives 2 + 10 = 12; only then is B's change to 20 heard, giving 22.
    EXPECT_EQ(sum.writes, (std::vector<std::string>{"Text=NaN", "Text=11", "Text=12", "Text=22"})) << "A's change, then B's";
    ExpressionNodePtr node = Parse(u"A + B");
    // The node ends Valid after both changes.
    EXPECT_EQ(static_cast<ComputedExpressionNode*>(node.get())->GetState(), ComputedExpressionNode::Valid);
}

// Trace lines read "[Expression 0x…; text; value] - message", with the value left out on some
// lines.
TEST_F(ExpressionPropagationTest, TraceShowsTheThreePassesWithNodesAndValues) {
    global().SetString(u"S", u"a");
    Probe probe;
    ASSERT_EQ(BindProperty(&probe, u"Text", u"Concat(S, 1)", nullptr, nullptr), 0);
    SetExpressionTraceEnabled(true);
    hostwin::ClearDebugOutput();
    global().SetString(u"S", u"b");
    SetExpressionTraceEnabled(false);
    std::vector<std::string> lines = suitest::TraceLines();
    ASSERT_FALSE(lines.empty());
    auto has = [&](const std::string& pattern) {
        for (const std::string& line : lines)
            if (line.find(pattern) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("; S; \"b\"] - Set property string value."));
    EXPECT_TRUE(has("; S] - BEGIN PASS 1: Invalidate all expressions that depend on this expression..."));
    // Invalidated shows the old value "a1", Revalidated the new "b1".
    EXPECT_TRUE(has("; Concat(S, 1); \"a1\"] - Invalidated."));
    EXPECT_TRUE(has("; Concat(S, 1)] - An input changed, recomputing value..."));
    EXPECT_TRUE(has("; Concat(S, 1); \"b1\"] - Revalidated."));
    EXPECT_TRUE(has("; S] - END PASS 3: Done Revalidating.\r\n"));
    // Nested lines are indented with tabs.
    EXPECT_TRUE(has("\t\t[Expression 0x"));
    // rfind at position 0 tests that the first line starts with the prefix, unindented.
    EXPECT_EQ(lines.front().rfind("[Expression 0x", 0), 0u);
}

// Element properties, a conditional and a call with an undefined Height all make nodes; the probe
// goes at the end of the block, and uninitialising then leaves none.
TEST_F(ExpressionPropagationTest, LiveNodesReturnToZeroWhenEverythingGoes) {
    {
        Probe parent;
        parent.SetExpressionPropertyNumber(u"Width", 3);
        ASSERT_EQ(BindProperty(&parent, u"Text", u"Width > 2 ? Concat('wide ', Width) : 'narrow'", &parent, nullptr), 0);
        ASSERT_EQ(BindProperty(&parent, u"Count", u"Max(Width, Height, 1)", &parent, nullptr), 0);
        EXPECT_GT(GetExpressionNodeCount(), 5);
    }
    SuiUninitialize();
    EXPECT_EQ(GetExpressionNodeCount(), 0);
    ASSERT_TRUE(SuiInitialize(false));
}

TEST_F(ExpressionPropagationTest, PlainCollectionsAndLiterals) {
    // A collection of its own, not tied to an element.
    ExpressionPropertyCollection own;
    own.SetNumber(u"x", 2);
    SuiString error;
    // Parsing against a context checks each name: y is missing, so parsing fails with the message
    // below.
    EXPECT_FALSE(ParseExpression(u"x + y", &own, &error));
    EXPECT_EQ(suitest::U16Text(error), u"Property 'y' does not exist.");
    // x is known, so the node is made and computes 2 + 1 = 3 at once, and the error is left empty.
    EXPECT_EQ(ParseExpression(u"x + 1", &own, &error)->GetNumber(), 3);
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_EQ(own.GetPropertyCount(), 1);
    EXPECT_EQ(suitest::U16Text(SuiString(own.GetPropertyNameAt(0))), u"x");
    // An index past the last property gives null.
    EXPECT_EQ(own.GetPropertyNameAt(1), nullptr);
    // An empty name is refused; setting x to the 2 it holds returns false.
    EXPECT_FALSE(own.SetNumber(u"", 1));
    EXPECT_FALSE(own.SetNumber(u"x", 2)) << "unchanged";

    // A literal is one string, number or boolean; a minus applies only to a number, hex included,
    // and anything after the first token is refused.
    struct Case {
        const char16_t* text;
        const char16_t* value;   // null: an error
        const char16_t* message;
    } cases[] = {
        {u"-5", u"-5", nullptr},
        {u"- 0x10", u"-16", nullptr},
        {u"'it' 'x'", nullptr, u"Extra token after literal."},
        {u"'it''", nullptr, u"Unterminated string literal."},
        {u"'x'", u"x", nullptr},
        {u"true", u"true", nullptr},
        {u"", nullptr, u"Empty literal."},
        {u"  ", nullptr, u"Empty literal."},
        {u"x", nullptr, u"'x' is not a string, number, or boolean literal."},
        {u"-'a'", nullptr, u"'-'a'' is not a string, number, or boolean literal."},
        {u"1 + 1", nullptr, u"Extra token after literal."},
        {u"'a", nullptr, u"Unterminated string literal."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(suitest::Utf8(c.text));
        ExpressionNodePtr literal = ParseExpressionLiteral(c.text, &error);
        if (c.value) {
            ASSERT_TRUE(literal);
            EXPECT_EQ(std::u16string(literal->GetString()), c.value);
        } else {
            EXPECT_FALSE(literal);
            EXPECT_EQ(suitest::U16Text(error), c.message);
        }
    }
}

TEST_F(ExpressionPropagationTest, LongAndDeepInputIsRefused) {
    auto message = [](const std::u16string& text) {
        SuiString error;
        ExpressionNodePtr node = ParseExpression(text.c_str(), nullptr, &error);
        return node ? std::u16string(u"ok") : suitest::U16Text(error);
    };
    auto repeat = [](const std::u16string& piece, int times) {
        std::u16string text;
        for (int i = 0; i < times; ++i) text += piece;
        return text;
    };
    const std::u16string tooDeep = u"Expression is nested too deeply.";
    // 65536 spaces and a digit make 65537 characters, refused like 65537 spaces; the quoted 65534
    // letters make 65536 and pass.
    EXPECT_EQ(message(std::u16string(65536, u' ') + u"1").substr(0, 10), u"Expression");
    EXPECT_EQ(message(std::u16string(65537, u' ')), u"Expression is too long.");
    EXPECT_EQ(message(u"'" + std::u16string(65534, u'a') + u"'"), u"ok");
    // Parentheses nest 256 deep, not 257.
    EXPECT_EQ(message(repeat(u"(", 256) + u"1" + repeat(u")", 256)), u"ok");
    EXPECT_EQ(message(repeat(u"(", 257) + u"1" + repeat(u")", 257)), tooDeep);
    EXPECT_EQ(message(repeat(u"-", 256) + u"1"), u"ok");
    EXPECT_EQ(message(repeat(u"!", 300) + u"1"), tooDeep);
    // A chain of additions counts toward depth: 256 are accepted, 257 refused, as are 257 method
    // calls in a row.
    EXPECT_EQ(message(u"x" + repeat(u" + x", 256)), u"ok");
    EXPECT_EQ(message(u"x" + repeat(u" + x", 257)), tooDeep);
    EXPECT_EQ(message(u"x" + repeat(u".Min(1)", 257)), tooDeep);
    // Calls and conditionals nested 300 deep are refused too, as is a chain of 16000 additions.
    EXPECT_EQ(message(repeat(u"Min(", 300) + u"1" + repeat(u")", 300)), tooDeep);
    EXPECT_EQ(message(repeat(u"x ? 1 : ", 300) + u"2"), tooDeep);
    EXPECT_EQ(message(u"x" + repeat(u" + x", 16000)), tooDeep);

    // The deepest tree allowed writes itself out and parses back to the same node.
    ExpressionNodePtr deep = ParseExpression((u"x" + repeat(u" + x", 255) + u" ? 1 : 2").c_str(), nullptr, nullptr);
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->GetDepth(), 256);
    EXPECT_EQ(ReparseExpression(deep.get(), nullptr, nullptr).get(), deep.get());
}

}  // namespace
