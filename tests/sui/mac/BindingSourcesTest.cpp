// Bindings under a host that counts the changes of its names (as the wizard does): a layout pass
// and a read evaluate a binding again only after a change of something it reads (a name the host
// answers, a value an element provides, where its names resolve, the clock), and find every such
// change; under a host that does not count, every read and every pass evaluates it.
#include "tests/sui/mac/MacSuiTest.h"

#include <functional>

#include "host/mac/CFRunLoop.h"
#include "sui/mac/lib/util/SUIBindingSources.h"

namespace suimactest {
namespace {

class CountingHost : public TestHost {
public:
    bool countsBindingValueChanges() const override { return true; }
    // A name's new value, told as the wizard tells its global properties' changes.
    void Set(const char16_t* name, const char16_t* text) {
        names[name] = SUIRef<NSObject>(Text(text));
        SUIBindingSources::NameChanged(name);
    }
};

constexpr const char* kBindingSourcesPage =
    "<VerticalPanel Id='outer'><VerticalPanel Id='inner'>"
    "<Text Id='named' Text=\"~Concat(Name, '/', Mark)\"/>"
    "<Text Id='clock' Text=\"~Concat(Name, ' at ', CurrentIso8601DateTime())\"/>"
    "</VerticalPanel></VerticalPanel>";

class MacBindingSources : public MacSuiTest {
protected:
    SUIBaseElement* LoadWith(TestHost& with, const char* markup = kBindingSourcesPage) {
        Place("Page.sui", markup);
        parser = SUIRef<SUIParserImp>::Adopt(SUIParserImp::MakeWithHost(&with));
        CFURLRef url = MakeFileUrl(PathOf("Page.sui"));
        auto* root = static_cast<SUIBaseElement*>(parser->loadFile(url));
        CFRelease(url);
        return root;
    }
    static SUIBaseElement* Child(SUIBaseElement* root, const char16_t* id) {
        return static_cast<SUIBaseElement*>(root->findElementWithId(id));
    }
};

TEST_F(MacBindingSources, APassFindsEveryChangeOfWhatABindingReads) {
    machine->clock().UseManual();
    machine->clock().SetUtcFileTime(129803418002500000ULL);  // 2012-05-01 10:30:00.250 UTC
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);      // the thread's run loop lives on
    CountingHost counting;
    counting.Set(u"Name", u"one");
    SUIBaseElement* root = LoadWith(counting);
    ASSERT_NE(root, nullptr);
    SUIBaseElement* named = Child(root, u"named");
    SUIBaseElement* clock = Child(root, u"clock");
    ASSERT_TRUE(named && clock);
    Child(root, u"inner")->setValueForBinding(Text(u"x"), u"Mark");
    EXPECT_EQ(named->text(), u"one/x");
    EXPECT_EQ(clock->text(), u"one at 2012-05-01T10:30:00");
    CountingHost other;
    other.Set(u"Name", u"three");
    const struct {
        const char* what;
        std::function<void()> change;
        const char16_t* named;  // the texts after the pass; null: as they were, and no change found
        const char16_t* clock;
    } cases[] = {
        {"the host's value of a name", [&] { counting.Set(u"Name", u"two"); }, u"two/x", u"two at 2012-05-01T10:30:00"},
        {"the same value told again", [&] { counting.Set(u"Name", u"two"); }, nullptr, nullptr},
        {"a name the bindings do not read", [&] { counting.Set(u"Other", u"two"); }, nullptr, nullptr},
        {"a value a parent provides", [&] { Child(root, u"inner")->setValueForBinding(Text(u"y"), u"Mark"); }, u"two/y",
         nullptr},
        {"a value the top provides under the parent's",
         [&] { root->setValueForBinding(Text(u"z"), u"Mark"); }, nullptr, nullptr},
        {"the parent's value taken away", [&] { Child(root, u"inner")->setValueForBinding(nullptr, u"Mark"); }, u"two/z",
         nullptr},
        {"the same text provided again", [&] { root->setValueForBinding(Text(u"z"), u"Mark"); }, nullptr, nullptr},
        {"the clock's next second",
         [&] {
             machine->clock().Advance(750);
             CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
         },
         nullptr, u"two at 2012-05-01T10:30:01"},
        {"another host at the top", [&] { root->setHost(&other); }, u"three/z", u"three at 2012-05-01T10:30:01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t namedBefore = named->LastChangeSerial(), clockBefore = clock->LastChangeSerial();
        const std::u16string namedWas = named->text(), clockWas = clock->text();
        c.change();
        root->validateLoadedBindingsInTree();
        EXPECT_EQ(named->LastChangeSerial() != namedBefore, c.named != nullptr);
        EXPECT_EQ(clock->LastChangeSerial() != clockBefore, c.clock != nullptr);
        EXPECT_EQ(named->text(), c.named ? c.named : namedWas);
        EXPECT_EQ(clock->text(), c.clock ? c.clock : clockWas);
    }
}

TEST_F(MacBindingSources, AWalkThatFoundNothingIsSkippedOnlyWhileNothingItWouldLookAtChanged) {
    CountingHost counting;
    counting.Set(u"Name", u"one");
    SUIBaseElement* root = LoadWith(counting,
                                    "<VerticalPanel><VerticalPanel Id='folded' Collapsed='true'><Text Id='inside' Text='~Name'/>"
                                    "</VerticalPanel><Text Id='open'/></VerticalPanel>");
    ASSERT_NE(root, nullptr);
    SUIBaseElement* folded = Child(root, u"folded");
    SUIBaseElement* inside = Child(root, u"inside");
    SUIBaseElement* open = Child(root, u"open");
    ASSERT_TRUE(folded && inside && open);
    EXPECT_EQ(inside->text(), u"one");
    root->validateLoadedBindingsInTree();
    // The walk stops at the collapsed panel: its text's name changes unseen...
    counting.Set(u"Name", u"two");
    root->validateLoadedBindingsInTree();
    const uint64_t before = inside->LastChangeSerial();
    root->validateLoadedBindingsInTree();
    EXPECT_EQ(inside->LastChangeSerial(), before);
    // ...until the panel is expanded: the next walk goes there, though no name changed since.
    folded->setValueForProperty(u"false", u"Collapsed");
    root->validateLoadedBindingsInTree();
    EXPECT_NE(inside->LastChangeSerial(), before);
    EXPECT_EQ(inside->text(), u"two");

    // A binding loaded and not read yet counts as changed at the next walk, though no name changed.
    open->setValueForProperty(u"~Name", u"ToolTipText");
    root->validateLoadedBindingsInTree();
    ASSERT_NE(open->loadedPropertyWithName(u"ToolTipText"), nullptr);
    const uint64_t loaded = open->LastChangeSerial();
    root->validateLoadedBindingsInTree();
    EXPECT_NE(open->LastChangeSerial(), loaded);
    EXPECT_EQ(open->LastChangedProperty(), u"ToolTipText");
}

TEST_F(MacBindingSources, OnlyAHostThatCountsItsChangesSparesTheEvaluations) {
    // Each evaluation asks the host for the names no element provides.
    CountingHost counting;
    counting.Set(u"Name", u"one");
    SUIBaseElement* root = LoadWith(counting);
    ASSERT_NE(root, nullptr);
    SUIBaseElement* named = Child(root, u"named");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->text(), u"one/undefined");
    const size_t asked = counting.asked.size();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(named->text(), u"one/undefined");
        root->validateLoadedBindingsInTree();
    }
    counting.Set(u"Other", u"two");
    root->validateLoadedBindingsInTree();
    EXPECT_EQ(counting.asked.size(), asked) << "nothing the bindings read changed";
    counting.Set(u"Name", u"two");
    root->validateLoadedBindingsInTree();
    EXPECT_GT(counting.asked.size(), asked);
    EXPECT_EQ(named->text(), u"two/undefined");

    // The test's own host does not count: a value it changes without a word is found all the same.
    host.names[u"Name"] = SUIRef<NSObject>(Text(u"one"));
    SUIBaseElement* quiet = LoadWith(host);
    ASSERT_NE(quiet, nullptr);
    SUIBaseElement* quietNamed = Child(quiet, u"named");
    ASSERT_NE(quietNamed, nullptr);
    EXPECT_EQ(quietNamed->text(), u"one/undefined");
    const size_t quietAsked = host.asked.size();
    EXPECT_EQ(quietNamed->text(), u"one/undefined");
    EXPECT_GT(host.asked.size(), quietAsked) << "every read evaluates";
    host.names[u"Name"] = SUIRef<NSObject>(Text(u"two"));
    const uint64_t before = quietNamed->LastChangeSerial();
    quiet->validateLoadedBindingsInTree();
    EXPECT_NE(quietNamed->LastChangeSerial(), before);
    EXPECT_EQ(quietNamed->text(), u"two/undefined");
}

}  // namespace
}  // namespace suimactest
