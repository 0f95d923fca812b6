/*
 * Holds pointers in one realloc'd block with a 32-bit count and capacity; InsertAt and RemoveAt
 * shift the tail with memmove, and lookups are linear scans. OwningPtrArray and StringList sit on
 * top of it. The first hands each removed item to its deleter; the second allocates and deletes a
 * SuiString per entry and reports allocation failures through SuiSetLastError.
 */
#include "sui/core/PtrArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "sui/core/CorePlatform.h"


bool PtrArray::Grow(int needed) {
    if (needed <= capacity_) return true;
    // Doubling in 64 bits cannot overflow: from capacity 0 a need of 1 gets 4 slots, and capacity
    // 4 with a need of 5 gets 8.
    int64_t wanted = static_cast<int64_t>(capacity_) * 2;
    if (wanted < needed) wanted = needed;
    if (wanted < 4) wanted = 4;
    // The byte size must fit in 32 bits; a failed realloc leaves the old block and capacity
    // untouched.
    if (wanted > INT32_MAX / static_cast<int64_t>(sizeof(void*))) return false;
    void* grown = std::realloc(items_, static_cast<size_t>(wanted) * sizeof(void*));
    if (!grown) return false;
    items_ = static_cast<void**>(grown);
    capacity_ = static_cast<int32_t>(wanted);
    return true;
}

bool PtrArray::InsertAt(void* item, int index) {
    if (count_ == INT32_MAX || !Grow(count_ + 1)) {
        SuiSetLastError(kSuiErrorOutOfMemory);
        return false;
    }
    // Growth is checked before the index is clamped, so a bad index still appends.
    if (index < 0 || index > count_) index = count_;
    std::memmove(items_ + index + 1, items_ + index, static_cast<size_t>(count_ - index) * sizeof(void*));
    items_[index] = item;
    ++count_;
    return true;
}

void* PtrArray::RemoveAt(int index) {
    // A stored null pointer is indistinguishable here from a bad index.
    if (index < 0 || index >= count_) return nullptr;
    void* item = items_[index];
    std::memmove(items_ + index, items_ + index + 1, static_cast<size_t>(count_ - index - 1) * sizeof(void*));
    --count_;
    return item;
}

bool PtrArray::Remove(const void* item) {
    int index = IndexOf(item);
    if (index < 0) return false;
    RemoveAt(index);
    return true;
}

int PtrArray::FindIndex(const void* key, int (*compare)(const void*, const void*)) const {
    for (int i = 0; i < count_; ++i)
        if (compare(key, items_[i]) == 0) return i;
    return -1;
}

void* PtrArray::Find(const void* key, int (*compare)(const void*, const void*)) const {
    int index = FindIndex(key, compare);
    return index >= 0 ? items_[index] : nullptr;
}

int PtrArray::IndexOf(const void* item) const {
    for (int i = 0; i < count_; ++i)
        if (items_[i] == item) return i;
    return -1;
}

void PtrArray::Clear() {
    std::free(items_);
    items_ = nullptr;
    count_ = 0;
    capacity_ = 0;
}

void OwningPtrArray::Clear() {
    // Items are taken out one by one, so a deleter that looks at the array sees the rest only.
    while (GetCount() > 0) {
        void* item = RemoveAt(0);
        if (item && deleter_) deleter_(item);
    }
    PtrArray::Clear();
}

bool StringList::Append(const char16_t* text, int count, int index) {
    auto* copy = new (std::nothrow) SuiString;
    if (!copy) {
        SuiSetLastError(kSuiErrorOutOfMemory);
        return false;
    }
    // A null text stores a default SuiString; on any failure the copy is freed, so the list keeps
    // no half-added entry.
    if ((text && !copy->Assign(text, count)) || !items_.InsertAt(copy, index)) {
        delete copy;
        SuiSetLastError(kSuiErrorOutOfMemory);
        return false;
    }
    return true;
}

bool StringList::AppendSplit(const char16_t* text, char16_t separator) {
    if (!text) return true;
    const char16_t* start = text;
    for (const char16_t* p = text;; ++p) {
        if (*p != separator && *p != 0) continue;
        SuiString token;
        // Empty tokens are kept: "a,,b" gives "a", "" and "b", and a trailing separator adds an
        // empty last entry; tokens appended before a failure stay in the list.
        if (!token.Assign(start, static_cast<int>(p - start)) || !token.Trim() || !Append(token.c_str())) return false;
        if (*p == 0) return true;
        start = p + 1;
    }
}

bool StringList::RemoveAt(int index) {
    auto* removed = static_cast<SuiString*>(items_.RemoveAt(index));
    delete removed;
    return removed != nullptr;
}

void StringList::Clear() {
    for (int i = 0; i < items_.GetCount(); ++i) delete static_cast<SuiString*>(items_.GetAt(i));
    items_.Clear();
}
