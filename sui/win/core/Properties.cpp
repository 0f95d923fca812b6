/*
 * Holds the out-of-line parts of the property machinery. These are the open-addressing name index
 * that a PropertyTable builds on its first Set, NameList's growth and insertion, and
 * ObjectWithProperties' lazily made binding list. Its base answers end each class's fallback
 * chain.
 */
#include "sui/win/core/Properties.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "sui/win/core/Bindings.h"
#include "sui/win/core/SuiRuntime.h"

NameList::~NameList() { std::free(items_); }

// Probing is linear from hash & mask and stops at the first empty slot with -1. The loop always
// ends, because Make keeps the table at least half empty.
int PropertyNameIndex::FindHashed(const WCHAR* name) const {
    size_t length = 0;
    const uint32_t hash = Hash(name, length);
    for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
        const Slot& slot = slots_[at];
        if (!slot.name) return -1;
        if (slot.hash == hash && slot.length == length && NamesEqual(slot.name, name, length)) return slot.row;
    }
}

// The capacity is the smallest power of two that is at least 8 and at least twice the row count.
// For example, 12 rows give 8, then 16, then 32.
PropertyNameIndex* PropertyNameIndex::Make(const WCHAR* const* names, size_t count) {
    auto* index = new (std::nothrow) PropertyNameIndex;
    if (!index) return nullptr;
    size_t capacity = 8;
    while (capacity < 2 * count) capacity *= 2;
    index->slots_ = new (std::nothrow) Slot[capacity];
    if (!index->slots_) {
        delete index;
        return nullptr;
    }
    index->mask_ = capacity - 1;
    for (size_t i = 0; i < capacity; ++i) index->slots_[i] = Slot{nullptr, 0, -1, 0};
    for (size_t row = 0; row < count; ++row) {
        const WCHAR* name = names[row] ? names[row] : u"";
        // Skipping repeats keeps the first row of a name, which matches what the in-order search
        // finds.
        if (index->Find(name) >= 0) continue;  // a later row of the same name is never reached
        size_t length = 0;
        const uint32_t hash = Hash(name, length);
        size_t at = hash & index->mask_;
        while (index->slots_[at].name) at = (at + 1) & index->mask_;
        index->slots_[at] = Slot{name, hash, static_cast<int>(row), length};
        const unsigned bit = StartBit(name);
        // The start bit picks one of 128 bits: bit >> 6 selects the word and bit & 63 the
        // position.
        index->starts_[bit >> 6] |= uint64_t{1} << (bit & 63);
    }
    return index;
}


// Example: a full list of capacity 4 grows to max(5, 8, 4) = 8. The limit keeps the byte size of
// the array within INT32_MAX, and move_backward then opens the gap at the index.
bool NameList::Append(const WCHAR* name, int index) {
    if (count_ == capacity_) {
        int64_t capacity = std::max<int64_t>({int64_t{count_} + 1, 2 * int64_t{capacity_}, 4});
        if (capacity > INT32_MAX / static_cast<int64_t>(sizeof(const WCHAR*))) return false;
        auto* grown = static_cast<const WCHAR**>(std::realloc(items_, static_cast<size_t>(capacity) * sizeof(const WCHAR*)));
        if (!grown) return false;
        items_ = grown;
        capacity_ = static_cast<int>(capacity);
    }
    if (index < 0 || index > count_) index = count_;
    std::move_backward(items_ + index, items_ + count_, items_ + count_ + 1);
    items_[index] = name;
    ++count_;
    return true;
}

ObjectWithProperties::~ObjectWithProperties() { delete bindings_; }

// A failed allocation leaves the pointer null, so the next call tries again.
BindingList* ObjectWithProperties::ObtainBindingList() {
    if (!bindings_) bindings_ = new (std::nothrow) BindingList(this);
    return bindings_;
}

int ObjectWithProperties::SetProperty(const WCHAR*, const WCHAR*) { return kSuiNoSuchProperty; }

// Nothing is added at this level; the answer is the count that the derived classes have already
// appended.
int ObjectWithProperties::EnumeratePropertyNames(NameList& names) { return names.GetCount(); }

bool ObjectWithProperties::GetProperty(const WCHAR*, SuiString&) { return false; }
