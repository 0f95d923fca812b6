#include "sui/win/core/Properties.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "sui/win/core/Bindings.h"
#include "sui/win/core/SuiRuntime.h"

namespace {

const WCHAR* const kResultTexts[] = {
    u"No error.",
    u"An unknown error occurred.",
    u"Out of memory.",
    u"The property does not exist.",
    u"The value is not valid for the property.",
    u"The property can only be set once.",
    u"The element cannot have children.",
    u"The element can only have one child.",
    u"The element cannot contain text.",
    u"The resource could not be loaded.",
    u"The property cannot be changed at this time.",
    u"The resource ID is invalid.",
    u"The resource file does not exist.",
    u"The resource does not exist.",
};

// The registered texts (ResultMessageTable), made on first use and freed with the runtime.
std::vector<std::unique_ptr<SuiString>>* g_messages = nullptr;

std::vector<std::unique_ptr<SuiString>>* Messages(bool create) {
    return create ? ObtainFrameworkSingleton(g_messages) : g_messages;
}

}  // namespace

int RegisterSuiResultMessage(const WCHAR* text) {
    if (IsNullOrEmpty(text)) return kSuiUnknownError;
    auto* messages = Messages(true);
    if (!messages) return kSuiUnknownError;
    auto copy = std::unique_ptr<SuiString>(new (std::nothrow) SuiString(text));
    if (!copy || copy->IsEmpty()) return kSuiUnknownError;
    try {
        messages->push_back(std::move(copy));
    } catch (const std::bad_alloc&) {
        return kSuiUnknownError;
    }
    return -static_cast<int>(messages->size());
}

const WCHAR* GetSuiResultMessage(int code) {
    if (code < 0 && g_messages && static_cast<size_t>(-static_cast<int64_t>(code)) <= g_messages->size())
        return (*g_messages)[static_cast<size_t>(-static_cast<int64_t>(code)) - 1]->c_str();
    if (code >= 0 && code <= kSuiResourceMissing) return kResultTexts[code];
    return kResultTexts[kSuiUnknownError];
}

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
