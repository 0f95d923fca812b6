// Resource files, resource elements in screens, publishing and the values of resources.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sui/core/ExpressionProperties.h"
#include "sui/win/core/Color.h"
#include "sui/win/core/ElementParser.h"
#include "sui/win/core/ImageReference.h"
#include "sui/win/core/Panels.h"
#include "sui/win/core/ResourceElements.h"
#include "sui/win/core/ResourceParser.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/SystemSettingsWatcher.h"
#include "tests/sui/win/core/MarkupTestElements.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace {

using suitest::U16Text;
using suitest::Utf8;

// Listener callback that adds one to the `int` its argument points at. The tests use it to count
// settings refreshes.
void Count(void* counter) { ++*static_cast<int*>(counter); }

class ResourceFilesTest : public suitest::FrameworkTest {
protected:
    // File resources are allowed and the folder is `C:\Setup`, so names such as `Theme.sur`
    // resolve to files in that folder on the simulated disk.
    void SetUp() override {
        FrameworkTest::SetUp();
        SuiSetAllowFileResources(true);
        SuiSetResourceFolder(u"C:\\Setup");
    }
    void WriteFile(const char* path, const std::string& bytes) { machine->disk().WriteFile(path, bytes); }
    // Loads a resource file from text; answers the error text ("" on success).
    std::u16string LoadError(const char* document) {
        // Every call overwrites the same file, so each document is loaded fresh under one name.
        WriteFile("C:\\Setup\\Theme.sur", document);
        SuiString error;
        LoadResourcesFile(u"Theme.sur", &error);
        return U16Text(error);
    }
};

// Covers each resource kind. `Quiet` names `Big` as its `Base`, and `MinWidth="~Width"` binds to a
// global property. The base64 text runs across a line break, which the decoder skips just as
// `Base64Decoding` shows.
const char* const kTheme = R"(<?Sui Version="1"?>
<Resources xmlns="urn:schemas:sable-net:sui:resources">
  <Color Id="Accent" Color="#1060C0"/>
  <Color Id="Backdrop" Color="Transparent"/>
  <String Id="Title" Text="Corvane Connect"/>
  <Bitmap Id="Logo" Base64Data="R0lG
     ODlh"/>
  <Defaults Id="Big" FontSize="14" MinWidth="~Width"/>
  <Defaults Id="Quiet" Base="Big" Visible="false"/>
</Resources>)";

TEST_F(ResourceFilesTest, ThemeThenAScreenThatUsesIt) {
    SystemSettingsWatcher* watcher = SystemSettingsWatcher::Instance();
    ASSERT_NE(watcher, nullptr);
    int refreshes = 0;
    watcher->AddListener(&Count, &refreshes);
    ASSERT_EQ(LoadError(kTheme), u"");
    // Loading the whole file gives one refresh, not one refresh per resource.
    EXPECT_EQ(refreshes, 1) << "one refresh for the whole file";

    Color accent;
    ASSERT_TRUE(ParseColorValue(u"Accent", accent));
    // `#1060C0` means red 0x10, green 0x60, blue 0xC0. The packed value puts red in the low byte,
    // so the mask leaves 0xC06010.
    EXPECT_EQ(ToColorRef(accent) & 0xFFFFFF, 0xC06010u);
    Color backdrop;
    ASSERT_TRUE(ParseColorValue(u"Backdrop", backdrop));
    EXPECT_TRUE(backdrop.IsTransparent());
    EXPECT_EQ(U16Text(SuiString(FindGlobalStringResource(u"Title"))), u"Corvane Connect");
    BitmapRef* logo = FindGlobalBitmapResource(u"Logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(logo->GetData()), logo->GetDataSize()), "GIF89a");
    // Colour resources are not kept as global resources. They are registered as named colours,
    // which `ParseColorValue` then resolves by id.
    EXPECT_EQ(FindGlobalResource(u"Accent", ElementResource::kColor), nullptr) << "colours become named colours";

    GlobalExpressionPropertyCollection* global = GetSuiGlobalObject();
    // These globals are set before the page loads so that `~ShowBanner` and `~Width` have values
    // when the page is bound.
    global->SetBoolean(u"ShowBanner", true);
    global->SetNumber(u"Width", 120);
    WriteFile("C:\\Setup\\Page.sui", R"(<Container Id="Page" xmlns:r="urn:schemas:sable-net:sui:resources"
        xmlns:e="urn:schemas:sable-net:sui:expressions">
  <r:Bitmap Id="Logo" Base64Data="iVBORw=="/>
  <e:Property Name="Local" NumberValue="7"/>
  <OverlapPanel.Big.Quiet Id="Banner" Visible="~ShowBanner" MaxWidth="~Local * 10">
    <Container.Big Id="Inner" FontName="~~Tahoma"/>
  </OverlapPanel.Big.Quiet>
</Container>)");
    Container window;
    ASSERT_TRUE(window.LoadContentFromResource(u"Page.sui"));
    Element* banner = window.FindElementWithId(u"Banner");
    Element* inner = window.FindElementWithId(u"Inner");
    ASSERT_TRUE(banner && inner);
    // `Quiet` sets `Visible` to false, but the element's own binding is applied after it and
    // evaluates to true.
    EXPECT_TRUE(banner->GetVisible()) << "the element's own binding overrides the Defaults value";
    EXPECT_EQ(banner->GetMinWidth(), 120) << "Big, the base of Quiet, binds MinWidth";
    // `~Local * 10` evaluates to 7 × 10 = 70. The 7 comes from the page's `e:Property`.
    EXPECT_EQ(banner->GetMaxWidth(), 70) << "the Property element declares Local on the page";
    EXPECT_FLOAT_EQ(inner->GetFontSize(), 14.0f);
    // A doubled tilde escapes binding, so the value is the literal text with a single leading `~`.
    EXPECT_EQ(U16Text(SuiString(inner->GetFontName())), u"~Tahoma");
    global->SetBoolean(u"ShowBanner", false);
    EXPECT_FALSE(banner->GetVisible()) << "a changed global property reaches the bound element";
    global->SetNumber(u"Width", 200);
    // `Inner` got `MinWidth` from `Big`'s `~Width` binding, so changing `Width` to 200 reaches it
    // without reloading.
    EXPECT_EQ(inner->GetMinWidth(), 200);

    ImageReference image;
    // Surrounding spaces are trimmed, and a leading `*` marks the text as a resource reference
    // rather than a file.
    ASSERT_TRUE(image.Set(u"  * Logo"));
    EXPECT_TRUE(image.IsResourceReference());
    // The page declares its own `Logo`, so resolving from an element inside the page finds that
    // one and not the global bitmap.
    EXPECT_EQ(image.Resolve(inner), window.GetContent()->FindBitmapResource(u"Logo")) << "the nearest scope";
    EXPECT_EQ(image.Resolve(nullptr), logo) << "without an element, the global scope";
    image.Set(u"*Nowhere");
    EXPECT_EQ(image.Resolve(inner), nullptr);
    image.Set(u"file:Logo.gif");
    ASSERT_NE(image.Resolve(inner), nullptr);
    EXPECT_EQ(U16Text(SuiString(image.Resolve(inner)->GetName())), u"file:Logo.gif") << "loaded when set";
    // The watcher is a shared instance and the listener points at a local `int`. Removing it keeps
    // later refreshes from writing through a dead pointer.
    watcher->RemoveListener(&Count, &refreshes);
}

// One bad resource fails the whole file. The earlier valid `Accent` and `Title` are not published
// either, and no refresh happens.
TEST_F(ResourceFilesTest, AFailedFilePublishesNothing) {
    int refreshes = 0;
    SystemSettingsWatcher::Instance()->AddListener(&Count, &refreshes);
    EXPECT_EQ(LoadError(R"(<Resources xmlns="urn:schemas:sable-net:sui:resources">
  <Color Id="Accent" Color="#102030"/>
  <String Id="Title" Text="x"/>
  <String Text="no id"/>
</Resources>)"),
              u"Line 4, character 2: Resource 'urn:schemas:sable-net:sui:resources:String' must specify the Id property.");
    Color accent;
    EXPECT_FALSE(ParseColorValue(u"Accent", accent));
    EXPECT_EQ(FindGlobalResource(u"Title", ElementResource::kString), nullptr);
    EXPECT_EQ(refreshes, 0);
    SuiString error;
    EXPECT_FALSE(LoadResourcesFile(u"Missing.sur", &error));
    EXPECT_EQ(U16Text(error), u"The resource 'Missing.sur' could not be loaded.");
    SystemSettingsWatcher::Instance()->RemoveListener(&Count, &refreshes);
}

// Without the `Sui` processing instruction, `Resource.`-prefixed names with no namespace are
// accepted. With it, the root must be in the resources namespace, where the `Resource.` prefix is
// an unknown type. Positions are zero-based: the instruction is 19 characters long, so
// `<Resources` starts at character 19. Whitespace-only text is allowed, but any other text is
// rejected.
TEST_F(ResourceFilesTest, ResourceFileMessages) {
    struct Case {
        const char* document;
        const char16_t* error;
    } cases[] = {
        {"<Resources><Resource.String Id='A' Text='x'/></Resources>", u""},
        {"<?Sui Version='1'?><Resources/>",
         u"Line 1, character 19: Resources need to be declared in the 'urn:schemas:sable-net:sui:resources' namespace."},
        {"<?Sui Version='1'?><Resources xmlns='urn:schemas:sable-net:sui:resources'><Resource.String Id='A'/></Resources>",
         u"Line 1, character 74: Unknown element type 'urn:schemas:sable-net:sui:resources:Resource.String'."},
        {"<Theme/>", u"Line 1, character 0: The root element must be Resources."},
        {"<Resources Name='x'/>", u"Line 1, character 0: Resources does not have a 'Name' property."},
        {"<Resources><Resource.String Id='A'><Resource.String Id='B'/></Resource.String></Resources>",
         u"Line 1, character 35: Resource elements cannot have children."},
        {"<Resources> \n <Resource.String Id='A'> </Resource.String> </Resources>", u""},
        {"<Resources>x</Resources>", u"Line 1, character 11: Resource elements cannot contain text."},
        {"<Resources><Resource.String Id='A' Colour='x'/></Resources>",
         u"Line 1, character 11: The property does not exist."},
        {"<Resources><Resource.Color Id='A' Color='#12345'/></Resources>",
         u"Line 1, character 11: The value is not valid for the property."},
        {"<Resources><Resource.Font Id='A'/></Resources>", u"Line 1, character 11: Unknown element type 'Resource.Font'."},
        {"<Resources><?Sui-Include ResourceId='Other.sur'?></Resources>", u""},
    };
    // Every document is written to the same file and loaded afresh, so an earlier case's content
    // never carries over to the next.
    for (const Case& c : cases) EXPECT_EQ(LoadError(c.document), c.error) << c.document;
}

// A later resource of the same kind and id replaces the earlier one: `#0A0B0C` packs to 0x0C0B0A.
// A string with the same id `A` lives alongside the colour.
TEST_F(ResourceFilesTest, LaterResourcesOfAKindAndIdWin) {
    ASSERT_EQ(LoadError("<Resources><Resource.Color Id='A' Color='#010203'/><Resource.Color Id='A' Color='#0A0B0C'/>"
                        "<Resource.String Id='A' Text='text'/></Resources>"),
              u"");
    Color a;
    ASSERT_TRUE(ParseColorValue(u"A", a));
    EXPECT_EQ(ToColorRef(a) & 0xFFFFFF, 0x0C0B0Au);
    EXPECT_EQ(U16Text(SuiString(FindGlobalStringResource(u"A"))), u"text");
}

// Each fragment is wrapped in an `OverlapPanel` that declares the `e` prefix. Expected errors are
// matched as substrings because the parser's text adds a position prefix and, for bindings,
// details after the `(`.
TEST_F(ResourceFilesTest, ResourcesAndPropertiesInScreens) {
    struct Case {
        const char* content;
        const char16_t* error;
    } cases[] = {
        {"<Resource.String Id='T' Text='x'/>", u""},
        {"<e:Property Name='Count' NumberValue='12abc'/>", u"The value is not valid for the property."},
        {"<e:Property Name='Flag' BooleanValue='True'/>", u"The value is not valid for the property."},
        {"<e:Property Name='Count'/>",
         u"Property must specify one of the StringValue, NumberValue, or BooleanValue properties."},
        {"<e:Property Name='2x' StringValue='a'/>", u"Property must specify a valid property name for the Name property."},
        {"<e:Property Name=' ok ' BooleanValue=' true'/>", u""},
        {"<e:Property Name='a' NumberValue='0x10' StringValue='last wins'/>", u""},
        {"<e:Property Name='a' StringValue='x'><Container/></e:Property>", u"Property elements cannot have children."},
        {"<e:Property Name='a' StringValue='x'> </e:Property>", u"Property elements cannot contain text."},
        {"<Resource.String Id='T'> </Resource.String>", u"Resource elements cannot contain text."},
        {"<Resource.String Id='T'><Container/></Resource.String>", u"Resource elements cannot have children."},
        {"<Resource.Bitmap Id='L' Base64Data='AAAA'/><Container Visible='~'/>", u""},
        {"<Container Visible='~1 +'/>", u"Invalid binding expression for the 'Visible' property ("},
        {"<Container Nothing='~1'/>", u"The property does not exist."},
    };
    for (const Case& c : cases) {
        std::string document = std::string("<OverlapPanel xmlns:e='urn:schemas:sable-net:sui:expressions'>") + c.content +
                               "</OverlapPanel>";
        ElementParser parser;
        std::unique_ptr<Element> root(parser.ParseUtf8(document.c_str(), nullptr));
        std::u16string error = U16Text(SuiString(parser.GetErrorText()));
        // An empty expected text means the fragment must parse with no error.
        if (*c.error == 0) {
            EXPECT_EQ(error, u"") << c.content;
        } else {
            EXPECT_NE(error.find(c.error), std::u16string::npos) << c.content << ": " << Utf8(error);
        }
    }
    // Resource and property elements are refused as the root element.
    ElementParser parser;
    EXPECT_EQ(parser.ParseUtf8("<Resource.String Id='T'/>", nullptr), nullptr);
    EXPECT_EQ(U16Text(SuiString(parser.GetErrorText())), u"Line 1, character 0: 'Resource.String' cannot be the root element.");
    EXPECT_EQ(parser.ParseUtf8("<e:Property xmlns:e='urn:schemas:sable-net:sui:expressions' Name='a' StringValue='x'/>",
                               nullptr),
              nullptr);
    EXPECT_EQ(U16Text(SuiString(parser.GetErrorText())),
              u"Line 1, character 0: urn:schemas:sable-net:sui:expressions:Property cannot be the root element.");
    std::unique_ptr<Element> root(parser.ParseUtf8(
        "<OverlapPanel xmlns:e='urn:schemas:sable-net:sui:expressions'><e:Property Name='a' NumberValue='0x10' "
        "StringValue='last wins'/></OverlapPanel>",
        nullptr));
    ASSERT_TRUE(root);
    // Only the element's own properties are looked up. The result shows that `StringValue`,
    // written after `NumberValue`, replaced it.
    EXPECT_EQ(U16Text(root->GetExpressionPropertyString(u"a", ExpressionLookup::OwnOnly)), u"last wins");
}

// Defaults apply in the order of the dotted specifiers, and the element's own attributes come
// last. A gets Big then Bold, so FontSize is 16, and its own `MinWidth` 20 wins over 10. B gets
// Bold then Big, so FontSize is 14. C skips the unknown `Nowhere`. `~~5` is literal text `~5`,
// which is not a width, so `MaxWidth` keeps `kNoLimit`.
TEST_F(ResourceFilesTest, DefaultsApplyInSpecifierOrderBeforeTheElementsOwnAttributes) {
    ElementParser parser;
    std::unique_ptr<Element> root(parser.ParseUtf8(
        "<OverlapPanel><Resource.Defaults Id='Big' FontSize='14' MinWidth='10' MaxWidth='~~5'/>"
        "<Resource.Defaults Id='Bold' FontSize='16' FontWeight='Bold'/>"
        "<Container.Big.Bold Id='A' MinWidth='20'/><Container.Bold.Big Id='B'/><Container.Nowhere.Bold Id='C'/>"
        "</OverlapPanel>",
        nullptr));
    ASSERT_TRUE(root) << Utf8(U16Text(SuiString(parser.GetErrorText())));
    Element* a = root->FindElementWithId(u"A");
    Element* b = root->FindElementWithId(u"B");
    Element* c = root->FindElementWithId(u"C");
    ASSERT_TRUE(a && b && c);
    EXPECT_FLOAT_EQ(a->GetFontSize(), 16.0f) << "Bold after Big";
    EXPECT_EQ(a->GetMinWidth(), 20) << "the element's own attribute last";
    EXPECT_FLOAT_EQ(b->GetFontSize(), 14.0f) << "Big after Bold";
    EXPECT_FLOAT_EQ(c->GetFontSize(), 16.0f) << "an unknown Defaults is skipped";
    EXPECT_EQ(a->GetMaxWidth(), kNoLimit) << "a refused default value is passed over";
}

TEST_F(ResourceFilesTest, ColourAndDefaultsValues) {
    ColorElementResource color;
    // A result of 0 means the value was accepted. Other results are nonzero codes.
    EXPECT_EQ(color.SetProperty(u"Color", u"#FF8000"), 0);
    EXPECT_EQ(color.GetRed(), 0xFF);
    EXPECT_EQ(color.GetGreen(), 0x80);
    EXPECT_FALSE(color.IsTransparent());
    EXPECT_EQ(color.SetProperty(u"Color", u"Transparent"), 0);
    EXPECT_TRUE(color.IsTransparent());
    DefineNamedColor(u"Brand", 1, 2, 3);
    EXPECT_EQ(color.SetProperty(u"Color", u"Brand"), 0);
    EXPECT_FALSE(color.IsTransparent());
    // `Brand` is defined as 1, 2, 3, but the resource ends up with all channels 0 and not
    // transparent.
    EXPECT_EQ(color.GetRed() + color.GetGreen() + color.GetBlue(), 0) << "another named colour is not followed";
    EXPECT_EQ(color.SetProperty(u"Color", u""), 4);
    SuiString value;
    EXPECT_FALSE(color.GetProperty(u"Color", value)) << "write-only";
    // After `MarkAdded`, `SetRgb` returns a nonzero code.
    color.MarkAdded();
    EXPECT_EQ(color.SetRgb(1, 2, 3), 10);

    DefaultsElementResource defaults;
    // The base list is split on commas and each entry is trimmed, so `"A, B ,C"` gives `A`, `B`,
    // `C`.
    EXPECT_EQ(defaults.SetProperty(u"Base", u"A, B ,C"), 0);
    ASSERT_EQ(defaults.GetBases().GetCount(), 3);
    EXPECT_EQ(U16Text(*defaults.GetBases().GetAt(1)), u"B");
    EXPECT_EQ(defaults.SetProperty(u"FontSize", u"10"), 0);
    // A second value for the same property is refused, and the first value, `10`, stays stored.
    EXPECT_EQ(defaults.SetProperty(u"FontSize", u"12"), 3);
    EXPECT_EQ(U16Text(SuiString(defaults.GetDefaultValue(0))), u"10");
}

// `count` of -1 reads the whole text, while 4 reads only the first four characters. `room` is the
// buffer size; a decode that needs more than `room` bytes fails. Spaces and line breaks are
// skipped.
TEST_F(ResourceFilesTest, Base64Decoding) {
    struct Case {
        const char16_t* text;
        int count;
        DWORD room;
        bool ok;
        std::string bytes;
    } cases[] = {
        {u"YWJj", -1, 16, true, "abc"},
        {u"YW Jj\r\n", -1, 16, true, "abc"},
        {u"YQ==", -1, 16, true, "a"},
        {u"YWI=", -1, 16, true, "ab"},
        {u"YWJjZ", -1, 16, true, "abc"},  // a final single character gives nothing
        {u"YWJjZGVm", 4, 16, true, "abc"},
        {u"YWJj", -1, 2, false, ""},
        {u"", -1, 0, true, ""},
    };
    for (const Case& c : cases) {
        uint8_t buffer[16] = {};
        // `size` is in/out: it holds the room on entry and the number of decoded bytes on return.
        DWORD size = c.room;
        EXPECT_EQ(DecodeBase64(c.text, c.count, buffer, &size), c.ok) << Utf8(c.text);
        if (c.ok) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), c.bytes) << Utf8(c.text);
        }
    }
    DWORD size = 4;
    // Null text, or a null size pointer, makes the call fail.
    EXPECT_FALSE(DecodeBase64(nullptr, -1, nullptr, &size));
    EXPECT_FALSE(DecodeBase64(u"YQ", -1, nullptr, nullptr));
}

}  // namespace
