#pragma once
// Sxi::Array<T>: the sequence container of the library's interfaces, a handle to one shared
// vector. Copies share the collection: an element appended, inserted, erased or changed through
// any copy is seen through all of them (there is no copy on write; build a new Array for an
// independent one). Copying costs one interlocked increment, so Arrays are returned by value.
//
// Only the reference count is thread-safe; code that shares a collection between threads guards
// the elements with its own lock.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "sxi/core/RefCounted.h"

namespace Sxi {

// The shared part of Array: the active vector is the Array's own storage, or, for a view, a
// vector that belongs to another object.
template <class T, class V = std::vector<T>>
class SequentialContainer {
public:
    using Position = typename V::iterator;
    using ConstPosition = typename V::const_iterator;

    virtual ~SequentialContainer() = default;

    // Element access; the index is not checked against Count().
    virtual T& At(int32_t index) = 0;
    virtual const T& At(int32_t index) const = 0;
    T& operator[](int32_t index) { return At(index); }
    const T& operator[](int32_t index) const { return At(index); }

    uint32_t Count() const { return static_cast<uint32_t>(Active().size()); }
    bool IsEmpty() const { return Active().empty(); }

    void Append(const T& value) { Active().push_back(value); }
    void AppendAll(const SequentialContainer& other) {
        if (&other.Active() == &Active()) {
            V copy = other.Active();  // appending a collection to itself
            Active().insert(Active().end(), copy.begin(), copy.end());
        } else {
            Active().insert(Active().end(), other.Active().begin(), other.Active().end());
        }
    }
    // Inserts before the position (End() appends). Every position may move.
    Position Insert(Position position, const T& value) { return Active().insert(position, value); }
    // Removes the element at the position and answers the position of the element that followed
    // (End() when it was the last): `for (p = Begin(); p != End();) p = Erase(p);` empties it.
    Position Erase(Position position) { return Active().erase(position); }
    void Clear() { Active().clear(); }

    Position Begin() { return Active().begin(); }
    Position End() { return Active().end(); }
    ConstPosition Begin() const { return Active().begin(); }
    ConstPosition End() const { return Active().end(); }
    // For range-for loops.
    Position begin() { return Begin(); }
    Position end() { return End(); }
    ConstPosition begin() const { return Begin(); }
    ConstPosition end() const { return End(); }

    // The first position whose element equals the value (operator==), or End().
    Position Find(const T& value) { return std::find(Begin(), End(), value); }
    ConstPosition Find(const T& value) const { return std::find(Begin(), End(), value); }
    // Sorts in place with a strict ordering `before(a, b)`; not stable.
    template <class Before>
    void Sort(Before before) {
        std::sort(Active().begin(), Active().end(), before);
    }

    // The active vector itself, for code that works on it directly.
    V& Vector() { return Active(); }
    const V& Vector() const { return Active(); }

    // Whether two containers share one collection.
    bool SharesWith(const SequentialContainer& other) const { return data_.SharesWith(other.data_); }

protected:
    struct InternalData {
        InternalData() : active(&storage) {}
        explicit InternalData(const V& elements) : storage(elements), active(&storage) {}
        explicit InternalData(V* view) : active(view) {}
        InternalData(const InternalData&) = delete;
        InternalData& operator=(const InternalData&) = delete;

        V storage;
        V* active;
    };

    SequentialContainer() { data_.MakeNew(); }
    explicit SequentialContainer(const V& elements) { data_.MakeNew(elements); }
    explicit SequentialContainer(V* view) { data_.MakeNew(view); }
    SequentialContainer(const SequentialContainer&) = default;
    SequentialContainer& operator=(const SequentialContainer&) = default;

    V& Active() { return *data_->active; }
    const V& Active() const { return *data_->active; }

    RefCounted<InternalData> data_;
};

template <class T>
class Array : public SequentialContainer<T, std::vector<T>> {
    using Base = SequentialContainer<T, std::vector<T>>;

public:
    // A new, empty collection.
    Array() = default;
    // A new collection holding a copy of the elements, in order.
    explicit Array(const std::vector<T>& elements) : Base(elements) {}
    // A view of a vector that another object owns: every operation reads and changes that vector,
    // which must outlive the Array and all its copies; destroying them leaves it alone.
    explicit Array(std::vector<T>* view) : Base(view) {}
    Array(const Array&) = default;
    Array& operator=(const Array&) = default;
    ~Array() override = default;

    T& At(int32_t index) override { return (*this->data_->active)[static_cast<size_t>(index)]; }
    const T& At(int32_t index) const override { return (*this->data_->active)[static_cast<size_t>(index)]; }
};

}  // namespace Sxi
