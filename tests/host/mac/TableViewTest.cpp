// NSTableView in a key window: rows and cells from the data source, a click selecting a row and
// telling the delegate, a double click on an editable cell editing it in place with the typed text
// committed once, on Return or when the focus moves elsewhere, and sizeToFit following the rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mac/NSNotificationCenter.h"
#include "host/mac/NSTableView.h"
#include "tests/host/mac/ControlsFixture.h"

namespace mactest {
namespace {

constexpr int kTableVkReturn = 0x0D;

// TableRows acts as both the data source and the delegate. Names feed the Name column and values
// feed every other column, both indexed by row. The log records setObjectValue calls and selection
// notes in the order they happen, so a test can compare the whole sequence at once.
struct TableRows : NSTableViewDataSource, NSTableViewDelegate {
    std::vector<std::u16string> names{u"one", u"two", u"three"}, values{u"1", u"2", u"3"};
    std::vector<std::string> log;
    NSInteger numberOfRowsInTableView(NSTableView*) override { return static_cast<NSInteger>(names.size()); }
    NSObject* objectValueForTableColumn(NSTableView*, NSTableColumn* column, NSInteger row) override {
        // Any column whose identifier is not "Name" reads from values. The row index is used
        // unchecked, so the table must ask only for rows below numberOfRowsInTableView.
        const std::u16string& text = column->identifier() == u"Name" ? names[static_cast<size_t>(row)] : values[static_cast<size_t>(row)];
        return NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(text.data()), text.size());
    }
    void setObjectValue(NSTableView*, NSObject* value, NSTableColumn* column, NSInteger row) override {
        auto* text = dynamic_cast<NSString*>(value);
        // A value that is not a string is logged and stored as empty text.
        std::u16string units = text ? text->Units() : u"";
        // The identifier and the text are narrowed one unit at a time into std::string, which is
        // enough for the ASCII used here. For example, committing "33" in row 2 of Value logs "set
        // Value 2 33".
        log.push_back("set " + std::string(column->identifier().begin(), column->identifier().end()) + " " + std::to_string(row) + " " +
                      std::string(units.begin(), units.end()));
        values[static_cast<size_t>(row)] = units;
    }
    void tableViewSelectionDidChange(NSNotification* notification) override {
        auto* table = dynamic_cast<NSTableView*>(notification->object());
        // -9 marks a notification whose object is not a table.
        log.push_back("selection " + std::to_string(table ? table->selectedRow() : -9));
    }
};

class MacTableView : public ControlWindowTest {
protected:
    void SetUp() override {
        ControlWindowTest::SetUp();
        MakeKeyWindow();
        // The table is 200 wide, so the two 100-wide columns added below fill it exactly.
        table = new NSTableView(NSMakeRect(0, 0, 200, 100));
        for (const char16_t* identifier : {u"Name", u"Value"}) {
            auto* column = new NSTableColumn(identifier);
            column->setWidth(100);
            // Only Value is editable; the double-click test relies on Name refusing to edit.
            column->setEditable(std::u16string(identifier) == u"Value");
            table->addTableColumn(column);
            // The fixture releases each column right after adding it, so from then on the table's
            // own reference keeps the column alive.
            column->release();
        }
        table->setRowHeight(12);
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        // Reloading after the data source is attached makes numberOfRows report the three rows
        // before any test runs.
        table->reloadData();
        window->contentView()->addSubview(table);
    }
    void TearDown() override {
        table->removeFromSuperview();
        // The table is detached from the window before the fixture's reference, taken by new, is
        // given up.
        table->release();
        ControlWindowTest::TearDown();
    }
    // The display point in a cell (rows are 14 points apart).
    void ClickCell(int column, int row, int clicks = 1) {
        // The point lands 20 points into the column and 5 into the row, past the offsets 100 and
        // 200. For column 1, row 2 that is (220, 233). Drain runs only after all the clicks, so
        // two clicks arrive together as a double click.
        for (int i = 0; i < clicks; ++i) input().Click(100 + column * 100 + 20, 200 + row * 14 + 5);
        Drain();
    }
    TableRows rows;
    NSTableView* table = nullptr;
};

TEST_F(MacTableView, RowsComeFromTheDataSourceAndAClickSelectsOne) {
    EXPECT_EQ(table->numberOfRows(), 3);
    EXPECT_EQ(table->CellText(0, 2), u"three");
    EXPECT_EQ(table->CellText(1, 0), u"1");
    EXPECT_EQ(table->tableColumnWithIdentifier(u"Value"), table->tableColumns()[1]);
    // With a 14-point row pitch, y 30 lies in row 2 (28..41), and y 42 lies past the third row, so
    // rowAtPoint gives -1. x 150 lies in the second 100-wide column.
    EXPECT_EQ(table->rowAtPoint(NSMakePoint(5, 30)), 2);
    EXPECT_EQ(table->rowAtPoint(NSMakePoint(5, 42)), -1);
    EXPECT_EQ(table->columnAtPoint(NSMakePoint(150, 30)), 1);

    ClickCell(0, 1);
    ClickCell(0, 1);  // the same row again: no change
    EXPECT_EQ(table->selectedRow(), 1);
    table->deselectAll(nullptr);
    // deselectAll also notifies the delegate, which then reads a selectedRow of -1.
    EXPECT_EQ(rows.log, (std::vector<std::string>{"selection 1", "selection -1"}));

    rows.names.pop_back();
    rows.values.pop_back();
    // Row 2 is selected after the data source has already shrunk to two rows, so the next reload
    // must drop the selection.
    table->selectRow(2);
    table->reloadData();
    EXPECT_EQ(table->numberOfRows(), 2);
    EXPECT_EQ(table->selectedRow(), -1) << "a selection beyond the rows goes";
    table->sizeToFit();
    // Two rows at a 14-point pitch give a height of 2 × 14 = 28.
    EXPECT_EQ(table->frame().size.height, 28);
}

TEST_F(MacTableView, ADoubleClickEditsAnEditableCellInPlaceAndCommitsOnce) {
    ClickCell(0, 0, 2);
    EXPECT_EQ(table->EditingField(), nullptr) << "the Name column is not editable";
    // The log is cleared so the selection note from the Name double click is not compared.
    rows.log.clear();
    // In the double click on Value row 2, the first click selects the row (logged as "selection
    // 2") and the second starts editing in place.
    ClickCell(1, 2, 2);
    ASSERT_NE(table->EditingField(), nullptr);
    EXPECT_EQ(table->editedRow(), 2);
    EXPECT_EQ(static_cast<const NSString*>(table->EditingField()->stringValue())->Units(), u"3");
    input().Type(u"33");
    input().Key(kTableVkReturn);
    Drain();
    EXPECT_EQ(table->EditingField(), nullptr);
    // The typed "33" replaced the field's "3". Return commits it through setObjectValue exactly
    // once, after the selection note.
    EXPECT_EQ(rows.log, (std::vector<std::string>{"selection 2", "set Value 2 33"}));
    // CellText reads the data source again, and setObjectValue has already stored the new value in
    // values.
    EXPECT_EQ(table->CellText(1, 2), u"33");

    // The focus moving on ends the editing too; editColumn starts it without the mouse.
    rows.log.clear();
    // editColumn puts row 0 of Value into editing without a selection note; the log below holds
    // only the commit.
    table->editColumn(1, 0);
    input().Type(u"x");
    Drain();
    // When first responder moves to the window, the edit ends and the typed "x" is committed once.
    window->makeFirstResponder(window);
    EXPECT_EQ(rows.log, (std::vector<std::string>{"set Value 0 x"}));
    EXPECT_EQ(table->EditingField(), nullptr);
}

}  // namespace
}  // namespace mactest
