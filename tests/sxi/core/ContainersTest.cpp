/*
 * Tests the reference-counted containers: Array and Map copies share one collection, so a change
 * through any copy is seen by all, while an Array built from a vector starts a new one and an
 * Array over a pointer works on that vector in place. Iterator-based insert, erase, find and sort
 * are checked on Array, key-ordered iteration and inserting lookups on Map. A final stress case
 * copies and drops handles of every shared type on eight threads at once and then checks that only
 * the original reference remains.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "sxi/core/Array.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/Locale.h"
#include "sxi/core/Map.h"
#include "sxi/core/String.h"
#include "tests/sxi/core/TextTestSupport.h"

namespace {

using Sxi::Array;
using Sxi::Map;
using Sxi::String;

TEST(Array, NewArrayIsEmpty) {
    Array<int> a;
    EXPECT_EQ(a.Count(), 0u);
    EXPECT_TRUE(a.IsEmpty());
    // On an empty array Begin equals End, so Find returning End means "not found", and Sort has
    // nothing to reorder.
    EXPECT_EQ(a.Begin(), a.End());
    EXPECT_EQ(a.Find(3), a.End());
    a.Sort([](int x, int y) { return x < y; });
    EXPECT_TRUE(a.IsEmpty());
}

// Assigning an Array copies the handle, not the elements: Append and element assignment through
// second are both seen through first.
TEST(Array, CopiesShareOneCollection) {
    Array<String> first;
    first.Append("a");
    Array<String> second = first;
    second.Append("b");
    EXPECT_EQ(first.Count(), 2u);
    EXPECT_EQ(first[1], String("b"));
    second[0] = "changed";
    EXPECT_EQ(first[0], String("changed"));
    EXPECT_TRUE(first.SharesWith(second));

    Array<String> other;
    other = first;
    // Self-assignment, and assignment from an array that already shares the collection, must leave
    // the sharing and the count of 2 intact.
    const Array<String>& self = other;
    other = self;  // self-assignment
    other = second; // already shared: nothing changes
    EXPECT_TRUE(other.SharesWith(first));
    EXPECT_EQ(other.Count(), 2u);

    // Vector() exposes the elements, and building an Array from it starts a separate collection,
    // so appending "c" leaves first at 2.
    Array<String> independent(first.Vector());
    independent.Append("c");
    EXPECT_EQ(first.Count(), 2u) << "an Array made from a vector is a new collection";
}

TEST(Array, InsertEraseFindSort) {
    Array<int> a(std::vector<int>{5, 3, 9});
    // Inserting at Begin()+1 and at End() turns {5, 3, 9} into {5, 4, 3, 9, 1}.
    a.Insert(a.Begin() + 1, 4);
    a.Insert(a.End(), 1);
    EXPECT_EQ(a.Vector(), (std::vector<int>{5, 4, 3, 9, 1}));
    EXPECT_EQ(a.Find(9) - a.Begin(), 3);
    // Erase returns the position of the element that followed the erased one: removing 4 from {5,
    // 4, 3, 9, 1} leaves the position on 3.
    auto position = a.Erase(a.Find(4));
    EXPECT_EQ(*position, 3) << "the position designates the element that followed";
    a.Sort([](int x, int y) { return x > y; });
    EXPECT_EQ(a.Vector(), (std::vector<int>{9, 5, 3, 1}));
    // Appending the array to itself copies the four elements {9, 5, 3, 1} once, giving 8 elements
    // whose sum is 2 × 18 = 36.
    a.AppendAll(a);  // appending a collection to itself doubles it
    EXPECT_EQ(a.Count(), 8u);
    int sum = 0;
    for (int v : a) sum += v;
    EXPECT_EQ(sum, 36);

    // The loop advances only through the position Erase returns, so no iterator is used after the
    // element it designated has gone.
    for (auto p = a.Begin(); p != a.End();) p = a.Erase(p);
    EXPECT_TRUE(a.IsEmpty()) << "erasing at the current position without advancing empties it";
}

TEST(Array, ViewWorksOnAnotherObjectsVector) {
    std::vector<Sxi::Locale> owned{Sxi::Locale(1033)};
    {
        // A view built from a pointer works on that vector directly: the copy's Append lands in
        // owned, so the view counts 2.
        Array<Sxi::Locale> view(&owned);
        Array<Sxi::Locale> copy = view;
        copy.Append(Sxi::Locale(1031));
        EXPECT_EQ(view.Count(), 2u);
        EXPECT_NE(view.Find(Sxi::Locale(1031)), view.End());
    }
    // The views never owned the vector, so it survives their destruction with both elements.
    ASSERT_EQ(owned.size(), 2u) << "destroying the views leaves the vector alone";
    EXPECT_EQ(owned[1].Lcid(), 1031u);
}

TEST(Map, LookupInsertsValueInitialisedValues) {
    Map<String, int*> pages;
    // Indexing a missing key inserts a value-initialised entry, nullptr here, so the count becomes
    // 1, whereas Find leaves the map unchanged.
    EXPECT_EQ(pages["welcome"], nullptr);
    EXPECT_EQ(pages.Count(), 1u);
    int page = 7;
    pages["welcome"] = &page;
    EXPECT_EQ(pages["welcome"], &page) << "a second lookup finds the same entry";
    EXPECT_EQ(pages.Find("missing"), pages.End());
    EXPECT_EQ(pages.Count(), 1u) << "Find inserts nothing";

    Map<int, unsigned long> ids;
    EXPECT_EQ(ids[3], 0ul);
    // Map copies share their entries too: a write through shared is seen through ids, and clearing
    // ids empties shared.
    Map<int, unsigned long> shared = ids;
    shared[4] = 9;
    EXPECT_EQ(ids[4], 9ul);
    ids.Clear();
    EXPECT_TRUE(shared.IsEmpty());
}

TEST(Map, IteratesInKeyOrder) {
    Map<String, int> byName;
    // String keys are ordered by code unit: "" first, then "B" (0x42) before "a" (0x61), and "ab"
    // before "b".
    for (const char* name : {"b", "a", "B", "ab", ""}) byName[name] = 1;
    std::vector<String> keys;
    for (auto& [key, value] : byName) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<String>{"", "B", "a", "ab", "b"})) << "ordinal order of units";

    Map<int, int> byNumber;
    // Integer keys come back in numeric order, negatives first: -2, 3, 10.
    for (int k : {10, -2, 3}) byNumber[k] = k;
    std::vector<int> numbers;
    for (auto p = byNumber.Begin(); p != byNumber.End(); ++p) numbers.push_back(p->first);
    EXPECT_EQ(numbers, (std::vector<int>{-2, 3, 10}));
}

// Handles to one shared block copied and dropped on many threads at once: the counts stay exact
// (the sanitizers report a double free or a leak otherwise).
TEST(SharedHandles, ConcurrentCopiesKeepExactCounts) {
    // One handle of each shared type is made up front; every thread then copies and drops all of
    // them 20000 times, so the reference counts are changed from eight threads at once.
    String text("shared text");
    Sxi::ByteArray bytes("\x01\x02\x03", 3);
    Array<String> array;
    array.Append(text);
    Map<int, String> map;
    map[1] = text;
    Sxi::RefCounted<std::vector<int>> handle;
    // The vector starts with three elements, which the size check inside the threads relies on.
    handle.MakeNew(3, 7);

    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                String s = text;
                Sxi::ByteArray b = bytes;
                Array<String> a = array;
                Map<int, String> m = map;
                Sxi::RefCounted<std::vector<int>> h = handle;
                String again = s;
                again = text;
                if (s.Length() != 11 || b.Size() != 3 || a.Count() != 1 || h->size() != 3) std::abort();
            }
        });
    }
    for (auto& t : threads) t.join();
    // Once all threads have joined, only the original handle holds the vector, and a
    // default-constructed handle owns nothing and counts 0.
    EXPECT_EQ(handle.UseCount(), 1);
    EXPECT_EQ(Sxi::RefCounted<std::vector<int>>().UseCount(), 0);
    EXPECT_EQ(texttest::Units(array[0]), u"shared text");
}

}  // namespace
