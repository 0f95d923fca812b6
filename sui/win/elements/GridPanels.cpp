/*
 * Grid layout panels place cells in rows and columns sized from the cells' desired sizes, with
 * per-column and per-row padding, minimum and maximum sizes, fill, alignment and border colours
 * that fall back to panel-wide defaults. GridPanel lays its children out by a fixed count of
 * columns or rows, while ColumnGridPanel and RowGridPanel take their cells from Column or Row
 * group children and skip collapsed cells. Measure and Arrange both build a GridLayoutTable of
 * cumulative row and column ends through ComputeEnds. Arrange then spreads spare room, stores the
 * table and origin, and positions every cell. RowTop, ColumnLeft and the like, and the border
 * drawing in Paint, read that stored table, so they reflect only the last successful Arrange.
 */
#include "sui/win/elements/GridPanels.h"

#include <algorithm>
#include <climits>
#include <new>

#include "sui/core/EnumTables.h"
#include "sui/core/SuiString.h"
#include "sui/core/SuiResult.h"
#include "sui/win/core/Drawing.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/win/core/LengthScaling.h"

// Defines each element type with its base type and name: the three panels share GridPanelBase, and
// Column and Row share CellGroup.
SUI_DEFINE_ELEMENT_TYPE(GridPanelBase, MultiChildPanel, u"GridPanelBase")
SUI_DEFINE_ELEMENT_TYPE(GridPanel, GridPanelBase, u"GridPanel")
SUI_DEFINE_ELEMENT_TYPE(ColumnGridPanel, GridPanelBase, u"ColumnGridPanel")
SUI_DEFINE_ELEMENT_TYPE(RowGridPanel, GridPanelBase, u"RowGridPanel")
SUI_DEFINE_ELEMENT_TYPE(CellGroup, Element, u"CellGroup")
SUI_DEFINE_ELEMENT_TYPE(Column, CellGroup, u"Column")
SUI_DEFINE_ELEMENT_TYPE(Row, CellGroup, u"Row")

namespace {

using GridHAlign = EnumValue<kHorizontalAlignmentNames>;
using GridVAlign = EnumValue<kVerticalAlignmentNames>;

// Built once, on the first call, as function-local statics; each row ties one property name to the
// setter and getter of one panel-wide default, which GetIndexLength and its siblings use for any
// index without a setting of its own.
const PropertyTable<GridPanelBase>& GridDefaultsProperties() {
    using G = GridPanelBase;
    static const PropertyRow<GridPanelBase> rows[] = {
        Property<LengthValue, G, &G::SetDefaultColumnPaddingLeft, &G::GetDefaultColumnPaddingLeft>(u"DefaultColumnPaddingLeft"),
        Property<LengthValue, G, &G::SetDefaultColumnPaddingRight, &G::GetDefaultColumnPaddingRight>(u"DefaultColumnPaddingRight"),
        Property<LengthValue, G, &G::SetDefaultColumnMinWidth, &G::GetDefaultColumnMinWidth>(u"DefaultColumnMinWidth"),
        Property<LengthValue, G, &G::SetDefaultColumnMaxWidth, &G::GetDefaultColumnMaxWidth>(u"DefaultColumnMaxWidth"),
        Property<BooleanValue, G, &G::SetDefaultColumnFill, &G::GetDefaultColumnFill>(u"DefaultColumnFillHorizontal"),
        Property<GridHAlign, G, &G::SetDefaultColumnAlignment, &G::GetDefaultColumnAlignment>(u"DefaultColumnHorizontalAlignment"),
        Property<ColorValue, G, &G::SetDefaultColumnLeftBorder, &G::GetDefaultColumnLeftBorder>(u"DefaultColumnLeftBorderColor"),
        Property<ColorValue, G, &G::SetDefaultColumnRightBorder, &G::GetDefaultColumnRightBorder>(u"DefaultColumnRightBorderColor"),
        Property<LengthValue, G, &G::SetDefaultRowPaddingTop, &G::GetDefaultRowPaddingTop>(u"DefaultRowPaddingTop"),
        Property<LengthValue, G, &G::SetDefaultRowPaddingBottom, &G::GetDefaultRowPaddingBottom>(u"DefaultRowPaddingBottom"),
        Property<LengthValue, G, &G::SetDefaultRowMinHeight, &G::GetDefaultRowMinHeight>(u"DefaultRowMinHeight"),
        Property<LengthValue, G, &G::SetDefaultRowMaxHeight, &G::GetDefaultRowMaxHeight>(u"DefaultRowMaxHeight"),
        Property<BooleanValue, G, &G::SetDefaultRowFill, &G::GetDefaultRowFill>(u"DefaultRowFillVertical"),
        Property<GridVAlign, G, &G::SetDefaultRowAlignment, &G::GetDefaultRowAlignment>(u"DefaultRowVerticalAlignment"),
        Property<ColorValue, G, &G::SetDefaultRowTopBorder, &G::GetDefaultRowTopBorder>(u"DefaultRowTopBorderColor"),
        Property<ColorValue, G, &G::SetDefaultRowBottomBorder, &G::GetDefaultRowBottomBorder>(u"DefaultRowBottomBorderColor"),
    };
    static const PropertyTable<GridPanelBase> table(rows);
    return table;
}

// Only the two counts live here; every other name reaches GridPanelBase through the fallbacks in
// GridPanel::SetProperty and GetProperty.
const PropertyTable<GridPanel>& GridPanelProperties() {
    using G = GridPanel;
    static const PropertyRow<GridPanel> rows[] = {
        Property<IntegerValue, G, &G::SetColumns, &G::GetColumns>(u"Columns"),
        Property<IntegerValue, G, &G::SetRows, &G::GetRows>(u"Rows"),
    };
    static const PropertyTable<GridPanel> table(rows);
    return table;
}
// Lengths are taken as 64-bit pixel counts, so that sums of paddings and sizes in CellSize and
// Arrange are formed in 64 bits before SaturatePixels narrows them.
int64_t GridPixels(Length length) { return LengthToPixels(length); }

// Exact, case-sensitive comparison of two null-terminated strings: the loop stops at the first
// difference or at the end of a, and the strings match only when both end there.
bool GridSameText(const WCHAR* a, const WCHAR* b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The per-index names after the dot: {row name, column name, bit}.
struct IndexedName {
    const WCHAR* row;
    const WCHAR* column;
    int bit;
};
// One bit names the same kind of setting on both axes, a row's top padding and a column's left
// padding both being kLeading, so rows and columns share one record layout and one set of setters.
constexpr IndexedName kIndexedNames[] = {
    {u"PaddingTop", u"PaddingLeft", GridIndexSettings::kLeading},
    {u"PaddingBottom", u"PaddingRight", GridIndexSettings::kTrailing},
    {u"MinHeight", u"MinWidth", GridIndexSettings::kMinimum},
    {u"MaxHeight", u"MaxWidth", GridIndexSettings::kMaximum},
    {u"FillVertical", u"FillHorizontal", GridIndexSettings::kFill},
    {u"VerticalAlignment", u"HorizontalAlignment", GridIndexSettings::kAlignment},
    {u"TopBorderColor", u"LeftBorderColor", GridIndexSettings::kLeadingBorder},
    {u"BottomBorderColor", u"RightBorderColor", GridIndexSettings::kTrailingBorder},
};

// A non-negative decimal or "0x" hexadecimal index up to the end of `text` or a dot.
bool ParseGridIndex(const WCHAR*& text, int32_t& index) {
    // The value is built in 64 bits and checked after each digit, so an index above INT32_MAX
    // fails before it could wrap; "0x10.MinWidth" gives 16 and leaves text on the dot.
    int64_t value = 0;
    int digits = 0;
    int base = 10;
    // A "0x" with nothing after it fails, since digits counts only the characters after the
    // prefix.
    if (text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        text += 2;
    }
    for (; *text && *text != u'.'; ++text, ++digits) {
        const int digit = base == 16 ? HexDigitValue(*text) : DecimalDigitValue(*text);
        // A character that is no digit of the base, such as a letter in a decimal index, rejects
        // the whole name.
        if (digit < 0 || digit >= base) return false;
        value = value * base + digit;
        if (value > INT32_MAX) return false;
    }
    index = static_cast<int32_t>(value);
    // text is left on the dot or the terminator for the caller to check; an empty index, as in
    // "Row.MinHeight", fails.
    return digits > 0;
}

}  // namespace

// ---- GridPanelBase -----------------------------------------------------------------------------

int GridPanelBase::SetProperty(const WCHAR* name, const WCHAR* value) {
    // The defaults table is tried first, then the indexed Row<n>. and Column<n>. names; only a
    // name that neither knows goes on to MultiChildPanel, while an invalid value for an indexed
    // name is returned as is.
    return GridDefaultsProperties().Set(*this, name, value, [&] {
        const int result = SetIndexedProperty(name, value);
        return result == kSuiNoSuchProperty ? MultiChildPanel::SetProperty(name, value) : result;
    });
}

// Indexed names are open-ended and are not listed; only the defaults and the base class's names
// are.
int GridPanelBase::EnumeratePropertyNames(NameList& names) {
    GridDefaultsProperties().Enumerate(names);
    return MultiChildPanel::EnumeratePropertyNames(names);
}

// Indexed settings are not read back here: a name missing from the defaults table goes straight to
// MultiChildPanel.
bool GridPanelBase::GetProperty(const WCHAR* name, SuiString& value) {
    return GridDefaultsProperties().Get(*this, name, value, [&] { return MultiChildPanel::GetProperty(name, value); });
}

// Splits a name such as "Column2.MinWidth" into axis, index and setting. The prefix checks stop at
// the first mismatched character, so a name shorter than "Column" never reads past its terminator.
int GridPanelBase::SetIndexedProperty(const WCHAR* name, const WCHAR* value) {
    if (!name) return kSuiNoSuchProperty;
    bool column;
    const WCHAR* rest = name;
    if (rest[0] == u'R' && rest[1] == u'o' && rest[2] == u'w') {
        column = false;
        rest += 3;
    } else if (rest[0] == u'C' && rest[1] == u'o' && rest[2] == u'l' && rest[3] == u'u' && rest[4] == u'm' && rest[5] == u'n') {
        column = true;
        rest += 6;
    } else {
        return kSuiNoSuchProperty;
    }
    int32_t index = 0;
    // The dot must follow the index directly; "Row2" alone or "Row2x.MinHeight" is no indexed
    // name.
    if (!ParseGridIndex(rest, index) || *rest != u'.') return kSuiNoSuchProperty;
    ++rest;
    for (const IndexedName& entry : kIndexedNames) {
        // Row names are matched only against row entries and column names against column entries,
        // so "Row1.MinWidth" is no such property.
        if (!GridSameText(rest, column ? entry.column : entry.row)) continue;
        switch (entry.bit) {
        case GridIndexSettings::kFill: {
            bool fill = false;
            if (!BooleanValue::Parse(value, fill)) return kSuiInvalidValue;
            return SetIndexFill(column, index, fill);
        }
        case GridIndexSettings::kAlignment: {
            int32_t alignment = 0;
            if (!(column ? GridHAlign::Parse(value, alignment) : GridVAlign::Parse(value, alignment))) return kSuiInvalidValue;
            return SetIndexAlignment(column, index, alignment);
        }
        case GridIndexSettings::kLeadingBorder:
        case GridIndexSettings::kTrailingBorder: {
            Color color;
            if (!ColorValue::Parse(value, color)) return kSuiInvalidValue;
            return SetIndexColor(column, index, entry.bit, color);
        }
        // The remaining bits, leading, trailing, minimum and maximum, all take a length.
        default: {
            Length length = 0;
            if (!LengthValue::Parse(value, length)) return kSuiInvalidValue;
            return SetIndexLength(column, index, entry.bit, length);
        }
        }
    }
    return kSuiNoSuchProperty;
}

// settings_[0] holds the column records and settings_[1] the row records; the search is linear,
// and since Obtain creates a record only when Find has none, each index has at most one record per
// axis.
const GridIndexSettings* GridPanelBase::Find(bool column, int32_t index) const {
    for (const auto& record : settings_[column ? 0 : 1])
        if (record->index == index) return record.get();
    return nullptr;
}

// Returns the existing record or a new one for the index; null when the record or the list's
// growth cannot be allocated, which every setter reports as kSuiOutOfMemory.
GridIndexSettings* GridPanelBase::Obtain(bool column, int32_t index) {
    if (auto* found = const_cast<GridIndexSettings*>(Find(column, index))) return found;
    auto record = std::unique_ptr<GridIndexSettings>(new (std::nothrow) GridIndexSettings);
    if (!record) return nullptr;
    record->index = index;
    auto& list = settings_[column ? 0 : 1];
    try {
        // Inserting at the front moves the owning pointers, not the records, so record pointers
        // handed out earlier stay valid.
        list.insert(list.begin(), std::move(record));  // newest first
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return list.front().get();
}

int GridPanelBase::SetIndexLength(bool column, int32_t index, int bit, Length value) {
    if (index < 0) return kSuiInvalidValue;
    GridIndexSettings* record = Obtain(column, index);
    if (!record) return kSuiOutOfMemory;
    // Any bit other than kLeading, kTrailing or kMinimum writes the maximum, so only the four
    // length bits may be passed; the mask bit then makes the getters prefer this value over the
    // default.
    Length& field = bit == GridIndexSettings::kLeading    ? record->leading
                    : bit == GridIndexSettings::kTrailing ? record->trailing
                    : bit == GridIndexSettings::kMinimum  ? record->minimum
                                                          : record->maximum;
    field = value;
    record->mask |= bit;
    // Lengths change cell sizes, so a new layout is requested, while SetIndexColor only repaints.
    InvalidateLayout();
    return kSuiOk;
}

int GridPanelBase::SetIndexFill(bool column, int32_t index, bool fill) {
    if (index < 0) return kSuiInvalidValue;
    GridIndexSettings* record = Obtain(column, index);
    if (!record) return kSuiOutOfMemory;
    record->fill = fill;
    record->mask |= GridIndexSettings::kFill;
    InvalidateLayout();
    return kSuiOk;
}

int GridPanelBase::SetIndexAlignment(bool column, int32_t index, int32_t alignment) {
    if (index < 0) return kSuiInvalidValue;
    GridIndexSettings* record = Obtain(column, index);
    if (!record) return kSuiOutOfMemory;
    record->alignment = alignment;
    record->mask |= GridIndexSettings::kAlignment;
    InvalidateLayout();
    return kSuiOk;
}

int GridPanelBase::SetIndexColor(bool column, int32_t index, int bit, Color color) {
    if (index < 0) return kSuiInvalidValue;
    GridIndexSettings* record = Obtain(column, index);
    if (!record) return kSuiOutOfMemory;
    (bit == GridIndexSettings::kLeadingBorder ? record->leadingBorder : record->trailingBorder) = color;
    record->mask |= bit;
    // Border colours affect only painting, so no new layout is requested.
    Invalidate(nullptr);
    return kSuiOk;
}

// Resets one setting to the value of a freshly made GridIndexSettings and clears its mask bit, so
// the getters fall back to the panel default again; the record stays in its list even with nothing
// left set. An index without a record or an unknown bit changes nothing.
void GridPanelBase::ClearIndexValue(bool column, int32_t index, int bit) {
    auto* record = const_cast<GridIndexSettings*>(Find(column, index));
    if (!record) return;
    const GridIndexSettings initial;
    switch (bit) {
    case GridIndexSettings::kLeading: record->leading = initial.leading; break;
    case GridIndexSettings::kTrailing: record->trailing = initial.trailing; break;
    case GridIndexSettings::kMinimum: record->minimum = initial.minimum; break;
    case GridIndexSettings::kMaximum: record->maximum = initial.maximum; break;
    case GridIndexSettings::kFill: record->fill = initial.fill; break;
    case GridIndexSettings::kAlignment: record->alignment = initial.alignment; break;
    case GridIndexSettings::kLeadingBorder: record->leadingBorder = initial.leadingBorder; break;
    case GridIndexSettings::kTrailingBorder: record->trailingBorder = initial.trailingBorder; break;
    default: return;
    }
    record->mask &= ~bit;
    if (bit == GridIndexSettings::kLeadingBorder || bit == GridIndexSettings::kTrailingBorder)
        Invalidate(nullptr);
    else
        InvalidateLayout();
}

// A per-index value is used only when its mask bit is set, else the axis default from defaults_; a
// column 3 with only MinWidth set still takes its padding from the column defaults.
Length GridPanelBase::GetIndexLength(bool column, int32_t index, int bit) const {
    const GridIndexSettings* record = Find(column, index);
    const GridIndexSettings& source = record && (record->mask & bit) ? *record : defaults_[column ? 0 : 1];
    return bit == GridIndexSettings::kLeading    ? source.leading
           : bit == GridIndexSettings::kTrailing ? source.trailing
           : bit == GridIndexSettings::kMinimum  ? source.minimum
                                                 : source.maximum;
}

bool GridPanelBase::GetIndexFill(bool column, int32_t index) const {
    const GridIndexSettings* record = Find(column, index);
    return record && (record->mask & GridIndexSettings::kFill) ? record->fill : defaults_[column ? 0 : 1].fill;
}

int32_t GridPanelBase::GetIndexAlignment(bool column, int32_t index) const {
    const GridIndexSettings* record = Find(column, index);
    return record && (record->mask & GridIndexSettings::kAlignment) ? record->alignment : defaults_[column ? 0 : 1].alignment;
}

Color GridPanelBase::GetIndexColor(bool column, int32_t index, int bit) const {
    const GridIndexSettings* record = Find(column, index);
    const GridIndexSettings& source = record && (record->mask & bit) ? *record : defaults_[column ? 0 : 1];
    return bit == GridIndexSettings::kLeadingBorder ? source.leadingBorder : source.trailingBorder;
}

// Setting a default to its current value does nothing, so reapplying the same property causes no
// layout pass.
int GridPanelBase::SetDefaultLength(Length& field, Length value) {
    if (field == value) return kSuiOk;
    field = value;
    InvalidateLayout();
    return kSuiOk;
}

int GridPanelBase::SetDefaultFill(bool& field, bool value) {
    if (field == value) return kSuiOk;
    field = value;
    InvalidateLayout();
    return kSuiOk;
}

int GridPanelBase::SetDefaultAlignment(int32_t& field, int32_t value) {
    if (field == value) return kSuiOk;
    field = value;
    InvalidateLayout();
    return kSuiOk;
}

// Colours are compared through ColorsEqual, and a change only repaints.
int GridPanelBase::SetDefaultColor(Color& field, Color value) {
    if (ColorsEqual(field, value)) return kSuiOk;
    field = value;
    Invalidate(nullptr);
    return kSuiOk;
}

// Gives the outer size of one cell: its desired size clamped to the column's width limits and the
// row's height limits, plus the paddings on both sides. With available, the cell is first measured
// in the room left after padding, capped at the maximum; without it, the size from the last
// measure is reused. A missing or collapsed cell still takes the minimum plus padding.
Size GridPanelBase::CellSize(int row, int column, const Size* available) {
    const int64_t colPad = GridPixels(GetIndexLength(true, column, GridIndexSettings::kLeading)) +
                           GridPixels(GetIndexLength(true, column, GridIndexSettings::kTrailing));
    const int64_t rowPad = GridPixels(GetIndexLength(false, row, GridIndexSettings::kLeading)) +
                           GridPixels(GetIndexLength(false, row, GridIndexSettings::kTrailing));
    const int64_t minWidth = GridPixels(GetIndexLength(true, column, GridIndexSettings::kMinimum));
    const int64_t maxWidth = GridPixels(GetIndexLength(true, column, GridIndexSettings::kMaximum));
    const int64_t minHeight = GridPixels(GetIndexLength(false, row, GridIndexSettings::kMinimum));
    const int64_t maxHeight = GridPixels(GetIndexLength(false, row, GridIndexSettings::kMaximum));
    int64_t width = 0, height = 0;
    Element* cell = GetCell(row, column);
    if (cell && !cell->IsEffectivelyCollapsed()) {
        if (available) {
            // Room smaller than the padding is clamped to zero, so the content is then measured at
            // zero rather than at a negative size.
            const int64_t w = std::clamp<int64_t>(std::min<int64_t>(available->width - colPad, maxWidth), 0, INT32_MAX);
            const int64_t h = std::clamp<int64_t>(std::min<int64_t>(available->height - rowPad, maxHeight), 0, INT32_MAX);
            cell->Measure(Size{static_cast<int32_t>(w), static_cast<int32_t>(h)});
        }
        width = cell->GetDesiredSize().width;
        height = cell->GetDesiredSize().height;
    }
    // The maximum wins over a larger minimum.
    width = std::min(std::max(width, minWidth), maxWidth) + colPad;
    // Same rule for the height; worked for a width: desired 20, minimum 50, maximum 30 and
    // paddings 4 and 4 give min(max(20, 50), 30) + 8 = 38.
    height = std::min(std::max(height, minHeight), maxHeight) + rowPad;
    return Size{SaturatePixels(width), SaturatePixels(height)};
}

// Fills the table with cumulative ends from the grid's origin: a column's end is the furthest
// right edge of its cells, and a row's end grows whenever a cell in it reaches lower, pushing
// every later row's end down by the same amount. Columns are walked in order, so x is the final
// end of the previous column, while y uses the row ends as they stand so far. With limit, every
// end is capped at the limit's size.
void GridPanelBase::ComputeEnds(GridLayoutTable& table, int rows, int columns, const Size* available, const Size* limit) {
    table.rowEnds.assign(static_cast<size_t>(rows), 0);
    table.columnEnds.assign(static_cast<size_t>(columns), 0);
    for (int c = 0; c < columns; ++c) {
        const int64_t x = c ? table.columnEnds[static_cast<size_t>(c - 1)] : 0;
        for (int r = 0; r < rows; ++r) {
            const int64_t y = r ? table.rowEnds[static_cast<size_t>(r - 1)] : 0;
            Size cell;
            // Only existing cells are sized; each is offered the room right of x and below y.
            if (GetCell(r, c)) {
                if (available) {
                    const Size offered{SaturatePixels(available->width - x), SaturatePixels(std::max<int64_t>(0, available->height - y))};
                    cell = CellSize(r, c, &offered);
                } else {
                    cell = CellSize(r, c, nullptr);
                }
            }
            int64_t& columnEnd = table.columnEnds[static_cast<size_t>(c)];
            columnEnd = std::max(columnEnd, x + cell.width);
            if (limit) columnEnd = std::min<int64_t>(columnEnd, limit->width);
            // Two rows worked through: column 0 cells of heights 10 and 5 give ends 10 and 15; a
            // column 1 cell of height 12 in row 0 grows that row by 2, giving ends 12 and 17.
            const int64_t grow = y + cell.height - table.rowEnds[static_cast<size_t>(r)];
            if (grow > 0)
                for (int k = r; k < rows; ++k) {
                    int64_t& end = table.rowEnds[static_cast<size_t>(k)];
                    end += grow;
                    if (limit) end = std::min<int64_t>(end, limit->height);
                }
        }
    }
}

// Measures every cell through ComputeEnds in the panel's inner room and asks for the last column
// end by the last row end plus inner padding; an empty grid or a failed allocation asks for the
// padding alone.
void GridPanelBase::Measure(Size available) {
    if (MeasureCollapsed()) return;
    Size view = DeflateByInnerPadding(ConstrainAvailableSize(available));
    view.ClampToZero();
    const int columns = GetColumnCount(), rows = GetRowCount();
    Size desired;
    if (columns > 0 && rows > 0) {
        GridLayoutTable table;
        try {
            ComputeEnds(table, rows, columns, &view, nullptr);
            desired = Size{SaturatePixels(table.columnEnds.back()), SaturatePixels(table.rowEnds.back())};
        } catch (const std::bad_alloc&) {
            desired = Size{};
        }
    }
    SetDesiredSize(ConstrainDesiredSize(InflateByInnerPadding(desired)));
}

// The stored table and origin are cleared first, so an early return leaves RowTop, ColumnLeft and
// Paint without a stale layout. The ends are then rebuilt from the desired sizes of the last
// Measure, capped at the inner room, before spare room is handed out and each cell is placed in
// its slot less the paddings.
void GridPanelBase::Arrange(const Rect& rect) {
    SetBounds(rect);
    origin_ = POINT{0, 0};
    table_.reset();
    const int columns = GetColumnCount(), rows = GetRowCount();
    if (columns <= 0 || rows <= 0) return;
    auto table = std::unique_ptr<GridLayoutTable>(new (std::nothrow) GridLayoutTable);
    if (!table) return;
    const Rect border = GetBorderRect();
    const Rect inner = GetInnerPadding();
    const Size view{std::max(0, SubtractPixels(border.Width(), AddPixels(inner.left, inner.right))),
                    std::max(0, SubtractPixels(border.Height(), AddPixels(inner.top, inner.bottom)))};
    try {
        ComputeEnds(*table, rows, columns, nullptr, &view);
    } catch (const std::bad_alloc&) {
        return;
    }
    // Spare room goes to the filling columns (rows) in equal shares, the remainder to the later
    // ones; with none filling, the panel's alignment places the whole grid.
    auto distribute = [&](std::vector<int64_t>& ends, bool column, int64_t room, int32_t alignment, int64_t& start) {
        // Worked example: room 110, ends 30, 70 and 100, all three filling: the extra 10 goes as
        // 3, 3 and 4, giving ends 33, 76 and 110 and a returned total of 110. A column that does
        // not fill still moves by the growth of the filling ones before it.
        int64_t total = ends.back();
        int64_t extra = std::max<int64_t>(0, room - total);
        int fills = 0;
        for (size_t i = 0; i < ends.size(); ++i) fills += GetIndexFill(column, static_cast<int32_t>(i)) ? 1 : 0;
        if (fills == 0) {
            // Alignment 1 moves the whole grid by half the spare room and 2 by all of it; any
            // other value leaves it at the start.
            start += alignment == 1 ? extra / 2 : alignment == 2 ? extra : 0;
        } else if (extra > 0) {
            total += extra;
            int64_t grown = 0;
            for (size_t i = 0; i < ends.size(); ++i) {
                if (GetIndexFill(column, static_cast<int32_t>(i))) {
                    const int64_t share = extra / fills;
                    grown += share;
                    extra -= share;
                    --fills;
                }
                ends[i] += grown;
            }
        }
        return total;
    };
    int64_t x0 = int64_t{border.left} + inner.left, y0 = int64_t{border.top} + inner.top;
    const int64_t width = distribute(table->columnEnds, true, view.width, GetHorizontalAlignment(), x0);
    distribute(table->rowEnds, false, view.height, GetVerticalAlignment(), y0);
    const bool rtl = IsRightToLeft();
    // In right-to-left layout, the grid's left edge lies as far from border.left as its unmirrored
    // right edge, x0 + width, lies from border.right; x0 itself stays unmirrored for the cell
    // slots below.
    origin_ = POINT{SaturatePixels(rtl ? int64_t{border.left} + border.right - x0 - width : x0), SaturatePixels(y0)};
    table_ = std::move(table);
    // The groups read the layout through ColumnLeft, RowTop and the like, so table_ must be stored
    // before this call.
    ArrangeCellGroups();
    const GridLayoutTable& t = *table_;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            Element* cell = GetCell(r, c);
            if (!cell) continue;
            // Slots run left to right from x0 and y0 and include the cell paddings.
            Rect slot{SaturatePixels(x0 + (c ? t.columnEnds[static_cast<size_t>(c - 1)] : 0)),
                      SaturatePixels(y0 + (r ? t.rowEnds[static_cast<size_t>(r - 1)] : 0)),
                      SaturatePixels(x0 + t.columnEnds[static_cast<size_t>(c)]), SaturatePixels(y0 + t.rowEnds[static_cast<size_t>(r)])};
            // In right-to-left layout the slot is passed through MirroredWithin against the
            // border, and the placed rect later against its slot, so padding and alignment are
            // first worked out in left-to-right terms.
            if (rtl) slot = MirroredWithin(slot, border);
            Rect area = slot;
            area.Deflate(SaturatePixels(GridPixels(GetIndexLength(true, c, GridIndexSettings::kLeading))),
                         SaturatePixels(GridPixels(GetIndexLength(false, r, GridIndexSettings::kLeading))),
                         SaturatePixels(GridPixels(GetIndexLength(true, c, GridIndexSettings::kTrailing))),
                         SaturatePixels(GridPixels(GetIndexLength(false, r, GridIndexSettings::kTrailing))));
            area.Normalize();
            // A collapsed cell is placed as if its desired size were zero and never fills, so it
            // ends as an empty rect at its aligned position.
            const bool collapsed = cell->IsEffectivelyCollapsed();
            const Size d = collapsed ? Size{} : cell->GetDesiredSize();
            Rect placed = area;
            // Stretching comes from the cell's own fill flags; the column and row fill settings
            // only decide where spare room goes. Otherwise the cell keeps its desired width, cut
            // to the area, and the column's alignment places it: area 100, desired 40 and
            // alignment 1 move left by 30.
            if (!(cell->GetFillHorizontal() && !collapsed)) {
                const int32_t spare = std::max(0, area.Width() - d.width);
                const int32_t alignment = GetIndexAlignment(true, c);
                placed.left += alignment == 1 ? spare / 2 : alignment == 2 ? spare : 0;
                placed.right = placed.left + std::min(area.Width(), d.width);
            }
            if (!(cell->GetFillVertical() && !collapsed)) {
                const int32_t spare = std::max(0, area.Height() - d.height);
                const int32_t alignment = GetIndexAlignment(false, r);
                placed.top += alignment == 1 ? spare / 2 : alignment == 2 ? spare : 0;
                placed.bottom = placed.top + std::min(area.Height(), d.height);
            }
            if (rtl) placed = MirroredWithin(placed, slot);
            cell->Arrange(placed);
        }
    }
}

// Row 0, a negative row or a call without a table gives the grid's top; a row equal to the row
// count gives the bottom of the last row, and any row beyond it gives 0.
int32_t GridPanelBase::RowTop(int row) const {
    if (!table_ || row <= 0) return origin_.y;
    if (row > static_cast<int>(table_->rowEnds.size())) return 0;
    return SaturatePixels(origin_.y + table_->rowEnds[static_cast<size_t>(row - 1)]);
}

// Without a table or for an index out of range the result is 0.
int32_t GridPanelBase::RowBottom(int row) const {
    if (!table_ || row < 0 || row >= static_cast<int>(table_->rowEnds.size())) return 0;
    return SaturatePixels(origin_.y + table_->rowEnds[static_cast<size_t>(row)]);
}

// In right-to-left layout the columns run from the right: with ends 30 and 70, column 0 spans 40
// to 70 from the origin and column 1 spans 0 to 40.
int32_t GridPanelBase::ColumnLeft(int column) const {
    if (!table_ || column < 0 || column >= static_cast<int>(table_->columnEnds.size())) return 0;
    const int64_t start = column ? table_->columnEnds[static_cast<size_t>(column - 1)] : 0;
    const int64_t end = table_->columnEnds[static_cast<size_t>(column)];
    return SaturatePixels(origin_.x + (IsRightToLeft() ? table_->columnEnds.back() - end : start));
}

int32_t GridPanelBase::ColumnRight(int column) const {
    if (!table_ || column < 0 || column >= static_cast<int>(table_->columnEnds.size())) return 0;
    const int64_t start = column ? table_->columnEnds[static_cast<size_t>(column - 1)] : 0;
    const int64_t end = table_->columnEnds[static_cast<size_t>(column)];
    return SaturatePixels(origin_.x + (IsRightToLeft() ? table_->columnEnds.back() - start : end));
}

// Draws each row's top and bottom lines across the full grid width and each column's left and
// right lines down the full height, then paints every child. Nothing is drawn when PaintBackground
// returns false, and borders appear only with a table from a successful Arrange.
void GridPanelBase::Paint(HDC dc, const Rect* clip, int flags) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return;
    if (!PaintBackground(dc, clip)) return;
    if (table_ && !table_->rowEnds.empty() && !table_->columnEnds.empty()) {
        const GridLayoutTable& t = *table_;
        const int32_t width = SaturatePixels(t.columnEnds.back()), height = SaturatePixels(t.rowEnds.back());
        for (size_t r = 0; r < t.rowEnds.size(); ++r) {
            const int64_t top = r ? t.rowEnds[r - 1] : 0;
            const auto row = static_cast<int32_t>(r);
            DrawHorizontalLine(dc, origin_.x, SaturatePixels(origin_.y + top), width, GetIndexColor(false, row, GridIndexSettings::kLeadingBorder));
            // The trailing line sits on the row's last pixel, so one row's bottom line and the
            // next row's top line fall on neighbouring pixels rather than on one.
            DrawHorizontalLine(dc, origin_.x, SaturatePixels(origin_.y + t.rowEnds[r] - 1), width,
                               GetIndexColor(false, row, GridIndexSettings::kTrailingBorder));
        }
        const bool rtl = IsRightToLeft();
        for (size_t c = 0; c < t.columnEnds.size(); ++c) {
            const int64_t start = c ? t.columnEnds[c - 1] : 0, end = t.columnEnds[c];
            const auto column = static_cast<int32_t>(c);
            // In right-to-left layout a column's leading line is on its right: with total width 70
            // and a column from 0 to 30, the leading line goes at 69 and the trailing one at 40.
            const int64_t left = rtl ? width - start - 1 : start, right = rtl ? width - end : end - 1;
            DrawVerticalLine(dc, SaturatePixels(origin_.x + left), origin_.y, height, GetIndexColor(true, column, GridIndexSettings::kLeadingBorder));
            DrawVerticalLine(dc, SaturatePixels(origin_.x + right), origin_.y, height, GetIndexColor(true, column, GridIndexSettings::kTrailingBorder));
        }
    }
    for (int i = 0; i < GetChildCount(); ++i)
        if (Element* child = GetChild(i)) child->Paint(dc, clip, flags);
}

// ---- GridPanel ---------------------------------------------------------------------------------

Element* GridPanel::Create() { return new (std::nothrow) GridPanel; }

int GridPanel::SetProperty(const WCHAR* name, const WCHAR* value) {
    return GridPanelProperties().Set(*this, name, value, [&] { return GridPanelBase::SetProperty(name, value); });
}

int GridPanel::EnumeratePropertyNames(NameList& names) {
    GridPanelProperties().Enumerate(names);
    return GridPanelBase::EnumeratePropertyNames(names);
}

bool GridPanel::GetProperty(const WCHAR* name, SuiString& value) {
    return GridPanelProperties().Get(*this, name, value, [&] { return GridPanelBase::GetProperty(name, value); });
}

// count_ holds either the column or the row count, as columns says, and the other is derived from
// the child count; each successful call replaces the previous choice. A count outside 1 to
// kMaxGridCount is refused, and an unchanged one requests no layout.
int GridPanel::SetCount(int32_t count, bool columns) {
    if (count <= 0 || count > kMaxGridCount) return kSuiInvalidValue;
    if (count == count_ && columns == countIsColumns_) return kSuiOk;
    count_ = count;
    countIsColumns_ = columns;
    InvalidateLayout();
    return kSuiOk;
}

int GridPanel::GetColumnCount() {
    if (countIsColumns_) return count_;
    // Ceiling division in 64 bits: 7 children in 3 rows give 3 columns.
    return static_cast<int>((int64_t{GetChildCount()} + count_ - 1) / count_);
}

int GridPanel::GetRowCount() {
    if (!countIsColumns_) return count_;
    return static_cast<int>((int64_t{GetChildCount()} + count_ - 1) / count_);
}

// With a fixed column count children fill row by row, otherwise column by column; with 7 children
// in 3 columns, cell (2, 1) is child 7 and so empty.
Element* GridPanel::GetCell(int row, int column) {
    const int64_t index = countIsColumns_ ? int64_t{row} * GetColumnCount() + column : int64_t{column} * GetRowCount() + row;
    return index < GetChildCount() ? GetChild(static_cast<int>(index)) : nullptr;
}

// ---- CellGroup, Column, Row --------------------------------------------------------------------

void CellGroup::Measure(Size) { SetDesiredSize(Size{}); }

// Paints the cells it holds; the grid measures and arranges those cells itself through
// VisibleCell.
void CellGroup::Paint(HDC dc, const Rect* clip, int flags) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed()) return;
    for (Element* cell : cells_) cell->Paint(dc, clip, flags);
}

// A point outside the group's own area hits nothing, even over one of its cells; inside, the first
// cell that reports a hit wins, else the group itself.
Element* CellGroup::HitTest(POINT point) {
    if (!Element::HitTest(point)) return nullptr;
    for (Element* cell : cells_)
        if (Element* hit = cell->HitTest(point)) return hit;
    return this;
}

// A null child is accepted and ignored; an index out of range appends.
int CellGroup::InsertChild(Element* child, int index) {
    if (!child) return kSuiOk;
    if (index < 0 || index > GetChildCount()) index = GetChildCount();
    const int result = cells_.Insert(*this, child, index);
    if (result == kSuiOk) InvalidateLayout();
    return result;
}

Element* CellGroup::RemoveChild(int index) {
    Element* child = cells_.Detach(index);
    if (!child) return nullptr;
    InvalidateLayout();
    Invalidate(nullptr);
    return child;
}

// index counts only cells that are not collapsed: with cells A, collapsed B and C, index 1 gives
// C.
Element* CellGroup::VisibleCell(int index) {
    for (Element* cell : cells_)
        if (!cell->IsEffectivelyCollapsed() && index-- == 0) return cell;
    return nullptr;
}

int CellGroup::VisibleCellCount() {
    int count = 0;
    for (Element* cell : cells_) count += cell->IsEffectivelyCollapsed() ? 0 : 1;
    return count;
}

Element* Column::Create() { return new (std::nothrow) Column; }

// A null parent passes this check; any other parent must be a ColumnGridPanel.
int Column::SetParent(Element* parent) {
    static int code = 0;
    if (parent && !parent->As<ColumnGridPanel>())
        return RegisteredSuiResultMessage(code, u"'Column' elements can only be children of 'ColumnGridPanel' elements.");
    return CellGroup::SetParent(parent);
}

Element* Row::Create() { return new (std::nothrow) Row; }

int Row::SetParent(Element* parent) {
    static int code = 0;
    if (parent && !parent->As<RowGridPanel>())
        return RegisteredSuiResultMessage(code, u"'Row' elements can only be children of 'RowGridPanel' elements.");
    return CellGroup::SetParent(parent);
}

// ---- ColumnGridPanel and RowGridPanel ----------------------------------------------------------

Element* ColumnGridPanel::Create() { return new (std::nothrow) ColumnGridPanel; }

// Tooltips are accepted besides Column children; GetRowCount and GetCell skip any child that is
// not a Column.
int ColumnGridPanel::InsertChild(Element* child, int index) {
    static int code = 0;
    if (child && !child->As<Column>() && !child->As<ToolTip>())
        return RegisteredSuiResultMessage(code, u"'ColumnGridPanel' elements can only have 'Column' children.");
    return GridPanelBase::InsertChild(child, index);
}

// The row count is the largest number of visible cells in any Column child; shorter columns leave
// empty positions at their bottom.
int ColumnGridPanel::GetRowCount() {
    int rows = 0;
    for (int i = 0; i < GetChildCount(); ++i)
        if (auto* column = GetChild(i)->As<Column>()) rows = std::max(rows, column->VisibleCellCount());
    return rows;
}

// The column index is used as a child index, so a child that is not a Column yields no cell at its
// position.
Element* ColumnGridPanel::GetCell(int row, int column) {
    Element* child = GetChild(column);
    auto* group = child ? child->As<Column>() : nullptr;
    return group ? group->VisibleCell(row) : nullptr;
}

// Each child is stretched over its column's span and the grid's full height, from the top of row 0
// to the bottom of the last row; a child beyond the table's columns gets 0 for both horizontal
// edges.
void ColumnGridPanel::ArrangeCellGroups() {
    const int rows = GetRowCount();
    for (int c = 0; c < GetChildCount(); ++c)
        GetChild(c)->Arrange(Rect{ColumnLeft(c), RowTop(0), ColumnRight(c), RowBottom(rows - 1)});
}

Element* RowGridPanel::Create() { return new (std::nothrow) RowGridPanel; }

int RowGridPanel::InsertChild(Element* child, int index) {
    static int code = 0;
    if (child && !child->As<Row>() && !child->As<ToolTip>())
        return RegisteredSuiResultMessage(code, u"'RowGridPanel' elements can only have 'Row' children.");
    return GridPanelBase::InsertChild(child, index);
}

int RowGridPanel::GetColumnCount() {
    int columns = 0;
    for (int i = 0; i < GetChildCount(); ++i)
        if (auto* row = GetChild(i)->As<Row>()) columns = std::max(columns, row->VisibleCellCount());
    return columns;
}

Element* RowGridPanel::GetCell(int row, int column) {
    Element* child = GetChild(row);
    auto* group = child ? child->As<Row>() : nullptr;
    return group ? group->VisibleCell(column) : nullptr;
}

// Each Row spans the whole grid width; taking the outer of the first and last columns' edges gives
// the right span in both directions, since in right-to-left layout column 0 is the rightmost.
void RowGridPanel::ArrangeCellGroups() {
    const int columns = GetColumnCount();
    if (columns <= 0) return;
    const int32_t left = std::min(ColumnLeft(0), ColumnLeft(columns - 1));
    const int32_t right = std::max(ColumnRight(0), ColumnRight(columns - 1));
    for (int r = 0; r < GetChildCount(); ++r) GetChild(r)->Arrange(Rect{left, RowTop(r), right, RowBottom(r)});
}
