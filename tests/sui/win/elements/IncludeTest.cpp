// Include elements read from markup: the included document becomes the one child, a page made of
// included parts paints as the page written whole, and documents that include themselves (directly
// or through each other) fail without recursing.
#include "sui/win/elements/Include.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sui/win/core/ElementParser.h"

#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/DibCanvas.h"

namespace {

using testing_support::DibCanvas;

// The header part: a blue horizontal panel with Id 'Header' holding a red block and a white title;
// the first test later finds this top element by that Id.
constexpr char kIncludeHeader[] =
    "<HorizontalPanel Id='Header' BackgroundColor='#203A80' InnerPaddingLeft='@4'>"
    "<Container MinWidth='@30' MinHeight='@12' BackgroundColor='#C04040'/>"
    "<Text Text='Title' TextColor='White'/></HorizontalPanel>";
// The body part: a green block above a button with Id 'Go', spaced 3 apart vertically.
constexpr char kIncludeBody[] =
    "<VerticalPanel PaddingBetweenChildren='@3'><Container MinWidth='@50' MinHeight='@8' BackgroundColor='#40A040'/>"
    "<Button Id='Go' Text='Go'/></VerticalPanel>";

class IncludeTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        PutFile("header.sui", kIncludeHeader);
        PutFile("body.sui", kIncludeBody);
        // The client area is 160 by 90, the same size Paint lays out and paints, so two pixel
        // vectors line up index for index.
        window = std::make_unique<suitest::HiddenWindow>(POINT{0, 0}, Size{160, 90});
    }
    void TearDown() override {
        window.reset();
        ElementsTest::TearDown();
    }
    // Loads the markup into the window, lays it out and paints it; the pixels of the client area.
    std::vector<uint32_t> Paint(const std::string& markup) {
        // Each call overwrites page.sui, so the window's content is replaced by the latest page;
        // that content stays loaded for the Id lookups after Paint returns.
        PutFile("page.sui", markup);
        EXPECT_TRUE(window->LoadContentFromResource(u"page.sui"));
        window->LayOut(Size{160, 90});
        // The canvas is 24-bit, and the pixels are read row by row into 160 * 90 = 14400 entries.
        DibCanvas canvas(160, 90, 24);
        // When the load fails there is no content, so nothing is painted and only the EXPECT above
        // reports it.
        if (Element* content = window->GetContent()) content->Paint(canvas.dc(), nullptr, 0);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 160; ++x) pixels.push_back(canvas.Pixel(x, y));
        return pixels;
    }
    std::unique_ptr<suitest::HiddenWindow> window;
};

TEST_F(IncludeTest, APageOfIncludedPartsPaintsAsThePageWrittenWhole) {
    const std::string composed =
        "<VerticalPanel BackgroundColor='White'><Include Id='Top' ResourceId='header.sui'/>"
        "<Include ResourceId='body.sui' InnerPaddingLeft='@6'/></VerticalPanel>";
    // The hand-written equivalent puts a Container in place of each Include, with the same
    // attributes (Id='Top', InnerPaddingLeft='@6') around the included markup; equal pixels show
    // that an Include lays out and paints as a container with that one child.
    const std::string whole = std::string("<VerticalPanel BackgroundColor='White'><Container Id='Top'>") + kIncludeHeader +
                              "</Container><Container InnerPaddingLeft='@6'>" + kIncludeBody + "</Container></VerticalPanel>";
    // The whole page is painted first and the composed one second, so the window ends up holding
    // the composed page and the lookups below find the Include.
    const std::vector<uint32_t> wholePixels = Paint(whole);
    const std::vector<uint32_t> composedPixels = Paint(composed);
    // One check covers all 14400 pixels at once.
    EXPECT_TRUE(composedPixels == wholePixels);

    auto* top = window->FindElementWithId(u"Top");
    ASSERT_NE(top, nullptr);
    // The cast succeeding shows that 'Top' is the Include itself and not a container inside it.
    ASSERT_NE(top->As<Include>(), nullptr);
    ASSERT_EQ(top->GetChildCount(), 1);
    EXPECT_EQ(top->GetChild(0), window->FindElementWithId(u"Header")) << "the included document's top element";
    EXPECT_NE(window->FindElementWithId(u"Go"), nullptr);

    // Loaded once; the name is listed but has no reader.
    auto* include = top->As<Include>();
    // Once the element has loaded a document, a second ResourceId returns 10 and leaves the loaded
    // child in place.
    EXPECT_EQ(include->SetProperty(u"ResourceId", u"body.sui"), 10);
    EXPECT_EQ(top->GetChild(0), window->FindElementWithId(u"Header")) << "the first content stays";
    SuiString value;
    // The property can be written but not read back.
    EXPECT_FALSE(include->GetProperty(u"ResourceId", value));
    NameList names;
    include->EnumeratePropertyNames(names);
    bool listed = false;
    // The name may appear anywhere in the list, so every entry is checked.
    for (int i = 0; i < names.GetCount(); ++i) listed |= StringsEqual(names.Get(i), u"ResourceId");
    EXPECT_TRUE(listed);
}

TEST_F(IncludeTest, FailedIncludesLeaveTheElementEmptyAndFailThePage) {
    PutFile("self.sui", "<VerticalPanel><Include ResourceId='self.sui'/></VerticalPanel>");
    PutFile("ping.sui", "<VerticalPanel><Include ResourceId='pong.sui'/></VerticalPanel>");
    PutFile("pong.sui", "<VerticalPanel><Include ResourceId='ping.sui'/></VerticalPanel>");
    PutFile("broken.sui", "<VerticalPanel><Text Txt='x'/></VerticalPanel>");
    PutFile("to-broken.sui", "<VerticalPanel><Include ResourceId='broken.sui'/></VerticalPanel>");
    PutFile("to-missing.sui", "<VerticalPanel><Include ResourceId='missing.sui'/></VerticalPanel>");
    // Each case pairs an outermost document with the error the parser reports: self-inclusion, a
    // two-document cycle, a missing file and an unknown attribute (Txt) deeper down. In every case
    // the error points at the outer Include.
    const struct {
        const char16_t* resource;
        const char16_t* error;
    } cases[] = {
        {u"self.sui", u"Line 1, character 15: The included file failed to parse."},
        {u"ping.sui", u"Line 1, character 15: The included file failed to parse."},
        {u"to-missing.sui", u"Line 1, character 15: The included file failed to parse."},
        {u"to-broken.sui", u"Line 1, character 15: The included file failed to parse."},
    };
    for (const auto& c : cases) {
        ElementParser parser;
        // The result is checked to be null; a failed include fails the whole parse.
        Element* root = parser.ParseResource(c.resource, nullptr);
        EXPECT_EQ(root, nullptr);
        // The streamed index (&c - cases) tells which case failed.
        EXPECT_EQ(std::u16string(parser.GetErrorText()), c.error) << static_cast<int>(&c - cases);
        // Deleting null does nothing, so this only matters if a parse unexpectedly succeeds.
        delete root;
    }

    // Each Include counts toward the documents one outermost read may read.
    for (int count : {256, 257}) {
        std::string many = "<VerticalPanel>";
        for (int i = 0; i < count; ++i) many += "<Include ResourceId='body.sui'/>";
        PutFile("many.sui", many + "</VerticalPanel>");
        ElementParser parser;
        // The unique_ptr frees the root whenever the parse produces one.
        std::unique_ptr<Element> root(parser.ParseResource(u"many.sui", nullptr));
        EXPECT_EQ(root != nullptr, count == 256) << count;
        if (count == 257)
            EXPECT_NE(std::u16string(parser.GetErrorText()).find(u"The included file failed to parse."), std::u16string::npos);
    }

    // Set in code: the element stays empty and can be given another document.
    Include include;
    // A failed load returns FailedToParseResult, and the next line checks the message text tied to
    // it.
    EXPECT_EQ(include.SetResourceId(u"broken.sui"), Include::FailedToParseResult());
    EXPECT_EQ(std::u16string(GetSuiResultMessage(Include::FailedToParseResult())), u"The included file failed to parse.");
    // A failed load leaves no partial child behind.
    EXPECT_EQ(include.GetChildCount(), 0);
    // After a failure the element still accepts a document. Compare the first test, where a second
    // load is refused once one has succeeded.
    EXPECT_EQ(include.SetResourceId(u"body.sui"), 0);
    EXPECT_EQ(include.GetChildCount(), 1);

    // A child written inside is refused by the single-child rule once the attribute loaded one.
    ElementParser parser;
    // The attribute already made body.sui the only child, so the written <Text/> would be a second
    // child and the parse fails.
    std::unique_ptr<Element> page(parser.ParseText(u"<Include ResourceId='body.sui'><Text/></Include>", nullptr));
    EXPECT_EQ(page, nullptr);
    EXPECT_NE(std::u16string(parser.GetErrorText()).find(u"The element can only have one child."), std::u16string::npos)
        << static_cast<int>(std::u16string(parser.GetErrorText()).size());
}

}  // namespace
