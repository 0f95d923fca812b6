#pragma once
// Blocks for the many small objects of an element tree (elements, bindings, resources, fonts),
// which markup makes by the thousand and frees all together when a screen goes. Blocks of one
// size (rounded up to 16 bytes, up to kMaxPooledSize) come from 64 KB chunks, one after another,
// and freed blocks are kept on the freeing thread's list of that size for the next one; larger
// sizes go to the global allocator. Compared with the general heap this makes an allocation a
// few instructions, and keeps the blocks of one screen close together.
//
// Chunks are kept for the process (the blocks stay reachable, so a leak checker still sees the
// pool's memory as in use). A thread that ends hands its free blocks to a shared list that other
// threads draw from, so a block may be freed on another thread than the one that made it.
//
// In builds with AddressSanitizer or ThreadSanitizer every block comes from the global allocator
// instead, so that those tools keep checking the objects' lifetimes.
#include <cstddef>
#include <new>

class SmallObjectPool {
public:
    static constexpr size_t kGranule = 16;
    static constexpr size_t kMaxPooledSize = 2048;
    static constexpr size_t kChunkSize = 32 * 1024;

    // Null without memory. `size` 0 is served as 1.
    static void* Allocate(size_t size) noexcept;
    // `size` as given to Allocate (null does nothing).
    static void Free(void* block, size_t size) noexcept;
    // A block whose size is not at hand (a constructor that threw under `new (std::nothrow)`):
    // the pool's chunks are searched for it.
    static void FreeUnsized(void* block) noexcept;
    // Whether blocks come from the pool in this build (false: from the global allocator).
    static bool IsPooling() noexcept;
    // The chunks the process took so far, for tests.
    static size_t GetChunkCount() noexcept;

    // The pool's own blocks, whatever the build (for tests of the pool itself).
    static void* AllocatePooled(size_t size) noexcept;
    static void FreePooled(void* block, size_t size) noexcept;
    static void FreeUnsizedPooled(void* block) noexcept;
};

// An allocator for standard containers of the tree (a panel's children): their blocks from the pool.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(size_t count) {
        if (count > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        if (void* block = SmallObjectPool::Allocate(count * sizeof(T))) return static_cast<T*>(block);
        throw std::bad_alloc();
    }
    void deallocate(T* block, size_t count) noexcept { SmallObjectPool::Free(block, count * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const PoolAllocator<U>&) const noexcept { return false; }
};

// Derive from it to take blocks from the pool. Sized deletes only: a class with a virtual
// destructor passes the object's own size.
class PooledObject {
public:
    static void* operator new(size_t size) {
        if (void* block = SmallObjectPool::Allocate(size)) return block;
        throw std::bad_alloc();
    }
    static void* operator new(size_t size, const std::nothrow_t&) noexcept { return SmallObjectPool::Allocate(size); }
    static void operator delete(void* block, size_t size) noexcept { SmallObjectPool::Free(block, size); }
    // Used when a constructor under `new (std::nothrow)` throws.
    static void operator delete(void* block, const std::nothrow_t&) noexcept { SmallObjectPool::FreeUnsized(block); }
};
