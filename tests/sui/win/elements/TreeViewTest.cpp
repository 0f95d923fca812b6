// TreeView over the native "SysTreeView32" control (expansion a subclass refuses, selection events
// up the tree, deletion reported per item) and the one-pixel lines, drawn on a canvas.
#include "sui/win/elements/TreeView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/win/user.position.h"
#include "host/win/user.treeview.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/DibCanvas.h"

namespace {

using testing_support::DibCanvas;

// Tests the TreeView element over the native tree control and the horizontal and vertical line
// elements. RecordingTree overrides the element's hooks to refuse expansion, supply images and log
// deletions, and SelectionWindow records selection changes that reach the window. The first test
// drives item operations through the element and checks that each hook answers. Further tests
// check the element with no control, then measure and paint each line onto a white canvas.
class TreeViewTest : public elementtest::ElementsTest {};

// A tree that refuses to expand items whose parameter is 0 and records what it hears.
class RecordingTree : public TreeView {
public:
    // Records the parameter of each deleted item, in the order the deletions are reported.
    void OnItemDeleted(HTREEITEM, LPARAM parameter) override { deleted.push_back(static_cast<int>(parameter)); }
    // Refuses expansion for any item whose parameter is 0.
    bool CanExpand(HTREEITEM, LPARAM parameter, UINT, UINT) override { return parameter != 0; }
    // Example: parameter 2 gives image 20, or 21 when the item is selected.
    int GetItemImage(HTREEITEM, LPARAM parameter, bool selected) override {
        return static_cast<int>(parameter) * 10 + (selected ? 1 : 0);
    }
    std::vector<int> deleted;
};

class SelectionWindow : public suitest::HiddenWindow {
public:
    // Returning true marks the change as handled; each call is recorded so the test can count
    // them.
    bool OnTreeViewSelectionChanged(Element* tree) override {
        seen.push_back(tree);
        return true;
    }
    std::vector<Element*> seen;
};

TEST_F(TreeViewTest, ExpansionSelectionAndDeletionGoThroughTheElement) {
    SelectionWindow window;
    auto* tree = new RecordingTree;
    ASSERT_EQ(window.AddChild(tree), 0);
    HWND native = tree->GetHwnd();
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(native, GWL_STYLE)) & 0x67u, 0x27u);

    // The last argument is the item parameter: "Locked" gets 0 and so can never expand.
    HTREEITEM locked = tree->InsertItem(TVI_ROOT, TVI_LAST, u"Locked", 1, 0);
    HTREEITEM open = tree->InsertItem(TVI_ROOT, TVI_LAST, u"Open", 1, 1);
    HTREEITEM child = tree->InsertItem(open, TVI_LAST, u"Child", 1, 2);
    HTREEITEM grandchild = tree->InsertItem(child, TVI_LAST, u"Grandchild", 0, 3);
    tree->InsertItem(locked, TVI_LAST, u"Hidden", 0, 4);
    EXPECT_EQ(tree->GetRootItem(), locked);
    EXPECT_EQ(tree->GetNextSiblingItem(locked), open);
    EXPECT_EQ(tree->GetPreviousSiblingItem(open), locked);
    EXPECT_EQ(tree->GetChildItem(open), child);
    EXPECT_EQ(tree->GetParentItem(child), open);
    EXPECT_EQ(tree->GetItemParam(grandchild), 3);
    // A null item reads as parameter 0.
    EXPECT_EQ(tree->GetItemParam(nullptr), 0);

    // ExpandItem goes through CanExpand, which refuses "Locked", so the item is neither expanded
    // nor marked as expanded once.
    EXPECT_FALSE(tree->ExpandItem(locked)) << "CanExpand false keeps it closed";
    EXPECT_FALSE(tree->IsItemExpandedOnce(locked));
    EXPECT_TRUE(tree->ExpandItem(open));
    EXPECT_TRUE(tree->IsItemExpandedOnce(open));
    // The expanded-once mark can be cleared again.
    EXPECT_TRUE(tree->SetItemExpandedOnce(open, false));
    EXPECT_FALSE(tree->IsItemExpandedOnce(open));
    EXPECT_EQ(tree->GetItemChildren(grandchild), 0);
    EXPECT_TRUE(tree->SetItemChildren(grandchild, 1));
    EXPECT_EQ(tree->GetItemChildren(grandchild), 1);

    // The images come from the element on request.
    NMTVDISPINFOW info{};
    // The notification comes from the native control with id 1 and asks for both images and the
    // child count.
    info.hdr = NMHDR{native, 1, TVN_GETDISPINFOW};
    info.item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    info.item.hItem = child;
    info.item.lParam = 2;
    info.item.cChildren = 7;
    // Sending it to the control's parent lets the element answer it through GetItemImage.
    SendMessageW(GetParent(native), WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.item.iImage, 20);
    EXPECT_EQ(info.item.iSelectedImage, 21);
    // The request's child count of 7 is replaced with 0.
    EXPECT_EQ(info.item.cChildren, 0);

    // Selecting an item must notify the window exactly once, naming the tree.
    EXPECT_TRUE(tree->SelectItem(child));
    EXPECT_EQ(tree->GetSelectedItem(), child);
    ASSERT_EQ(window.seen.size(), 1u);
    EXPECT_EQ(window.seen[0], tree) << "the selection change reached the window";

    // Deleting "Open" also deletes "Child" and "Grandchild", and the selection, which was in that
    // subtree, is cleared.
    EXPECT_TRUE(tree->DeleteItem(open));
    EXPECT_EQ(tree->deleted, (std::vector<int>{3, 2, 1})) << "once per item of the subtree, children first";
    EXPECT_EQ(tree->GetSelectedItem(), nullptr);
    EXPECT_EQ(tree->GetNextSiblingItem(locked), nullptr);
    tree->deleted.clear();
    // What is left is "Locked" (parameter 0) and its child "Hidden" (4), reported as 4 then 0,
    // children first.
    EXPECT_TRUE(tree->DeleteAllItems());
    EXPECT_EQ(tree->deleted, (std::vector<int>{4, 0}));
    EXPECT_EQ(tree->GetRootItem(), nullptr);
}

TEST_F(TreeViewTest, WithoutAControlItemOperationsAnswerNothing) {
    // A TreeView that was never added to a window has no native control, so it is empty and every
    // call fails.
    TreeView tree;
    EXPECT_EQ(tree.InsertItem(TVI_ROOT, TVI_LAST, u"x", 0, 1), nullptr);
    EXPECT_EQ(tree.GetRootItem(), nullptr);
    EXPECT_FALSE(tree.ExpandItem(nullptr));
    tree.Measure(Size{100, 100});
    // With no control, the desired size is only the 1-pixel border on each side.
    EXPECT_EQ(tree.GetDesiredSize(), (Size{2, 2})) << "only its border";
}

// The rows of a canvas where a pixel differs from white, as '#' and '.'.
std::string LineInkedRows(const DibCanvas& canvas, int x, int height) {
    std::string rows;
    for (int y = 0; y < height; ++y) rows += (canvas.Pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? '.' : '#';
    return rows;
}

// Reads row y across the canvas, marking each pixel that isn't white, the way LineInkedRows reads
// one column.
std::string LineInkedColumns(const DibCanvas& canvas, int y, int width) {
    std::string columns;
    for (int x = 0; x < width; ++x) columns += (canvas.Pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? '.' : '#';
    return columns;
}

TEST_F(TreeViewTest, LinesMeasureAndDrawAcrossTheMiddleOfTheirBox) {
    struct Case {
        const char* what;
        bool horizontal;
        Rect box;
        std::initializer_list<std::pair<const WCHAR*, const WCHAR*>> properties;
        Size measured;
        std::string across;  // rows (horizontal) or columns (vertical) inked, read through the middle
        uint32_t colour;
    };
    // The line sits in the box's middle row or column: height 10 gives row 10 / 2 = 5, PaddingTop
    // 4 leaves rows 4..9 and puts it at 4 + 6 / 2 = 7, and a 7-pixel-wide box gives column 3. A
    // line measures 1 pixel across, plus its padding.
    const Case cases[] = {
        {"a 10-pixel row: its sixth line", true, Rect{0, 0, 8, 10}, {{u"TextColor", u"#102030"}}, Size{0, 1}, ".....#....", 0x102030},
        {"paddings shrink the box", true, Rect{0, 0, 8, 10}, {{u"TextColor", u"#102030"}, {u"PaddingTop", u"4"}}, Size{0, 5},
         ".......#..", 0x102030},
        {"disabled: the disabled colour", true, Rect{0, 0, 8, 4},
         {{u"TextColor", u"#102030"}, {u"DisabledTextColor", u"#405060"}, {u"Disabled", u"true"}}, Size{0, 1}, "..#.", 0x405060},
        {"transparent: nothing", true, Rect{0, 0, 8, 4}, {{u"TextColor", u"Transparent"}}, Size{0, 1}, "....", 0xFFFFFF},
        {"collapsed: nothing", true, Rect{0, 0, 8, 4}, {{u"Collapsed", u"true"}}, Size{0, 0}, "....", 0xFFFFFF},
        {"a vertical line in a 7-pixel column", false, Rect{0, 0, 7, 6}, {{u"TextColor", u"#102030"}}, Size{1, 0}, "...#...",
         0x102030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        suitest::HiddenWindow window(POINT{0, 0}, Size{100, 100});
        // Each line fills its own axis, which the next check reads back.
        Element* line = c.horizontal ? HorizontalLine::Create() : VerticalLine::Create();
        EXPECT_EQ(c.horizontal ? line->GetFillHorizontal() : line->GetFillVertical(), true);
        for (const auto& [name, value] : c.properties) ASSERT_EQ(line->SetProperty(name, value), 0) << suitest::Utf8(name);
        ASSERT_EQ(window.AddChild(line), 0);
        line->Measure(Size{100, 100});
        EXPECT_EQ(line->GetDesiredSize(), c.measured);
        line->Arrange(c.box);
        DibCanvas canvas(c.box.Width(), c.box.Height(), 24);
        // The 24-bit canvas is filled with 0xFF so that every unpainted pixel is white.
        std::memset(canvas.memory(), 0xFF, canvas.Stride() * static_cast<size_t>(c.box.Height()));
        line->Paint(canvas.dc(), nullptr, 0);
        // Horizontal lines are read down the middle column, vertical lines along the middle row.
        std::string inked = c.horizontal ? LineInkedRows(canvas, c.box.Width() / 2, c.box.Height())
                                         : LineInkedColumns(canvas, c.box.Height() / 2, c.box.Width());
        EXPECT_EQ(inked, c.across);
        size_t at = inked.find('#');
        if (at != std::string::npos) {
            // The first pixel of the line (x 0 for a row, y 0 for a column) must have the line's
            // colour, so the line runs the full length.
            int x = c.horizontal ? 0 : static_cast<int>(at), y = c.horizontal ? static_cast<int>(at) : 0;
            EXPECT_EQ(canvas.Pixel(x, y) & 0xFFFFFF, c.colour) << "the whole length, from the first pixel";
        }
        // A clip that misses the band draws nothing.
        std::memset(canvas.memory(), 0xFF, canvas.Stride() * static_cast<size_t>(c.box.Height()));
        // The clip rectangle lies outside the canvas.
        Rect elsewhere{50, 50, 60, 60};
        line->Paint(canvas.dc(), &elsewhere, 0);
        EXPECT_EQ(LineInkedRows(canvas, c.box.Width() / 2, c.box.Height()).find('#'), std::string::npos);
    }
}

}  // namespace
