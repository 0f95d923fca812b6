// Bindings of element properties to expressions.
#include "sui/win/core/Bindings.h"

#include <algorithm>
#include <new>
#include <string>

#include "sui/core/ExpressionParser.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/Element.h"
#include "sui/win/core/Properties.h"

// ---- Binding ------------------------------------------------------------------------------------

Binding::Binding(ObjectWithProperties* owner, const WCHAR* propertyName, ExpressionNodePtr expression)
    : owner_(owner), propertyName_(propertyName), expression_(std::move(expression)) {
    listening_ = expression_ && expression_->AddListener(this);
}

Binding::~Binding() {
    if (listening_) expression_->RemoveListener(this);
}

int Binding::Deliver() {
    stale_ = false;
    if (!expression_) return kSuiUnknownError;
    // Copies: the setter may replace or delete this binding. Most names and values are short
    // enough to be copied without the heap.
    const ExpressionValue& value = expression_->GetValue();
    const char16_t* valueText = value.GetText();
    const std::u16string text(valueText ? valueText : u"", valueText ? static_cast<size_t>(value.GetTextLength()) : 0);
    const std::u16string name(propertyName_.c_str(), static_cast<size_t>(propertyName_.GetLength()));
    return owner_->SetProperty(name.c_str(), text.c_str());
}

bool Binding::Reresolve(IExpressionContext* context) {
    if (!expression_) return false;
    ExpressionNodePtr fresh = ReparseExpression(expression_.get(), context, nullptr);
    if (!fresh || fresh == expression_) return false;
    if (listening_) expression_->RemoveListener(this);
    expression_ = fresh;
    listening_ = expression_->AddListener(this);
    stale_ = true;
    return true;
}

// ---- BindingList --------------------------------------------------------------------------------

BindingList::~BindingList() {
    std::vector<Binding*> bindings;
    bindings.swap(bindings_);
    for (Binding* binding : bindings) delete binding;
}

Binding* BindingList::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? bindings_[static_cast<size_t>(index)] : nullptr;
}

Binding* BindingList::Find(const WCHAR* propertyName) const {
    for (Binding* binding : bindings_)
        if (binding->GetPropertyName().Equals(propertyName)) return binding;
    return nullptr;
}

bool BindingList::Append(Binding* binding) {
    try {
        bindings_.push_back(binding);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool BindingList::Remove(Binding* binding) {
    auto found = std::find(bindings_.begin(), bindings_.end(), binding);
    if (found == bindings_.end()) return false;
    bindings_.erase(found);
    return true;
}

void BindingList::Update(IExpressionContext* context, const WCHAR* name) {
    bool anyStale = false;
    // By index: a delivery may change the list.
    for (size_t i = 0; i < bindings_.size(); ++i) {
        Binding* binding = bindings_[i];
        if (!IsNullOrEmpty(name) && !binding->GetExpression()->DependsOnProperty(name)) continue;
        anyStale |= binding->Reresolve(context);
    }
    if (!anyStale) return;
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (bindings_[i]->IsStale()) bindings_[i]->Deliver();
}

// ---- BindProperty -------------------------------------------------------------------------------

namespace {

void DeleteBinding(BindingList* list, Binding* binding) {
    if (list && binding && list->Remove(binding)) delete binding;
}

}  // namespace

int BindProperty(Element* element, const WCHAR* propertyName, const WCHAR* expressionText, IExpressionContext* context,
                 SuiString* error) {
    if (error) error->Empty();
    if (!element || IsNullOrEmpty(propertyName)) return kSuiNoSuchProperty;
    if (IsNullOrEmpty(expressionText)) {
        UnbindProperty(element, propertyName);
        return kSuiOk;
    }
    ExpressionNodePtr expression = ParseExpression(expressionText, context, error);
    if (!expression) return kSuiInvalidValue;
    BindingList* list = element->ObtainBindingList();
    if (!list) return kSuiOutOfMemory;
    DeleteBinding(list, list->Find(propertyName));
    auto* binding = new (std::nothrow) Binding(element, propertyName, expression);
    if (!binding) return kSuiOutOfMemory;
    if (!binding->GetPropertyName().Equals(propertyName) || !list->Append(binding)) {
        delete binding;
        return kSuiOutOfMemory;
    }
    if (binding->Deliver() == kSuiNoSuchProperty) {
        DeleteBinding(list, list->Find(propertyName) == binding ? binding : nullptr);
        return kSuiNoSuchProperty;
    }
    return kSuiOk;
}

void UnbindProperty(Element* element, const WCHAR* propertyName) {
    if (!element || IsNullOrEmpty(propertyName)) return;
    BindingList* list = element->GetBindingList();
    if (list) DeleteBinding(list, list->Find(propertyName));
}
