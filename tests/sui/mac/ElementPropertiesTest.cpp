// Property values of elements: own values over markup and class defaults, inheritance through the
// parent with its caches, bindings of elements and hosts, the text, and the derived values (font,
// colours, disabled and visible through the parents, tooltips).
#include "tests/sui/mac/MacSuiTest.h"

#include "host/mac/NSColor.h"
#include "host/mac/NSFont.h"
#include "sui/mac/lib/elements/SUITextAttributes.h"

namespace suimactest {
namespace {

using MacElementProperties = MacSuiTest;

TEST_F(MacElementProperties, InheritedValuesFollowTheParentAndOthersNeverLookThere) {
    // Elements made here belong to no page; the panel and its child are joined by hand.
    SUIBaseElement* panel = Make(u"VerticalPanel");
    SUIBaseElement* text = Make(u"Text");
    panel->addChild(text);
    panel->setValueForProperty(u"Red", u"TextColor");
    panel->setValueForProperty(u"7", u"PaddingTop");
    EXPECT_TRUE(text->valueForProperty(u"TextColor")->isEqual(NSColor::redColor()));
    // PaddingTop is set on the panel too, but the child reads its own default 0 because PaddingTop
    // is not inherited.
    EXPECT_EQ(text->intValueForProperty(u"PaddingTop"), 0) << "not inherited";

    // The child resolved TextColor; the parent's change clears the child's cache.
    panel->setValueForProperty(u"Blue", u"TextColor");
    EXPECT_TRUE(text->valueForProperty(u"TextColor")->isEqual(NSColor::blueColor()));
    text->setValueForProperty(u"Green", u"TextColor");
    panel->setValueForProperty(u"Red", u"TextColor");
    // With its own Green, the child's resolved TextColor is the same object as its own value, so
    // the parent's Red is not consulted.
    EXPECT_EQ(text->valueForProperty(u"TextColor"), text->valueForProperty(u"TextColor", false));
    EXPECT_FALSE(text->valueForProperty(u"TextColor")->isEqual(NSColor::redColor())) << "its own value wins";

    // A null text removes the run-time value: the parent's shows again.
    text->setValueForProperty(nullptr, u"TextColor");
    EXPECT_TRUE(text->valueForProperty(u"TextColor")->isEqual(NSColor::redColor()));
    // Red is found by walking up the parent chain from the text to the panel.
    EXPECT_TRUE(text->parentChainIncludesValue(NSColor::redColor(), u"TextColor"));

    // "Inherited" is no value of its own.
    panel->setValueForProperty(u"RightToLeft", u"LayoutDirection");
    // Inherited on the child makes it read the panel's RightToLeft.
    text->setValueForProperty(u"Inherited", u"LayoutDirection");
    EXPECT_TRUE(text->isRightToLeft());
}

TEST_F(MacElementProperties, ATakenValueStaysUntilTheCacheOfThatNameIsCleared) {
    SUIBaseElement* a = Make(u"Text");
    SUIBaseElement* b = Make(u"Text");
    a->setValueForProperty(u"5", u"MinWidth");
    // This read gives 0 and is remembered; taking the property from a leaves b still reading 0
    // until the cache entry for MinWidth is cleared, after which b reads a's 5.
    EXPECT_EQ(b->intValueForProperty(u"MinWidth"), 0);
    b->takePropertyFromElement(u"MinWidth", a);
    EXPECT_EQ(b->intValueForProperty(u"MinWidth"), 0);
    b->invalidateLoadedProperty(u"MinWidth");
    EXPECT_EQ(b->intValueForProperty(u"MinWidth"), 5);
}

TEST_F(MacElementProperties, OnlyChangesThatAffectLayoutAskTheHostForAPass) {
    SUIBaseElement* root = static_cast<SUIBaseElement*>(Load("Page.sui", "<VerticalPanel/>"));
    ASSERT_NE(root, nullptr);
    // Hiding does not ask for a pass (the count stays 0); collapsing asks for exactly one.
    root->setValueForProperty(u"false", u"Visible");
    EXPECT_EQ(host.layoutPasses, 0);
    root->setValueForProperty(u"true", u"Collapsed");
    EXPECT_EQ(host.layoutPasses, 1);
    EXPECT_FALSE(root->isVisible());
}

// A boolean reads one way wherever its text comes from (markup, a set, a binding): "true" and
// "false" are its only values, and any other text, the empty one too, is refused, reported, and
// leaves what the element had (the default, for markup, a first set and a first result alike), so
// that Visible="True" never shows an element in markup and hides it at run time.
TEST_F(MacElementProperties, BooleansReadOneWayInMarkupAndAtRunTime) {
    struct Case {
        const char16_t* text;
        bool visible, disabled;
        bool refused;
    } cases[] = {{u"true", true, true, false},
                 {u"True", true, false, true},
                 {u"yes", true, false, true},
                 {u"", true, false, true},
                 {u"false", false, false, false}};
    for (const Case& c : cases) {
        std::string text = SUIUtf8(c.text);
        seen.problems.clear();
        auto* marked = static_cast<SUIBaseElement*>(Load("Page.sui", "<Text Visible='" + text + "' Disabled='" + text + "'/>"));
        ASSERT_NE(marked, nullptr) << text;
        // Two problems for a refused text, one for each attribute; none for "true" or "false".
        EXPECT_EQ(seen.problems.size(), c.refused ? 2u : 0u) << text << ": each refused attribute is reported";
        handler->failures.clear();
        SUIBaseElement* set = Make(u"Text");
        set->setValueForProperty(c.text, u"Visible");
        set->setValueForProperty(c.text, u"Disabled");
        EXPECT_EQ(handler->failures.size(), c.refused ? 2u : 0u) << text << ": and each refused set";
        handler->failures.clear();
        SUIBaseElement* bound = Make(u"Text");
        // The binding named Given holds the same text, so the third element gets its values
        // through a binding's result.
        bound->setValueForBinding(Text(c.text), u"Given");
        bound->setValueForProperty(u"~Given", u"Visible");
        bound->setValueForProperty(u"~Given", u"Disabled");
        for (SUIBaseElement* element : {marked, set, bound}) {
            const char* from = element == set ? " set" : element == bound ? " bound" : " in markup";
            EXPECT_EQ(element->boolValueForProperty(u"Visible"), c.visible) << text << from;
            EXPECT_EQ(element->boolValueForProperty(u"Disabled"), c.disabled) << text << from;
        }
        // The refused results are counted only after the reads above, when the bound element's
        // values were evaluated.
        EXPECT_EQ(handler->failures.size(), c.refused ? 2u : 0u) << text << ": and each refused result of a binding";
    }
    SUIBaseElement* hidden = Make(u"Text");
    hidden->setValueForProperty(u"false", u"Visible");
    // Starting from false, the refused "True" leaves it hidden; " true" with a leading space then
    // shows it.
    hidden->setValueForProperty(u"True", u"Visible");
    EXPECT_FALSE(hidden->boolValueForProperty(u"Visible")) << "a refused text keeps the value set before";
    hidden->setValueForProperty(u" true", u"Visible");
    EXPECT_TRUE(hidden->boolValueForProperty(u"Visible")) << "white space before the value is no matter";
}

TEST_F(MacElementProperties, TextAttributesAreMadeOncePerLayoutRunAndFollowChanges) {
    SUIBaseElement* text = Make(u"Text");
    text->setValueForProperty(u"Red", u"TextColor");
    // Outside a layout run each call builds a new dictionary, so two calls differ.
    NSDictionary* outside = SUITextAttributesOf(text);
    EXPECT_NE(SUITextAttributesOf(text), outside) << "outside a run: made afresh";

    // With the layout cache on, the attributes are made once, returned again, and stored under
    // CachedTextAttributes.
    text->setLayoutCacheEnabled(true);  // as a whole-tree run does
    NSDictionary* first = SUITextAttributesOf(text);
    EXPECT_EQ(SUITextAttributesOf(text), first);
    EXPECT_EQ(text->cachedLayoutObject(CFSTR("CachedTextAttributes")), first);
    // A colour change drops the cached attributes; the next call reflects blue, and highlighting
    // then gives white.
    text->setValueForProperty(u"Blue", u"TextColor");
    NSDictionary* changed = SUITextAttributesOf(text);
    EXPECT_TRUE(changed->objectForKey(NSForegroundColorAttributeName)->isEqual(NSColor::blueColor())) << "a change drops them";
    text->setHighlighted(true);
    EXPECT_TRUE(SUITextAttributesOf(text)->objectForKey(NSForegroundColorAttributeName)->isEqual(NSColor::whiteColor()));
    // Switching the cache off clears the stored attributes.
    text->setLayoutCacheEnabled(false);
    EXPECT_EQ(text->cachedLayoutObject(CFSTR("CachedTextAttributes")), nullptr);
}

TEST_F(MacElementProperties, ALeadingTildeMakesABindingOnlyWhenAsked) {
    SUIBaseElement* text = Make(u"Text");
    text->setValueForBinding(Text(u"bound"), u"Name");
    // Passing false as the third argument keeps the tilde literally; the default form binds to
    // Name and reads "bound".
    text->setValueForProperty(u"~Name", u"Text", false);
    EXPECT_EQ(text->stringValueForProperty(u"Text"), u"~Name");
    text->setValueForProperty(u"~Name", u"Text");
    EXPECT_EQ(text->stringValueForProperty(u"Text"), u"bound");
    // A doubled tilde gives one literal tilde, not a binding.
    text->setValueForProperty(u"~~Name", u"Text");
    EXPECT_EQ(text->stringValueForProperty(u"Text"), u"~Name") << "a doubled tilde is a plain one";
}

TEST_F(MacElementProperties, TheTextPropertyShowsOverTheContentUnlessEmpty) {
    SUIBaseElement* text = Make(u"Text");
    text->addText(u"content");
    EXPECT_EQ(text->text(), u"content");
    text->setValueForProperty(u"property", u"Text");
    EXPECT_EQ(text->text(), u"property");
    // The Text property wins over content while it is non-empty; setting it to "" shows the
    // content again.
    text->setValueForProperty(u"", u"Text");
    EXPECT_EQ(text->text(), u"content");
}

TEST_F(MacElementProperties, FontsAreMadeInPixelsWithTheNearestWeight) {
    SUIBaseElement* text = Make(u"Text");
    text->setValueForProperty(u"12", u"FontSize");
    NSFont* font = text->font();
    // Size 12 gives a font of 16, a ratio of 4 to 3, and the default weight reads 5.
    EXPECT_DOUBLE_EQ(font->pointSize(), 16.0);
    EXPECT_EQ(NSFontManager::sharedFontManager()->weightOfFont(font), 5);

    text->setValueForProperty(u"Bold", u"FontWeight");
    EXPECT_EQ(NSFontManager::sharedFontManager()->weightOfFont(text->font()), 9);
    text->setValueForProperty(u"Light", u"FontWeight");  // 4: between extra-light 3 and book 5
    int light = NSFontManager::sharedFontManager()->weightOfFont(text->font());
    EXPECT_TRUE(light == 3 || light == 5) << light;
    // The heaviest weight available is 9, so Heavy reads the same as Bold.
    text->setValueForProperty(u"Heavy", u"FontWeight");  // beyond the family's boldest face
    EXPECT_EQ(NSFontManager::sharedFontManager()->weightOfFont(text->font()), 9);

    text->setValueForProperty(u"true", u"Italic");
    text->setValueForProperty(u"Courier", u"FontName");
    font = text->font();
    // Courier yields a monospaced italic face; an unknown name falls back to a sans face.
    EXPECT_TRUE(font->Italic());
    EXPECT_EQ(font->FaceKind(), NSFont::Kind::Mono);
    text->setValueForProperty(u"No Such Face", u"FontName");
    EXPECT_EQ(text->font()->FaceKind(), NSFont::Kind::Sans) << "the system font stands in";
}

TEST_F(MacElementProperties, DisabledAndVisibleCountTheParents) {
    SUIBaseElement* panel = Make(u"VerticalPanel");
    SUIBaseElement* edit = Make(u"Edit");
    panel->addChild(edit);
    edit->setValueForProperty(u"false", u"Disabled");
    EXPECT_FALSE(edit->isTrueDisabled());
    panel->setValueForProperty(u"true", u"Disabled");
    // isTrueDisabled counts the disabled panel while isDisabled reads only the edit's own false;
    // the text colour follows the counted state.
    EXPECT_TRUE(edit->isTrueDisabled());
    EXPECT_FALSE(edit->isDisabled());
    EXPECT_TRUE(edit->textColor()->isEqual(NSColor::disabledControlTextColor()));

    panel->setValueForProperty(u"false", u"Disabled");
    // Once the panel is enabled again, highlighting turns the text white.
    edit->setHighlighted(true);
    EXPECT_TRUE(edit->textColor()->isEqual(NSColor::whiteColor()));

    EXPECT_TRUE(edit->isTrueVisible());
    panel->setValueForProperty(u"false", u"Visible");
    // isVisible reads only the edit's own value; isTrueVisible also counts the hidden panel.
    EXPECT_TRUE(edit->isVisible());
    EXPECT_FALSE(edit->isTrueVisible());
}

TEST_F(MacElementProperties, BindingsResolveThroughTheElementsThenTheHost) {
    // The host's name Connected holds a boolean true.
    host.names[u"Connected"] = SUIRef<NSObject>(const_cast<CFBooleanObject*>(kCFBooleanTrue));
    SUIBaseElement* root = static_cast<SUIBaseElement*>(Load("Page.sui", "<VerticalPanel><Text/></VerticalPanel>"));
    ASSERT_NE(root, nullptr);
    auto* text = static_cast<SUIBaseElement*>(root->childAtIndex(0));
    // The root has no binding of its own, so valueForBinding is null there, while resolveBinding
    // on the child goes on to the host and finds true.
    EXPECT_EQ(root->valueForBinding(u"Connected"), nullptr) << "the host is no element";
    EXPECT_EQ(text->resolveBinding(u"Connected"), kCFBooleanTrue);

    // A binding on the root takes precedence over the host's name for the child.
    root->setValueForBinding(Text(u"from the root"), u"Connected");
    EXPECT_TRUE(SUIAs<NSString>(text->valueForBinding(u"Connected"))->isEqualToString(Text(u"from the root")));
    text->setValueForProperty(u"~Connected", u"Text");
    EXPECT_EQ(text->text(), u"from the root");
    root->setValueForBinding(nullptr, u"Connected");
    // After the root's binding is removed and the child's bindings are checked again, the text
    // comes from the host's true and reads "true".
    text->validateLoadedBindings();
    EXPECT_EQ(text->text(), u"true");
}

TEST_F(MacElementProperties, ABoundValueThePropertyRefusesLeavesTheLastOne) {
    SUIBaseElement* text = Make(u"Text");
    text->setValueForBinding(Text(u"3"), u"Padding");
    text->setValueForProperty(u"~Padding", u"PaddingTop");
    // The binding's "3" sets PaddingTop to 3; "wide" is refused and leaves 3 in place; "9" is then
    // taken.
    EXPECT_EQ(text->intValueForProperty(u"PaddingTop"), 3);
    text->setValueForBinding(Text(u"wide"), u"Padding");
    text->validateLoadedBindings();
    EXPECT_EQ(text->intValueForProperty(u"PaddingTop"), 3);
    text->setValueForBinding(Text(u"9"), u"Padding");
    text->validateLoadedBindings();
    EXPECT_EQ(text->intValueForProperty(u"PaddingTop"), 9);

    // A refused boolean is reported as a refused set is, once for each result the binding gives:
    // a binding is evaluated at every read.
    text->setValueForProperty(u"~Shown", u"Visible");
    struct Result {
        const char16_t* text;
        bool visible;
        size_t reports;  // so far
    } results[] = {{u"false", false, 0}, {u"yes", false, 1}, {u"no", false, 2}, {u"true", true, 2}, {u"", true, 3}, {u"yes", true, 4}};
    handler->failures.clear();
    for (const Result& r : results) {
        text->setValueForBinding(Text(r.text), u"Shown");
        for (int read = 0; read < 3; ++read) EXPECT_EQ(text->boolValueForProperty(u"Visible"), r.visible) << SUIUtf8(r.text);
        EXPECT_EQ(handler->failures.size(), r.reports) << SUIUtf8(r.text);
    }
    ASSERT_FALSE(handler->failures.empty());
    // The last report comes from the final refused "yes".
    EXPECT_EQ(handler->failures.back(), "Failed to parse yes for property Visible");
}

TEST_F(MacElementProperties, ANameBufferReusedForAnotherNameReadsThatName) {
    // Reads are remembered by the name pointer they came with; a caller's buffer that now holds
    // another name (shorter, longer, or one unit apart) must not be taken for the old one.
    SUIBaseElement* block = Make(u"ColoredBlock");
    block->setValueForProperty(u"4", u"PaddingTop");
    block->setValueForProperty(u"6", u"PaddingTopX");
    // One buffer is rewritten in place for every read, so each call passes the same pointer with a
    // different name in it.
    char16_t name[32] = u"PaddingTop";
    const struct {
        const char16_t* text;
        int expected;
    } reads[] = {{u"PaddingTop", 4}, {u"PaddingTopX", 6}, {u"PaddingTo", 0}, {u"PaddingTop", 4}, {u"PaddingToq", 0}};
    for (size_t i = 0; i < std::size(reads); ++i) {
        const auto& read = reads[i];
        // The copy includes the terminating zero, so a shorter name does not keep the tail of a
        // longer one.
        std::char_traits<char16_t>::copy(name, read.text, std::char_traits<char16_t>::length(read.text) + 1);
        SCOPED_TRACE(i);
        NSObject* value = block->valueForProperty(name, false);
        auto* number = SUIAs<NSNumber>(value);
        auto* text = SUIAs<NSString>(value);
        // The value may come back as a number or as a string; a missing value counts as 0.
        int got = number ? number->intValue() : text ? text->intValue() : 0;
        EXPECT_EQ(got, read.expected);
    }
}

TEST_F(MacElementProperties, ATipIsMadeOfToolTipTextWhileThereIsOne) {
    SUIBaseElement* button = Make(u"Button");
    // No tip exists until ToolTipText is given.
    EXPECT_EQ(button->toolTip(), nullptr);
    button->setValueForProperty(u"Saves the settings", u"ToolTipText");
    SUIBaseElement* tip = button->toolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(std::u16string(tip->elementName()), u"ToolTip");
    EXPECT_EQ(tip->text(), u"Saves the settings");
    // The tip element is not among the button's children, so layout does not place it; an empty
    // ToolTipText removes it again.
    EXPECT_EQ(button->childCount(), 0) << "a tip is not laid out";
    button->setValueForProperty(u"", u"ToolTipText");
    EXPECT_EQ(button->toolTip(), nullptr);
}

}  // namespace
}  // namespace suimactest
