#pragma once
// Objects that markup configures: properties set and read as text by name, described per class in
// one static table of rows (name, parse-and-set, get-and-format), searched before the base class's
// table.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "host/win/types.h"
#include "sui/core/SuiResult.h"
#include "sui/core/SuiString.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/SmallObjectPool.h"

// A growable array of name pointers (the descriptors' static texts, not copies).
class NameList {
public:
    NameList() = default;
    NameList(const NameList&) = delete;
    NameList& operator=(const NameList&) = delete;
    ~NameList();
    // Index -1 or past the end appends; otherwise the names behind the index move up. False (the
    // list unchanged) when the storage cannot grow: to max(needed, 2 × capacity), at least 4.
    bool Append(const WCHAR* name, int index = -1);
    int GetCount() const { return count_; }
    int GetCapacity() const { return capacity_; }
    const WCHAR* Get(int index) const { return index >= 0 && index < count_ ? items_[index] : nullptr; }

private:
    const WCHAR** items_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
};

class BindingList;
class Element;
class IExpressionContext;

// Markup makes these by the thousand: their blocks come from the small-object pool.
class ObjectWithProperties : public PooledObject {
public:
    ObjectWithProperties() = default;
    ObjectWithProperties(const ObjectWithProperties&) = delete;
    ObjectWithProperties& operator=(const ObjectWithProperties&) = delete;
    // Deletes the bindings.
    virtual ~ObjectWithProperties();
    // 3 ("The property does not exist.") at this level.
    virtual int SetProperty(const WCHAR* name, const WCHAR* value);
    // Appends the property names (a class's own before its base's); answers the list's count.
    virtual int EnumeratePropertyNames(NameList& names);
    // False at this level and for write-only properties.
    virtual bool GetProperty(const WCHAR* name, SuiString& value);

    // The bindings of the object's properties (null until the first is made).
    BindingList* GetBindingList() const { return bindings_; }
    // Made on first use; null without memory.
    BindingList* ObtainBindingList();

private:
    BindingList* bindings_ = nullptr;
};

// Binds an element's property to an expression text (what follows the "~" of a markup attribute),
// parsed in `context` (the element's own context; null: the global object). 0 on success (also
// when the first value is refused by the setter, the binding then stays); 3 for an empty name or
// when the element has no such property (no binding is left); 4 when the text does not parse,
// with the parser's message in `error`, and the element unchanged; 2 without memory. An empty
// text removes the property's binding and answers 0.
int BindProperty(Element* element, const WCHAR* propertyName, const WCHAR* expressionText, IExpressionContext* context,
                 SuiString* error);
// Removes the property's binding, if any.
void UnbindProperty(Element* element, const WCHAR* propertyName);

// The row numbers of a table's names by hash: the first row of a name answers, as the search in
// order does; a null name is the empty one.
class PropertyNameIndex {
public:
    static constexpr size_t kMaxRows = 1024;
    // Null without memory.
    static PropertyNameIndex* Make(const WCHAR* const* names, size_t count);
    PropertyNameIndex(const PropertyNameIndex&) = delete;
    PropertyNameIndex& operator=(const PropertyNameIndex&) = delete;
    ~PropertyNameIndex() { delete[] slots_; }
    // The row of the name, or -1. The test of the first units is inline: it answers most misses
    // (a class's table asked before its base's) without a call.
    int Find(const WCHAR* name) const {
        if (!name) name = u"";
        const unsigned bit = StartBit(name);
        if (!((starts_[bit >> 6] >> (bit & 63)) & 1)) return -1;
        return FindHashed(name);
    }
    // The length and four of the units: names of one table that agree in all of them are rare,
    // and then the comparison tells them apart. (A hash over every unit waits on a multiply per
    // unit.)
    // `length` receives the name's length in units.
    static uint32_t Hash(const WCHAR* name, size_t& length) {
        length = 0;
        while (name[length]) ++length;
        if (length == 0) return 0;
        const uint32_t mixed = static_cast<uint32_t>(length) * 0x9E3779B1u ^ static_cast<uint32_t>(name[0]) << 16 ^
                               static_cast<uint32_t>(name[length - 1]) << 8 ^ static_cast<uint32_t>(name[length / 2]) * 31u ^
                               static_cast<uint32_t>(name[length / 3]) << 20;
        return (mixed ^ mixed >> 15) * 0x2C1B3C6Du;
    }

private:
    int FindHashed(const WCHAR* name) const;
    // A hash that matched is nearly always the name, and the lengths agree: the units compared
    // here, without a call and without looking for the terminator.
    static bool NamesEqual(const WCHAR* a, const WCHAR* b, size_t length) {
        for (size_t i = 0; i < length; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    struct Slot {
        const WCHAR* name;  // null: empty slot
        uint32_t hash;
        int row;
        size_t length;
    };
    PropertyNameIndex() = default;
    // Most lookups miss (a class's table before its base's): the first two units of every row's
    // name set a bit here, and a name whose bit is clear is answered without hashing it.
    static unsigned StartBit(const WCHAR* name) {
        const unsigned first = name[0], second = first ? name[1] : 0;
        return (first * 31u + second) & 127u;
    }
    Slot* slots_ = nullptr;
    size_t mask_ = 0;
    uint64_t starts_[2] = {0, 0};
};

// One row of a class's property table.
template <class Owner>
struct PropertyRow {
    const WCHAR* name;
    int (*set)(Owner& owner, const WCHAR* text);  // parses; a parse failure answers 4
    bool (*get)(Owner& owner, SuiString& text);   // null for a write-only property
};

// A class's table: rows searched in order by exact name (a null name equals an empty one).
template <class Owner>
class PropertyTable {
public:
    template <size_t N>
    constexpr PropertyTable(const PropertyRow<Owner> (&rows)[N]) : rows_(rows), count_(N) {}

    // The setter's result, or `fallback()` (the base class) when no row has the name.
    template <class Fallback>
    int Set(Owner& owner, const WCHAR* name, const WCHAR* value, Fallback fallback) const {
        if (const PropertyNameIndex* index = Index()) {
            const int row = index->Find(name);
            return row >= 0 ? rows_[row].set(owner, value) : fallback();
        }
        const WCHAR first = name ? name[0] : 0;
        for (size_t i = 0; i < count_; ++i)
            if (NameIs(rows_[i].name, first, name)) return rows_[i].set(owner, value);
        return fallback();
    }
    // Only rows with a getter answer; the others let the search go on to the base class.
    template <class Fallback>
    bool Get(Owner& owner, const WCHAR* name, SuiString& value, Fallback fallback) const {
        const WCHAR first = name ? name[0] : 0;
        for (size_t i = 0; i < count_; ++i)
            if (rows_[i].get && NameIs(rows_[i].name, first, name)) return rows_[i].get(owner, value);
        return fallback();
    }
    void Enumerate(NameList& names) const {
        for (size_t i = 0; i < count_; ++i) names.Append(rows_[i].name);
    }

private:
    // Markup sets properties by name, row after row: the first characters settle most rows.
    static bool NameIs(const WCHAR* rowName, WCHAR first, const WCHAR* name) {
        return (rowName ? rowName[0] : 0) == first && StringsEqual(rowName, name);
    }

    // Markup sets thousands of properties per screen: the rows' names hashed once, on the table's
    // first Set (null, and the rows searched in order, when there is no memory for it). Kept for
    // the process, as the table is.
    const PropertyNameIndex* Index() const {
        const PropertyNameIndex* index = index_.load(std::memory_order_acquire);
        if (index) return index;
        const WCHAR* names[PropertyNameIndex::kMaxRows];
        if (count_ > PropertyNameIndex::kMaxRows) return nullptr;
        for (size_t i = 0; i < count_; ++i) names[i] = rows_[i].name;
        PropertyNameIndex* made = PropertyNameIndex::Make(names, count_);
        if (!made) return nullptr;
        if (!index_.compare_exchange_strong(index, made, std::memory_order_acq_rel)) {
            delete made;  // another thread made it first
            return index;
        }
        return made;
    }

    const PropertyRow<Owner>* rows_;
    size_t count_;
    mutable std::atomic<const PropertyNameIndex*> index_{nullptr};
};

// A row over a value type (see PropertyValues.h) and the owner's setter and getter:
// `int Owner::Set(Value)` and `Value Owner::Get() const` (no getter: write-only).
template <class Type, class Owner, auto Setter, auto Getter = nullptr>
constexpr PropertyRow<Owner> Property(const WCHAR* name) {
    PropertyRow<Owner> row{name, nullptr, nullptr};
    row.set = [](Owner& owner, const WCHAR* text) -> int {
        typename Type::Value value{};
        if (!Type::Parse(text, value)) return kSuiInvalidValue;
        return (owner.*Setter)(value);
    };
    if constexpr (!std::is_same_v<decltype(Getter), std::nullptr_t>)
        row.get = [](Owner& owner, SuiString& text) -> bool { return Type::Format((owner.*Getter)(), text); };
    return row;
}
