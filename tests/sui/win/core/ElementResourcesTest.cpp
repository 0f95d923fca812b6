// Element resources: sealing, scopes with replacement, lookups from an element up to the global
// scope, the conveniences and the application of Defaults resources.
#include "sui/win/core/ElementResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sui/win/core/Element.h"
#include "sui/win/core/FrameworkChanges.h"
#include "sui/win/core/Panels.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace {

using suitest::U16Text;
using ElementResourcesTest = suitest::FrameworkTest;

// Builds a string resource with the given Id and Text, failing the test if either setter returns
// nonzero; the raw pointer is meant for a scope, which deletes a resource it replaces.
StringElementResource* MakeString(const char16_t* id, const char16_t* text) {
    auto* r = new StringElementResource;
    EXPECT_EQ(r->SetProperty(u"Id", id), 0);
    EXPECT_EQ(r->SetProperty(u"Text", text), 0);
    return r;
}

// Same for Defaults: the Id first, then each name and value pair as a property, with the property
// name in the failure message.
DefaultsElementResource* MakeDefaults(const char16_t* id, std::vector<std::pair<const char16_t*, const char16_t*>> pairs) {
    auto* r = new DefaultsElementResource;
    EXPECT_EQ(r->SetProperty(u"Id", id), 0);
    for (auto& [name, value] : pairs) EXPECT_EQ(r->SetProperty(name, value), 0) << suitest::Utf8(name);
    return r;
}

// An Id is trimmed and set once (a second try returns 5), an unknown name returns 3, and once a
// scope has taken the resource every setter returns 10 and leaves the value as it was.
TEST_F(ElementResourcesTest, PropertiesSealOnceAdded) {
    auto* text = new StringElementResource;
    EXPECT_EQ(text->SetProperty(u"Id", u"  Title \n"), 0);
    EXPECT_EQ(std::u16string(text->GetId()), u"Title") << "trimmed";
    EXPECT_EQ(text->SetProperty(u"Id", u"Other"), 5);
    EXPECT_EQ(text->SetProperty(u"Text", u"Hello"), 0);
    EXPECT_EQ(text->SetProperty(u"Colour", u"x"), 3);
    ResourceScope scope;
    ASSERT_TRUE(scope.Add(text));
    EXPECT_TRUE(text->IsAdded());
    EXPECT_EQ(text->SetProperty(u"Text", u"Changed"), 10);
    SuiString value;
    ASSERT_TRUE(text->GetProperty(u"Text", value));
    EXPECT_EQ(U16Text(value), u"Hello");
    ASSERT_TRUE(text->GetProperty(u"Id", value));
    EXPECT_EQ(U16Text(value), u"Title");

    auto* bitmap = new BitmapElementResource;
    EXPECT_EQ(bitmap->SetProperty(u"ResourceId", u"Logo.png"), 0);
    // ResourceId cannot be read back; the name it sets is visible only through GetBitmap.
    EXPECT_FALSE(bitmap->GetProperty(u"ResourceId", value)) << "write-only";
    EXPECT_EQ(std::u16string(bitmap->GetBitmap().GetName()), u"Logo.png");
    ASSERT_TRUE(scope.Add(bitmap));
    EXPECT_EQ(bitmap->SetProperty(u"ResourceId", u"Other.png"), 10);
    // Base64Data is sealed too, so the bitmap keeps the name ResourceId gave it.
    EXPECT_EQ(bitmap->SetProperty(u"Base64Data", u"AAAA"), 10);
    EXPECT_EQ(std::u16string(bitmap->GetBitmap().GetName()), u"Logo.png");
}

// Four characters give three bytes ("TWFu"), one pad gives two ("TWE=") and two pads give one
// ("TQ=="); whitespace inside is skipped, so the second case yields the same bytes as the first,
// and a lone character or text outside the alphabet yields nothing.
TEST_F(ElementResourcesTest, Base64DataSkipsWhatIsNotBase64) {
    struct Case {
        const char16_t* text;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {u"iVBORw0KGgo=", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
        {u"iVBO\r\n Rw0K\tGgo=", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
        {u"TWFu", {'M', 'a', 'n'}},
        {u"TWE=", {'M', 'a'}},
        {u"TQ==", {'M'}},
        {u"T", {}},
        {u"!!!", {}},
        {u"", {}},
    };
    // A new bitmap per case keeps bytes from the previous case out, and the trace names the input
    // that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(suitest::Utf8(c.text));
        BitmapElementResource bitmap;
        // Undecodable input is not an error: the setter still returns 0 and leaves the data empty.
        EXPECT_EQ(bitmap.SetProperty(u"Base64Data", c.text), 0);
        const BitmapRef& ref = bitmap.GetBitmap();
        std::vector<uint8_t> got(ref.GetData(), ref.GetData() + ref.GetDataSize());
        EXPECT_EQ(got, c.bytes);
        // IsEmpty follows the decoded byte count, so an empty result reads as no bitmap.
        EXPECT_EQ(ref.IsEmpty(), c.bytes.empty());
    }
}

// A scope keys resources by kind and id together, with ids compared case-sensitively; only an
// entry with both equal is replaced.
TEST_F(ElementResourcesTest, AScopeReplacesTheSameKindAndIdOnly) {
    ResourceScope scope;
    auto* first = MakeString(u"Title", u"first");
    ASSERT_TRUE(scope.Add(first));
    auto* bitmap = new BitmapElementResource;
    // Same id as `first` but a bitmap, so it sits beside the string instead of replacing it.
    bitmap->SetProperty(u"Id", u"Title");
    ASSERT_TRUE(scope.Add(bitmap));
    auto* second = MakeString(u"Title", u"second");
    ASSERT_TRUE(scope.Add(second));  // deletes `first` (ASan would see a use after this)
    // "title" differs from "Title" only in case, and still counts as a new entry.
    ASSERT_TRUE(scope.Add(MakeString(u"title", u"other case")));
    // Three entries: the bitmap "Title", `second` in place of `first`, and the string "title".
    EXPECT_EQ(scope.GetCount(), 3);
    EXPECT_EQ(scope.Find(u"Title", ElementResource::kString), second);
    EXPECT_EQ(scope.Find(u"Title", ElementResource::kBitmap), bitmap);
    // An empty or null id finds nothing, and so does a kind the scope holds no entry of.
    EXPECT_EQ(scope.Find(u"", ElementResource::kString), nullptr);
    EXPECT_EQ(scope.Find(nullptr, ElementResource::kString), nullptr);
    EXPECT_EQ(scope.Find(u"Title", ElementResource::kDefaults), nullptr);
    // A null resource is reported as added rather than refused.
    EXPECT_TRUE(scope.Add(nullptr));
}

// Root holds panel and outside, panel holds inside; a lookup walks parents to the root and then
// the global scope, so inside sees panel's "Title" while outside, with no scope on its path, sees
// the global one.
TEST_F(ElementResourcesTest, LookupsGoUpToTheGlobalScope) {
    MultiChildPanel root;
    auto* panel = new MultiChildPanel;
    auto* inside = new Element;
    auto* outside = new Element;
    ASSERT_EQ(root.AddChild(panel), 0);
    ASSERT_EQ(root.AddChild(outside), 0);
    ASSERT_EQ(panel->AddChild(inside), 0);

    // Counts Settings changes so the next check can show that one global add raises exactly one.
    int changes = GetFrameworkChangeCount(FrameworkChange::Settings);
    ASSERT_TRUE(AddGlobalStringResource(u"Title", u"global"));
    EXPECT_EQ(GetFrameworkChangeCount(FrameworkChange::Settings), changes + 1);
    ASSERT_TRUE(panel->AddStringResource(u"Title", u"panel"));
    EXPECT_EQ(std::u16string(inside->FindStringResource(u"Title")), u"panel");
    EXPECT_EQ(std::u16string(outside->FindStringResource(u"Title")), u"global");
    // An id found nowhere gives an empty string, not null, so it converts directly.
    EXPECT_EQ(std::u16string(panel->FindStringResource(u"Missing")), u"");
    EXPECT_EQ(std::u16string(FindGlobalStringResource(u"Title")), u"global");

    ASSERT_TRUE(AddGlobalBitmapResource(u"Logo", u"logo.png"));
    ASSERT_NE(inside->FindBitmapResource(u"Logo"), nullptr);
    EXPECT_EQ(std::u16string(inside->FindBitmapResource(u"Logo")->GetName()), u"logo.png");
    // Element and global lookups return the same bitmap reference.
    EXPECT_EQ(FindGlobalBitmapResource(u"Logo"), inside->FindBitmapResource(u"Logo"));
    // The "Title" string does not satisfy a bitmap lookup, and no bitmap of that id exists further
    // up either.
    EXPECT_EQ(inside->FindBitmapResource(u"Title"), nullptr) << "kinds do not hide each other";

    // The conveniences refuse empty ids and identifiers.
    EXPECT_FALSE(AddGlobalStringResource(u"", u"x"));
    // An empty file name is refused as well as an empty id.
    EXPECT_FALSE(AddGlobalBitmapResource(u"Empty", u""));
    EXPECT_FALSE(panel->AddBitmapResource(u"", u"x.png"));
    EXPECT_EQ(FindGlobalBitmapResource(u"Empty"), nullptr);
    // Two entries: the global "Title" string and "Logo" bitmap; none of the refused adds left
    // anything behind.
    EXPECT_EQ(GetGlobalResourceScope()->GetCount(), 2);
}

// Uninitialising destroys the global scope: lookups then give an empty string, and
// AddGlobalResource refuses without marking the resource added.
TEST_F(ElementResourcesTest, TheGlobalScopeEndsWithTheFramework) {
    ASSERT_TRUE(AddGlobalStringResource(u"Title", u"global"));
    SuiUninitialize();
    EXPECT_EQ(std::u16string(FindGlobalStringResource(u"Title")), u"");
    auto* orphan = MakeString(u"Title", u"x");
    EXPECT_FALSE(AddGlobalResource(orphan)) << "no framework, no global scope";
    EXPECT_FALSE(orphan->IsAdded());
    // A refused add leaves ownership with the caller, so the test frees it.
    delete orphan;
    ASSERT_TRUE(SuiInitialize(false));
    // The scope made by re-initialising starts empty; the old "Title" does not return.
    EXPECT_EQ(std::u16string(FindGlobalStringResource(u"Title")), u"");
}

// Lays the window out and clears its records first, so any layout request counted afterwards comes
// from the resource add alone.
TEST_F(ElementResourcesTest, AddingToAnElementAsksForLayout) {
    suitest::HiddenWindow window;
    auto* panel = new MultiChildPanel;
    ASSERT_EQ(window.AddChild(panel), 0);
    window.LayOut(Size{100, 100});
    window.ClearRecords();
    EXPECT_TRUE(panel->AddStringResource(u"A", u"a"));
    EXPECT_GT(window.layoutRequests, 0);
    ASSERT_NE(panel->GetResourceScope(), nullptr);
    // The scope exists after the add and holds exactly the one string.
    EXPECT_EQ(panel->GetResourceScope()->GetCount(), 1);
}

// Where RecordBinding writes; set by the test that installs the binder and read while the Literal
// resource is still in root, since the pointers are stored, not copied.
std::vector<const char16_t*>* g_bound = nullptr;

// A DefaultsBinder that records the property name, then the expression, and reports success
// without setting anything.
int RecordBinding(Element*, const WCHAR* property, const WCHAR* expression) {
    g_bound->push_back(property);
    g_bound->push_back(expression);
    return 0;
}

// "Shown" names two bases: "Hidden" is applied before Shown's own values and "Missing", found
// nowhere, is passed over, so Visible ends true from Shown while MinWidth 5 comes from Hidden.
TEST_F(ElementResourcesTest, DefaultsApplyBasesFirstAndHandleTildes) {
    MultiChildPanel root;
    auto* target = new Element;
    ASSERT_EQ(root.AddChild(target), 0);
    root.AddResource(MakeDefaults(u"Hidden", {{u"Visible", u"false"}, {u"MinWidth", u"5"}}));
    root.AddResource(MakeDefaults(u"Shown", {{u"Base", u"Hidden, Missing"}, {u"Visible", u"true"}}));
    Element::ApplyDefaults(target, u"Shown");
    EXPECT_TRUE(target->GetVisible()) << "the resource's own values win over its base's";
    EXPECT_EQ(target->GetMinWidth(), 5) << "the base applied";

    std::vector<const char16_t*> bound;
    g_bound = &bound;
    // Installs the recorder and keeps the old binder to put back.
    DefaultsBinder previous = SetDefaultsBinder(&RecordBinding);
    Element* second = new Element;
    ASSERT_EQ(root.AddChild(second), 0);
    auto* literal = MakeDefaults(u"Literal", {{u"ToolTipText", u"~~x"}, {u"MaxWidth", u"~Size + 4"}});
    root.AddResource(literal);
    Element::ApplyDefaults(second, u"Literal");
    // Restored before the ASSERT below, which could return early and leave the recorder installed.
    SetDefaultsBinder(previous);
    // One pair only: "~Size + 4" goes to the binder with its tilde removed, while "~~x" is plain
    // text.
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(std::u16string(bound[0]), u"MaxWidth");
    EXPECT_EQ(std::u16string(bound[1]), u"Size + 4");
    EXPECT_EQ(second->GetMaxWidth(), kNoLimit) << "a binding sets nothing itself";
    EXPECT_NE(second->GetToolTip(), nullptr) << "two tildes set the text after the first";

    // A lookup element other than the target.
    MultiChildPanel elsewhere;
    // Narrow lives in a panel that is not among loose's ancestors; loose has none.
    elsewhere.AddResource(MakeDefaults(u"Narrow", {{u"MaxWidth", u"7"}}));
    Element loose;
    Element::ApplyDefaults(&loose, u"Narrow");
    EXPECT_EQ(loose.GetMaxWidth(), kNoLimit) << "not found from the target itself";
    // The third argument is the element the lookup starts from, so Narrow is found from elsewhere
    // and applied to loose.
    Element::ApplyDefaults(&loose, u"Narrow", &elsewhere);
    EXPECT_EQ(loose.GetMaxWidth(), 7);
}

// A lists B, and B lists A and itself; applying A still ends, with A's MinWidth 1 and B's
// MinHeight 2 both set.
TEST_F(ElementResourcesTest, ACycleOfBasesEnds) {
    MultiChildPanel root;
    root.AddResource(MakeDefaults(u"A", {{u"Base", u"B"}, {u"MinWidth", u"1"}}));
    root.AddResource(MakeDefaults(u"B", {{u"Base", u"A,B"}, {u"MinHeight", u"2"}}));
    Element::ApplyDefaults(&root, u"A");
    EXPECT_EQ(root.GetMinWidth(), 1);
    EXPECT_EQ(root.GetMinHeight(), 2);
}

// A property's first value stays and a repeat returns 3; Base is split at commas and trimmed, so "
// a , b " gives "a" and "b", and it is kept apart from the defaults, leaving a count of one.
TEST_F(ElementResourcesTest, DefaultsKeepOneValuePerProperty) {
    DefaultsElementResource defaults;
    EXPECT_EQ(defaults.SetProperty(u"Width", u"1"), 0);
    EXPECT_EQ(defaults.SetProperty(u"Width", u"2"), 3);
    EXPECT_EQ(defaults.SetProperty(u"Base", u" a , b "), 0);
    ASSERT_EQ(defaults.GetBases().GetCount(), 2);
    EXPECT_EQ(U16Text(*defaults.GetBases().GetAt(1)), u"b");
    EXPECT_EQ(defaults.GetDefaultCount(), 1);
    EXPECT_EQ(std::u16string(defaults.GetDefaultValue(0)), u"1");
}

// A list with any name that is empty after trimming is refused whole with 4 and no bases stored; a
// text of only spaces counts as one blank name, while the empty text gives zero bases and is
// accepted.
TEST_F(ElementResourcesTest, ABaseListWithAnEmptyNameIsRefused) {
    const struct {
        const char16_t* text;
        int result;
        int count;
    } cases[] = {{u"A,B", 0, 2}, {u"  ", 4, 0} /* one blank name */, {u"", 0, 0}, {u"A,,B", 4, 0}, {u"A,", 4, 0}, {u",A", 4, 0}, {u"A, ", 4, 0}};
    for (const auto& c : cases) {
        DefaultsElementResource defaults;
        EXPECT_EQ(defaults.SetProperty(u"Base", c.text), c.result) << std::string(c.text, c.text + 3);
        EXPECT_EQ(defaults.GetBases().GetCount(), c.count);
    }
}

}  // namespace
