#pragma once
// The framework's growable arrays: PtrArray of untyped pointers (it never deletes its items),
// OwningPtrArray (deletes its items when cleared or destroyed, through the deleter it was given)
// and StringList of SuiString values. Counts and capacities are 32-bit; storage grows to
// max(2 × capacity, needed) slots, at least 4. Nothing throws: a failed growth answers false.
#include <cstdint>

#include "sui/core/SuiString.h"

class PtrArray {
public:
    PtrArray() = default;
    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;
    ~PtrArray() { Clear(); }

    int GetCount() const { return count_; }
    int GetCapacity() const { return capacity_; }
    // Null outside the range.
    void* GetAt(int index) const { return index >= 0 && index < count_ ? items_[index] : nullptr; }
    // An index below 0 or beyond the count appends; false when the storage cannot grow.
    bool InsertAt(void* item, int index = -1);
    bool Append(void* item) { return InsertAt(item, -1); }
    // The removed item, or null for a bad index.
    void* RemoveAt(int index);
    // Removes the first slot holding exactly this pointer; false when there is none.
    bool Remove(const void* item);
    // Linear search; `compare` answers 0 on a match.
    int FindIndex(const void* key, int (*compare)(const void* key, const void* item)) const;
    void* Find(const void* key, int (*compare)(const void* key, const void* item)) const;
    int IndexOf(const void* item) const;
    // Frees the storage (the items stay with whoever owns them).
    void Clear();

private:
    bool Grow(int needed);

    int32_t count_ = 0;
    int32_t capacity_ = 0;
    void** items_ = nullptr;
};

// A PtrArray that owns its items: each is deleted (with the deleter) when cleared or destroyed.
class OwningPtrArray : public PtrArray {
public:
    using Deleter = void (*)(void* item);
    explicit OwningPtrArray(Deleter deleter) : deleter_(deleter) {}
    ~OwningPtrArray() { Clear(); }
    // Deletes every item in index order and frees the storage.
    void Clear();

private:
    Deleter deleter_;
};

class StringList {
public:
    StringList() = default;
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;
    ~StringList() { Clear(); }

    int GetCount() const { return items_.GetCount(); }
    // Null outside the range.
    const SuiString* GetAt(int index) const { return static_cast<const SuiString*>(items_.GetAt(index)); }
    // Appends a copy of `count` characters of the text (-1: up to its terminator) at an index
    // (-1: the end); false, and the list unchanged, when it cannot be kept.
    bool Append(const char16_t* text, int count = -1, int index = -1);
    // Appends each token of `text` between separators, trimmed of white space.
    bool AppendSplit(const char16_t* text, char16_t separator);
    // Deletes one entry; false for a bad index.
    bool RemoveAt(int index);
    void Clear();

private:
    PtrArray items_;
};
