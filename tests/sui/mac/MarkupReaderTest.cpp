// The Mac's markup reader: texts, Defaults by element name and from resource files and markup,
// Base lists and chains, Property declarations, includes, tooltips, the localizer, and documents
// that give nothing.
#include "tests/sui/mac/MacSuiTest.h"

#include <algorithm>
#include <map>
#include <set>

#include "host/mac/NSColor.h"
#include "sui/mac/lib/util/SUIResourcesImp.h"

namespace suimactest {
namespace {

// Added to every test root so that the r: prefix reaches resource elements such as r:Defaults and
// the e: prefix reaches e:Property.
constexpr char kNamespaces[] =
    " xmlns:r=\"urn:schemas:sable-net:sui:resources\" xmlns:e=\"urn:schemas:sable-net:sui:expressions\"";

// Document("Text", " Id='x'", "hi") gives the version instruction, a newline, then <Text
// xmlns:r=... xmlns:e=... Id='x'>hi</Text>. Attributes follow the namespaces directly, so they
// must begin with a space.
std::string Document(const std::string& rootName, const std::string& attributes, const std::string& content) {
    return "<?Sui Version=\"1\"?>\n<" + rootName + kNamespaces + attributes + ">" + content + "</" + rootName + ">";
}

std::string ResourceFile(const std::string& entries) {
    return "<?Sui Version=\"1\"?>\n<Resources xmlns=\"urn:schemas:sable-net:sui:resources\">" + entries + "</Resources>";
}

// The cast is unchecked; callers assert the child count or rely on the child being there.
SUIBaseElement* Child(SUIElement* parent, size_t index) { return static_cast<SUIBaseElement*>(parent->childAtIndex(index)); }

// Records each text it is given and returns it with ASCII a–z raised to upper case, so a
// translated text shows by its case. Every other character passes through unchanged.
class Upper : public Localizer {
public:
    std::vector<std::u16string> seen;
    NSString* localizeString(const NSString* text) override {
        seen.push_back(text->Units());
        std::u16string upper = text->Units();
        for (char16_t& c : upper)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        // The result is made from the local buffer before that buffer goes out of scope.
        return Text(upper.c_str());
    }
};

using MacMarkupReader = MacSuiTest;

// Runs of whitespace collapse to one space and leading and trailing whitespace is dropped. Glyph
// elements add text but leave no children, and CDATA content joins the run and collapses like any
// other text.
TEST_F(MacMarkupReader, TextRunsCollapseAndGlyphsJoinThem) {
    SUIBaseElement* root = Load("Page.sui", Document("Text", "", "  two \n   words <Space/>and<LineBreak/>more "));
    ASSERT_NE(root, nullptr);
    // The space after "words" and the Space glyph leave a single space before "and", and LineBreak
    // becomes "\r\n".
    EXPECT_EQ(root->text(), u"two words and\r\nmore");
    EXPECT_EQ(root->childCount(), 0);

    // The run "a " followed by " <b>  c " gives "a <b> c": the markup inside CDATA stays text and
    // its spaces collapse with the run's.
    root = Load("Page.sui", Document("Text", "", "a <![CDATA[ <b>  c ]]>"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(), u"a <b> c") << "CDATA is text of the run";
}

TEST_F(MacMarkupReader, DefaultsByElementNameComeBehindTheAttributesLaterIdsFirst) {
    // The test host's resourcesURLs returns these paths, so each parser made by Load reads this
    // file. It must be set before Load.
    host.resourceFiles = {PathOf("Theme.sui")};
    Place("Theme.sui", ResourceFile("<Defaults Id='A' MinWidth='1' MinHeight='1'/>"
                                    "<Defaults Id='B' MinWidth='2'/>"));
    SUIBaseElement* root = Load("Page.sui", Document("VerticalPanel", "",
                                                     "<Button.A.B/><Button.A.B MinWidth='3'/><Button.Missing.A/>"));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(Child(root, 0)->intValueForProperty(u"MinWidth"), 2);
    EXPECT_EQ(Child(root, 0)->intValueForProperty(u"MinHeight"), 1);
    EXPECT_EQ(Child(root, 1)->intValueForProperty(u"MinWidth"), 3);
    EXPECT_EQ(Child(root, 2)->intValueForProperty(u"MinWidth"), 1) << "an id without defaults is skipped";
    // The element name is only the part before the first dot.
    EXPECT_EQ(std::u16string(Child(root, 0)->elementName()), u"Button");
    // The message is evaluated only when the expectation fails, that is when problems is not
    // empty, so front() then has an element.
    EXPECT_TRUE(seen.problems.empty()) << seen.problems.front();
}

// A boolean a Defaults value gives its property refuses is left out and reported once, where the
// file holds it, as a markup value is.
TEST_F(MacMarkupReader, DefaultsValuesThePropertyRefusesAreReportedWhereTheFileHoldsThem) {
    // Resources are built straight from bytes, with no parser or page, so only the resource file's
    // own problems reach the observer.
    auto resources = SUIRef<SUIResourcesImp>::Adopt(SUIResourcesImp::MakeWithHost(&host));
    resources->SetObserver(&seen);
    ASSERT_TRUE(resources->AddResourcesFromBytes(
        ResourceFile("\n<Defaults Id='A' Visible='yes' Disabled='True' Collapsed='false' TextColor='Later'/>\n"
                     "<Color Id='Later' Color='#102030'/>"),
        "Theme.sui"));
    const std::string at = "Theme.sui: Line 3, character 0: ";
    // Only Visible='yes' and Disabled='True' are refused. Collapsed='false' is accepted, and
    // TextColor naming a Color declared later in the file is kept.
    EXPECT_EQ(seen.problems, (std::vector<std::string>{
                                 at + "'yes' is not a valid value for the 'Visible' property. (urn:schemas:sable-net:sui:resources:Defaults)",
                                 at + "'True' is not a valid value for the 'Disabled' property. (urn:schemas:sable-net:sui:resources:Defaults)"}));
    SUIDefaults* defaults = resources->defaultsForId(u"A");
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->objectForKey(u"Visible"), nullptr) << "left out, as before";
    EXPECT_EQ(defaults->objectForKey(u"Disabled"), nullptr);
    EXPECT_NE(defaults->objectForKey(u"Collapsed"), nullptr);
    EXPECT_NE(defaults->objectForKey(u"TextColor"), nullptr);
}

TEST_F(MacMarkupReader, BaseListsAreTrimmedAndChainsBackToThemselvesEnd) {
    host.resourceFiles = {PathOf("Theme.sui")};
    // Spaces around names and commas in a Base list are trimmed. Loop1 and Loop2 name each other,
    // and Self names itself before X.
    Place("Theme.sui", ResourceFile("<Defaults Id='X' MinWidth='1'/>"
                                    "<Defaults Id='Y' MinHeight='2'/>"
                                    "<Defaults Id='Both' Base=' X , Y '/>"
                                    "<Defaults Id='Loop1' Base='Loop2' MinWidth='5'/>"
                                    "<Defaults Id='Loop2' Base='Loop1' MinHeight='6'/>"
                                    "<Defaults Id='Self' Base='Self,X'/>"));
    SUIBaseElement* root =
        Load("Page.sui", Document("VerticalPanel", "", "<Text.Both/><Text.Loop1/><Text.Loop2/><Text.Self/>"));
    ASSERT_NE(root, nullptr);
    // Both takes MinWidth 1 from X and MinHeight 2 from Y.
    EXPECT_EQ(Child(root, 0)->intValueForProperty(u"MinWidth"), 1);
    EXPECT_EQ(Child(root, 0)->intValueForProperty(u"MinHeight"), 2);
    // Loop1 has only MinWidth of its own; MinHeight 6 comes from Loop2 across the cycle, and the
    // lookup still ends.
    EXPECT_EQ(Child(root, 1)->intValueForProperty(u"MinHeight"), 6);
    EXPECT_EQ(Child(root, 2)->intValueForProperty(u"MinWidth"), 5);
    // Self reaching itself does not stop the walk on to X.
    EXPECT_EQ(Child(root, 3)->intValueForProperty(u"MinWidth"), 1);
}

// Every set a lookup can reach from `set`, by name: the objects standing for each id.
void CollectSets(SUIDefaults* set, std::map<std::u16string, std::set<SUIDefaults*>>& byName, std::set<SUIDefaults*>& seen) {
    // A set already visited returns at once, because insert's second is false for a repeat; this
    // ends the walk on cyclic base lists.
    if (!seen.insert(set).second) return;
    // Only sets holding values are counted by name, so a set with no properties of its own is not
    // counted.
    if (!set->Properties().empty()) byName[set->name()].insert(set);
    for (const SUIRef<SUIDefaults>& base : set->BaseDefaults()) CollectSets(base.get(), byName, seen);
}

TEST_F(MacMarkupReader, BaseListsThatReachEveryOtherIdBuildEachIdOnce) {
    // Each of six entries lists all the others: every id's values are reachable from every other,
    // through one set per id however many paths lead to it.
    std::string entries;
    // Each entry Di gets MinWidth i + 1 and a Base list of every other id. For example, D0 has
    // Base='D1,D2,D3,D4,D5' and MinWidth='1', and only D3 also has MinHeight='40'.
    constexpr int kIds = 6;
    for (int i = 0; i < kIds; ++i) {
        std::string bases;
        for (int j = 0; j < kIds; ++j)
            if (j != i) bases += (bases.empty() ? "" : ",") + std::string("D") + std::to_string(j);
        entries += "<Defaults Id='D" + std::to_string(i) + "' Base='" + bases + "' MinWidth='" + std::to_string(i + 1) +
                   "' " + (i == 3 ? "MinHeight='40'" : "") + "/>";
    }
    host.resourceFiles = {PathOf("Theme.sui")};
    Place("Theme.sui", ResourceFile(entries));
    SUIBaseElement* root = Load("Page.sui", Document("VerticalPanel", "", "<Text.D0/><Text.D5/><Text.D3/>"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Child(root, 0)->intValueForProperty(u"MinWidth"), 1) << "the own value first";
    EXPECT_EQ(Child(root, 0)->intValueForProperty(u"MinHeight"), 40) << "reached through the bases";
    EXPECT_EQ(Child(root, 1)->intValueForProperty(u"MinHeight"), 40);
    // D3's own MinWidth is 3 + 1 = 4, ahead of any base's.
    EXPECT_EQ(Child(root, 2)->intValueForProperty(u"MinWidth"), 4);

    std::map<std::u16string, std::set<SUIDefaults*>> byName;
    std::set<SUIDefaults*> seenSets;
    // One seen set is shared across the three elements, so a set reached from more than one of
    // them is walked once.
    for (int i = 0; i < 3; ++i) CollectSets(Child(root, i)->propertyDefaults(), byName, seenSets);
    for (int i = 0; i < kIds; ++i) {
        // Builds "D0" to "D5" by adding i to '0', which holds only for single-digit counts such as
        // kIds = 6.
        std::u16string id = u"D" + std::u16string(1, static_cast<char16_t>(u'0' + i));
        EXPECT_EQ(byName[id].size(), 1u) << "one set of D" << i << "'s values";
    }
    // Two lookups of one id return the same pointer.
    EXPECT_EQ(parser->resources()->defaultsForId(u"D2"), parser->resources()->defaultsForId(u"D2")) << "built once, kept";
}

TEST_F(MacMarkupReader, TheLaterResourceFileWinsForOneId) {
    // The order of the host's list decides the winner: Two.sui is read after One.sui.
    host.resourceFiles = {PathOf("One.sui"), PathOf("Two.sui")};
    Place("One.sui", ResourceFile("<Defaults Id='D' MinWidth='1'/><Color Id='Brand' Color='#102030'/>"));
    Place("Two.sui", ResourceFile("<Defaults Id='D' MinWidth='2'/>"));
    SUIBaseElement* root = Load("Page.sui", Document("Text.D", " TextColor='Brand'", ""));
    ASSERT_NE(root, nullptr);
    // Two.sui's entry for D wins MinWidth, yet Brand, given only in One.sui, is still found: a
    // later file overrides just the ids it repeats.
    EXPECT_EQ(root->intValueForProperty(u"MinWidth"), 2);
    // The expected colour is the markup's #102030, channel by channel, over 255.
    EXPECT_TRUE(root->valueForProperty(u"TextColor")->isEqual(NSColor::colorWithCalibratedRed(0x10 / 255.0, 0x20 / 255.0, 0x30 / 255.0, 1)));
    // Asking the resources directly, by property and id, gives the same winner.
    EXPECT_TRUE(parser->resources()->valueForProperty(Text(u"MinWidth"), Text(u"D"))->isEqual(NSNumber::numberWithInt(2)));
}

TEST_F(MacMarkupReader, ResourcesDeclaredInMarkupServeTheElementAndItsDescendants) {
    host.resourceFiles = {PathOf("Theme.sui")};
    Place("Theme.sui", ResourceFile("<Defaults Id='Heading' MinWidth='1'/><Color Id='Brand' Color='Red'/>"));
    // Declarations inside the root override the file's Heading and Brand for the root and
    // everything under it, including the nested panel's Text.
    SUIBaseElement* root = Load("Page.sui", Document("VerticalPanel", "",
                                                     "<r:Defaults Id='Heading' MinWidth='7'/>"
                                                     "<r:Color Id='Brand' Color='#00FF00'/>"
                                                     "<r:String Id='Title' Text='Welcome'/>"
                                                     "<r:Bitmap Id='Logo' Base64Data='iVBORw0K'/>"
                                                     "<Text.Heading TextColor='Brand'/>"
                                                     "<HorizontalPanel><Text.Heading/></HorizontalPanel>"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Child(root, 0)->intValueForProperty(u"MinWidth"), 7);
    EXPECT_TRUE(Child(root, 0)->valueForProperty(u"TextColor")->isEqual(NSColor::colorWithCalibratedRed(0, 1, 0, 1)));
    SUIBaseElement* inner = Child(Child(root, 1), 0);
    EXPECT_EQ(inner->intValueForProperty(u"MinWidth"), 7);
    // Markup resources are found by kind and id from a descendant of the element that declares
    // them.
    EXPECT_TRUE(inner->FindMarkupResource(u"String", u"Title")->isEqual(Text(u"Welcome")));
    auto* logo = SUIAs<NSDictionary>(inner->FindMarkupResource(u"Bitmap", u"Logo"));
    ASSERT_NE(logo, nullptr) << "a bitmap is kept for the images that name it";
    EXPECT_TRUE(logo->objectForKey(Text(u"Base64Data"))->isEqual(Text(u"iVBORw0K")));
    // A bitmap is kept as a dictionary of its attributes, without its Id.
    EXPECT_EQ(logo->objectForKey(Text(u"Id")), nullptr);

    // Outside the declaring element the resource files' value holds.
    SUIBaseElement* other = Load("Other.sui", Document("Text.Heading", "", ""));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->intValueForProperty(u"MinWidth"), 1);
}

TEST_F(MacMarkupReader, PropertiesAreSeenByTheElementsAndDescendantsBindings) {
    host.names[u"Product"] = SUIRef<NSObject>(Text(u"from the host"));
    // The property declared in the root is seen by the root's own Id binding and by its child's
    // Text binding, ahead of the host's value for the same name.
    SUIBaseElement* root = Load("Page.sui", Document("VerticalPanel", " Id='~Product'",
                                                     "<e:Property Name='Product' StringValue='Corvane'/>"
                                                     "<e:Property Name='Step' NumberValue='2'/>"
                                                     "<Text Text=\"~Concat(Product, ' ', Step + 1)\"/>"));
    ASSERT_NE(root, nullptr);
    // Step + 1 evaluates to 3, joined after Product and a space.
    EXPECT_EQ(Child(root, 0)->text(), u"Corvane 3");
    EXPECT_EQ(root->elementId(), u"Corvane");
    SUIBaseElement* other = Load("Other.sui", Document("Text", " Text='~Product'", ""));
    ASSERT_NE(other, nullptr);
    // No property is declared in this document, so the name is answered by the host's table.
    EXPECT_EQ(other->text(), u"from the host");
}

TEST_F(MacMarkupReader, ADefaultsBindingBindsInTheElementItAppliesTo) {
    // The binding is stored in the Defaults entry but evaluated in each element it applies to, so
    // each Text.Status sees its own Name property.
    SUIBaseElement* root = Load("Page.sui", Document("VerticalPanel", "",
                                                     "<r:Defaults Id='Status' Text='~Concat(Name, \"!\")'/>"
                                                     "<Text.Status><e:Property Name='Name' StringValue='one'/></Text.Status>"
                                                     "<Text.Status><e:Property Name='Name' StringValue='two'/></Text.Status>"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Child(root, 0)->text(), u"one!");
    EXPECT_EQ(Child(root, 1)->text(), u"two!");
}

TEST_F(MacMarkupReader, IncludesArePlacedWhereTheyStand) {
    Place("parts/Header.sui", "<?Sui Version=\"1\"?>\n<Text Id='Header'>Welcome</Text>");
    // The included name is resolved under the host's folder, where Place put it, and its root is
    // placed between Before and After.
    SUIBaseElement* root = Load("Page.sui", Document("VerticalPanel", "",
                                                     "<Text Id='Before'/><?Sui-Include ResourceId=\"parts/Header.sui\"?>"
                                                     "<Text Id='After'/>"));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(Child(root, 1)->elementId(), u"Header");
    EXPECT_EQ(Child(root, 1)->text(), u"Welcome");
    EXPECT_TRUE(seen.problems.empty());
}

TEST_F(MacMarkupReader, ATipIsHeldByItsParentAndTextsGoThroughTheLocalizerAtTheirEndTags) {
    Upper upper;
    Place("Page.sui", Document("Button", "", "<ToolTip><Text>tip</Text></ToolTip><Text>next</Text>"));
    // Load is not used because the localizer must be set on the parser before loadFile reads the
    // document.
    parser = SUIRef<SUIParserImp>::Adopt(SUIParserImp::MakeWithHost(&host));
    parser->setLocalizer(&upper);
    CFURLRef url = MakeFileUrl(PathOf("Page.sui"));
    auto* root = static_cast<SUIBaseElement*>(parser->loadFile(url));
    CFRelease(url);
    ASSERT_NE(root, nullptr);
    // The tooltip is held by the button and is not counted among its children.
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(Child(root, 0)->text(), u"NEXT");
    ASSERT_NE(root->toolTip(), nullptr);
    EXPECT_EQ(Child(root->toolTip(), 0)->text(), u"TIP");
    // Calls arrive in end-tag order: "tip" for the first Text, an empty text for the ToolTip,
    // "next" for the second Text, and an empty text for the Button.
    EXPECT_EQ(upper.seen, (std::vector<std::u16string>{u"tip", u"", u"next", u""}));
}

// What an element shows is translated, wherever its text was given: its content, its "Text"
// attribute, the attribute its parent stood it for; a bound text keeps following its binding.
TEST_F(MacMarkupReader, TheTranslationIsTheTextAnElementShows) {
    host.names[u"Name"] = SUIRef<NSObject>(Text(u"bound value"));
    Upper upper;
    Place("Page.sui", Document("VerticalPanel", "",
                               "<Text Id='content'>plain</Text><Text Id='attribute' Text='hello'/>"
                               "<HyperLink Id='link' Text='next'/><Text Id='bound' Text='~Name'/>"));
    parser = SUIRef<SUIParserImp>::Adopt(SUIParserImp::MakeWithHost(&host));
    parser->setLocalizer(&upper);
    CFURLRef url = MakeFileUrl(PathOf("Page.sui"));
    auto* root = static_cast<SUIBaseElement*>(parser->loadFile(url));
    CFRelease(url);
    ASSERT_NE(root, nullptr);
    // Reads the Text property converted to UTF-8 for comparison.
    auto shown = [&](const char16_t* id) { return SUIUtf8(root->findElementWithId(id)->stringValueForProperty(u"Text").c_str()); };
    EXPECT_EQ(root->findElementWithId(u"content")->text(), u"PLAIN");
    EXPECT_EQ(shown(u"attribute"), "HELLO");
    // The link's Text attribute becomes a Text child, and the translation lands on that child.
    ASSERT_EQ(root->findElementWithId(u"link")->childCount(), 1);  // its text stands as a Text child
    EXPECT_EQ(SUIUtf8(root->findElementWithId(u"link")->childAtIndex(0)->stringValueForProperty(u"Text").c_str()), "NEXT");
    EXPECT_EQ(shown(u"bound"), "bound value");
    // A changed host value reaches the element only when its bindings are checked again, and the
    // bound result is not translated.
    host.names[u"Name"] = SUIRef<NSObject>(Text(u"another value"));
    static_cast<SUIBaseElement*>(root->findElementWithId(u"bound"))->validateLoadedBindings();
    EXPECT_EQ(shown(u"bound"), "another value");
    EXPECT_TRUE(seen.problems.empty());
}

TEST_F(MacMarkupReader, AnElementsTextThatStandsForAChildBecomesThatChildFirst) {
    host.names[u"LinkText"] = SUIRef<NSObject>(Text(u"bound"));
    SUIBaseElement* root = Load("Page.sui", Document("VerticalPanel", "",
        "<HyperLink Id='attribute' Text='Open the page'/>"
        "<HyperLink Id='content'>Read<Space/>more</HyperLink>"
        "<HyperLink Id='bound' Text='~LinkText'/>"
        "<CheckBox Id='check' Text='I agree'/>"
        "<RichText Id='rich' Text='plain'><RichTextRange Text='second'/>after</RichText>"));
    ASSERT_NE(root, nullptr);
    // Each case lists the children as "name: text" in order.
    struct Case {
        const char16_t* id;
        std::vector<std::u16string> children;  // element name: text
    } cases[] = {
        {u"attribute", {u"Text: Open the page"}},
        {u"content", {u"Text: Read more"}},
        {u"bound", {u"Text: bound"}},
        {u"check", {u"Text: I agree"}},
        {u"rich", {u"RichTextRange: plain", u"RichTextRange: second", u"RichTextRange: after"}},  // made first
    };
    for (const Case& c : cases) {
        auto* element = static_cast<SUIBaseElement*>(root->findElementWithId(c.id));
        ASSERT_NE(element, nullptr) << SUIUtf8(c.id);
        std::vector<std::u16string> children;
        for (SUIElement* child : element->children()) children.push_back(std::u16string(child->elementName()) + u": " + child->text());
        EXPECT_EQ(children, c.children) << SUIUtf8(c.id);
        // The text moved to a child, so the element keeps no Text in its defaults and no text
        // content of its own.
        EXPECT_EQ(element->propertyDefaults()->objectForKey(u"Text"), nullptr) << SUIUtf8(c.id) << " keeps no Text of its own";
        EXPECT_TRUE(element->TextContent().empty()) << SUIUtf8(c.id);
    }
    EXPECT_TRUE(seen.problems.empty()) << seen.problems.front();

    // Laid out, every link shows its text: none is left without one.
    root->updateLayoutAll();
    for (const char16_t* id : {u"attribute", u"content", u"bound"}) {
        auto* link = static_cast<SUIBaseElement*>(root->findElementWithId(id));
        EXPECT_GT(link->elementSize().width, 0) << SUIUtf8(id);
        EXPECT_GT(link->elementSize().height, 0) << SUIUtf8(id);
    }
    // (The check box asks this host in vain for its pictures.)
    EXPECT_EQ(std::count(handler->failures.begin(), handler->failures.end(), "Hyperlink should have text child"), 0);
}

TEST_F(MacMarkupReader, CreatedElementsHaveTheirClassDefaultsAndNoAttributes) {
    // Make builds elements through the parser without any markup, so no id or children are set.
    SUIBaseElement* button = Make(u"Button");
    EXPECT_EQ(button->elementId(), u"");
    EXPECT_EQ(button->host(), &host);
    EXPECT_EQ(button->childCount(), 0);
    // An unknown name gives a ColoredBlock.
    EXPECT_EQ(std::u16string(Make(u"Unknown")->elementName()), u"ColoredBlock");
}

TEST_F(MacMarkupReader, WhatCannotBeUsedIsLeftOutWithOneLoggedLineAndTheRestKept) {
    // Each case loads a root holding one child that has a flaw, and checks that the child exists
    // and keeps its good MinWidth of 3.
    struct Case {
        const char* element;
        const char* logged;  // "" when nothing is worth a line
    } cases[] = {
        {"<Text..Heading MinWidth='3'/>", "Missing defaults specifier between '.' characters. (Text..Heading)"},
        {"<Text.Heading. MinWidth='3'/>", "Missing defaults specifier after '.' character. (Text.Heading.)"},
        {"<Text Colour='blue' MinWidth='3'/>", ""},
        {"<Text Visible='maybe' MinWidth='3'/>", "'maybe' is not a valid value for the 'Visible' property. (Text)"},
        {"<Text Visible='~Shown +' MinWidth='3'/>",
         "Invalid binding expression for the 'Visible' property (Unexpected token.). (Text)"},
    };
    for (const Case& c : cases) {
        seen.problems.clear();
        SUIBaseElement* root = Load("Page.sui", Document("VerticalPanel", "",
                                                         std::string("<r:Defaults Id='Heading' MinHeight='5'/>") + c.element));
        ASSERT_NE(root, nullptr) << c.element;
        ASSERT_EQ(root->childCount(), 1) << c.element;
        SUIBaseElement* text = Child(root, 0);
        EXPECT_EQ(text->intValueForProperty(u"MinWidth"), 3) << c.element;
        EXPECT_TRUE(text->boolValueForProperty(u"Visible")) << c.element;
        // In Text..Heading and Text.Heading. only the empty id is skipped; Heading still gives
        // MinHeight 5.
        if (std::string(c.element).find("Heading") != std::string::npos)
            EXPECT_EQ(text->intValueForProperty(u"MinHeight"), 5) << c.element << ": only the empty id is skipped";
        if (std::string(c.element).find("Colour") != std::string::npos)
            EXPECT_EQ(text->stringValueForProperty(u"Colour"), u"blue") << "an unlisted property keeps its text";
        if (*c.logged) {
            ASSERT_EQ(seen.problems.size(), 1u) << c.element;
            EXPECT_EQ(seen.problems[0].substr(seen.problems[0].find(": ", seen.problems[0].find("character")) + 2), c.logged);
        } else {
            // front() runs only when the expectation fails, that is when problems has an entry.
            EXPECT_TRUE(seen.problems.empty()) << c.element << ": " << seen.problems.front();
        }
    }
    EXPECT_TRUE(handler->failures.empty());
}

TEST_F(MacMarkupReader, DocumentsThatCannotBeReadGiveNothing) {
    // The Text tag is never closed, so the reader gives no root and logs one line that starts with
    // the file name and a position.
    EXPECT_EQ(Load("Bad.sui", "<VerticalPanel><Text></VerticalPanel>"), nullptr);
    ASSERT_EQ(seen.problems.size(), 1u);
    EXPECT_EQ(seen.problems[0].rfind("Bad.sui: Line 1, character ", 0), 0u) << seen.problems[0];

    std::string deep;
    // 300 nested panels, correctly closed, still give no root.
    for (int i = 0; i < 300; ++i) deep += "<VerticalPanel>";
    for (int i = 0; i < 300; ++i) deep += "</VerticalPanel>";
    EXPECT_EQ(Load("Deep.sui", deep), nullptr);
    EXPECT_EQ(Load("Empty.sui", ""), nullptr);

    // Missing.sui is never placed, so loadFile gets a URL for a file that does not exist and
    // returns null.
    parser = SUIRef<SUIParserImp>::Adopt(SUIParserImp::MakeWithHost(&host));
    CFURLRef url = MakeFileUrl(PathOf("Missing.sui"));
    EXPECT_EQ(parser->loadFile(url), nullptr);
    CFRelease(url);
    // None of these unreadable documents raises an assertion failure.
    EXPECT_TRUE(handler->failures.empty());
}

TEST_F(MacMarkupReader, AnUnreadableResourceFileIsReportedAndLeftOut) {
    // The first path is never placed, yet the file after it is still read, so D's MinWidth of 4
    // applies.
    host.resourceFiles = {PathOf("Missing.sui"), PathOf("Theme.sui")};
    Place("Theme.sui", ResourceFile("<Defaults Id='D' MinWidth='4'/>"));
    SUIBaseElement* root = Load("Page.sui", Document("Text.D", "", ""));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->intValueForProperty(u"MinWidth"), 4);
    // The unreadable resource file gives exactly one assertion failure, with this text.
    EXPECT_EQ(handler->failures, std::vector<std::string>{"Error parsing resource file: the file cannot be read"});
}

}  // namespace
}  // namespace suimactest
