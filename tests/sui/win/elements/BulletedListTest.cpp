// Bulleted lists read from markup: the bullet texts of the formats, the column and item heights
// that the bullets give the layout, collapsed items skipped, image bullets, right-to-left, and
// the faded bullet of a disabled item.
#include "sui/win/elements/BulletedList.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/DibCanvas.h"

namespace {

using testing_support::DibCanvas;

class BulletedListTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        PutFile("bullet.png", elementtest::ReadImage("bullet.png"));  // 6 x 6 solid green
        // Every element under test lives in this hidden 300 x 200 window at the origin.
        window = std::make_unique<suitest::HiddenWindow>(POINT{0, 0}, Size{300, 200});
    }
    void TearDown() override {
        // The window goes first, before the base fixture's teardown, in the reverse of SetUp's
        // order.
        window.reset();
        ElementsTest::TearDown();
    }
    // A list of four empty containers (the second collapsed), each 40 pixels wide and 10 high.
    BulletedList* Load(const char16_t* attributes) {
        std::u16string markup = u"<BulletedList Id='List' ";
        markup += attributes;
        markup += u">";
        for (const char16_t* id : {u"A", u"B", u"C", u"D"}) {
            markup += u"<Container Id='";
            markup += id;
            markup += u"' MinWidth='@40' MinHeight='@10'";
            // Only B is collapsed, so three items are shown and numbered.
            if (std::u16string(id) == u"B") markup += u" Collapsed='true'";
            markup += u"/>";
        }
        markup += u"</BulletedList>";
        EXPECT_TRUE(window->LoadContentFromText(markup.c_str()));
        auto* list = window->FindElementAs<BulletedList>(u"List");
        // Measured at the window's size so the bullet column and bullet height are known before
        // the tests read them.
        if (list) list->Measure(Size{300, 200});
        return list;
    }
    std::unique_ptr<suitest::HiddenWindow> window;
};

// In a format, '#' stands for the item's number and "##" for a literal '#'. Other characters are
// copied as they are. An empty format gives the middle dot.
TEST_F(BulletedListTest, FormatsGiveTheBulletTexts) {
    struct Case {
        const char16_t* format;
        const char16_t* texts[3];
    } cases[] = {
        {u"", {u"\u00B7", u"\u00B7", u"\u00B7"}},
        {u"#.", {u"1.", u"2.", u"3."}},
        {u"##", {u"#", u"#", u"#"}},
        {u"(#)##", {u"(1)#", u"(2)#", u"(3)#"}},
        {u"##x#", {u"#x1", u"#x2", u"#x3"}},
        {u"-", {u"-", u"-", u"-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(suitest::Utf8(c.format));
        BulletedList* list = Load((u"BulletFormat='" + std::u16string(c.format) + u"'").c_str());
        ASSERT_NE(list, nullptr);
        // BulletText counts visible items only: A, C and D get 1, 2 and 3, and the collapsed B
        // gets none.
        EXPECT_EQ(list->GetVisibleChildCount(), 3) << "the collapsed item takes no number";
        for (int k = 0; k < 3; ++k) EXPECT_EQ(std::u16string(list->BulletText(k).c_str()), c.texts[k]) << k;
    }
}

TEST_F(BulletedListTest, BulletsGiveAColumnAndAMinimumItemHeight) {
    BulletedList* list = Load(u"");
    ASSERT_NE(list, nullptr);
    const int column = list->GetBulletColumnWidth();
    const int bulletHeight = list->GetBulletHeight();
    EXPECT_GT(column, 9) << "the bullet's width plus BulletTextPadding 9";
    EXPECT_GT(bulletHeight, 10) << "a line of the bullet font is taller than the items";
    // Width is the column plus the 40-pixel items. Height is three bullet lines, because each
    // bullet line is taller than the 10-pixel items.
    EXPECT_EQ(list->GetDesiredSize(), (Size{column + 40, 3 * bulletHeight})) << "three shown items, each one bullet high";

    BulletedList* spaced = Load(u"PaddingBetweenChildren='6'");
    // Three items have two gaps of 6: 2 x 6 = 12 more pixels.
    EXPECT_EQ(spaced->GetDesiredSize().height, 3 * bulletHeight + 12) << "two gaps";

    // The bullet column grows with the widest number.
    BulletedList* numbered = Load(u"BulletFormat='#.' BulletFontName='Courier New'");
    const int narrow = numbered->GetBulletColumnWidth();
    // Showing B again and adding eight items gives 4 + 8 = 12 visible items, so the widest number
    // is "12.".
    window->FindElementWithId(u"B")->SetCollapsed(false);
    for (int i = 0; i < 8; ++i) {
        auto* more = new Element;
        more->SetMinHeight(-10);
        numbered->AddChild(more);
    }
    // Measured again so the column is worked out for the new item count.
    numbered->Measure(Size{300, 400});
    EXPECT_EQ(numbered->GetVisibleChildCount(), 12);
    EXPECT_GT(numbered->GetBulletColumnWidth(), narrow) << "\"12.\" is wider than \"3.\"";

    // Arranged: every item after the column, one bullet high at least.
    list = Load(u"");
    list->Arrange(Rect{0, 0, 300, 200});
    const Rect a = window->FindElementWithId(u"A")->GetBounds();
    const Rect c = window->FindElementWithId(u"C")->GetBounds();
    EXPECT_EQ(a.left, column);
    // C follows A directly: the collapsed B between them takes no height.
    EXPECT_EQ(c.top, a.top + bulletHeight);
}

TEST_F(BulletedListTest, SingleAndNoItemsAndImageBullets) {
    struct Case {
        const char* name;
        const char16_t* attributes;
        int collapse;          // items collapsed besides B, from the end
        bool expectColumn;
    } cases[] = {
        {"one item shows a bullet", u"", 2, true},
        {"one item without ShowBulletForSingleChild", u"ShowBulletForSingleChild='false'", 2, false},
        {"no item", u"", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BulletedList* list = Load(c.attributes);
        const char16_t* ids[] = {u"D", u"C", u"A"};
        // Collapsing from the end: two more leaves only A, and three leaves no item shown.
        for (int i = 0; i < c.collapse; ++i) window->FindElementWithId(ids[i])->SetCollapsed(true);
        // Measured again after the collapses, so the column reflects the shown items.
        list->Measure(Size{300, 200});
        EXPECT_EQ(list->GetBulletColumnWidth() > 0, c.expectColumn);
    }

    BulletedList* image = Load(u"BulletImageId='bullet.png' BulletTextPadding='@4'");
    // An image bullet sets both the column (6 image + 4 padding) and the bullet height (6).
    EXPECT_EQ(image->GetBulletColumnWidth(), 6 + 4) << "an image bullet is as wide as the image";
    EXPECT_EQ(image->GetBulletHeight(), 6);
    BulletedList* numbered = Load(u"BulletImageId='bullet.png' BulletFormat='#' BulletTextPadding='@4'");
    EXPECT_GE(numbered->GetBulletColumnWidth(), 6 + 4) << "a number over the image: at least the image";
    BulletedList* missing = Load(u"BulletImageId='none.png'");
    EXPECT_GT(missing->GetBulletColumnWidth(), 9) << "an image that does not load gives the text bullet";
}

TEST_F(BulletedListTest, ADisabledItemsBulletIsFadedAndRightToLeftMovesTheColumn) {
    BulletedList* list = Load(u"BulletImageId='bullet.png' BulletTextPadding='@4'");
    window->FindElementWithId(u"C")->SetDisabled(true);
    list->Arrange(Rect{0, 0, 100, 60});
    DibCanvas canvas(100, 60, 24);
    list->Paint(canvas.dc(), nullptr, 0);
    const Rect a = window->FindElementWithId(u"A")->GetBounds();
    const Rect c = window->FindElementWithId(u"C")->GetBounds();
    // Pixel x 2 lies inside the 6-pixel bullet image at the column's left, two rows below each
    // item's top.
    const uint32_t enabled = canvas.Pixel(2, a.top + 2) & 0xFFFFFF;
    const uint32_t faded = canvas.Pixel(2, c.top + 2) & 0xFFFFFF;
    EXPECT_EQ(enabled, 0x00A000u);
    EXPECT_GT(faded, 0u);
    // A quarter of the bullet's 0xA0 green is 0x28, under the 0x40 limit.
    EXPECT_LT((faded >> 8) & 0xFF, 0x40u) << "drawn at a quarter of full strength";

    // SetProperty returns 0 when it accepts a value.
    EXPECT_EQ(list->SetProperty(u"LayoutDirection", u"RightToLeft"), 0);
    list->Measure(Size{100, 60});
    list->Arrange(Rect{0, 0, 100, 60});
    // Right to left, the 10-pixel column (6 + 4) moves to the right, so the items end at x 90.
    EXPECT_EQ(window->FindElementWithId(u"A")->GetBounds().right, 100 - 10) << "the column stands at the right";
    DibCanvas mirrored(100, 60, 24);
    list->Paint(mirrored.dc(), nullptr, 0);
    // x 97 lies in the last ten pixels, where the column now stands.
    EXPECT_EQ(mirrored.Pixel(97, a.top + 2) & 0xFFFFFF, 0x00A000u);
}

}  // namespace
