#pragma once
// NSTableView and NSTableColumn: rows of a data source in columns.
// Kept from the platform: the data source answers the number of rows and each cell's object value
// (texts shown as they are; any other value shows empty) and takes an edited cell's new value;
// columns are found by identifier and laid side by side at their widths; reloadData asks the data
// source again; rows are rowHeight plus 2 points of intercell spacing high, and sizeToFit makes the
// frame exactly as high as the rows; a click on a row selects it alone (a click below the rows deselects
// all) and tells the delegate (tableViewSelectionDidChange, the notification's object the table)
// and the notification centre (NSTableViewSelectionDidChangeNotification), as selectRow and
// deselectAll do when the selection changes; a double click on a cell of an editable column, or
// editColumn:row:, edits the cell in place: a text field over the cell, holding the value, takes
// the focus; Return or the end of its editing (the focus moving on) commits the text to the data
// source once and ends the editing; alternating row backgrounds and horizontal grid lines are drawn
// when asked for.
// Not kept: multiple selection, headers, sorting, column resizing and reordering by the user (the
// flag is only kept), cell classes other than text, drag and drop, type-select.
#include <string>
#include <vector>

#include "host/mac/NSTextField.h"
#include "host/mac/NSView.h"

class NSFont;
class NSTableView;

extern const CFStringRef NSTableViewSelectionDidChangeNotification;

enum NSTableViewGridLineStyle : NSUInteger {
    NSTableViewGridNone = 0,
    NSTableViewSolidVerticalGridLineMask = 1,
    NSTableViewSolidHorizontalGridLineMask = 2,
};

class NSTableColumn : public NSObject {
public:
    // [[NSTableColumn alloc] initWithIdentifier:]: one reference, the caller's.
    explicit NSTableColumn(const std::u16string& identifier) : identifier_(identifier) {}
    const std::u16string& identifier() const { return identifier_; }
    CGFloat width() const { return width_; }
    void setWidth(CGFloat width) { width_ = width < 0 ? 0 : width; }
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    // The data cell's font (retained); the system font of 11 points when none was set.
    const NSFont* font() const;
    void setFont(NSFont* font);
    NSTableView* tableView() const { return table_; }

protected:
    ~NSTableColumn() override;

private:
    friend class NSTableView;
    std::u16string identifier_;
    CGFloat width_ = 100;
    bool editable_ = true;
    NSFont* font_ = nullptr;
    NSTableView* table_ = nullptr;
};

class NSTableViewDataSource {
public:
    virtual NSInteger numberOfRowsInTableView(NSTableView* table) = 0;
    virtual NSObject* objectValueForTableColumn(NSTableView* table, NSTableColumn* column, NSInteger row) = 0;
    virtual void setObjectValue(NSTableView* table, NSObject* value, NSTableColumn* column, NSInteger row) {
        (void)table, (void)value, (void)column, (void)row;
    }

protected:
    ~NSTableViewDataSource() = default;
};

class NSTableViewDelegate {
public:
    virtual void tableViewSelectionDidChange(NSNotification* notification) { (void)notification; }

protected:
    ~NSTableViewDelegate() = default;
};

class NSTableView : public NSView, private NSTextFieldDelegate {
public:
    // [[NSTableView alloc] initWithFrame:]: one reference, the caller's.
    explicit NSTableView(NSRect frame);
    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() override { return true; }

    void addTableColumn(NSTableColumn* column);  // retained
    const std::vector<NSTableColumn*>& tableColumns() const { return columns_; }
    NSTableColumn* tableColumnWithIdentifier(const std::u16string& identifier) const;
    void setDataSource(NSTableViewDataSource* source) { dataSource_ = source; }  // not retained
    NSTableViewDataSource* dataSource() const { return dataSource_; }
    void setDelegate(NSTableViewDelegate* delegate) { delegate_ = delegate; }  // not retained
    NSTableViewDelegate* delegate() const { return delegate_; }

    CGFloat rowHeight() const { return rowHeight_; }
    void setRowHeight(CGFloat height) { rowHeight_ = height; }
    void setUsesAlternatingRowBackgroundColors(bool uses) { alternating_ = uses; }
    bool usesAlternatingRowBackgroundColors() const { return alternating_; }
    void setGridStyleMask(NSUInteger mask) { gridStyleMask_ = mask; }
    NSUInteger gridStyleMask() const { return gridStyleMask_; }
    void setAllowsColumnReordering(bool allows) { allowsColumnReordering_ = allows; }
    bool allowsColumnReordering() const { return allowsColumnReordering_; }

    void reloadData();
    NSInteger numberOfRows() const { return rows_; }
    void sizeToFit();
    NSRect rectOfRow(NSInteger row) const;
    NSRect frameOfCellAtColumn(NSInteger column, NSInteger row) const;
    NSInteger rowAtPoint(NSPoint point) const;
    NSInteger columnAtPoint(NSPoint point) const;
    // The text a cell shows.
    std::u16string CellText(NSInteger column, NSInteger row);

    NSInteger selectedRow() const { return selectedRow_; }
    void selectRow(NSInteger row);
    void deselectAll(NSObject* sender);

    void editColumn(NSInteger column, NSInteger row);
    NSInteger editedRow() const { return editedRow_; }
    NSInteger editedColumn() const { return editedColumn_; }
    NSTextField* EditingField() const { return field_; }

    void mouseDown(NSEvent* event) override;
    void drawRect(NSRect rect) override;

protected:
    ~NSTableView() override;

private:
    void SelectionChanged();
    void controlTextDidEndEditing(NSNotification* notification) override;
    void EndEditing(bool commit);

    std::vector<NSTableColumn*> columns_;
    NSTableViewDataSource* dataSource_ = nullptr;
    NSTableViewDelegate* delegate_ = nullptr;
    CGFloat rowHeight_ = 17;
    bool alternating_ = false;
    NSUInteger gridStyleMask_ = NSTableViewGridNone;
    bool allowsColumnReordering_ = true;
    NSInteger rows_ = 0;
    NSInteger selectedRow_ = -1;
    NSInteger editedRow_ = -1, editedColumn_ = -1;
    NSTextField* field_ = nullptr;  // retained while editing
};
