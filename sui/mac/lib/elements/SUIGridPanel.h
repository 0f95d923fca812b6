#pragma once
// The grid panels: children in rows and columns whose widths and heights follow from the children's
// measured sizes, clamped by per-column and per-row limits, with per-column and per-row paddings,
// alignments, fill flags and one-pixel border lines. "GridPanel" fills rows of Columns children
// (at most as many columns as children, so that a huge Columns costs nothing); "ColumnGridPanel"
// holds "Column" groups whose children are the cells of a column, "RowGridPanel" "Row" groups whose
// children are the cells of a row. The per-column and per-row values are properties of the panel
// named by group, index and base name (Column2.MinWidth, Row0.VerticalAlignment), else
// Default + group + base name (DefaultColumnMinWidth). Layout coordinates are y-up; row 0 is the
// top row. Border lines follow the block of cells where the grid's alignment and inner padding put
// it.
#include <memory>
#include <vector>

#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/elements/SUIGridCells.h"
#include "sui/mac/lib/views/SUIGridView.h"

class SUIGridPanel : public SUIBaseElement {
public:
    const char16_t* elementName() const override { return u"GridPanel"; }
    int maxChildren() const override { return 2147483647; }
    ViewFactory viewClass() const override;

    // The shape of the grid and its cells.
    virtual int32_t columns();
    virtual int32_t rows();
    virtual std::unique_ptr<GridCellEnumeratorBase> cellEnumerator();

    std::vector<SUIBaseElement*> childEnumeratorForMeasurement() override;
    void beginUpdatingChildSizesWithMax(NSSize size) override;
    NSSize maxLayoutSizeForNextChild() override;
    void lastChildHasElementSize(NSSize size) override;
    void doneUpdatingChildSizes() override;
    NSSize desiredContentSizeWithMax(NSSize size) override;
    void arrangeChildrenInRect(NSRect rect) override;

    // The indexed property (Column2.MinWidth) typed by its base name, else the Default one.
    NSObject* groupProperty(const char16_t* group, int32_t index, const char16_t* baseName, bool useGlobalDefault);
    NSObject* columnProperty(int32_t column, const char16_t* baseName) { return groupProperty(u"Column", column, baseName, true); }
    NSObject* rowProperty(int32_t row, const char16_t* baseName) { return groupProperty(u"Row", row, baseName, true); }
    Padding paddingForCell(int32_t row, int32_t column) const;
    CGFloat leftEdgeOfColumn(int32_t column) const;
    CGFloat bottomEdgeOfRow(int32_t row) const;
    std::vector<SUIRef<GridBorder>> borderColorsInRect(NSRect rect);

    // The metrics of the last measurement.
    int32_t measuredColumns() const { return columns_; }
    int32_t measuredRows() const { return rows_; }
    const std::vector<float>& columnWidths() const { return columnWidths_; }
    const std::vector<float>& rowHeights() const { return rowHeights_; }

protected:
    // The children, with those that count (all of them, collapsed ones included).
    int32_t childTotal() const { return static_cast<int32_t>(ElementChildren().size()); }

private:
    void initGridMetrics();
    void releaseGridMetrics();
    // The block of cells placed in the layout rectangle.
    NSRect cellBlockInRect(NSRect rect);
    int IntProperty(NSObject* value) const;

    int32_t columns_ = 0, rows_ = 0;
    std::vector<int32_t> columnMinWidths_, columnMaxWidths_, columnPadLeft_, columnPadRight_, columnAlignment_;
    std::vector<uint8_t> columnFillHorizontal_;
    std::vector<int32_t> rowMinHeights_, rowMaxHeights_, rowPadTop_, rowPadBottom_, rowAlignment_;
    std::vector<uint8_t> rowFillVertical_;
    std::vector<float> columnWidths_, rowHeights_;
    std::unique_ptr<GridCellMeasurementEnumerator> measurementEnumerator_;
    NSSize layoutMax_{};
    // Running sums of the measurement: the widths of the columns left of the current cell's column,
    // the heights of the rows above the current cell.
    int32_t sumColumn_ = 0, sumRow_ = 0;
    double widthBefore_ = 0, heightAbove_ = 0;
};

class SUIColumnGridPanel : public SUIGridPanel {
public:
    const char16_t* elementName() const override { return u"ColumnGridPanel"; }
    int32_t columns() override;
    int32_t rows() override;
    std::unique_ptr<GridCellEnumeratorBase> cellEnumerator() override;
};

class SUIRowGridPanel : public SUIGridPanel {
public:
    const char16_t* elementName() const override { return u"RowGridPanel"; }
    int32_t columns() override;
    int32_t rows() override;
    std::unique_ptr<GridCellEnumeratorBase> cellEnumerator() override;
};

// A column or row of a grouped grid: a virtual element whose children's views live in the grid's.
class SUIGridGroup : public SUIBaseElement {
public:
    int maxChildren() const override { return 2147483647; }
    ViewFactory viewClass() const override { return nullptr; }
};

class SUIColumn : public SUIGridGroup {
public:
    const char16_t* elementName() const override { return u"Column"; }
};

class SUIRow : public SUIGridGroup {
public:
    const char16_t* elementName() const override { return u"Row"; }
};
