// The flat pointer-to-slot table behind a node's listeners, against a standard map under a long
// run of sets and erasures (erasure moves later entries back: a fault there loses or hides keys).
#include "sui/core/PointerSlotTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

TEST(PointerSlotTable, AgreesWithAMapThroughGrowthAndErasure) {
    // Keys from a small pool of addresses, so that the same keys come and go again and again, and
    // some packed closely (neighbouring slots) beside some far apart.
    std::vector<char> storage(4096);
    std::vector<const void*> keys;
    for (size_t i = 0; i < 600; ++i) keys.push_back(storage.data() + (i < 300 ? i * 8 : 2400 + (i - 300) * 5));
    PointerSlotTable table;
    std::unordered_map<const void*, size_t> model;
    std::mt19937 random(1234);
    for (int step = 0; step < 40000; ++step) {
        const void* key = keys[random() % keys.size()];
        // Mostly sets while small, mostly erasures later, so that the table fills and drains.
        const bool set = (step / 8000) % 2 == 0 ? random() % 4 != 0 : random() % 4 == 0;
        auto found = model.find(key);
        if (set && step % 2 == 0) {
            table.Set(key, static_cast<size_t>(step));
            model[key] = static_cast<size_t>(step);
        } else if (set) {
            EXPECT_EQ(table.Insert(key, static_cast<size_t>(step)), found == model.end()) << "step " << step;
            model.emplace(key, static_cast<size_t>(step));  // kept when there
        } else {
            EXPECT_EQ(table.Take(key), found == model.end() ? PointerSlotTable::kMissing : found->second) << "step " << step;
            if (found != model.end()) model.erase(found);
        }
        ASSERT_EQ(table.size(), model.size()) << "step " << step;
        if (step % 97 == 0) {
            for (const void* probe : keys) {
                auto found = model.find(probe);
                ASSERT_EQ(table.Find(probe), found == model.end() ? PointerSlotTable::kMissing : found->second)
                    << "step " << step;
            }
        }
    }
}

TEST(PointerSlotTable, NullAndEmptyCases) {
    PointerSlotTable table;
    int a = 0, b = 0;
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.Find(&a), PointerSlotTable::kMissing);
    EXPECT_FALSE(table.Erase(&a));
    table.Set(nullptr, 3);  // a null key is never kept
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.Find(nullptr), PointerSlotTable::kMissing);
    table.Reserve(100);
    table.Set(&a, 1);
    table.Set(&a, 2);  // replaced, not added
    table.Set(&b, 7);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.Find(&a), 2u);
    table.Clear();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.Find(&b), PointerSlotTable::kMissing);
    table.Set(&b, 9);  // usable again after Clear
    EXPECT_EQ(table.Find(&b), 9u);
}

}  // namespace
