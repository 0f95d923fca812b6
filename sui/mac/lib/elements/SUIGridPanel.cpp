/*
 * Measures and arranges the grid panels. Measuring is stateful and needs its calls in a fixed
 * order. beginUpdatingChildSizesWithMax loads each column's and row's limits, paddings, alignments
 * and fill flags from indexed properties. childEnumeratorForMeasurement then fixes the
 * column-by-column cell order from that shape. After that, each maxLayoutSizeForNextChild call
 * advances to the next cell, each lastChildHasElementSize call widens that cell's column and row,
 * and doneUpdatingChildSizes drops the order. The measured widths and heights remain for sizing,
 * arranging and the border lines; the three panel kinds differ only in their shape and their cell
 * enumerator.
 */
#include "sui/mac/lib/elements/SUIGridPanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/mac/CFNumber.h"
#include "sui/mac/lib/util/SUIAssert.h"

namespace {

// Source label passed with each failed assertion in this file.
constexpr const char* kGridPanelSource = "lib/elements/SUIGridPanel";

NSView* MakeSUIGridView(NSRect frame) { return new SUIGridView(frame); }

std::u16string GridPanelText(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

std::u16string GridPanelNumber(int32_t value) {
    // to_string gives only ASCII digits and a minus sign, so widening each char to char16_t is
    // exact: 12 becomes u"12".
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

SUIBaseElement::ViewFactory SUIGridPanel::viewClass() const { return &MakeSUIGridView; }

// ---- Shape ----

int32_t SUIGridPanel::columns() {
    // A Columns of 0 or below becomes 1. With 7 children, Columns 3 stays 3 and Columns 1000
    // becomes 7.
    int64_t wanted = intValueForProperty(u"Columns");
    if (wanted <= 0) wanted = 1;
    // No more columns than children: a huge Columns would otherwise ask for per-column arrays of
    // gigabytes and overflow the row count.
    return static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(wanted, childTotal())));
}

int32_t SUIGridPanel::rows() {
    int64_t columns = this->columns();
    // Ceiling division: 7 children in 3 columns give (3 + 7 - 1) / 3 = 3 rows, and no children
    // give 1 column and 0 rows.
    return static_cast<int32_t>((columns + childTotal() - 1) / columns);
}

std::unique_ptr<GridCellEnumeratorBase> SUIGridPanel::cellEnumerator() {
    // Uses columns_ from the last initGridMetrics rather than columns(), so the cells match the
    // sizes of the metric arrays.
    return std::make_unique<GridCellEnumerator>(this, columns_);
}

// One column per Column group, and as many rows as the largest group has children.
int32_t SUIColumnGridPanel::columns() { return childTotal(); }

int32_t SUIColumnGridPanel::rows() {
    int32_t most = 0;
    for (SUIElement* group : children()) most = std::max(most, static_cast<int32_t>(group->childCount()));
    return most;
}

std::unique_ptr<GridCellEnumeratorBase> SUIColumnGridPanel::cellEnumerator() {
    return std::make_unique<ColumnGridCellEnumerator>(this);
}

// The mirror of the column grid: one row per Row group, and as many columns as the largest group
// has children.
int32_t SUIRowGridPanel::columns() {
    int32_t most = 0;
    for (SUIElement* group : children()) most = std::max(most, static_cast<int32_t>(group->childCount()));
    return most;
}

int32_t SUIRowGridPanel::rows() { return childTotal(); }

std::unique_ptr<GridCellEnumeratorBase> SUIRowGridPanel::cellEnumerator() { return std::make_unique<RowGridCellEnumerator>(this); }

// ---- Indexed properties ----

NSObject* SUIGridPanel::groupProperty(const char16_t* group, int32_t index, const char16_t* baseName, bool useGlobalDefault) {
    // Builds the indexed name: Column, 2, a dot and MinWidth give Column2.MinWidth.
    std::u16string name = GridPanelText(group) + GridPanelNumber(index) + u"." + GridPanelText(baseName);
    NSObject* value = valueForProperty(name.c_str(), false);
    // A text value is parsed as the type its base name calls for; any other non-null value is
    // already typed and is returned as it is.
    if (auto* text = dynamic_cast<NSString*>(value)) {
        std::u16string units = text->Units();
        // A text the property refuses (a boolean's "True") leaves the default, as anywhere else.
        SUIRef<NSObject> typed = propertyParser()->parseValue(units.c_str(), baseName);
        if (typed) return typed->retain()->autorelease();
    } else if (value) {
        return value;
    }
    // The fallback name has no index and no dot (DefaultColumnMinWidth), and only this lookup may
    // use the global default.
    std::u16string fallback = u"Default" + GridPanelText(group) + GridPanelText(baseName);
    return valueForProperty(fallback.c_str(), useGlobalDefault);
}

int SUIGridPanel::IntProperty(NSObject* value) const {
    // Anything that is not a number, null included, counts as 0.
    auto* number = dynamic_cast<NSNumber*>(value);
    return number ? number->intValue() : 0;
}

SUIBaseElement::Padding SUIGridPanel::paddingForCell(int32_t row, int32_t column) const {
    // Vertical padding comes from the row and horizontal padding from the column. The indices are
    // not checked, so callers must pass a row and a column inside the current metrics.
    Padding p;
    p.top = rowPadTop_[static_cast<size_t>(row)];
    p.bottom = rowPadBottom_[static_cast<size_t>(row)];
    p.left = columnPadLeft_[static_cast<size_t>(column)];
    p.right = columnPadRight_[static_cast<size_t>(column)];
    return p;
}

CGFloat SUIGridPanel::leftEdgeOfColumn(int32_t column) const {
    double edge = 0;
    for (int32_t c = 0; c < column && c < columns_; ++c) edge += columnWidths_[static_cast<size_t>(c)];
    return edge;
}

CGFloat SUIGridPanel::bottomEdgeOfRow(int32_t row) const {
    double edge = 0;
    // Sums the heights of the rows below this one, since row 0 is the top. With heights 10, 20 and
    // 30, row 0 gives 50 and row -1 gives the total, 60.
    for (int32_t r = std::max(0, row + 1); r < rows_; ++r) edge += rowHeights_[static_cast<size_t>(r)];
    return edge;
}

// ---- Metrics ----

void SUIGridPanel::releaseGridMetrics() {
    // Swapping with an empty vector frees each array's memory, not only its elements.
    for (auto* list : {&columnMinWidths_, &columnMaxWidths_, &columnPadLeft_, &columnPadRight_, &columnAlignment_, &rowMinHeights_,
                       &rowMaxHeights_, &rowPadTop_, &rowPadBottom_, &rowAlignment_})
        std::vector<int32_t>().swap(*list);
    std::vector<uint8_t>().swap(columnFillHorizontal_);
    std::vector<uint8_t>().swap(rowFillVertical_);
    std::vector<float>().swap(columnWidths_);
    std::vector<float>().swap(rowHeights_);
}

void SUIGridPanel::initGridMetrics() {
    releaseGridMetrics();
    // columns_ is set before rows_; for a GridPanel, rows() calls columns() again and gets the
    // same value.
    columns_ = columns();
    rows_ = rows();
    auto columnCount = static_cast<size_t>(std::max(0, columns_)), rowCount = static_cast<size_t>(std::max(0, rows_));
    for (auto* list : {&columnMinWidths_, &columnMaxWidths_, &columnPadLeft_, &columnPadRight_, &columnAlignment_})
        list->assign(columnCount, 0);
    for (auto* list : {&rowMinHeights_, &rowMaxHeights_, &rowPadTop_, &rowPadBottom_, &rowAlignment_}) list->assign(rowCount, 0);
    columnFillHorizontal_.assign(columnCount, 0);
    rowFillVertical_.assign(rowCount, 0);
    columnWidths_.assign(columnCount, 0);
    rowHeights_.assign(rowCount, 0);
    for (int32_t c = 0; c < columns_; ++c) {
        auto i = static_cast<size_t>(c);
        // Each value is read through columnProperty, so Column<c>.<name> wins over
        // DefaultColumn<name>, which wins over the global default.
        columnMinWidths_[i] = IntProperty(columnProperty(c, u"MinWidth"));
        columnMaxWidths_[i] = IntProperty(columnProperty(c, u"MaxWidth"));
        columnPadLeft_[i] = IntProperty(columnProperty(c, u"PaddingLeft"));
        columnPadRight_[i] = IntProperty(columnProperty(c, u"PaddingRight"));
        columnAlignment_[i] = IntProperty(columnProperty(c, u"HorizontalAlignment"));
        columnFillHorizontal_[i] = IntProperty(columnProperty(c, u"FillHorizontal")) != 0;
    }
    for (int32_t r = 0; r < rows_; ++r) {
        auto i = static_cast<size_t>(r);
        rowMinHeights_[i] = IntProperty(rowProperty(r, u"MinHeight"));
        rowMaxHeights_[i] = IntProperty(rowProperty(r, u"MaxHeight"));
        rowPadTop_[i] = IntProperty(rowProperty(r, u"PaddingTop"));
        rowPadBottom_[i] = IntProperty(rowProperty(r, u"PaddingBottom"));
        rowAlignment_[i] = IntProperty(rowProperty(r, u"VerticalAlignment"));
        rowFillVertical_[i] = IntProperty(rowProperty(r, u"FillVertical")) != 0;
    }
}

// ---- Measurement ----

std::vector<SUIBaseElement*> SUIGridPanel::childEnumeratorForMeasurement() {
    // The measuring order is fixed here from the shape of the last metrics and kept for the
    // per-child calls. The returned elements come in that same order.
    measurementEnumerator_ = std::make_unique<GridCellMeasurementEnumerator>(cellEnumerator()->allObjects(), rows_, columns_);
    std::vector<SUIBaseElement*> elements;
    elements.reserve(measurementEnumerator_->cells().size());
    for (const GridCell& cell : measurementEnumerator_->cells()) elements.push_back(cell.element.get());
    return elements;
}

void SUIGridPanel::beginUpdatingChildSizesWithMax(NSSize size) {
    // Reloading the metrics starts every width and height at 0, so no size carries over from an
    // earlier measurement.
    initGridMetrics();
    layoutMax_ = size;
    sumColumn_ = sumRow_ = 0;
    widthBefore_ = heightAbove_ = 0;
}

NSSize SUIGridPanel::maxLayoutSizeForNextChild() {
    if (!measurementEnumerator_) return layoutMax_;
    // Each call advances one cell, so it must be made once per child, in the order
    // childEnumeratorForMeasurement returned.
    measurementEnumerator_->nextObject();
    const GridCell* cell = measurementEnumerator_->currentCell();
    // Past the last cell, or outside the shape, a child is offered the whole maximum.
    if (!cell || cell->row >= rows_ || cell->column >= columns_) return layoutMax_;
    // Running sums: cells come column by column, top to bottom within a column.
    if (cell->column != sumColumn_) {
        // Moving right adds only the columns between the old column and the new one, whose widths
        // are final because their cells came first; moving left starts again from column 0. With
        // widths 40 and 60, going from column 0 to column 2 adds 100.
        int32_t from = cell->column > sumColumn_ ? sumColumn_ : 0;
        if (from == 0) widthBefore_ = 0;
        for (int32_t c = from; c < cell->column; ++c) widthBefore_ += columnWidths_[static_cast<size_t>(c)];
        sumColumn_ = cell->column;
        sumRow_ = 0;
        heightAbove_ = 0;
    }
    if (cell->row != sumRow_) {
        int32_t from = cell->row > sumRow_ ? sumRow_ : 0;
        if (from == 0) heightAbove_ = 0;
        for (int32_t r = from; r < cell->row; ++r) heightAbove_ += rowHeights_[static_cast<size_t>(r)];
        sumRow_ = cell->row;
    }
    Padding p = paddingForCell(cell->row, cell->column);
    // A maximum width of 300, with 100 to the left and padding of 5 on each side, leaves 190.
    return NSMakeSize(layoutMax_.width - widthBefore_ - p.left - p.right, layoutMax_.height - heightAbove_ - p.top - p.bottom);
}

void SUIGridPanel::lastChildHasElementSize(NSSize size) {
    const GridCell* cell = measurementEnumerator_ ? measurementEnumerator_->currentCell() : nullptr;
    if (!cell) {
        SUI_ASSERT_FAILED(this, kGridPanelSource, "nil gridCell");
        return;
    }
    // Negative indices are checked here too, since paddingForCell and the arrays take indices
    // unchecked.
    if (cell->row >= rows_ || cell->column >= columns_ || cell->row < 0 || cell->column < 0) {
        SUI_ASSERT_FAILED(this, kGridPanelSource, "row or column out of range");
        return;
    }
    auto r = static_cast<size_t>(cell->row), c = static_cast<size_t>(cell->column);
    Padding p = paddingForCell(cell->row, cell->column);
    // The cell's size plus its padding can only widen its column and heighten its row.
    float width = std::max<float>(columnWidths_[c], static_cast<float>(size.width + p.left + p.right));
    float height = std::max<float>(rowHeights_[r], static_cast<float>(size.height + p.top + p.bottom));
    // The value is raised to the minimum first and then lowered to the maximum, so a maximum below
    // the minimum wins: with minimum 50 and maximum 30, a 40-wide cell gives 30.
    columnWidths_[c] = std::min<float>(std::max<float>(width, columnMinWidths_[c]), columnMaxWidths_[c]);
    rowHeights_[r] = std::min<float>(std::max<float>(height, rowMinHeights_[r]), rowMaxHeights_[r]);
}

void SUIGridPanel::doneUpdatingChildSizes() {
    // Only the order is dropped. The widths and heights stay, and a later
    // maxLayoutSizeForNextChild gets the zeroed maximum.
    measurementEnumerator_.reset();
    layoutMax_ = NSSize{};
}

NSSize SUIGridPanel::desiredContentSizeWithMax(NSSize) {
    double width = 0, height = 0;
    // Each column width is rounded up before summing, row heights are summed unrounded, and the
    // maximum passed in is not used.
    for (float w : columnWidths_) width += std::ceil(w);
    for (float h : rowHeights_) height += h;
    return NSMakeSize(width, height);
}

// ---- Arrangement ----

NSRect SUIGridPanel::cellBlockInRect(NSRect rect) {
    double width = 0, height = 0;
    for (float w : columnWidths_) width += w;
    for (float h : rowHeights_) height += h;
    // The unrounded block of cells is placed in rect by the panel's own child alignment.
    return alignChildRectInLayoutRect(NSMakeRect(0, 0, width, height), rect);
}

void SUIGridPanel::arrangeChildrenInRect(NSRect rect) {
    // The border lines are handed over only when the outer content view is an SUIGridView.
    if (auto* view = dynamic_cast<SUIGridView*>(outerContentView())) view->setBorders(borderColorsInRect(rect));
    NSRect block = cellBlockInRect(rect);
    // Edges from running sums, so that a wide grid is arranged in one pass.
    std::vector<double> left(columnWidths_.size() + 1, 0), below(rowHeights_.size() + 1, 0);
    // left[c] is column c's x within the block. below[r] is the height of row r and every row
    // under it, so below[r + 1] is row r's bottom: heights 10, 20 and 30 give 60, 50, 30 and 0.
    for (size_t c = 0; c < columnWidths_.size(); ++c) left[c + 1] = left[c] + columnWidths_[c];
    for (size_t r = rowHeights_.size(); r-- > 0;) below[r] = below[r + 1] + rowHeights_[r];
    // A fresh enumerator supplies the cells, so arranging does not depend on the measuring order.
    std::unique_ptr<GridCellEnumeratorBase> cells = cellEnumerator();
    for (GridCell cell; cells->nextObject(cell);) {
        if (cell.row < 0 || cell.column < 0 || cell.row >= rows_ || cell.column >= columns_) continue;
        auto r = static_cast<size_t>(cell.row), c = static_cast<size_t>(cell.column);
        NSRect cellRect = NSMakeRect(block.origin.x + left[c], block.origin.y + below[r + 1], columnWidths_[c], rowHeights_[r]);
        Padding p = paddingForCell(cell.row, cell.column);
        NSRect inner = NSMakeRect(cellRect.origin.x + p.left, cellRect.origin.y + p.bottom, cellRect.size.width - p.left - p.right,
                                  cellRect.size.height - p.top - p.bottom);
        SUIBaseElement* child = cell.element.get();
        NSSize size = child->elementSize();
        NSRect frame = NSMakeRect(0, 0, size.width, size.height);
        // Fill stretches the child across the inner cell. Alignment 1 centres it, 2 puts it at the
        // right and any other value at the left. Centring a 30-wide child in an inner cell at x 10
        // and 100 wide gives floor(10 + 50 - 15) = 45.
        if (columnFillHorizontal_[c] || child->boolValueForProperty(u"FillHorizontal")) {
            frame.origin.x = inner.origin.x;
            frame.size.width = inner.size.width;
        } else if (columnAlignment_[c] == 1) {
            frame.origin.x = std::floor(inner.origin.x + inner.size.width / 2 - size.width / 2);
        } else if (columnAlignment_[c] == 2) {
            frame.origin.x = std::floor(inner.origin.x + inner.size.width - size.width);
        } else {
            frame.origin.x = std::ceil(inner.origin.x);
        }
        // In y-up coordinates, alignment 2 puts the child at the bottom and the default puts it at
        // the top. An inner cell at y 10 and 40 high with a 20-high child gives a top position of
        // floor(10 + 40 - 20) = 30.
        if (rowFillVertical_[r] || child->boolValueForProperty(u"FillVertical")) {
            frame.origin.y = inner.origin.y;
            frame.size.height = inner.size.height;
        } else if (rowAlignment_[r] == 1) {
            frame.origin.y = std::floor(inner.origin.y + inner.size.height / 2 - size.height / 2);
        } else if (rowAlignment_[r] == 2) {
            frame.origin.y = std::ceil(inner.origin.y);
        } else {
            frame.origin.y = std::floor(inner.origin.y + inner.size.height - size.height);
        }
        placeChildWithFrame(child, frame, true);
    }
}

std::vector<SUIRef<GridBorder>> SUIGridPanel::borderColorsInRect(NSRect rect) {
    std::vector<SUIRef<GridBorder>> borders;
    NSRect block = cellBlockInRect(rect);
    // In right-to-left layout, both ends of each line are mirrored through the layout transform.
    bool mirrored = isRightToLeft();
    CGAffineTransform mirror = mirrored ? rtlLayoutTransform() : CGAffineTransformIdentity;
    auto add = [&](NSPoint from, NSPoint to, NSColor* colour) {
        if (mirrored) {
            from = CGPointApplyAffineTransform(from, mirror);
            to = CGPointApplyAffineTransform(to, mirror);
        }
        borders.emplace_back(GridBorder::borderFromPoint(from, to, colour));
    };
    const struct {
        const char16_t* side;
        bool column;
    } sides[] = {{u"Left", true}, {u"Right", true}, {u"Top", false}, {u"Bottom", false}};
    for (const auto& side : sides) {
        std::u16string baseName = std::u16string(side.side) + u"BorderColor";
        int32_t count = side.column ? columns_ : rows_;
        double edge = 0;  // running edge: the left of column i, or the bottom of row i
        // Rows start from the top of the block, which bottomEdgeOfRow(-1) gives as the total of
        // all row heights.
        if (!side.column) edge = bottomEdgeOfRow(-1);
        for (int32_t i = 0; i < count; ++i) {
            double size = side.column ? columnWidths_[static_cast<size_t>(i)] : rowHeights_[static_cast<size_t>(i)];
            if (!side.column) edge -= size;  // rows run from the top: the bottom of row i
            // A line is drawn only where the property, such as Column1.LeftBorderColor or
            // DefaultRowTopBorderColor, is a colour; the global default is not consulted.
            auto* colour = dynamic_cast<NSColor*>(groupProperty(side.column ? u"Column" : u"Row", i, baseName.c_str(), false));
            if (colour) {
                if (side.column) {
                    // Lines sit half a point inside the cell's edge: the left line at edge + 0.5,
                    // the right at edge + width - 0.5, and likewise the bottom and top lines for
                    // rows. Each line spans the whole layout rectangle.
                    double x = block.origin.x + edge + (side.side[0] == u'L' ? 0.5 : size - 0.5);
                    add(NSMakePoint(x, rect.origin.y), NSMakePoint(x, rect.origin.y + rect.size.height), colour);
                } else {
                    double y = block.origin.y + edge + (side.side[0] == u'B' ? 0.5 : size - 0.5);
                    add(NSMakePoint(rect.origin.x, y), NSMakePoint(rect.origin.x + rect.size.width, y), colour);
                }
            }
            if (side.column) edge += size;
        }
    }
    return borders;
}
