// The small-object pool: blocks reused by size, sizes beyond the pool, blocks freed without their
// size, and a thread's free blocks handed on when it ends. The pool's own functions are tested
// whatever the build; elements take their blocks through it only outside sanitizer builds.
#include "sui/win/core/SmallObjectPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "sui/win/core/Panels.h"

namespace {

bool Aligned(const void* block) { return reinterpret_cast<uintptr_t>(block) % SmallObjectPool::kGranule == 0; }

TEST(SmallObjectPool, BlocksOfASizeAreReusedAndDistinctWhileHeld) {
    // Sizes of one class share blocks; a freed block is the next one of its class.
    std::vector<void*> held;
    std::set<void*> seen;
    for (size_t size : {1, 15, 16, 17, 200, 2048}) {
        for (int i = 0; i < 50; ++i) {
            void* block = SmallObjectPool::AllocatePooled(size);
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(Aligned(block));
            std::memset(block, 0xA5, size);  // the whole size is ours
            EXPECT_TRUE(seen.insert(block).second) << "a block handed out twice";
            held.push_back(block);
        }
    }
    void* freed = held[60];  // one of size 15, class 16
    SmallObjectPool::FreePooled(freed, 15);
    EXPECT_EQ(SmallObjectPool::AllocatePooled(16), freed);
    for (size_t i = 0; i < held.size(); ++i) {
        static const size_t kSizes[] = {1, 15, 16, 17, 200, 2048};
        SmallObjectPool::FreePooled(held[i], kSizes[i / 50]);
    }
    // Beyond the pool's sizes: the global allocator's blocks, freed back to it.
    void* large = SmallObjectPool::AllocatePooled(SmallObjectPool::kMaxPooledSize + 1);
    ASSERT_NE(large, nullptr);
    std::memset(large, 0, SmallObjectPool::kMaxPooledSize + 1);
    SmallObjectPool::FreePooled(large, SmallObjectPool::kMaxPooledSize + 1);
    SmallObjectPool::FreePooled(nullptr, 16);
}

TEST(SmallObjectPool, ABlockFreedWithoutItsSizeFindsItsClass) {
    void* block = SmallObjectPool::AllocatePooled(1000);
    ASSERT_NE(block, nullptr);
    SmallObjectPool::FreeUnsizedPooled(block);
    EXPECT_EQ(SmallObjectPool::AllocatePooled(1000), block) << "back on the list of its class";
    SmallObjectPool::FreePooled(block, 1000);
    // A block that is not the pool's goes back to the global allocator.
    SmallObjectPool::FreeUnsizedPooled(::operator new(SmallObjectPool::kMaxPooledSize + 100));
    SmallObjectPool::FreeUnsizedPooled(nullptr);
}

TEST(SmallObjectPool, AnEndedThreadsBlocksServeTheOthers) {
    // A size no other test uses: the ended thread's chunk serves this thread without a new one.
    constexpr size_t kSize = 2032;
    constexpr int kCount = 10;
    std::vector<void*> made(kCount);
    std::thread([&] {
        for (void*& block : made) block = SmallObjectPool::AllocatePooled(kSize);
        for (void* block : made) SmallObjectPool::FreePooled(block, kSize);
    }).join();
    const size_t chunks = SmallObjectPool::GetChunkCount();
    std::set<void*> fromThread(made.begin(), made.end());
    std::vector<void*> again;
    for (int i = 0; i < kCount; ++i) {
        again.push_back(SmallObjectPool::AllocatePooled(kSize));
        EXPECT_EQ(fromThread.count(again.back()), 1u) << "a block the thread gave back";
    }
    EXPECT_EQ(SmallObjectPool::GetChunkCount(), chunks);
    // Freed here, made there: a block may change threads.
    for (void* block : again) SmallObjectPool::FreePooled(block, kSize);
}

TEST(SmallObjectPool, ElementsAndTheirChildrenComeAndGoThroughIt) {
    // A tree made and freed twice: in a pooling build the second tree takes the first one's blocks.
    auto makeTree = [] {
        auto* root = static_cast<MultiChildPanel*>(OverlapPanel::Create());
        for (int i = 0; i < 20; ++i) root->AddChild(OverlapPanel::Create());
        return root;
    };
    MultiChildPanel* first = makeTree();
    std::set<Element*> firstBlocks{first};
    for (int i = 0; i < first->GetChildCount(); ++i) firstBlocks.insert(first->GetChild(i));
    delete first;
    MultiChildPanel* second = makeTree();
    EXPECT_EQ(second->GetChildCount(), 20);
    if (SmallObjectPool::IsPooling()) {
        int reused = firstBlocks.count(second);
        for (int i = 0; i < second->GetChildCount(); ++i) reused += static_cast<int>(firstBlocks.count(second->GetChild(i)));
        EXPECT_EQ(reused, 21);
    }
    delete second;
}

}  // namespace
