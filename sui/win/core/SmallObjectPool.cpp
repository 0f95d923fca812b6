#include "sui/win/core/SmallObjectPool.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SUI_POOL_PASS_THROUGH 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SUI_POOL_PASS_THROUGH 1
#endif

namespace {

constexpr size_t kPoolClasses = SmallObjectPool::kMaxPooledSize / SmallObjectPool::kGranule;

struct PoolFreeBlock {
    PoolFreeBlock* next;
};

// One thread's free blocks and the chunk it is carving, per size class. Trivially made and
// destroyed, so that reaching it costs nothing; PoolThreadExit hands its blocks on.
struct PoolThreadLists {
    PoolFreeBlock* free[kPoolClasses];
    char* carve[kPoolClasses];
    char* carveEnd[kPoolClasses];
    enum State : int { kFresh = 0, kRunning = 1, kEnded = 2 } state;
};
thread_local PoolThreadLists t_poolLists;

// What the threads share: every chunk (for FreeUnsized and the leak checkers) and the blocks of
// the threads that ended.
struct PoolShared {
    struct Chunk {
        char* base;
        size_t sizeClass;
    };
    std::mutex mutex;
    std::vector<Chunk> chunks;
    PoolFreeBlock* depot[kPoolClasses] = {};
};

PoolShared& SharedPool() {
    static PoolShared* shared = new PoolShared;  // never destroyed: blocks may be freed at exit
    return *shared;
}

size_t PoolClassOf(size_t size) { return (size == 0 ? 0 : size - 1) / SmallObjectPool::kGranule; }
size_t PoolBlockSize(size_t sizeClass) { return (sizeClass + 1) * SmallObjectPool::kGranule; }

// A new chunk for the class, registered; null without memory. Called with the mutex held.
char* PoolNewChunk(PoolShared& shared, size_t sizeClass) {
    auto* base = static_cast<char*>(std::malloc(SmallObjectPool::kChunkSize));
    if (!base) return nullptr;
    try {
        shared.chunks.push_back(PoolShared::Chunk{base, sizeClass});
    } catch (const std::bad_alloc&) {
        std::free(base);
        return nullptr;
    }
    return base;
}

// After its thread-exit hand-over a thread works on the shared lists, under the mutex.
void* PoolAllocateEnded(size_t sizeClass) {
    PoolShared& shared = SharedPool();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (PoolFreeBlock* block = shared.depot[sizeClass]) {
        shared.depot[sizeClass] = block->next;
        return block;
    }
    char* base = PoolNewChunk(shared, sizeClass);
    if (!base) return nullptr;
    // The chunk's other blocks go to the shared list.
    const size_t blockSize = PoolBlockSize(sizeClass);
    for (size_t at = blockSize; at + blockSize <= SmallObjectPool::kChunkSize; at += blockSize) {
        auto* block = reinterpret_cast<PoolFreeBlock*>(base + at);
        block->next = shared.depot[sizeClass];
        shared.depot[sizeClass] = block;
    }
    return base;
}

struct PoolThreadExit {
    ~PoolThreadExit() {
        PoolThreadLists& lists = t_poolLists;
        PoolShared& shared = SharedPool();
        std::lock_guard<std::mutex> lock(shared.mutex);
        for (size_t c = 0; c < kPoolClasses; ++c) {
            // The rest of the chunk being carved is given up with the free blocks.
            const size_t blockSize = PoolBlockSize(c);
            for (char* at = lists.carve[c]; at && at + blockSize <= lists.carveEnd[c]; at += blockSize) {
                auto* block = reinterpret_cast<PoolFreeBlock*>(at);
                block->next = lists.free[c];
                lists.free[c] = block;
            }
            while (PoolFreeBlock* block = lists.free[c]) {
                lists.free[c] = block->next;
                block->next = shared.depot[c];
                shared.depot[c] = block;
            }
            lists.carve[c] = lists.carveEnd[c] = nullptr;
        }
        lists.state = PoolThreadLists::kEnded;
    }
};
thread_local PoolThreadExit t_poolExit;

// The thread's first use of the pool arranges the hand-over at its end.
void PoolStartThread(PoolThreadLists& lists) {
    static_cast<void>(&t_poolExit);
    lists.state = PoolThreadLists::kRunning;
}

void* PoolAllocateSlow(PoolThreadLists& lists, size_t sizeClass) {
    if (lists.state == PoolThreadLists::kEnded) return PoolAllocateEnded(sizeClass);
    if (lists.state == PoolThreadLists::kFresh) PoolStartThread(lists);
    const size_t blockSize = PoolBlockSize(sizeClass);
    char* at = lists.carve[sizeClass];
    if (!at || at + blockSize > lists.carveEnd[sizeClass]) {
        PoolShared& shared = SharedPool();
        std::lock_guard<std::mutex> lock(shared.mutex);
        // Blocks of ended threads first.
        if (PoolFreeBlock* block = shared.depot[sizeClass]) {
            lists.free[sizeClass] = block->next;
            shared.depot[sizeClass] = nullptr;
            return block;
        }
        at = PoolNewChunk(shared, sizeClass);
        if (!at) return nullptr;
        lists.carveEnd[sizeClass] = at + SmallObjectPool::kChunkSize;
    }
    lists.carve[sizeClass] = at + blockSize;
    return at;
}

void PoolFreeSlow(PoolThreadLists& lists, void* block, size_t sizeClass) {
    if (lists.state == PoolThreadLists::kFresh) PoolStartThread(lists);
    auto* freed = static_cast<PoolFreeBlock*>(block);
    if (lists.state == PoolThreadLists::kEnded) {
        PoolShared& shared = SharedPool();
        std::lock_guard<std::mutex> lock(shared.mutex);
        freed->next = shared.depot[sizeClass];
        shared.depot[sizeClass] = freed;
        return;
    }
    freed->next = lists.free[sizeClass];
    lists.free[sizeClass] = freed;
}

}  // namespace

void* SmallObjectPool::AllocatePooled(size_t size) noexcept {
    if (size > kMaxPooledSize) return ::operator new(size, std::nothrow);
    const size_t sizeClass = PoolClassOf(size);
    PoolThreadLists& lists = t_poolLists;
    if (PoolFreeBlock* block = lists.free[sizeClass]) {
        PoolFreeBlock* next = block->next;
        lists.free[sizeClass] = next;
        // The next block of the size is likely asked for soon (a tree is made as it was freed):
        // its link is fetched now rather than waited for then.
        if (next) __builtin_prefetch(next);
        return block;
    }
    return PoolAllocateSlow(lists, sizeClass);
}

void SmallObjectPool::FreePooled(void* block, size_t size) noexcept {
    if (!block) return;
    if (size > kMaxPooledSize) return ::operator delete(block);
    const size_t sizeClass = PoolClassOf(size);
    PoolThreadLists& lists = t_poolLists;
    if (lists.state != PoolThreadLists::kRunning) return PoolFreeSlow(lists, block, sizeClass);
    auto* freed = static_cast<PoolFreeBlock*>(block);
    freed->next = lists.free[sizeClass];
    lists.free[sizeClass] = freed;
}

#if defined(SUI_POOL_PASS_THROUGH)

void* SmallObjectPool::Allocate(size_t size) noexcept { return ::operator new(size == 0 ? 1 : size, std::nothrow); }
void SmallObjectPool::Free(void* block, size_t) noexcept { ::operator delete(block); }
void SmallObjectPool::FreeUnsized(void* block) noexcept { ::operator delete(block); }
bool SmallObjectPool::IsPooling() noexcept { return false; }

#else

void* SmallObjectPool::Allocate(size_t size) noexcept { return AllocatePooled(size); }
void SmallObjectPool::Free(void* block, size_t size) noexcept { FreePooled(block, size); }
void SmallObjectPool::FreeUnsized(void* block) noexcept { FreeUnsizedPooled(block); }
bool SmallObjectPool::IsPooling() noexcept { return true; }

#endif

void SmallObjectPool::FreeUnsizedPooled(void* block) noexcept {
    if (!block) return;
    size_t sizeClass = kPoolClasses;
    {
        PoolShared& shared = SharedPool();
        std::lock_guard<std::mutex> lock(shared.mutex);
        const auto* at = static_cast<const char*>(block);
        for (const PoolShared::Chunk& chunk : shared.chunks) {
            if (std::less_equal<const char*>()(chunk.base, at) && std::less<const char*>()(at, chunk.base + kChunkSize)) {
                sizeClass = chunk.sizeClass;
                break;
            }
        }
    }
    if (sizeClass == kPoolClasses) return ::operator delete(block);
    FreePooled(block, PoolBlockSize(sizeClass));
}

size_t SmallObjectPool::GetChunkCount() noexcept {
    PoolShared& shared = SharedPool();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.chunks.size();
}

#undef SUI_POOL_PASS_THROUGH
