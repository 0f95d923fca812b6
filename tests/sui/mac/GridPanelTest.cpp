// The grid panels: the shape of each kind of grid, cells that skip collapsed children and groups,
// column and row limits with paddings, alignment and fill inside a cell, the measured size's
// rounding, indexed properties and their defaults, border lines, and a huge Columns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Display.h"
#include "sui/mac/lib/elements/SUIGridPanel.h"
#include "tests/sui/mac/MacSuiTest.h"

namespace {

std::string GridRectText(NSRect r) {
    char text[96];
    snprintf(text, sizeof text, "%g,%g %gx%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

class MacGrid : public suimactest::MacSuiTest {
protected:
    void SetUp() override {
        MacSuiTest::SetUp();
        sim::DisplaySettings display = machine->State<sim::Display>().Settings();
        display.fontMode = sim::FontMode::Fixed;  // text cells of known widths
        machine->State<sim::Display>().SetSettings(display);
    }
    SUIGridPanel* Grid(const std::string& markup) {
        auto* root = dynamic_cast<SUIGridPanel*>(static_cast<SUIBaseElement*>(Load("Grid.sui", markup)));
        EXPECT_NE(root, nullptr) << markup;
        if (root) root->updateLayoutAll();
        return root;
    }
    std::string Frame(SUIBaseElement* root, const char16_t* id) {
        auto* element = static_cast<SUIBaseElement*>(root->findElementWithId(id));
        return element ? GridRectText(element->elementRect()) : "missing";
    }
};

// n blocks of 10 x 10 named c0, c1...
std::string GridBlocks(int n, int from = 0) {
    std::string blocks;
    for (int i = from; i < from + n; ++i) blocks += "<OverlapPanel Id='c" + std::to_string(i) + "' MinWidth='10' MinHeight='10'/>";
    return blocks;
}

TEST_F(MacGrid, ShapesAndCellPlacesOfTheThreeGrids) {
    struct {
        std::string markup;
        int columns, rows;
        std::vector<std::pair<const char16_t*, const char*>> frames;
    } cases[] = {
        // Seven children in three columns: three rows, the last holding one cell in column 0.
        {"<GridPanel Columns='3'>" + GridBlocks(7) + "</GridPanel>", 3, 3,
         {{u"c0", "0,20 10x10"}, {u"c4", "10,10 10x10"}, {u"c6", "0,0 10x10"}}},
        {"<GridPanel Columns='0'>" + GridBlocks(2) + "</GridPanel>", 1, 2, {{u"c1", "0,0 10x10"}}},
        {"<GridPanel Columns='-4'>" + GridBlocks(2) + "</GridPanel>", 1, 2, {{u"c0", "0,10 10x10"}}},
        // No more columns than children, however many Columns asks for.
        {"<GridPanel Columns='2147483647'>" + GridBlocks(3) + "</GridPanel>", 3, 1, {{u"c2", "20,0 10x10"}}},
        {"<GridPanel Columns='5'/>", 1, 0, {}},
        // Columns of 2, 4 and 3 cells: four rows, the short columns empty at the bottom.
        {"<ColumnGridPanel><Column>" + GridBlocks(2, 0) + "</Column><Column>" + GridBlocks(4, 2) + "</Column><Column>" +
             GridBlocks(3, 6) + "</Column></ColumnGridPanel>",
         3, 4, {{u"c1", "0,20 10x10"}, {u"c5", "10,0 10x10"}, {u"c8", "20,10 10x10"}}},
        {"<RowGridPanel><Row>" + GridBlocks(3, 0) + "</Row><Row>" + GridBlocks(1, 3) + "</Row></RowGridPanel>", 3, 2,
         {{u"c2", "20,10 10x10"}, {u"c3", "0,0 10x10"}}},
        // A collapsed cell takes no row: the cell below moves up.
        {"<ColumnGridPanel><Column><OverlapPanel Id='gone' MinWidth='10' MinHeight='50' Collapsed='true'/>" + GridBlocks(2) +
             "</Column></ColumnGridPanel>",
         1, 3, {{u"c0", "0,10 10x10"}, {u"c1", "0,0 10x10"}}},
        // A collapsed group takes no column; indexed properties count the laid-out groups only.
        {"<ColumnGridPanel Column1.MinWidth='30'><Column Collapsed='true'>" + GridBlocks(1, 0) + "</Column><Column>" +
             GridBlocks(1, 1) + "</Column><Column>" + GridBlocks(1, 2) + "</Column></ColumnGridPanel>",
         3, 1, {{u"c1", "0,0 10x10"}, {u"c2", "10,0 10x10"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        SUIGridPanel* grid = Grid(c.markup);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->measuredColumns(), c.columns);
        EXPECT_EQ(grid->measuredRows(), c.rows);
        for (const auto& [id, frame] : c.frames) EXPECT_EQ(Frame(grid, id), frame) << std::string(id, id + 2);
    }
    SUIGridPanel* grouped = Grid("<ColumnGridPanel Column1.MinWidth='30'><Column Collapsed='true'>" + GridBlocks(1, 0) +
                                 "</Column><Column>" + GridBlocks(1, 1) + "</Column><Column>" + GridBlocks(1, 2) +
                                 "</Column></ColumnGridPanel>");
    EXPECT_EQ(grouped->columnWidths(), (std::vector<float>{10, 30, 0})) << "the third column stays empty";
    EXPECT_TRUE(handler->failures.empty()) << handler->failures.front();
}

TEST_F(MacGrid, ColumnLimitsPaddingsAlignmentAndFill) {
    struct {
        const char* limits;
        const char* fill;
        float width;
        const char* frame;
    } cases[] = {
        {"Column0.MinWidth='80'", "false", 80, "4,0 50x10"},
        {"Column0.MaxWidth='40'", "false", 40, "4,0 50x10"},   // keeps 50, left in the 30 inside the paddings
        {"Column0.MaxWidth='40'", "true", 40, "4,0 30x10"},    // filling: 30
        {"Column0.MaxWidth='40' Column0.HorizontalAlignment='Right'", "false", 40, "-16,0 50x10"},
        {"DefaultColumnMinWidth='70' DefaultColumnHorizontalAlignment='Center'", "false", 70, "9,0 50x10"},
        {"Column0.MinWidth='80' Column0.FillHorizontal='true'", "false", 80, "4,0 70x10"},
        // A column's value the property refuses leaves the default one.
        {"Column0.MinWidth='80' DefaultColumnFillHorizontal='true' Column0.FillHorizontal='True'", "false", 80, "4,0 70x10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limits);
        SUIGridPanel* grid = Grid(std::string("<GridPanel Columns='1' Column0.PaddingLeft='4' Column0.PaddingRight='6' ") + c.limits +
                                  "><OverlapPanel Id='cell' MinWidth='50' MinHeight='10' FillHorizontal='" + c.fill +
                                  "'/></GridPanel>");
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->columnWidths(), std::vector<float>{c.width});
        EXPECT_EQ(Frame(grid, u"cell"), c.frame);
    }

    // Rows: paddings, limits and vertical alignment within the cell.
    SUIGridPanel* grid = Grid(
        "<GridPanel Columns='2' Row0.PaddingTop='3' Row0.PaddingBottom='2' Row0.MinHeight='40' Row0.VerticalAlignment='Center'"
        " Row1.MaxHeight='6' Row1.VerticalAlignment='Bottom'>" +
        GridBlocks(2) + "<OverlapPanel Id='tall' MinWidth='10' MinHeight='20'/>" + GridBlocks(1, 3) + "</GridPanel>");
    EXPECT_EQ(grid->rowHeights(), (std::vector<float>{40, 6}));
    EXPECT_EQ(Frame(grid, u"c0"), "0,20 10x10") << "centred in the 35 between the paddings";
    EXPECT_EQ(Frame(grid, u"tall"), "0,0 10x20") << "bottom-aligned in a row held to 6";
}

TEST_F(MacGrid, MeasuredWidthRoundsEachColumnUpAndMaximumWidthsShrinkTheOffer) {
    // Texts measure their used width + 0.1: two columns of 12.1 make a grid 26 wide.
    SUIGridPanel* grid = Grid(
        "<GridPanel Columns='2' FontSize='9'><Text Id='a'>ab</Text><Text Id='b'>cd</Text></GridPanel>");
    ASSERT_NE(grid, nullptr);
    EXPECT_FLOAT_EQ(grid->columnWidths()[0], 12.1f);
    EXPECT_EQ(grid->elementRect().size.width, 26);
    EXPECT_EQ(Frame(grid, u"b"), "13,0 12.1x12") << "cells start at the unrounded sums, aligned up";

    // A column left of a cell takes its width from what the cell is offered.
    SUIGridPanel* narrow = Grid(
        "<GridPanel Columns='2' MaxWidth='40' FontSize='9'><OverlapPanel MinWidth='22' MinHeight='5'/>"
        "<Text Id='wrapped'>aa bb</Text></GridPanel>");
    EXPECT_EQ(Frame(narrow, u"wrapped"), "22,0 12.1x24") << "18 offered: the text wraps onto two lines";
}

TEST_F(MacGrid, BorderLinesFollowTheIndexedAndDefaultColours) {
    struct {
        const char* colours;
        std::vector<std::string> lines;
    } cases[] = {
        {"DefaultColumnLeftBorderColor='#FF0000'", {"0.5,0-0.5,20", "10.5,0-10.5,20", "20.5,0-20.5,20"}},
        {"Column1.LeftBorderColor='#FF0000'", {"10.5,0-10.5,20"}},
        {"Column2.RightBorderColor='#FF0000' Row0.TopBorderColor='#00FF00' Row1.BottomBorderColor='#0000FF'",
         {"29.5,0-29.5,20", "0,19.5-30,19.5", "0,0.5-30,0.5"}},
        {"", {}},
        // Right to left: the lines mirror with the cells.
        {"LayoutDirection='RightToLeft' DefaultColumnLeftBorderColor='#FF0000'", {"29.5,0-29.5,20", "19.5,0-19.5,20", "9.5,0-9.5,20"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colours);
        SUIGridPanel* grid = Grid(std::string("<GridPanel Columns='3' ") + c.colours + ">" + GridBlocks(6) + "</GridPanel>");
        ASSERT_NE(grid, nullptr);
        auto* view = dynamic_cast<SUIGridView*>(grid->outerContentView());
        ASSERT_NE(view, nullptr);
        std::vector<std::string> lines;
        for (const auto& border : view->borders()) {
            char text[96];
            snprintf(text, sizeof text, "%g,%g-%g,%g", border->from().x, border->from().y, border->to().x, border->to().y);
            lines.push_back(text);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(Frame(grid, u"c0"), std::string(c.colours).find("RightToLeft") != std::string::npos ? "20,10 10x10" : "0,10 10x10");
    }
}

TEST_F(MacGrid, AHugeColumnsOverAThousandChildrenStaysOneRow) {
    SUIGridPanel* grid = Grid("<GridPanel Columns='2147483647'>" + GridBlocks(1000) + "</GridPanel>");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->measuredColumns(), 1000);
    EXPECT_EQ(grid->measuredRows(), 1);
    EXPECT_EQ(grid->elementRect().size.width, 10000);
    EXPECT_EQ(Frame(grid, u"c999"), "9990,0 10x10");
}

}  // namespace
