#pragma once
// The children an element owns, in order: each one parented to the owner and given its host
// window while it is in the list, and deleted with the list. What a change lays out, repaints or
// announces is the owner's own.
#include <memory>
#include <new>
#include <vector>

#include "sui/core/SuiResult.h"
#include "sui/win/core/Element.h"

template <class Child, class Allocator = std::allocator<Child*>>
class ChildList {
public:
    using Children = std::vector<Child*, Allocator>;

    ChildList() = default;
    ChildList(const ChildList&) = delete;
    ChildList& operator=(const ChildList&) = delete;
    ~ChildList() { DeleteAll(); }

    int Count() const { return static_cast<int>(children_.size()); }
    bool IsEmpty() const { return children_.empty(); }
    // Null for an index out of range.
    Child* At(int index) const { return index >= 0 && index < Count() ? children_[static_cast<size_t>(index)] : nullptr; }
    int IndexOf(const Element* child) const {
        for (size_t i = 0; i < children_.size(); ++i)
            if (children_[i] == child) return static_cast<int>(i);
        return -1;
    }
    typename Children::const_iterator begin() const { return children_.begin(); }
    typename Children::const_iterator end() const { return children_.end(); }

    // Parents `child` to `owner`, gives it the owner's host window and inserts it at `index` (0 to
    // Count()). kSuiOk, else the child's refusal (its SetParent result) or kSuiOutOfMemory with
    // the child detached again.
    int Insert(Element& owner, Child* child, int index) {
        const int result = child->SetParent(&owner);
        if (result != kSuiOk) return result;
        child->SetHostWindow(owner.GetHostHwnd());
        try {
            // Elements in markup hold a few children: room for them at once, not one after another.
            if (children_.capacity() == 0) children_.reserve(4);
            children_.insert(children_.begin() + index, child);
        } catch (const std::bad_alloc&) {
            child->SetHostWindow(nullptr);
            child->SetParent(nullptr);
            return kSuiOutOfMemory;
        }
        return kSuiOk;
    }

    // Takes the child at an index out, detached from the owner (not deleted); null for a bad index.
    Child* Detach(int index) {
        Child* child = At(index);
        if (!child) return nullptr;
        children_.erase(children_.begin() + index);
        child->SetHostWindow(nullptr);
        child->SetParent(nullptr);
        return child;
    }

    void SetHostWindow(HWND host) {
        for (Child* child : children_) child->SetHostWindow(host);
    }

    // Deletes every child as it is (the owner is going). The list is empty before the first child
    // goes, so that no child's end meets a sibling already deleted.
    void DeleteAll() {
        Children children;
        children.swap(children_);
        for (Child* child : children) delete child;
    }

private:
    Children children_;
};
