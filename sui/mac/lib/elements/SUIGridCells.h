#pragma once
// How the grid panels give their children a row and a column: a cell enumerator per kind of grid
// (children filling rows of a fixed column count; groups that are columns; groups that are rows),
// each skipping collapsed children and groups, and the measuring order, column by column and top to
// bottom within a column, so that the columns left of a cell have their final widths when the cell
// is offered its maximum width.
#include <cstdint>
#include <vector>

#include "sui/mac/lib/elements/SUIBaseElement.h"

struct GridCell {
    SUIRef<SUIBaseElement> element;
    int32_t row = 0;
    int32_t column = 0;
};

class GridCellEnumeratorBase {
public:
    virtual ~GridCellEnumeratorBase() = default;
    // The next cell, or false at the end.
    virtual bool nextObject(GridCell& cell) = 0;
    std::vector<GridCell> allObjects() {
        std::vector<GridCell> cells;
        for (GridCell cell; nextObject(cell);) cells.push_back(cell);
        return cells;
    }
};

// The panel's children row by row, `columns` to a row.
class GridCellEnumerator : public GridCellEnumeratorBase {
public:
    GridCellEnumerator(SUIBaseElement* panel, int32_t columns);
    bool nextObject(GridCell& cell) override;

private:
    std::vector<SUIRef<SUIBaseElement>> children_;
    size_t next_ = 0;
    int32_t columns_, row_ = 0, column_ = 0;
};

// The children of the panel's groups, group after group.
class GroupedGridCellEnumerator : public GridCellEnumeratorBase {
public:
    explicit GroupedGridCellEnumerator(SUIBaseElement* panel);
    bool nextObject(GridCell& cell) override;

protected:
    virtual void incrementCellCoordinate() = 0;
    virtual void wrapCellCoordinate() = 0;
    int32_t row_ = 0, col_ = 0;

private:
    // Moves to the next group that is not collapsed; false when none is left.
    bool NextGroup();
    std::vector<SUIRef<SUIBaseElement>> groups_;
    size_t nextGroup_ = 0;
    std::vector<SUIRef<SUIBaseElement>> elements_;  // the current group's children
    size_t nextElement_ = 0;
    bool inGroup_ = false;
};

// Groups are columns: their children go down the rows.
class ColumnGridCellEnumerator : public GroupedGridCellEnumerator {
public:
    using GroupedGridCellEnumerator::GroupedGridCellEnumerator;

protected:
    void incrementCellCoordinate() override { ++row_; }
    void wrapCellCoordinate() override {
        ++col_;
        row_ = 0;
    }
};

// Groups are rows: their children go along the columns.
class RowGridCellEnumerator : public GroupedGridCellEnumerator {
public:
    using GroupedGridCellEnumerator::GroupedGridCellEnumerator;

protected:
    void incrementCellCoordinate() override { ++col_; }
    void wrapCellCoordinate() override {
        ++row_;
        col_ = 0;
    }
};

// The cells of a grid of `rows` x `columns` in measuring order: column by column, each top to
// bottom. Sorting the cells keeps the memory to the cells themselves, however large the grid.
class GridCellMeasurementEnumerator {
public:
    GridCellMeasurementEnumerator(std::vector<GridCell> cells, int64_t rows, int64_t columns);
    // The next cell's element, or null past the end.
    SUIBaseElement* nextObject();
    // The current cell, or null before the first and after the last.
    const GridCell* currentCell() const;
    const std::vector<GridCell>& cells() const { return cells_; }

private:
    std::vector<GridCell> cells_;
    int64_t currentCell_ = -1;
};
