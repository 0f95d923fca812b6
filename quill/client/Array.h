#pragma once
// Views of the repeated children of one element id inside a struct node (the JSON arrays of the
// router protocols). An array is a QUILL::Struct: a view of a list member, or an owning, empty list
// that can be filled and then copied into a structure with the generated Set accessor. Items are
// matched by element id only; other children are skipped.
#include <cstdint>

#include "quill/client/Struct.h"
#include "quill/runtime/Member.h"

namespace QUILL {

template <int32_t itemElement, int32_t itemType>
class Array : public Struct {
public:
    class ArrayIter {
    public:
        explicit ArrayIter(QUILL_Member* node = nullptr) : node_(node) {}
        ArrayIter(const ArrayIter&) = default;
        ArrayIter& operator=(const ArrayIter&) = default;
        virtual ~ArrayIter() = default;

        bool operator==(const ArrayIter& other) const { return node_ == other.node_; }
        bool operator!=(const ArrayIter& other) const { return node_ != other.node_; }
        // Postfix: a copy at the old position, then on to the next item.
        ArrayIter operator++(int) {
            ArrayIter old = *this;
            Advance();
            return old;
        }
        ArrayIter& operator++() {
            Advance();
            return *this;
        }
        // The current item node (null at the end).
        QUILL_Member* Node() const { return node_; }

    protected:
        void Advance() {
            if (node_) node_ = Next(node_->next);
        }
        QUILL_Member* node_;
    };

    Array() : Struct() {}
    explicit Array(QUILL_Member* node) : Struct(node) {}
    Array(const Array&) = default;
    Array& operator=(const Array&) = default;
    ~Array() override = default;

    ArrayIter Begin() const { return ArrayIter(node_ ? Next(node_->value.structValue.first) : nullptr); }
    ArrayIter End() const { return ArrayIter(); }
    // The number of items.
    uint32_t Count() const {
        uint32_t count = 0;
        for (QUILL_Member* item = node_ ? Next(node_->value.structValue.first) : nullptr; item; item = Next(item->next)) {
            ++count;
        }
        return count;
    }

protected:
    static QUILL_Member* Next(QUILL_Member* node) {
        while (node && node->element != itemElement) node = node->next;
        return node;
    }
};

template <int32_t itemElement>
class StringArray : public Array<itemElement, QUILL_TYPE_STRING> {
    using Base = Array<itemElement, QUILL_TYPE_STRING>;

public:
    class StringArrayIter : public Base::ArrayIter {
    public:
        explicit StringArrayIter(QUILL_Member* node = nullptr) : Base::ArrayIter(node) {}
        StringArrayIter(const typename Base::ArrayIter& other) : Base::ArrayIter(other) {}
        // The UTF-8 text of the item; null when it is not a String.
        const char* operator*() const {
            char** text = QUILL_XML_Member_AsString(this->node_);
            return text ? *text : nullptr;
        }
        StringArrayIter operator++(int) {
            StringArrayIter old = *this;
            this->Advance();
            return old;
        }
        StringArrayIter& operator++() {
            this->Advance();
            return *this;
        }
    };

    StringArray() : Base() {}
    explicit StringArray(QUILL_Member* node) : Base(node) {}
    StringArray(const StringArray&) = default;
    StringArray& operator=(const StringArray&) = default;
    ~StringArray() override = default;

    StringArrayIter Begin() const { return StringArrayIter(Base::Begin()); }
    StringArrayIter End() const { return StringArrayIter(); }
    // Appends a copy of text as a new item; false when there is no node or memory runs out.
    bool Append(const char* text) {
        return this->node_ && text && QUILL_XML_Append_String(this->node_, itemElement, text) != nullptr;
    }
};

template <class ItemClass, int32_t itemElement>
class StructArray : public Array<itemElement, QUILL_TYPE_STRUCT> {
    using Base = Array<itemElement, QUILL_TYPE_STRUCT>;

public:
    class StructArrayIter : public Base::ArrayIter {
    public:
        explicit StructArrayIter(QUILL_Member* node = nullptr) : Base::ArrayIter(node) {}
        StructArrayIter(const typename Base::ArrayIter& other) : Base::ArrayIter(other) {}
        // A view of the item; a view of null when the item is not a struct.
        ItemClass operator*() const { return ItemClass(QUILL_XML_Member_AsStruct(this->node_)); }
        StructArrayIter operator++(int) {
            StructArrayIter old = *this;
            this->Advance();
            return old;
        }
        StructArrayIter& operator++() {
            this->Advance();
            return *this;
        }
    };

    StructArray() : Base() {}
    explicit StructArray(QUILL_Member* node) : Base(node) {}
    StructArray(const StructArray&) = default;
    StructArray& operator=(const StructArray&) = default;
    ~StructArray() override = default;

    StructArrayIter Begin() const { return StructArrayIter(Base::Begin()); }
    StructArrayIter End() const { return StructArrayIter(); }
    // Appends a deep copy of item and returns a view of it (a view of null when memory ran out).
    ItemClass Append(const ItemClass& item) {
        QUILL_Member* added = nullptr;
        if (this->node_) {
            if (item.Get()) {
                added = QUILL_XML_Append_Copy(this->node_, itemElement, item.Get());
            } else {
                added = QUILL_XML_Append_Struct(this->node_, itemElement);
            }
        }
        return ItemClass(added);
    }
};

}  // namespace QUILL
