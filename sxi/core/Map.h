#pragma once
// Sxi::Map<K, V>: the ordered map of the library's interfaces, a handle to one shared std::map.
// Copies share the collection (no copy on write); iteration is in ascending key order
// (operator< of the key: Strings sort by their ordinal order).
//
// Only the reference count is thread-safe; the pairs are not guarded.
#include <cstdint>
#include <map>

#include "sxi/core/RefCounted.h"

namespace Sxi {

template <class K, class V>
class Map {
public:
    using Position = typename std::map<K, V>::iterator;
    using ConstPosition = typename std::map<K, V>::const_iterator;

    // A new, empty collection.
    Map() { data_.MakeNew(); }
    Map(const Map&) = default;
    Map& operator=(const Map&) = default;
    virtual ~Map() = default;

    // The value stored under the key; an absent key is inserted first with a value-initialised
    // V (0, a null pointer, an empty String).
    V& operator[](const K& key) { return (*data_)[key]; }
    void Clear() { data_->clear(); }
    uint32_t Count() const { return static_cast<uint32_t>(data_->size()); }
    bool IsEmpty() const { return data_->empty(); }
    // The pair of a key without inserting it, or End().
    Position Find(const K& key) { return data_->find(key); }
    ConstPosition Find(const K& key) const { return data_->find(key); }

    // Positions over the pairs in ascending key order; ->first is the key, ->second the value.
    Position Begin() { return data_->begin(); }
    Position End() { return data_->end(); }
    ConstPosition Begin() const { return data_->begin(); }
    ConstPosition End() const { return data_->end(); }
    Position begin() { return Begin(); }
    Position end() { return End(); }
    ConstPosition begin() const { return Begin(); }
    ConstPosition end() const { return End(); }

    // Whether two maps share one collection.
    bool SharesWith(const Map& other) const { return data_.SharesWith(other.data_); }

private:
    RefCounted<std::map<K, V>> data_;
};

}  // namespace Sxi
