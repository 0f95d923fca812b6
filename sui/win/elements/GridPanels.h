#pragma once
// Table layout. GridPanelBase lays cells out in columns and rows with per-column and per-row
// paddings, minimum and maximum sizes, filling, alignment and one-pixel border lines (defaults on
// the panel, overrides per index through "Column3.PaddingLeft"-style properties); GridPanel pours
// its own children into a number of columns (row by row) or rows (column by column),
// ColumnGridPanel takes Column children that list the cells of one column, RowGridPanel Row
// children that list one row. Counts above kMaxGridCount are refused, so that a table of
// Rows × Columns stays small.
#include <memory>
#include <vector>

#include "sui/win/core/Panels.h"

struct GridIndexSettings {
    enum Bits { kLeading = 1, kTrailing = 2, kMinimum = 4, kMaximum = 8, kFill = 16, kAlignment = 32,
                kLeadingBorder = 64, kTrailingBorder = 128 };
    int32_t index = 0;
    Length leading = 0, trailing = 0, minimum = 0, maximum = kNoLimit;
    bool fill = false;
    int32_t alignment = 0;
    Color leadingBorder, trailingBorder;
    int32_t mask = 0;
};

// Positions of the last arrange pass: cumulative ends from the grid origin, rows then columns.
struct GridLayoutTable {
    std::vector<int64_t> rowEnds, columnEnds;
};

class GridPanelBase : public MultiChildPanel {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static constexpr int32_t kMaxGridCount = 1024;

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Measure(Size available) override;
    void Arrange(const Rect& rect) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;

    virtual int GetColumnCount() = 0;
    virtual int GetRowCount() = 0;
    virtual Element* GetCell(int row, int column) = 0;
    virtual void ArrangeCellGroups() {}

    // The column (or row) value of an index: its override when set, else the panel's default.
    // `bit` is one of GridIndexSettings::Bits.
    int SetIndexLength(bool column, int32_t index, int bit, Length value);
    int SetIndexFill(bool column, int32_t index, bool fill);
    int SetIndexAlignment(bool column, int32_t index, int32_t alignment);
    int SetIndexColor(bool column, int32_t index, int bit, Color color);
    void ClearIndexValue(bool column, int32_t index, int bit);
    Length GetIndexLength(bool column, int32_t index, int bit) const;
    bool GetIndexFill(bool column, int32_t index) const;
    int32_t GetIndexAlignment(bool column, int32_t index) const;
    Color GetIndexColor(bool column, int32_t index, int bit) const;

    // Pixels in the panel's coordinates, valid after an arrange pass (0 without a table).
    int32_t RowTop(int row) const;
    int32_t RowBottom(int row) const;
    int32_t ColumnLeft(int column) const;
    int32_t ColumnRight(int column) const;
    const GridLayoutTable* GetLayoutTable() const { return table_.get(); }

    // The defaults, as markup properties.
    int SetDefaultColumnPaddingLeft(Length v) { return SetDefaultLength(defaults_[0].leading, v); }
    Length GetDefaultColumnPaddingLeft() const { return defaults_[0].leading; }
    int SetDefaultColumnPaddingRight(Length v) { return SetDefaultLength(defaults_[0].trailing, v); }
    Length GetDefaultColumnPaddingRight() const { return defaults_[0].trailing; }
    int SetDefaultColumnMinWidth(Length v) { return SetDefaultLength(defaults_[0].minimum, v); }
    Length GetDefaultColumnMinWidth() const { return defaults_[0].minimum; }
    int SetDefaultColumnMaxWidth(Length v) { return SetDefaultLength(defaults_[0].maximum, v); }
    Length GetDefaultColumnMaxWidth() const { return defaults_[0].maximum; }
    int SetDefaultColumnFill(bool v) { return SetDefaultFill(defaults_[0].fill, v); }
    bool GetDefaultColumnFill() const { return defaults_[0].fill; }
    int SetDefaultColumnAlignment(int32_t v) { return SetDefaultAlignment(defaults_[0].alignment, v); }
    int32_t GetDefaultColumnAlignment() const { return defaults_[0].alignment; }
    int SetDefaultColumnLeftBorder(Color v) { return SetDefaultColor(defaults_[0].leadingBorder, v); }
    Color GetDefaultColumnLeftBorder() const { return defaults_[0].leadingBorder; }
    int SetDefaultColumnRightBorder(Color v) { return SetDefaultColor(defaults_[0].trailingBorder, v); }
    Color GetDefaultColumnRightBorder() const { return defaults_[0].trailingBorder; }
    int SetDefaultRowPaddingTop(Length v) { return SetDefaultLength(defaults_[1].leading, v); }
    Length GetDefaultRowPaddingTop() const { return defaults_[1].leading; }
    int SetDefaultRowPaddingBottom(Length v) { return SetDefaultLength(defaults_[1].trailing, v); }
    Length GetDefaultRowPaddingBottom() const { return defaults_[1].trailing; }
    int SetDefaultRowMinHeight(Length v) { return SetDefaultLength(defaults_[1].minimum, v); }
    Length GetDefaultRowMinHeight() const { return defaults_[1].minimum; }
    int SetDefaultRowMaxHeight(Length v) { return SetDefaultLength(defaults_[1].maximum, v); }
    Length GetDefaultRowMaxHeight() const { return defaults_[1].maximum; }
    int SetDefaultRowFill(bool v) { return SetDefaultFill(defaults_[1].fill, v); }
    bool GetDefaultRowFill() const { return defaults_[1].fill; }
    int SetDefaultRowAlignment(int32_t v) { return SetDefaultAlignment(defaults_[1].alignment, v); }
    int32_t GetDefaultRowAlignment() const { return defaults_[1].alignment; }
    int SetDefaultRowTopBorder(Color v) { return SetDefaultColor(defaults_[1].leadingBorder, v); }
    Color GetDefaultRowTopBorder() const { return defaults_[1].leadingBorder; }
    int SetDefaultRowBottomBorder(Color v) { return SetDefaultColor(defaults_[1].trailingBorder, v); }
    Color GetDefaultRowBottomBorder() const { return defaults_[1].trailingBorder; }

private:
    int SetDefaultLength(Length& field, Length value);
    int SetDefaultFill(bool& field, bool value);
    int SetDefaultAlignment(int32_t& field, int32_t value);
    int SetDefaultColor(Color& field, Color value);
    // "Row3.PaddingTop", "Column0x2.FillHorizontal"...; 3 when the name is not of that form.
    int SetIndexedProperty(const WCHAR* name, const WCHAR* value);
    const GridIndexSettings* Find(bool column, int32_t index) const;
    GridIndexSettings* Obtain(bool column, int32_t index);
    // The size of cell (row, column): measured with `available` when given, else from its desired
    // size; minimum, maximum and paddings of its column and row applied.
    Size CellSize(int row, int column, const Size* available);
    // Fills the table's ends (the double loop both passes share); `limit` cuts the ends.
    void ComputeEnds(GridLayoutTable& table, int rows, int columns, const Size* available, const Size* limit);

    GridIndexSettings defaults_[2];  // columns, rows
    std::vector<std::unique_ptr<GridIndexSettings>> settings_[2];
    POINT origin_{0, 0};
    std::unique_ptr<GridLayoutTable> table_;
};

class GridPanel : public GridPanelBase {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    int GetColumnCount() override;
    int GetRowCount() override;
    Element* GetCell(int row, int column) override;

    int SetColumns(int32_t count) { return SetCount(count, true); }
    int32_t GetColumns() { return GetColumnCount(); }
    int SetRows(int32_t count) { return SetCount(count, false); }
    int32_t GetRows() { return GetRowCount(); }

private:
    int SetCount(int32_t count, bool columns);
    int32_t count_ = 1;
    bool countIsColumns_ = true;
};

// Owns an ordered list of cells that the grid measures and places; itself only keeps the
// rectangle its grid gives it (for hit testing and clipping).
class CellGroup : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    void Measure(Size available) override;
    void Arrange(const Rect& rect) override { SetBounds(rect); }
    void Paint(HDC dc, const Rect* clip, int flags) override;
    Element* HitTest(POINT point) override;
    int AddChild(Element* child) override { return InsertChild(child, GetChildCount()); }
    Element* GetChild(int index) override { return cells_.At(index); }
    int GetChildCount() override { return cells_.Count(); }
    Element* RemoveChild(int index) override;
    void OnHostWindowChanged() override { cells_.SetHostWindow(GetHostHwnd()); }
    int InsertChild(Element* child, int index);
    // The index-th cell that is not collapsed, or null.
    Element* VisibleCell(int index);
    int VisibleCellCount();

private:
    ChildList<Element> cells_;
};

class Column : public CellGroup {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    int SetParent(Element* parent) override;
};

class Row : public CellGroup {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    int SetParent(Element* parent) override;
};

class ColumnGridPanel : public GridPanelBase {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    int InsertChild(Element* child, int index) override;
    int GetColumnCount() override { return GetChildCount(); }
    int GetRowCount() override;
    Element* GetCell(int row, int column) override;
    void ArrangeCellGroups() override;
};

class RowGridPanel : public GridPanelBase {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    int InsertChild(Element* child, int index) override;
    int GetColumnCount() override;
    int GetRowCount() override { return GetChildCount(); }
    Element* GetCell(int row, int column) override;
    void ArrangeCellGroups() override;
};
