// The grid panels: where cells go (row by row, column by column, from Column and Row groups), the
// sizes of columns and rows with filling shares, the border lines, the refused counts and kinds.
#include "sui/win/elements/GridPanels.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/DibCanvas.h"

namespace {

using testing_support::DibCanvas;

class GridPanelsTest : public elementtest::ElementsTest {
protected:
    // Builds an element by its registered type name; the caller owns it until a parent accepts it.
    static Element* Make(const WCHAR* type) { return LookupElementFactory(type)(); }
    // A cell that asks for exactly w × h.
    static Element* Cell(int w, int h) {
        Element* cell = Make(u"Container");
        cell->SetMinWidth(w);
        cell->SetMinHeight(h);
        return cell;
    }
    // Measure runs before Arrange so the desired sizes are known when cells are placed.
    static void Layout(Element* grid, Rect rect) {
        grid->Measure(Size{rect.Width(), rect.Height()});
        grid->Arrange(rect);
    }
    // The bounds come back in child order, which is the order the cells are poured into the grid.
    static std::vector<Rect> CellRects(Element* grid) {
        std::vector<Rect> rects;
        for (int i = 0; i < grid->GetChildCount(); ++i) rects.push_back(grid->GetChild(i)->GetBounds());
        return rects;
    }
};

// Five children with Columns 2 give ceil(5 / 2) = 3 rows. GetCell takes the row, then the column:
// (2,0) is child 2 × 2 + 0 = 4, and (2,1) would be child 5, which does not exist.
TEST_F(GridPanelsTest, GridPanelPoursChildrenRowByRowOrColumnByColumn) {
    std::unique_ptr<GridPanel> grid(static_cast<GridPanel*>(Make(u"GridPanel")));
    for (int i = 0; i < 5; ++i) ASSERT_EQ(grid->AddChild(Cell(10, 10)), 0);
    ASSERT_EQ(grid->SetProperty(u"Columns", u"2"), 0);
    EXPECT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(grid->GetCell(2, 0), grid->GetChild(4));
    EXPECT_EQ(grid->GetCell(2, 1), nullptr) << "past the last child";
    // Setting Rows fills the grid column by column, with 3 columns, so (0,1) is child 1 × 2 + 0 =
    // 2. Reading Columns then gives the derived count, not the 2 set earlier.
    ASSERT_EQ(grid->SetProperty(u"Rows", u"2"), 0);
    EXPECT_EQ(grid->GetColumnCount(), 3);
    EXPECT_EQ(grid->GetCell(0, 1), grid->GetChild(2)) << "filled column by column";
    SuiString value;
    ASSERT_TRUE(grid->GetProperty(u"Columns", value));
    EXPECT_EQ(suitest::U16Text(value), u"3") << "the derived count";
}

TEST_F(GridPanelsTest, CountsMustBePositiveAndAtMostTheLimit) {
    std::unique_ptr<GridPanel> grid(static_cast<GridPanel*>(Make(u"GridPanel")));
    ASSERT_EQ(grid->SetProperty(u"Columns", u"4"), 0);
    // Result 4 is a refused value: zero, negatives, text, and anything above 1024, including a
    // number near the int limit.
    for (const WCHAR* bad : {u"0", u"-3", u"abc", u"1025", u"2000000000"}) {
        EXPECT_EQ(grid->SetProperty(u"Columns", bad), 4) << suitest::Utf8(bad);
        EXPECT_EQ(grid->SetProperty(u"Rows", bad), 4) << suitest::Utf8(bad);
    }
    EXPECT_EQ(grid->GetColumnCount(), 4) << "a refused count keeps the old one";
    EXPECT_EQ(grid->SetProperty(u"Columns", u"1024"), 0);
}

// Column 0 is as wide as its widest cell, max(30, 40, 5) = 40, and column 1 is max(20, 10) = 20.
// The rows are 15, 10 and 5 high, giving 60 × 30. Each cell keeps its own size at its column's
// left and its row's top, so cell 1 spans 40–60.
TEST_F(GridPanelsTest, ColumnsTakeTheirWidestCellAndRowsTheirTallest) {
    std::unique_ptr<GridPanel> grid(static_cast<GridPanel*>(Make(u"GridPanel")));
    grid->SetProperty(u"Columns", u"2");
    for (auto [w, h] : std::vector<std::pair<int, int>>{{30, 10}, {20, 15}, {40, 5}, {10, 10}, {5, 5}}) grid->AddChild(Cell(w, h));
    Layout(grid.get(), Rect{0, 0, 60, 30});
    EXPECT_EQ(grid->GetDesiredSize(), (Size{60, 30}));
    EXPECT_EQ(CellRects(grid.get()),
              (std::vector<Rect>{{0, 0, 30, 10}, {40, 0, 60, 15}, {0, 15, 40, 20}, {40, 15, 50, 25}, {0, 25, 5, 30}}));
    EXPECT_EQ(grid->ColumnLeft(1), 40);
    EXPECT_EQ(grid->RowBottom(1), 25);
}

TEST_F(GridPanelsTest, FillingColumnsShareTheSpareWidthWithTheRemainderToTheLaterOnes) {
    std::unique_ptr<GridPanel> grid(static_cast<GridPanel*>(Make(u"GridPanel")));
    grid->SetProperty(u"Columns", u"3");
    for (int i = 0; i < 3; ++i) grid->AddChild(Cell(10, 10));
    // Column0x2 is used as written; the layout shows columns 0 and 2 filling and column 1 staying
    // 10 wide.
    ASSERT_EQ(grid->SetProperty(u"Column0.FillHorizontal", u"true"), 0);
    ASSERT_EQ(grid->SetProperty(u"Column0x2.FillHorizontal", u"true"), 0);
    ASSERT_EQ(grid->SetProperty(u"Column2.HorizontalAlignment", u"Right"), 0);
    // The spare width is 37 − 30 = 7. Split over two filling columns it is 3 each with 1 left
    // over, which goes to the later column: widths 13 and 14. Right alignment puts column 2's cell
    // at 27–37.
    Layout(grid.get(), Rect{0, 0, 37, 10});
    // Ends 13, 23, 37: the first filling column grows by 3, the second by 4.
    EXPECT_EQ(CellRects(grid.get()), (std::vector<Rect>{{0, 0, 10, 10}, {13, 0, 23, 10}, {27, 0, 37, 10}}));
    EXPECT_EQ(grid->ColumnRight(0), 13);

    // Without filling columns the panel's alignment places the whole grid.
    std::unique_ptr<GridPanel> centred(static_cast<GridPanel*>(Make(u"GridPanel")));
    centred->SetProperty(u"Columns", u"2");
    centred->SetProperty(u"HorizontalAlignment", u"Center");
    centred->AddChild(Cell(10, 10));
    centred->AddChild(Cell(10, 10));
    // Two columns of 10 in a width of 25 leave 5 spare; centring shifts the grid by 5 / 2 = 2,
    // rounded down.
    Layout(centred.get(), Rect{0, 0, 25, 10});
    EXPECT_EQ(CellRects(centred.get()), (std::vector<Rect>{{2, 0, 12, 10}, {12, 0, 22, 10}}));
}

TEST_F(GridPanelsTest, PerIndexSettingsPaddingsAndLimits) {
    std::unique_ptr<GridPanel> grid(static_cast<GridPanel*>(Make(u"GridPanel")));
    grid->SetProperty(u"Columns", u"2");
    grid->AddChild(Cell(10, 10));
    grid->AddChild(Cell(30, 10));
    // Column 1 ends up 20 wide despite its minimum of 50, so its 30-wide cell is cut to 14–34.
    EXPECT_EQ(grid->SetProperty(u"Column1.MinWidth", u"50"), 0);
    EXPECT_EQ(grid->SetProperty(u"Column1.MaxWidth", u"20"), 0) << "the maximum wins over a larger minimum";
    EXPECT_EQ(grid->SetProperty(u"Column0.PaddingLeft", u"4"), 0);
    EXPECT_EQ(grid->SetProperty(u"Row0.PaddingTop", u"2"), 0);
    EXPECT_EQ(grid->SetProperty(u"Column3.PaddingLeft", u"7"), 0) << "kept for a column that does not exist yet";
    // Result 3 is a name that is not recognised: an unknown setting, a missing dot, or a setting
    // that rows lack. Result 4 is a value that does not parse.
    EXPECT_EQ(grid->SetProperty(u"Column1.Sideways", u"1"), 3);
    EXPECT_EQ(grid->SetProperty(u"Column1PaddingLeft", u"1"), 3);
    EXPECT_EQ(grid->SetProperty(u"Column1.PaddingLeft", u"wide"), 4);
    EXPECT_EQ(grid->SetProperty(u"Row1.PaddingLeft", u"1"), 3) << "rows have no left padding";
    Layout(grid.get(), Rect{0, 0, 100, 100});
    // The widths are 4 + 10 and 20, which make 34; the row is 2 + 10 = 12 high, and the cells
    // start after the padding, at x 4 and y 2.
    EXPECT_EQ(grid->GetDesiredSize(), (Size{34, 12}));
    EXPECT_EQ(CellRects(grid.get()), (std::vector<Rect>{{4, 2, 14, 12}, {14, 2, 34, 12}}));
    // With true and index 3, this reads the Column3 PaddingLeft stored above; once cleared, the
    // lookup gives 0.
    EXPECT_EQ(grid->GetIndexLength(true, 3, GridIndexSettings::kLeading), 7);
    grid->ClearIndexValue(true, 3, GridIndexSettings::kLeading);
    EXPECT_EQ(grid->GetIndexLength(true, 3, GridIndexSettings::kLeading), 0);
}

TEST_F(GridPanelsTest, BorderLinesLieOnTheCellsOwnEdgePixels) {
    std::unique_ptr<GridPanel> grid(static_cast<GridPanel*>(Make(u"GridPanel")));
    grid->SetProperty(u"Columns", u"2");
    for (int i = 0; i < 4; ++i) grid->AddChild(Cell(10, 10));
    // The default bottom colour applies to every row; only column 1 gets a left line.
    ASSERT_EQ(grid->SetProperty(u"DefaultRowBottomBorderColor", u"#FF0000"), 0);
    ASSERT_EQ(grid->SetProperty(u"Column1.LeftBorderColor", u"#0000FF"), 0);
    Layout(grid.get(), Rect{0, 0, 20, 20});
    DibCanvas canvas(20, 20);
    grid->Paint(canvas.dc(), nullptr, 0);
    // The mask drops the top byte of the 32-bit pixel, so only RGB is compared.
    auto pixel = [&](int x, int y) { return elementtest::PixelOf(canvas.bitmap(), x, y) & 0xFFFFFF; };
    // Row 0 covers y 0–9, so its bottom line is drawn on y 9 and row 1's on y 19; column 1 begins
    // at x 10.
    EXPECT_EQ(pixel(3, 9), 0xFF0000u) << "row 0's bottom line on its last pixel row";
    EXPECT_EQ(pixel(3, 19), 0xFF0000u);
    EXPECT_NE(pixel(3, 10), 0xFF0000u) << "row 1's top line has no colour";
    EXPECT_EQ(pixel(10, 4), 0x0000FFu) << "column 1's left line on its first pixel column";
    EXPECT_NE(pixel(9, 4), 0x0000FFu);
}

// Column 0 is 20 wide and column 1 is 10. Right to left, column 0 takes 20–40 and column 1 takes
// 10–20, leaving x 0–10 empty.
TEST_F(GridPanelsTest, RightToLeftPutsColumnZeroAtTheRight) {
    std::unique_ptr<GridPanel> grid(static_cast<GridPanel*>(Make(u"GridPanel")));
    grid->SetProperty(u"Columns", u"2");
    grid->SetProperty(u"LayoutDirection", u"RightToLeft");
    grid->SetProperty(u"Column0.MinWidth", u"20");
    grid->AddChild(Cell(10, 10));
    grid->AddChild(Cell(10, 10));
    Layout(grid.get(), Rect{0, 0, 40, 10});
    EXPECT_EQ(CellRects(grid.get()), (std::vector<Rect>{{30, 0, 40, 10}, {10, 0, 20, 10}})) << "a Left cell at its column's right";
    EXPECT_EQ(grid->ColumnLeft(0), 20);
    EXPECT_EQ(grid->ColumnRight(0), 40);
}

// Each Column child is one column, and its children are that column's cells from the top down. The
// row count is the longest column's cell count, here 3, so column 1, with one cell, has nothing in
// row 1.
TEST_F(GridPanelsTest, ColumnAndRowGroupsCloseUpCollapsedCellsAndKeepTheirKinds) {
    std::unique_ptr<ColumnGridPanel> grid(static_cast<ColumnGridPanel*>(Make(u"ColumnGridPanel")));
    Element* first = Make(u"Column");
    Element* second = Make(u"Column");
    ASSERT_EQ(grid->AddChild(first), 0);
    ASSERT_EQ(grid->AddChild(second), 0);
    for (int i = 0; i < 3; ++i) first->AddChild(Cell(10, 10 + i));
    second->AddChild(Cell(20, 5));
    EXPECT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(grid->GetCell(1, 1), nullptr) << "an empty cell";
    // A collapsed cell takes no row, so the count drops to 2 and the cell below moves into its
    // place.
    first->GetChild(1)->SetCollapsed(true);
    EXPECT_EQ(grid->GetRowCount(), 2);
    EXPECT_EQ(grid->GetCell(1, 0), first->GetChild(2)) << "the third cell moves up";
    // Row 0 is max(10, 5) = 10 high and row 1 holds the 12-high cell, so that cell spans y 10–22.
    Layout(grid.get(), Rect{0, 0, 30, 30});
    EXPECT_EQ(first->GetChild(2)->GetBounds(), (Rect{0, 10, 10, 22}));
    EXPECT_EQ(first->GetBounds(), (Rect{0, 0, 10, 22})) << "the group spans its column";

    Element* text = Make(u"Text");
    // The panel does not take a refused child, so the test deletes it; the negative result maps to
    // a message that states the rule.
    const int refused = grid->AddChild(text);
    EXPECT_LT(refused, 0);
    EXPECT_EQ(std::u16string(GetSuiResultMessage(refused)), u"'ColumnGridPanel' elements can only have 'Column' children.");
    delete text;
    std::unique_ptr<Element> plain(Make(u"GridPanel"));
    Element* row = Make(u"Row");
    const int wrongParent = plain->AddChild(row);
    EXPECT_EQ(std::u16string(GetSuiResultMessage(wrongParent)), u"'Row' elements can only be children of 'RowGridPanel' elements.");
    delete row;

    // Here the Row group is one row and its children are cells from left to right: widths 10 and
    // 15 put the second cell at 10–25, and the row covers both.
    std::unique_ptr<RowGridPanel> rows(static_cast<RowGridPanel*>(Make(u"RowGridPanel")));
    Element* only = Make(u"Row");
    ASSERT_EQ(rows->AddChild(only), 0);
    only->AddChild(Cell(10, 10));
    only->AddChild(Cell(15, 10));
    Layout(rows.get(), Rect{0, 0, 40, 10});
    EXPECT_EQ(only->GetBounds(), (Rect{0, 0, 25, 10}));
    EXPECT_EQ(only->GetChild(1)->GetBounds(), (Rect{10, 0, 25, 10}));
}

}  // namespace
