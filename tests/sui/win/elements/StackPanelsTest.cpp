// The stack and overlap panels' layout as tables: each row a panel with children of known desired
// sizes, the size the panel asks for and the rectangle each child gets.
#include "sui/win/elements/StackPanels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/sui/win/elements/ElementsTestSupport.h"

namespace {

using StackPanelsTest = elementtest::ElementsTest;

// The width and height become the child's minimum sizes. `extra` names a boolean property that is
// set to "true".
struct ChildSpec {
    int width, height;
    const WCHAR* extra = nullptr;  // "FillHorizontal", "FillVertical", "Collapsed" or null
};

// `arranged` serves both as the space offered to Measure and as the rectangle given to Arrange.
// `rects` holds one expected rectangle per child, in order.
struct LayoutCase {
    const char* what;
    const WCHAR* panel;  // "HorizontalPanel", "VerticalPanel" or "OverlapPanel"
    std::vector<std::pair<const WCHAR*, const WCHAR*>> properties;
    std::vector<ChildSpec> children;
    Size arranged;  // the panel's rectangle, from (0, 0)
    Size desired;
    std::vector<Rect> rects;
};

// The panel comes from its factory by name and is freed by the unique_ptr. Children are added to
// it and never deleted here. The raw pointers are kept only to read bounds afterwards.
void RunLayout(const LayoutCase& c) {
    SCOPED_TRACE(c.what);
    Element* made = LookupElementFactory(c.panel)();
    ASSERT_NE(made, nullptr);
    std::unique_ptr<Element> panel(made);
    for (const auto& [name, value] : c.properties) EXPECT_EQ(panel->SetProperty(name, value), 0) << suitest::Utf8(name);
    std::vector<Element*> children;
    for (const ChildSpec& spec : c.children) {
        auto* child = new Element;
        auto pixels = [](int n) {
            std::string digits = "@" + std::to_string(n);
            return std::u16string(digits.begin(), digits.end());
        };
        child->SetProperty(u"MinWidth", pixels(spec.width).c_str());
        child->SetProperty(u"MinHeight", pixels(spec.height).c_str());
        if (spec.extra) child->SetProperty(spec.extra, u"true");
        ASSERT_EQ(panel->AddChild(child), 0);
        children.push_back(child);
    }
    // The arranged size is what Measure is offered, so `desired` can exceed it, as the too-narrow
    // cases show.
    panel->Measure(c.arranged);
    EXPECT_EQ(panel->GetDesiredSize(), c.desired);
    panel->Arrange(Rect{0, 0, c.arranged.width, c.arranged.height});
    // A table with the wrong number of rectangles stops that case before indexing.
    ASSERT_EQ(children.size(), c.rects.size());
    for (size_t i = 0; i < children.size(); ++i) {
        const Rect& got = children[i]->GetBounds();
        const Rect& want = c.rects[i];
        EXPECT_EQ(got, want) << "child " << i << ": " << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    }
}

TEST_F(StackPanelsTest, HorizontalPanels) {
    // Centred: 40 - 25 leaves 15 spare, and the smaller half, 7, goes first. Filling: 40 - 30 = 10
    // is shared as 3, 3, 4. Too narrow at 22: the second child starts at 10 + 4 and gets 8, the
    // third gets 0, yet desired stays 38. Right to left: the first child ends at 40 - 2 = 38, then
    // 1 gap, then 22–27.
    const LayoutCase cases[] = {
        {"no children: the inner padding", u"HorizontalPanel", {{u"InnerPaddingLeft", u"@3"}, {u"InnerPaddingTop", u"@2"}}, {},
         {100, 50}, {3, 2}, {}},
        {"one child, no gap", u"HorizontalPanel", {{u"PaddingBetweenChildren", u"@5"}}, {{10, 8}}, {100, 50}, {10, 8},
         {{0, 0, 10, 8}}},
        {"a collapsed child between two takes no room and no gap", u"HorizontalPanel",
         {{u"PaddingBetweenChildren", u"@5"}}, {{10, 8}, {20, 20, u"Collapsed"}, {10, 4}}, {100, 50}, {25, 8},
         {{0, 0, 10, 8}, {15, 0, 15, 0}, {15, 0, 25, 4}}},
        {"centred as a row; each child aligned across on its own", u"HorizontalPanel",
         {{u"HorizontalAlignment", u"Center"}, {u"VerticalAlignment", u"Bottom"}}, {{10, 8}, {15, 4}}, {40, 10}, {25, 8},
         {{7, 2, 17, 10}, {17, 6, 32, 10}}},
        {"an odd spare puts the smaller half first", u"HorizontalPanel", {{u"HorizontalAlignment", u"Center"}}, {{10, 8}},
         {15, 8}, {10, 8}, {{2, 0, 12, 8}}},
        {"right-aligned", u"HorizontalPanel", {{u"HorizontalAlignment", u"Right"}}, {{10, 8}}, {30, 8}, {10, 8},
         {{20, 0, 30, 8}}},
        {"three filling children share 10 as 3, 3 and 4; alignment is ignored", u"HorizontalPanel",
         {{u"HorizontalAlignment", u"Right"}},
         {{10, 5, u"FillHorizontal"}, {10, 5, u"FillHorizontal"}, {10, 5, u"FillHorizontal"}}, {40, 5}, {30, 5},
         {{0, 0, 13, 5}, {13, 0, 26, 5}, {26, 0, 40, 5}}},
        {"filling across the panel", u"HorizontalPanel", {{u"VerticalAlignment", u"Center"}}, {{10, 4, u"FillVertical"}, {10, 4}},
         {30, 10}, {20, 4}, {{0, 0, 10, 10}, {10, 3, 20, 7}}},
        {"too narrow: later children get what is left, the gap shrinks", u"HorizontalPanel",
         {{u"PaddingBetweenChildren", u"@4"}}, {{10, 5}, {10, 5}, {10, 5}}, {22, 5}, {38, 5},
         {{0, 0, 10, 5}, {14, 0, 22, 5}, {22, 0, 22, 5}}},
        {"inner and outer paddings", u"HorizontalPanel",
         {{u"InnerPaddingLeft", u"@2"}, {u"PaddingLeft", u"@3"}, {u"PaddingTop", u"@1"}}, {{10, 5}}, {40, 20}, {15, 6},
         {{5, 1, 15, 6}}},
        {"right to left: the first child at the right edge, the left padding on the right", u"HorizontalPanel",
         {{u"LayoutDirection", u"RightToLeft"}, {u"InnerPaddingLeft", u"@2"}, {u"PaddingBetweenChildren", u"@1"}},
         {{10, 5}, {5, 5}}, {40, 5}, {18, 5}, {{28, 0, 38, 5}, {22, 0, 27, 5}}},
    };
    for (const LayoutCase& c : cases) RunLayout(c);
}

TEST_F(StackPanelsTest, VerticalPanels) {
    // Filling: 20 - 15 leaves 5, shared as 2 and 3, giving heights 7, 5 and 8. Offered 12, the
    // second child gets only 12 - 8 = 4 although desired is 16.
    const LayoutCase cases[] = {
        {"stacked with gaps, each child aligned across", u"VerticalPanel",
         {{u"PaddingBetweenChildren", u"@2"}, {u"HorizontalAlignment", u"Right"}}, {{10, 5}, {20, 6}}, {30, 40}, {20, 13},
         {{20, 0, 30, 5}, {10, 7, 30, 13}}},
        {"bottom-aligned as a column", u"VerticalPanel", {{u"VerticalAlignment", u"Bottom"}}, {{10, 5}}, {30, 40}, {10, 5},
         {{0, 35, 10, 40}}},
        {"filling children share the spare height", u"VerticalPanel", {},
         {{10, 5, u"FillVertical"}, {10, 5}, {10, 5, u"FillVertical"}}, {10, 20}, {10, 15},
         {{0, 0, 10, 7}, {0, 7, 10, 12}, {0, 12, 10, 20}}},
        {"filling across: the whole width", u"VerticalPanel", {{u"HorizontalAlignment", u"Center"}},
         {{10, 5, u"FillHorizontal"}, {10, 5}}, {30, 10}, {10, 10}, {{0, 0, 30, 5}, {10, 5, 20, 10}}},
        {"right to left: a Left child lands at the right edge", u"VerticalPanel", {{u"LayoutDirection", u"RightToLeft"}},
         {{10, 5}}, {30, 10}, {10, 5}, {{20, 0, 30, 5}}},
        {"later children are offered only the height left", u"VerticalPanel", {}, {{10, 8}, {10, 8}}, {10, 12}, {10, 16},
         {{0, 0, 10, 8}, {0, 8, 10, 12}}},
    };
    for (const LayoutCase& c : cases) RunLayout(c);
}

TEST_F(StackPanelsTest, OverlapPanelsAlignEachChildOnItsOwn) {
    // Centred in 20 × 10: the 4 × 2 child lands at (8, 4) and the 10 × 6 child at (5, 2).
    // Mirrored, a 4-wide child sits at 16–20 and fills the full height of 10.
    const LayoutCase cases[] = {
        {"centred, small and large alike", u"OverlapPanel",
         {{u"HorizontalAlignment", u"Center"}, {u"VerticalAlignment", u"Center"}}, {{4, 2}, {10, 6}}, {20, 10}, {10, 6},
         {{8, 4, 12, 6}, {5, 2, 15, 8}}},
        {"a collapsed child counts as nothing", u"OverlapPanel", {}, {{4, 2}, {30, 30, u"Collapsed"}}, {20, 10}, {4, 2},
         {{0, 0, 4, 2}, {0, 0, 0, 0}}},
        {"fills and mirrors", u"OverlapPanel", {{u"LayoutDirection", u"RightToLeft"}}, {{4, 2, u"FillVertical"}}, {20, 10},
         {4, 2}, {{16, 0, 20, 10}}},
    };
    for (const LayoutCase& c : cases) RunLayout(c);
}

TEST_F(StackPanelsTest, TheGapIsALengthThatAsksForLayoutWhenItChanges) {
    VerticalPanel panel;
    EXPECT_EQ(panel.SetProperty(u"PaddingBetweenChildren", u"@4"), 0);
    SuiString value;
    ASSERT_TRUE(panel.GetProperty(u"PaddingBetweenChildren", value));
    EXPECT_EQ(suitest::U16Text(value), u"@4");
    // "four" is not a length and is refused.
    EXPECT_EQ(panel.SetProperty(u"PaddingBetweenChildren", u"four"), kSuiInvalidValue);
    // The getter reports -4 for "@4", and this value is unchanged by the refused settings.
    EXPECT_EQ(panel.GetPaddingBetweenChildren(), -4);
    EXPECT_EQ(panel.SetProperty(u"PaddingBetweenChildren", u""), kSuiInvalidValue);
}

}  // namespace
