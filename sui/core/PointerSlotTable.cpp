/*
 * Keeps pointer keys and their slots in a power-of-two vector, each key at its hashed home or the
 * first free entry after it; lookups walk that run until they reach the key or a free entry. The
 * vector doubles, starting at 32, before any add would pass half full, and Rehash re-places every
 * entry. Take closes the hole it leaves so that no lookup run is broken.
 */
#include "sui/core/PointerSlotTable.h"

#include <utility>

size_t PointerSlotTable::Find(const void* key) const {
    // The count check also keeps Home off an empty table, where shift_ is still 64 and there is no
    // entry to mask.
    if (count_ == 0 || !key) return kMissing;
    const size_t mask = entries_.size() - 1;
    for (size_t at = Home(key);; at = (at + 1) & mask) {
        const Entry& entry = entries_[at];
        if (entry.key == key) return entry.slot;
        if (!entry.key) return kMissing;
    }
}

bool PointerSlotTable::Insert(const void* key, size_t slot) {
    if (!key) return false;
    // Growth comes before the duplicate check, so inserting a key that is already present can
    // still double the table.
    if (2 * (count_ + 1) > entries_.size()) Rehash(entries_.empty() ? 32 : 2 * entries_.size());
    const size_t mask = entries_.size() - 1;
    for (size_t at = Home(key);; at = (at + 1) & mask) {
        Entry& entry = entries_[at];
        if (entry.key == key) return false;
        if (!entry.key) {
            entry = Entry{key, slot};
            ++count_;
            return true;
        }
    }
}

void PointerSlotTable::Set(const void* key, size_t slot) {
    if (!key) return;
    // At most half full, so that probes stay short and a free entry always ends them.
    if (2 * (count_ + 1) > entries_.size()) Rehash(entries_.empty() ? 32 : 2 * entries_.size());
    const size_t mask = entries_.size() - 1;
    for (size_t at = Home(key);; at = (at + 1) & mask) {
        Entry& entry = entries_[at];
        if (entry.key == key) {
            entry.slot = slot;
            return;
        }
        if (!entry.key) {
            entry = Entry{key, slot};
            ++count_;
            return;
        }
    }
}

size_t PointerSlotTable::Take(const void* key) {
    if (count_ == 0 || !key) return kMissing;
    const size_t mask = entries_.size() - 1;
    size_t at = Home(key);
    while (entries_[at].key != key) {
        if (!entries_[at].key) return kMissing;
        at = (at + 1) & mask;
    }
    const size_t slot = entries_[at].slot;
    // Entries after the hole whose probe passed through it move back into it.
    size_t hole = at;
    for (size_t next = (hole + 1) & mask; entries_[next].key; next = (next + 1) & mask) {
        const size_t home = Home(entries_[next].key);
        // The entry stays when its home lies cyclically in (hole, next].
        const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (stays) continue;
        entries_[hole] = entries_[next];
        hole = next;
    }
    entries_[hole] = Entry{nullptr, 0};
    --count_;
    return slot;
}

void PointerSlotTable::Reserve(size_t count) {
    size_t capacity = entries_.empty() ? 32 : entries_.size();
    while (capacity < 2 * count) capacity *= 2;
    if (capacity > entries_.size()) Rehash(capacity);
}

void PointerSlotTable::Clear() {
    std::vector<Entry>().swap(entries_);
    count_ = 0;
    shift_ = 64;
}

void PointerSlotTable::Rehash(size_t capacity) {
    std::vector<Entry> old(capacity, Entry{nullptr, 0});  // may throw: the table stays as it was
    old.swap(entries_);
    unsigned shift = 64;
    // shift is 64 minus log2 of the capacity, so Home keeps the top bits of the product: 32
    // entries give shift 59 and homes 0 to 31.
    for (size_t c = capacity; c > 1; c >>= 1) --shift;
    shift_ = shift;
    const size_t mask = capacity - 1;
    for (const Entry& entry : old) {
        if (!entry.key) continue;
        size_t at = Home(entry.key);
        while (entries_[at].key) at = (at + 1) & mask;
        entries_[at] = entry;
    }
}
