#pragma once
// A map from pointers to slot numbers in one flat block (open addressing, linear probing, erasure
// by moving later entries back): no heap block per entry, so that thousands of entries made and
// dropped together (every binding of a screen listening to one global property) cost no more
// allocations than the table's own growth.
#include <cstddef>
#include <cstdint>
#include <vector>

class PointerSlotTable {
public:
    static constexpr size_t kMissing = static_cast<size_t>(-1);

    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    // The slot of the key, or kMissing.
    size_t Find(const void* key) const;
    // Sets the key's slot (added when missing). Throws std::bad_alloc when the table cannot grow;
    // the table is unchanged then.
    void Set(const void* key, size_t slot);
    // Adds the key with its slot unless it is there (false then, the table unchanged); throws
    // std::bad_alloc like Set.
    bool Insert(const void* key, size_t slot);
    // Removes the key and answers its slot, or kMissing when it was not there.
    size_t Take(const void* key);
    // False when the key was not there.
    bool Erase(const void* key) { return Take(key) != kMissing; }
    // Room for `count` keys at once (throws std::bad_alloc like Set).
    void Reserve(size_t count);
    // Empties the table and gives its block back.
    void Clear();

private:
    struct Entry {
        const void* key;  // null: free
        size_t slot;
    };
    size_t Home(const void* key) const {
        // Fibonacci hashing of the address, whose low bits say little (alignment).
        const uint64_t bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(bits >> shift_);
    }
    void Rehash(size_t capacity);

    std::vector<Entry> entries_;
    size_t count_ = 0;
    unsigned shift_ = 64;
};
