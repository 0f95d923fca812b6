// Sizes and rectangles, screen-to-client mapping, typed finders, owned singleton lists and the
// framework's arrays.
#include <gtest/gtest.h>

#include <vector>

#include "host/win/user.position.h"
#include "sui/core/OwnedList.h"
#include "sui/core/PtrArray.h"
#include "sui/win/core/Element.h"
#include "sui/win/core/Geometry.h"
#include "sui/win/core/Panels.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace {

using ValueHelpersTest = suitest::FrameworkTest;

TEST_F(ValueHelpersTest, SizeOperations) {
    EXPECT_EQ(Size(), Size(0, 0));
    // The low word is the width and the high word the height, each sign-extended. 0xFFFE0005 gives
    // 5 and -2; 0x00108000 gives 0x8000 = -32768 and 0x10 = 16.
    EXPECT_EQ(Size::FromLParam(static_cast<LPARAM>(0xFFFE0005)), Size(5, -2)) << "signed words";
    EXPECT_EQ(Size::FromLParam(static_cast<LPARAM>(0x00108000)), Size(-32768, 16));
    Size s(-3, 4);
    // ClampToZero raises only negative parts: (-3, 4) becomes (0, 4). Add (5, 6) gives (5, 10),
    // and SubtractSize (7, 1) gives (-2, 9), which is not clamped again.
    s.ClampToZero();
    EXPECT_EQ(s, Size(0, 4));
    s.Add(Size(5, 6));
    EXPECT_EQ(s, Size(5, 10));
    s.SubtractSize(Size(7, 1));
    EXPECT_EQ(s, Size(-2, 9));
    int32_t a = 5, b = 3, n = -4;
    // MinInPlace stores the smaller value through its first pointer: min(5, 3) = 3. MaxInPlace
    // with 8 then stores 8 there.
    MinInPlace(&a, &b);
    EXPECT_EQ(a, 3);
    b = 8;
    MaxInPlace(&a, &b);
    EXPECT_EQ(a, 8);
    ClampToZero(&n);
    EXPECT_EQ(n, 0);
}

TEST_F(ValueHelpersTest, RectOperations) {
    Rect r(10, 10, 5, 20);
    // A right edge below the left edge is raised to the left edge, not swapped: (10, 10, 5, 20)
    // becomes (10, 10, 10, 20), zero wide.
    r.Normalize();
    EXPECT_EQ(r, Rect(10, 10, 10, 20));
    EXPECT_TRUE(r.Intersects(static_cast<const Rect*>(nullptr))) << "a null clip, even for an empty rectangle";
    Rect clip(0, 0, 10, 10);
    // Right and bottom are exclusive: a rectangle starting at x = 10 misses the clip 0 to 10,
    // while one from (9, 9) overlaps by one pixel.
    EXPECT_FALSE(Rect(10, 0, 20, 10).Intersects(&clip)) << "right and bottom are outside";
    EXPECT_TRUE(Rect(9, 9, 20, 20).Intersects(&clip));
    EXPECT_TRUE(clip.Contains(POINT{0, 9}));
    EXPECT_FALSE(clip.Contains(POINT{10, 0}));

    Rect m(10, 20, 30, 40);
    m.Offset(1, 2);
    EXPECT_EQ(m, Rect(11, 22, 31, 42));
    m.OffsetY(-2);
    EXPECT_EQ(m, Rect(11, 20, 31, 40));
    // Inflate takes left, top, right and bottom amounts: (11, 20, 31, 40) becomes (10, 18, 34,
    // 44). Deflate with the same four values gives back the earlier rectangle.
    m.Inflate(1, 2, 3, 4);
    EXPECT_EQ(m, Rect(10, 18, 34, 44));
    m.Deflate(Rect(1, 2, 3, 4));
    EXPECT_EQ(m, Rect(11, 20, 31, 40));
    EXPECT_EQ(m.Width(), 20);
    EXPECT_EQ(m.Height(), 20);

    struct Pair {
        int32_t first;
        int32_t second;
    } x{1, 2}, y{3, 4};
    // Only the first 32-bit member of each pair is swapped.
    SwapFirstWord(&x, &y);
    EXPECT_EQ(x.first, 3);
    EXPECT_EQ(y.first, 1);
    EXPECT_EQ(x.second, 2) << "only the first word";
}

TEST_F(ValueHelpersTest, ScreenPointsMapIntoAWindowsClientArea) {
    suitest::HiddenWindow window;
    // The window is placed at (100, 50), so the screen point (110, 65) maps to the client point
    // (10, 15).
    ASSERT_TRUE(MoveWindow(window.GetHwnd(), 100, 50, 200, 100, FALSE));
    POINT p{110, 65};
    MapScreenToClient(p, window.GetHwnd());
    EXPECT_EQ(p, (POINT{10, 15}));
}

TEST_F(ValueHelpersTest, TypedFindersAnswerOnlyTheirClass) {
    suitest::HiddenWindow window;
    // The elements are made with new and handed to AddChild, which returns 0 on success; the test
    // deletes none of them.
    auto* panel = new OverlapPanel;
    ASSERT_EQ(window.AddChild(panel), 0);
    auto* holder = new PopupContentHolder;
    holder->SetId(u"Popup");
    auto* plain = new Element;
    plain->SetId(u"Plain");
    ASSERT_EQ(panel->AddChild(holder), 0);
    ASSERT_EQ(panel->AddChild(plain), 0);
    EXPECT_EQ(window.FindPopupContentHolder(u"Popup"), holder);
    // "Plain" exists but is a plain Element, so the typed finder returns null for it, as it does
    // for an id that is absent.
    EXPECT_EQ(window.FindPopupContentHolder(u"Plain"), nullptr);
    EXPECT_EQ(window.FindPopupContentHolder(u"Missing"), nullptr);
    EXPECT_EQ(window.FindElementAs<Panel>(u"Popup"), holder) << "a base class finds the derived one";
    EXPECT_TRUE(window.IsWindowBase());
    EXPECT_FALSE(panel->IsWindowBase());
    // GetRoot climbs from the nested element up to the window, and As<WindowBase> yields that
    // window.
    EXPECT_EQ(plain->GetRoot()->As<WindowBase>(), &window);
}

// Appends its id to the log when destroyed, so the order of deletions can be checked.
struct Counted {
    explicit Counted(std::vector<int>* log, int id) : log(log), id(id) {}
    ~Counted() { log->push_back(id); }
    std::vector<int>* log;
    int id;
};

// Slot that ObtainOwnedList fills on first use; shutdown deletes the list and sets the slot back
// to null.
PtrArray* g_owned = nullptr;

TEST_F(ValueHelpersTest, OwnedListsAreDeletedInIndexOrderAtShutdown) {
    std::vector<int> deleted;
    PtrArray* list = ObtainOwnedList<Counted>(g_owned);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ObtainOwnedList<Counted>(g_owned), list) << "one list";
    for (int i = 0; i < 3; ++i) list->Append(new Counted(&deleted, i));
    // Shutdown deletes the items in index order 0, 1, 2 and clears the slot. With no framework
    // ObtainOwnedList returns null, so the framework is started again before the fixture's
    // teardown.
    SuiUninitialize();
    EXPECT_EQ(deleted, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(g_owned, nullptr);
    EXPECT_EQ(ObtainOwnedList<Counted>(g_owned), nullptr) << "no framework";
    ASSERT_TRUE(SuiInitialize(false));
}

// Key minus item; the finders treat 0 as a match.
int CompareInt(const void* key, const void* item) { return *static_cast<const int*>(key) - *static_cast<const int*>(item); }

TEST_F(ValueHelpersTest, ArraysAndStringLists) {
    int values[6] = {0, 1, 2, 3, 4, 5};
    PtrArray array;
    EXPECT_TRUE(array.Append(&values[1]));
    EXPECT_EQ(array.GetCapacity(), 4) << "at least 4";
    // After these inserts the order is values 0, 1, 3, 2, then 4 is appended. That puts values[3]
    // at index 2 and the key 2 at index 3, and five items double the capacity from 4 to 8.
    EXPECT_TRUE(array.InsertAt(&values[0], 0));
    EXPECT_TRUE(array.InsertAt(&values[3], 99)) << "beyond the count appends";
    EXPECT_TRUE(array.InsertAt(&values[2], -5)) << "below 0 appends";
    EXPECT_TRUE(array.Append(&values[4]));
    EXPECT_EQ(array.GetCapacity(), 8) << "twice the capacity";
    EXPECT_EQ(array.GetAt(2), &values[3]);
    EXPECT_EQ(array.GetAt(5), nullptr);
    EXPECT_EQ(array.GetAt(-1), nullptr);
    int key = 2;
    EXPECT_EQ(array.FindIndex(&key, &CompareInt), 3);
    EXPECT_EQ(array.Find(&key, &CompareInt), &values[2]);
    EXPECT_EQ(array.RemoveAt(0), &values[0]);
    EXPECT_EQ(array.RemoveAt(7), nullptr);
    EXPECT_EQ(array.GetCount(), 4);
    array.Clear();
    EXPECT_EQ(array.GetCount(), 0);

    StringList list;
    // Splitting on ',' keeps the empty piece between ",,": 4 items. The spaces around " b b" are
    // trimmed while the inner space stays.
    ASSERT_TRUE(list.AppendSplit(u" a , b b,,c ", u','));
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(suitest::U16Text(*list.GetAt(1)), u"b b");
    EXPECT_EQ(suitest::U16Text(*list.GetAt(2)), u"");
    // A length of -1 takes the whole string and index 0 inserts at the front; a length of 3 keeps
    // "abc" and, with no index, appends it as item 5 of 6. Removing index 0 leaves 5 items, and
    // index 9 is rejected.
    ASSERT_TRUE(list.Append(u"first", -1, 0));
    EXPECT_EQ(suitest::U16Text(*list.GetAt(0)), u"first");
    ASSERT_TRUE(list.Append(u"abcdef", 3));
    EXPECT_EQ(suitest::U16Text(*list.GetAt(5)), u"abc");
    EXPECT_TRUE(list.RemoveAt(0));
    EXPECT_FALSE(list.RemoveAt(9));
    EXPECT_EQ(list.GetCount(), 5);
}

}  // namespace
