/*
 * Shows a data source's rows as single-selection table rows in flipped coordinates and lets the
 * user edit one cell in place. reloadData caches the row count, the geometry methods turn row and
 * column indexes into rectangles and back, and drawRect asks the data source for every cell's text
 * on each draw. selectRow and deselectAll both funnel into SelectionChanged, which tells the
 * delegate and then the notification centre. Editing places a text field over the cell with the
 * table as its delegate. EndEditing is the one place where the field is detached, its text
 * committed and the data reloaded.
 */
#include "host/mac/NSTableView.h"

#include <cmath>

#include "host/mac/ControlText.h"
#include "host/mac/NSBezierPath.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSEvent.h"
#include "host/mac/NSFont.h"
#include "host/mac/NSNotificationCenter.h"
#include "host/mac/NSWindow.h"

const CFStringRef NSTableViewSelectionDidChangeNotification = CFSTR("NSTableViewSelectionDidChangeNotification");

namespace {

// Rows are this far apart beyond rowHeight_, so at the default height of 17 each row spans 19
// points.
constexpr CGFloat kTableIntercellHeight = 2;

}  // namespace

NSTableColumn::~NSTableColumn() {
    // Releases the font retained by setFont.
    if (font_) font_->release();
}

// The system font is a fallback only and is never stored in font_.
const NSFont* NSTableColumn::font() const { return font_ ? font_ : NSFont::systemFontOfSize(11); }

void NSTableColumn::setFont(NSFont* font) {
    // Retaining before releasing keeps the font alive when the same font is set again.
    if (font) font->retain();
    if (font_) font_->release();
    font_ = font;
}

NSTableView::NSTableView(NSRect frame) : NSView(frame) {}

NSTableView::~NSTableView() {
    // Any edit is dropped, not committed, before the columns go. Each column's back pointer is
    // cleared so a column that outlives the table no longer points at it.
    EndEditing(false);
    for (NSTableColumn* column : columns_) {
        column->table_ = nullptr;
        column->release();
    }
}

void NSTableView::addTableColumn(NSTableColumn* column) {
    if (!column) return;
    column->retain();
    column->table_ = this;
    columns_.push_back(column);
    setNeedsDisplay(true);
}

NSTableColumn* NSTableView::tableColumnWithIdentifier(const std::u16string& identifier) const {
    for (NSTableColumn* column : columns_)
        if (column->identifier() == identifier) return column;
    return nullptr;
}

void NSTableView::reloadData() {
    // A negative count from the data source is treated as zero, and with no data source there are
    // no rows. A selection past the new last row is dropped without any notification.
    rows_ = dataSource_ ? std::max<NSInteger>(0, dataSource_->numberOfRowsInTableView(this)) : 0;
    if (selectedRow_ >= rows_) selectedRow_ = -1;
    setNeedsDisplay(true);
}

void NSTableView::sizeToFit() {
    NSRect frame = this->frame();
    // For example, 10 rows at the default height give a frame 190 points high.
    frame.size.height = static_cast<CGFloat>(rows_) * (rowHeight_ + kTableIntercellHeight);
    setFrame(frame);
}

NSRect NSTableView::rectOfRow(NSInteger row) const {
    // A row out of range gives the empty rect, which frameOfCellAtColumn and editColumn treat as
    // "no such cell". Row 3 at the default height gives y = 57 and height 19.
    if (row < 0 || row >= rows_) return NSRect{};
    return NSMakeRect(0, static_cast<CGFloat>(row) * (rowHeight_ + kTableIntercellHeight), bounds().size.width,
                      rowHeight_ + kTableIntercellHeight);
}

NSRect NSTableView::frameOfCellAtColumn(NSInteger column, NSInteger row) const {
    NSRect rowRect = rectOfRow(row);
    if (column < 0 || column >= static_cast<NSInteger>(columns_.size()) || NSIsEmptyRect(rowRect)) return NSRect{};
    CGFloat x = 0;
    // A cell's x is the sum of the widths of the columns before it. With widths 100 and 50, column
    // 2 starts at 150.
    for (NSInteger i = 0; i < column; ++i) x += columns_[static_cast<size_t>(i)]->width();
    return NSMakeRect(x, rowRect.origin.y, columns_[static_cast<size_t>(column)]->width(), rowRect.size.height);
}

NSInteger NSTableView::rowAtPoint(NSPoint point) const {
    if (point.y < 0) return -1;
    // With y growing downward, y = 40 at 19-point rows falls in row 2. Points below the last row
    // give -1.
    auto row = static_cast<NSInteger>(std::floor(point.y / (rowHeight_ + kTableIntercellHeight)));
    return row < rows_ ? row : -1;
}

NSInteger NSTableView::columnAtPoint(NSPoint point) const {
    CGFloat x = 0;
    for (size_t i = 0; i < columns_.size(); ++i) {
        // Each column covers a half-open span, so a point exactly on a boundary belongs to the
        // column on its right. A point past the last column gives -1.
        if (point.x >= x && point.x < x + columns_[i]->width()) return static_cast<NSInteger>(i);
        x += columns_[i]->width();
    }
    return -1;
}

std::u16string NSTableView::CellText(NSInteger column, NSInteger row) {
    // A cell out of range, or one with no data source, shows empty text.
    if (!dataSource_ || column < 0 || column >= static_cast<NSInteger>(columns_.size()) || row < 0 || row >= rows_) return u"";
    NSObject* value = dataSource_->objectValueForTableColumn(this, columns_[static_cast<size_t>(column)], row);
    auto* text = dynamic_cast<NSString*>(value);
    return text ? text->Units() : std::u16string();
}

void NSTableView::SelectionChanged() {
    setNeedsDisplay(true);
    {
        // The table is retained while the delegate and the observers run, so one that releases the
        // table does not free it in the middle of the calls. The delegate hears first, then the
        // notification centre.
        retain();
        NSNotification* notification = NSNotification::notificationWithName(NSTableViewSelectionDidChangeNotification, this, nullptr);
        if (delegate_) delegate_->tableViewSelectionDidChange(notification);
        NSNotificationCenter::defaultCenter()->postNotification(notification);
        release();
    }
}

void NSTableView::selectRow(NSInteger row) {
    // Selecting the row that is already selected sends nothing.
    if (row < 0 || row >= rows_ || row == selectedRow_) return;
    selectedRow_ = row;
    SelectionChanged();
}

void NSTableView::deselectAll(NSObject*) {
    if (selectedRow_ < 0) return;
    selectedRow_ = -1;
    SelectionChanged();
}

void NSTableView::editColumn(NSInteger column, NSInteger row) {
    // An edit already in progress is committed first. That reloads the data, so the new cell's
    // frame is measured against the fresh row count.
    EndEditing(true);
    NSRect cell = frameOfCellAtColumn(column, row);
    if (NSIsEmptyRect(cell)) return;
    std::u16string text = CellText(column, row);
    editedRow_ = row;
    editedColumn_ = column;
    // field_ owns this reference until EndEditing hands it to the autorelease pool.
    field_ = new NSTextField(cell);
    field_->setBezeled(false);
    field_->setStringValue(NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(text.data()), text.size()));
    // With the table as delegate, the field's end of editing arrives in controlTextDidEndEditing.
    field_->setDelegate(this);
    addSubview(field_);
    if (NSWindow* window = this->window()) window->makeFirstResponder(field_);
}

void NSTableView::controlTextDidEndEditing(NSNotification*) { EndEditing(true); }

void NSTableView::EndEditing(bool commit) {
    if (!field_) return;
    // Ended once: the field's own end of editing, when the focus leaves it below, finds nothing.
    NSTextField* field = field_;
    // The editing state is cleared before anything that can call back, so any nested EndEditing
    // returns at once.
    NSInteger row = editedRow_, column = editedColumn_;
    field_ = nullptr;
    editedRow_ = editedColumn_ = -1;
    // Removing the delegate stops the field from reporting back to the table during the steps
    // below.
    field->setDelegate(nullptr);
    // The edited row and column are checked again against the current counts before the data
    // source receives the text.
    if (commit && dataSource_ && row < rows_ && column < static_cast<NSInteger>(columns_.size())) {
        CFStringRef value = field->stringValue();
        dataSource_->setObjectValue(this, const_cast<NSString*>(static_cast<const NSString*>(value)),
                                    columns_[static_cast<size_t>(column)], row);
    }
    if (NSWindow* window = this->window())
        if (window->firstResponder() != this) window->makeFirstResponder(this);
    // Alive until the event that ended the editing has been handled.
    field->autorelease();
    // The field is autoreleased before it is removed from the view, so the view letting it go does
    // not free it at once.
    field->removeFromSuperview();
    // Reloading shows the committed value and picks up any change in the row count.
    reloadData();
}

void NSTableView::mouseDown(NSEvent* event) {
    // The window location becomes a point in the table's own flipped coordinates.
    NSPoint point = convertPointFromView(event->locationInWindow(), nullptr);
    NSInteger row = rowAtPoint(point);
    NSInteger column = columnAtPoint(point);
    // A click below the rows clears the selection and starts no editing.
    if (row < 0) {
        deselectAll(nullptr);
        return;
    }
    selectRow(row);
    // The data source may have moved on (a selection that inspects elsewhere): edit what is there now.
    if (event->clickCount() >= 2 && column >= 0 && row == selectedRow_ && columns_[static_cast<size_t>(column)]->isEditable())
        editColumn(column, row);
}

void NSTableView::drawRect(NSRect rect) {
    NSView::drawRect(rect);
    for (NSInteger row = 0; row < rows_; ++row) {
        NSRect rowRect = rectOfRow(row);
        // The selected row's fill takes the place of the alternating tint. Only odd rows (the
        // second, the fourth, and so on) are tinted.
        if (row == selectedRow_) {
            NSColor::selectedControlColor()->set();
            NSRectFill(rowRect);
        } else if (alternating_ && row % 2 == 1) {
            NSColor::colorWithCalibratedRed(0.93, 0.95, 1.0, 1.0)->set();
            NSRectFill(rowRect);
        }
        if (gridStyleMask_ & NSTableViewSolidHorizontalGridLineMask) {
            NSColor::gridColor()->set();
            // The grid line is the last point of the row's height.
            NSRectFill(NSMakeRect(0, NSMaxY(rowRect) - 1, rowRect.size.width, 1));
        }
        for (size_t column = 0; column < columns_.size(); ++column) {
            // The cell being edited is skipped so its text is not drawn under the field.
            if (row == editedRow_ && static_cast<NSInteger>(column) == editedColumn_) continue;
            NSRect cell = frameOfCellAtColumn(static_cast<NSInteger>(column), row);
            // Text is drawn 2 points in from the left and 1 point down, clipped to the cell.
            hostmac::DrawControlText(columns_[column]->font(), CellText(static_cast<NSInteger>(column), row),
                                     NSMakePoint(cell.origin.x + 2, cell.origin.y + 1), NSColor::controlTextColor(), cell);
        }
    }
}
