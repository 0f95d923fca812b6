/*
 * Turns a panel's element children into grid cells. The plain enumerator numbers the children that
 * are not collapsed row by row, with a fixed column count. The grouped enumerator walks each group
 * that is not collapsed, yields that group's children that are not collapsed, and leaves the
 * coordinate steps to its subclass. The measurement enumerator takes the finished cells and
 * reorders them column by column. Each enumerator copies the child list when it is built and holds
 * a reference to each child.
 */
#include "sui/mac/lib/elements/SUIGridCells.h"

#include <algorithm>

namespace {

// Keeps only the children that are SUIBaseElement, each held by reference, so an enumeration walks
// the list as it was when the enumerator was built.
std::vector<SUIRef<SUIBaseElement>> GridCellsChildrenOf(SUIBaseElement* element) {
    std::vector<SUIRef<SUIBaseElement>> children;
    for (SUIElement* child : element->children())
        if (auto* base = dynamic_cast<SUIBaseElement*>(child)) children.emplace_back(base);
    return children;
}

}  // namespace

GridCellEnumerator::GridCellEnumerator(SUIBaseElement* panel, int32_t columns)
    : children_(GridCellsChildrenOf(panel)), columns_(std::max<int32_t>(1, columns)) {}

bool GridCellEnumerator::nextObject(GridCell& cell) {
    while (next_ < children_.size() && children_[next_]->isCollapsed()) ++next_;
    if (next_ >= children_.size()) {
        // At the end the copied list is dropped, so every later call also returns false.
        children_.clear();
        next_ = 0;
        return false;
    }
    cell = GridCell{children_[next_++], row_, column_};
    if (++column_ >= columns_) {
        column_ = 0;
        ++row_;
    }
    return true;
}

GroupedGridCellEnumerator::GroupedGridCellEnumerator(SUIBaseElement* panel) : groups_(GridCellsChildrenOf(panel)) {
    // The first group is loaded here so that nextObject can start with its loop test.
    inGroup_ = NextGroup();
}

bool GroupedGridCellEnumerator::NextGroup() {
    while (nextGroup_ < groups_.size() && groups_[nextGroup_]->isCollapsed()) ++nextGroup_;
    if (nextGroup_ >= groups_.size()) return false;
    elements_ = GridCellsChildrenOf(groups_[nextGroup_++].get());
    nextElement_ = 0;
    return true;
}

bool GroupedGridCellEnumerator::nextObject(GridCell& cell) {
    while (inGroup_) {
        while (nextElement_ < elements_.size() && elements_[nextElement_]->isCollapsed()) ++nextElement_;
        if (nextElement_ < elements_.size()) {
            cell = GridCell{elements_[nextElement_++], row_, col_};
            incrementCellCoordinate();
            return true;
        }
        elements_.clear();
        // When a group runs out, the subclass moves to the next column or row, so a group with no
        // visible children still uses up a column or row.
        wrapCellCoordinate();
        inGroup_ = NextGroup();
        if (!inGroup_) incrementCellCoordinate();
    }
    return false;
}

GridCellMeasurementEnumerator::GridCellMeasurementEnumerator(std::vector<GridCell> cells, int64_t rows, int64_t columns) {
    // A grid with no rows or no columns keeps no cells.
    if (rows < 1 || columns < 1) return;
    // The slot of a cell is rows x column + row: sorting by it is the slot order.
    std::erase_if(cells, [&](const GridCell& cell) {
        return cell.row < 0 || cell.column < 0 || cell.row >= rows || cell.column >= columns;
    });
    // A stable sort keeps cells that share a slot in the order they were enumerated.
    std::stable_sort(cells.begin(), cells.end(), [](const GridCell& a, const GridCell& b) {
        return a.column != b.column ? a.column < b.column : a.row < b.row;
    });
    cells_ = std::move(cells);
}

SUIBaseElement* GridCellMeasurementEnumerator::nextObject() {
    // The cursor stops one past the end, so currentCell stays null there however often this is
    // called.
    if (currentCell_ < static_cast<int64_t>(cells_.size())) ++currentCell_;
    return currentCell_ < static_cast<int64_t>(cells_.size()) ? cells_[static_cast<size_t>(currentCell_)].element.get() : nullptr;
}

const GridCell* GridCellMeasurementEnumerator::currentCell() const {
    if (currentCell_ < 0 || currentCell_ >= static_cast<int64_t>(cells_.size())) return nullptr;
    return &cells_[static_cast<size_t>(currentCell_)];
}
