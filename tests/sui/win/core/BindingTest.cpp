// Bindings of element properties, the element as a context of expressions, and its own
// expression properties.
#include "sui/core/ExpressionParser.h"
#include "sui/win/core/Bindings.h"
#include "sui/win/core/ElementResources.h"
#include "sui/win/core/Panels.h"
#include "tests/sui/win/core/ExpressionSupport.h"

namespace {

using suitest::Probe;

// Fixture on the framework test base that adds two helpers: the global expression-property
// collection, and a count of an element's bindings.
class BindingTest : public suitest::FrameworkTest {
protected:
    // Tests publish globals such as Step, Label or Size through this collection, and each change
    // there re-delivers every binding whose expression reads that name.
    GlobalExpressionPropertyCollection& global() { return *GetSuiGlobalObject(); }
    // A missing binding list counts as zero, so a removal check holds whether or not the element
    // keeps an empty list.
    static int Bindings(Element& e) { return e.GetBindingList() ? e.GetBindingList()->GetCount() : 0; }
};

// BindProperty returns 0 on success and delivers once right away, then again on each change of a
// name it reads. The writes here are the NaN at bind time, then 20, then 30: three in all.
TEST_F(BindingTest, BindDeliversOnceAndOnEachChange) {
    Probe probe;
    SuiString error;
    // The probe is both the bound element and the expression context. The error text stays empty
    // on success.
    EXPECT_EQ(BindProperty(&probe, u"Count", u"Step * 10", &probe, &error), 0);
    EXPECT_TRUE(error.IsEmpty());
    // Step is not published yet: the first value (NaN) is refused by Count, the binding stays.
    EXPECT_EQ(probe.writes, std::vector<std::string>{"Count=NaN"});
    // Step = 2 makes Step * 10 evaluate to 20, which Count takes.
    global().SetNumber(u"Step", 2);
    EXPECT_EQ(probe.count, 20);
    global().SetNumber(u"Step", 3);
    EXPECT_EQ(probe.count, 30);
    EXPECT_EQ(probe.writes.size(), 3u);
    // Element properties go through the element's own table: a bound Visible follows as text.
    ASSERT_EQ(BindProperty(&probe, u"Visible", u"Step > 2", &probe, nullptr), 0);
    // Step is 3 at this point, so Step > 2 is true on the first delivery.
    EXPECT_TRUE(probe.GetVisible());
    // 1 > 2 is false, so the change turns Visible off through the same binding.
    global().SetNumber(u"Step", 1);
    EXPECT_FALSE(probe.GetVisible());
}

// Parse failures return 4 with a message, and unknown or empty property names return 3 with empty
// text. In every case the text, the single Text binding and the absence of other bindings stay as
// they were.
TEST_F(BindingTest, MalformedOrMisdirectedBindingsLeaveTheElementAsItWas) {
    Probe probe;
    // Known starting state: Text bound to the constant 'kept', delivered as kept.
    ASSERT_EQ(BindProperty(&probe, u"Text", u"'kept'", &probe, nullptr), 0);
    struct Case {
        const char16_t* property;
        const char16_t* expression;
        int result;
        const char16_t* message;
    } cases[] = {
        {u"Text", u"1 +", 4, u"Unexpected token."},
        {u"Text", u"Concat('a'", 4, u"Expected ',' between function call arguments."},
        {u"Text", u"'\\q'", 4, u"Invalid escape sequence in string literal."},
        {u"Text", u"Nope(1)", 4, u"Call to unknown function 'Nope'."},
        {u"NoSuchProperty", u"1", 3, u""},
        {u"", u"1", 3, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(suitest::Utf8(c.expression));
        // Starts as stale so the check sees the message overwritten, with empty text for the
        // result-3 cases.
        SuiString error(u"stale");
        probe.writes.clear();
        EXPECT_EQ(BindProperty(&probe, c.property, c.expression, &probe, &error), c.result);
        EXPECT_EQ(suitest::U16Text(error), c.message);
        EXPECT_EQ(probe.text, u"kept");
        // The failed call neither added a binding nor removed the earlier Text binding.
        EXPECT_EQ(Bindings(probe), 1) << "only the earlier binding of Text";
        EXPECT_EQ(probe.GetBindingList()->Find(u"NoSuchProperty"), nullptr);
    }
    SuiString longError;
    // 70000 copies of the digit 1 make a single numeric literal. It is refused for its length with
    // result 4, and the text is unchanged.
    EXPECT_EQ(BindProperty(&probe, u"Text", std::u16string(70000, u'1').c_str(), &probe, &longError), 4);
    EXPECT_EQ(suitest::U16Text(longError), u"Expression is too long.");
    EXPECT_EQ(probe.text, u"kept");
}

// A second bind of one property replaces the first instead of adding to the list. Binding the
// empty expression removes the binding and still returns 0. UnbindProperty removes by property
// name.
TEST_F(BindingTest, ABindReplacesTheOldOneAndAnEmptyTextRemovesIt) {
    Probe probe;
    ASSERT_EQ(BindProperty(&probe, u"Text", u"First", &probe, nullptr), 0);
    ASSERT_EQ(BindProperty(&probe, u"Text", u"Second", &probe, nullptr), 0);
    EXPECT_EQ(Bindings(probe), 1);
    // First is no longer read, so publishing it changes nothing. The text keeps Second's first
    // value, undefined, because Second was not yet published.
    global().SetString(u"First", u"1");
    EXPECT_EQ(probe.text, u"undefined") << "the replaced binding no longer writes";
    global().SetString(u"Second", u"2");
    EXPECT_EQ(probe.text, u"2");
    // Removing through an empty expression leaves the last delivered value, 2, in place; later
    // changes of Second no longer reach the text.
    EXPECT_EQ(BindProperty(&probe, u"Text", u"", &probe, nullptr), 0);
    EXPECT_EQ(Bindings(probe), 0);
    global().SetString(u"Second", u"3");
    EXPECT_EQ(probe.text, u"2");
    ASSERT_EQ(BindProperty(&probe, u"Text", u"Second", &probe, nullptr), 0);
    UnbindProperty(&probe, u"Text");
    EXPECT_EQ(Bindings(probe), 0);
}

// Six Panel properties are bound to the same global, Size.
TEST_F(BindingTest, ManyBindingsOfOneElementKeepTheirOrderThroughRemovals) {
    // More bindings than the list holds in itself: it grows, and removals from the front, the
    // middle and the back keep the others in the order they were made, each still delivering.
    Panel panel;
    const char16_t* names[] = {u"PaddingLeft", u"PaddingTop", u"PaddingRight", u"PaddingBottom", u"MinWidth", u"MinHeight"};
    for (const char16_t* name : names) ASSERT_EQ(BindProperty(&panel, name, u"Size", &panel, nullptr), 0);
    ASSERT_EQ(Bindings(panel), 6);
    // PaddingTop was second and PaddingLeft first, so after both go PaddingRight leads. MinHeight
    // was last.
    UnbindProperty(&panel, u"PaddingTop");
    UnbindProperty(&panel, u"PaddingLeft");
    UnbindProperty(&panel, u"MinHeight");
    BindingList& list = *panel.GetBindingList();
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(suitest::U16Text(list.GetAt(0)->GetPropertyName()), u"PaddingRight");
    EXPECT_EQ(suitest::U16Text(list.GetAt(1)->GetPropertyName()), u"PaddingBottom");
    EXPECT_EQ(suitest::U16Text(list.GetAt(2)->GetPropertyName()), u"MinWidth");
    // GetAt beyond the count returns nullptr.
    EXPECT_EQ(list.GetAt(3), nullptr);
    // Size = 7 reaches each binding still in the list; the unbound PaddingLeft keeps its 0.
    global().SetNumber(u"Size", 7);
    EXPECT_EQ(panel.GetPaddingRight(), 7);
    EXPECT_EQ(panel.GetMinWidth(), 7);
    EXPECT_EQ(panel.GetPaddingLeft(), 0) << "unbound";
    // A new binding is appended at index 3 after the three survivors; Size + 1 gives 8 at once.
    ASSERT_EQ(BindProperty(&panel, u"PaddingLeft", u"Size + 1", &panel, nullptr), 0);
    EXPECT_EQ(suitest::U16Text(list.GetAt(3)->GetPropertyName()), u"PaddingLeft");
    EXPECT_EQ(panel.GetPaddingLeft(), 8);
}

// Names resolve on the element, then its ancestors, then the globals. A closer declaration takes
// over the binding, and moving the element resolves the names again under its new parent.
TEST_F(BindingTest, NamesResolveThroughAncestorsAndMoveWhenDeclaredCloser) {
    Container outer;
    auto& inner = *new Container;
    auto* probe = new Probe;
    ASSERT_EQ(outer.AddChild(&inner), 0);
    ASSERT_EQ(inner.AddChild(probe), 0);
    global().SetString(u"Label", u"global");
    // Concat joins with no separator, and MinInt reads as -2147483648, giving global-2147483648.
    ASSERT_EQ(BindProperty(probe, u"Text", u"Concat(Label, MinInt)", probe, nullptr), 0);
    EXPECT_EQ(probe->text, u"global-2147483648");

    // Declared on an ancestor: the binding re-parses and follows the closer property.
    ASSERT_TRUE(outer.SetExpressionPropertyString(u"Label", u"outer"));
    EXPECT_EQ(probe->text, u"outer-2147483648");
    ASSERT_TRUE(inner.SetExpressionPropertyString(u"Label", u"inner"));
    EXPECT_EQ(probe->text, u"inner-2147483648");
    // Records the write count so later steps can show that nothing was delivered.
    size_t writes = probe->writes.size();
    // Inner's Label now shadows outer's, so changing outer's (or the global) delivers nothing.
    ASSERT_TRUE(outer.SetExpressionPropertyString(u"Label", u"outer 2"));
    EXPECT_EQ(probe->writes.size(), writes) << "the farther property is no longer heard";
    global().SetString(u"Label", u"global 2");
    EXPECT_EQ(probe->writes.size(), writes);
    // An unrelated declaration leaves the binding alone.
    ASSERT_TRUE(outer.SetExpressionPropertyNumber(u"Other", 1));
    EXPECT_EQ(probe->writes.size(), writes);

    // Moved under another parent: resolved again there.
    Container other;
    // Child 0 of inner is the probe. Without a parent, Label falls back to the global value
    // "global 2".
    inner.RemoveChild(0);
    EXPECT_EQ(probe->text, u"global 2-2147483648");
    // Label is declared on other before the probe is added, so AddChild alone re-resolves to
    // "other".
    other.SetExpressionPropertyString(u"Label", u"other");
    ASSERT_EQ(other.AddChild(probe), 0);
    EXPECT_EQ(probe->text, u"other-2147483648");
}

// Content inside a tooltip resolves names through the element the tooltip is set on. Before
// SetToolTip, Hint is unknown and reads as undefined.
TEST_F(BindingTest, ATooltipResolvesThroughItsOwner) {
    Probe owner;
    owner.SetExpressionPropertyString(u"Hint", u"from owner");
    auto* tip = new ToolTip;
    auto* shown = new Probe;
    ASSERT_EQ(tip->AddChild(shown), 0);
    ASSERT_EQ(BindProperty(shown, u"Text", u"Hint", shown, nullptr), 0);
    EXPECT_EQ(shown->text, u"undefined");
    owner.SetToolTip(tip);
    EXPECT_EQ(shown->text, u"from owner");
    owner.SetExpressionPropertyString(u"Hint", u"changed");
    EXPECT_EQ(shown->text, u"changed");
}

// OwnOnly reads only the element's own table, while Inherited also searches parents and then
// globals. The overloads taking a default search inherited values and return the default when
// nothing is found.
TEST_F(BindingTest, GettersOwnOnlyInheritedAndWithDefaults) {
    Container parent;
    auto* child = new Probe;
    ASSERT_EQ(parent.AddChild(child), 0);
    parent.SetExpressionPropertyNumber(u"N", 7);
    parent.SetExpressionPropertyString(u"S", u"text");
    parent.SetExpressionPropertyBoolean(u"B", true);
    global().SetString(u"G", u"12");

    // N lives on the parent, so the child's own lookup finds nothing and gives 0.
    EXPECT_EQ(child->GetExpressionPropertyNumber(u"N", ExpressionLookup::OwnOnly), 0);
    EXPECT_EQ(child->GetExpressionPropertyNumber(u"N", ExpressionLookup::Inherited), 7);
    EXPECT_TRUE(suitest::U16Text(child->GetExpressionPropertyString(u"S", ExpressionLookup::OwnOnly)).empty());
    EXPECT_EQ(suitest::U16Text(child->GetExpressionPropertyString(u"S", ExpressionLookup::Inherited)), u"text");
    EXPECT_FALSE(child->GetExpressionPropertyBoolean(u"B", ExpressionLookup::OwnOnly));
    EXPECT_TRUE(child->GetExpressionPropertyBoolean(u"B", ExpressionLookup::Inherited));
    // G is the global string "12", read as the number 12.
    EXPECT_EQ(child->GetExpressionPropertyNumber(u"G", ExpressionLookup::Inherited), 12);

    // The default is ignored when N is found; 7 comes from the parent.
    EXPECT_EQ(child->GetExpressionPropertyNumber(u"N", 5), 7);
    EXPECT_EQ(child->GetExpressionPropertyNumber(u"Missing", 5), 5);
    EXPECT_EQ(suitest::U16Text(child->GetExpressionPropertyString(u"Missing", u"none")), u"none");
    EXPECT_TRUE(child->GetExpressionPropertyBoolean(u"Missing", true));
    EXPECT_FALSE(child->GetExpressionPropertyBoolean(u"B", false) == false);
    EXPECT_EQ(global().FindProperty(u"Missing"), nullptr) << "reading never publishes a global";

    // N * 2 is evaluated once with the inherited N = 7, storing 14 in the child's own table.
    EXPECT_TRUE(child->SetExpressionPropertyExpression(u"E", u"N * 2"));
    EXPECT_EQ(child->GetExpressionPropertyNumber(u"E", ExpressionLookup::OwnOnly), 14);
    parent.SetExpressionPropertyNumber(u"N", 8);
    EXPECT_EQ(child->GetExpressionPropertyNumber(u"E", ExpressionLookup::OwnOnly), 14) << "copied once, not bound";
    // A malformed expression and an empty name are both refused with false, so the child keeps
    // exactly one property, E.
    EXPECT_FALSE(child->SetExpressionPropertyExpression(u"E", u"N *"));
    EXPECT_FALSE(child->SetExpressionPropertyNumber(u"", 1));
    EXPECT_EQ(child->GetExpressionPropertyCount(), 1);
    EXPECT_EQ(std::u16string(child->GetExpressionPropertyNameAt(0)), u"E");
    EXPECT_EQ(child->GetExpressionPropertyValueAt(0)->GetNumber(), 14);
    // An index past the count gives nullptr.
    EXPECT_EQ(child->GetExpressionPropertyValueAt(1), nullptr);
}

// In a defaults resource, a value starting with ~ becomes a binding on the target instead of a
// one-time value. MaxWidth follows root's Size + 4: 10 gives 14, then 20 gives 24.
TEST_F(BindingTest, ADefaultsValueWithATildeBindsTheTarget) {
    MultiChildPanel root;
    auto* target = new Element;
    ASSERT_EQ(root.AddChild(target), 0);
    auto* defaults = new DefaultsElementResource;
    ASSERT_EQ(defaults->SetProperty(u"Id", u"Sized"), 0);
    ASSERT_EQ(defaults->SetProperty(u"MaxWidth", u"~Size + 4"), 0);
    root.AddResource(defaults);
    root.SetExpressionPropertyNumber(u"Size", 10);
    Element::ApplyDefaults(target, u"Sized");
    EXPECT_EQ(target->GetMaxWidth(), 14);
    root.SetExpressionPropertyNumber(u"Size", 20);
    EXPECT_EQ(target->GetMaxWidth(), 24);
}

// A setter may unbind its own property while its binding is delivering. The binding is gone
// afterwards, and later changes do not reach the element.
TEST_F(BindingTest, ASetterThatUnbindsItselfIsSafe) {
    struct SelfUnbinding : Probe {
        int SetProperty(const WCHAR* name, const WCHAR* value) override {
            int result = Probe::SetProperty(name, value);
            // Unbinds from inside the running delivery when the delivered value is stop.
            if (std::u16string(value) == u"stop") UnbindProperty(this, name);
            return result;
        }
    } probe;
    ASSERT_EQ(BindProperty(&probe, u"Text", u"Word", &probe, nullptr), 0);
    global().SetString(u"Word", u"go");
    global().SetString(u"Word", u"stop");
    EXPECT_EQ(Bindings(probe), 0);
    global().SetString(u"Word", u"again");
    // again is published after the unbind, so the text keeps stop.
    EXPECT_EQ(probe.text, u"stop");
}

}  // namespace
