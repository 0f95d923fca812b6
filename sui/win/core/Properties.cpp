#include "sui/win/core/Properties.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "sui/win/core/Bindings.h"
#include "sui/win/core/SuiRuntime.h"

NameList::~NameList() { std::free(items_); }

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

BindingList* ObjectWithProperties::ObtainBindingList() {
    if (!bindings_) bindings_ = new (std::nothrow) BindingList(this);
    return bindings_;
}

int ObjectWithProperties::SetProperty(const WCHAR*, const WCHAR*) { return kSuiNoSuchProperty; }

int ObjectWithProperties::EnumeratePropertyNames(NameList& names) { return names.GetCount(); }

bool ObjectWithProperties::GetProperty(const WCHAR*, SuiString&) { return false; }
