#pragma once
// The one child an element may own (a single-child panel's content, a button's, an item's):
// parented to the owner and given its host window while it is held, and deleted with the holder.
// What a change lays out, repaints or announces is the owner's own.
#include "sui/core/SuiResult.h"
#include "sui/win/core/Element.h"

class SingleChild {
public:
    SingleChild() = default;
    SingleChild(const SingleChild&) = delete;
    SingleChild& operator=(const SingleChild&) = delete;
    ~SingleChild() { delete child_; }

    Element* Get() const { return child_; }
    explicit operator bool() const { return child_ != nullptr; }
    Element* operator->() const { return child_; }
    int Count() const { return child_ ? 1 : 0; }
    // The child for index 0, null for any other index or without one.
    Element* At(int index) const { return index == 0 ? child_ : nullptr; }

    // Parents `child` to `owner`, gives it the owner's host window and holds it. kSuiOk (nothing
    // happens for a null child), kSuiOnlyOneChild while one is held, else the child's refusal (its
    // SetParent result).
    int Set(Element& owner, Element* child) {
        if (!child) return kSuiOk;
        if (child_) return kSuiOnlyOneChild;
        const int result = child->SetParent(&owner);
        if (result != kSuiOk) return result;
        child->SetHostWindow(owner.GetHostHwnd());
        child_ = child;
        return kSuiOk;
    }

    // Takes the child at index 0 out, detached from the owner (not deleted); null for another
    // index or without one.
    Element* Detach(int index) {
        if (index != 0 || !child_) return nullptr;
        Element* child = child_;
        child_ = nullptr;
        child->SetHostWindow(nullptr);
        child->SetParent(nullptr);
        return child;
    }

    // Deletes the child held and holds `child` as it is, without parenting it.
    void Replace(Element* child) {
        if (child == child_) return;
        delete child_;
        child_ = child;
    }

    void SetHostWindow(HWND host) {
        if (child_) child_->SetHostWindow(host);
    }

private:
    Element* child_ = nullptr;
};
