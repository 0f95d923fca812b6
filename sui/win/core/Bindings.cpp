// Bindings of element properties to expressions.
#include "sui/win/core/Bindings.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "sui/core/ExpressionParser.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/Element.h"
#include "sui/win/core/Properties.h"

// ---- Binding ------------------------------------------------------------------------------------

Binding::Binding(ObjectWithProperties* owner, const WCHAR* propertyName, ExpressionNodePtr expression)
    : owner_(owner), propertyName_(propertyName), expression_(std::move(expression)) {
    // listening_ records whether AddListener succeeded, so the destructor and Reresolve remove
    // only a listener that was really added.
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
    // A null text is delivered as an empty string; otherwise the value's own length is used, not a
    // search for a terminator.
    const std::u16string text(valueText ? valueText : u"", valueText ? static_cast<size_t>(value.GetTextLength()) : 0);
    const std::u16string name(propertyName_.c_str(), static_cast<size_t>(propertyName_.GetLength()));
    // The owner's result is passed through, and BindProperty undoes the binding when it is
    // kSuiNoSuchProperty.
    return owner_->SetProperty(name.c_str(), text.c_str());
}

bool Binding::Reresolve(IExpressionContext* context) {
    if (!expression_) return false;
    ExpressionNodePtr fresh = ReparseExpression(expression_.get(), context, nullptr);
    // No new node, or the same node, means nothing changed: the binding keeps its listener and is
    // not marked stale.
    if (!fresh || fresh == expression_) return false;
    if (listening_) expression_->RemoveListener(this);
    expression_ = fresh;
    listening_ = expression_->AddListener(this);
    // Marked stale so that Update's second pass delivers the value of the new expression.
    stale_ = true;
    return true;
}

// ---- BindingList --------------------------------------------------------------------------------

BindingList::~BindingList() {
    // Deleting a binding may reach this list again (its owner's setter): the list is emptied first.
    Binding** items = items_;
    const int count = count_;
    items_ = inline_;
    count_ = 0;
    capacity_ = kInlineBindings;
    Binding* inlineCopy[kInlineBindings];
    // Inline items are copied to the stack first, because a delete that reaches this list again
    // may append into inline_ and overwrite them.
    if (items == inline_) {
        std::copy(inline_, inline_ + count, inlineCopy);
        items = inlineCopy;
    }
    for (int i = 0; i < count; ++i) delete items[i];
    // Only a heap array is freed; inline items were moved into inlineCopy, which lives on the
    // stack.
    if (items != inlineCopy) std::free(items);
}

Binding* BindingList::GetAt(int index) const { return index >= 0 && index < count_ ? items_[index] : nullptr; }

Binding* BindingList::Find(const WCHAR* propertyName) const {
    for (int i = 0; i < count_; ++i)
        if (items_[i]->GetPropertyName().Equals(propertyName)) return items_[i];
    return nullptr;
}

bool BindingList::Grow() {
    // This refuses a doubling whose byte size would pass INT32_MAX; with 8-byte pointers, any
    // capacity above 134217727 fails.
    if (capacity_ > INT32_MAX / 2 / static_cast<int>(sizeof(Binding*))) return false;
    const int capacity = 2 * capacity_;
    auto* grown = static_cast<Binding**>(std::malloc(static_cast<size_t>(capacity) * sizeof(Binding*)));
    if (!grown) return false;
    std::copy(items_, items_ + count_, grown);
    if (items_ != inline_) std::free(items_);
    items_ = grown;
    capacity_ = capacity;
    return true;
}

bool BindingList::Append(Binding* binding) {
    if (count_ == capacity_ && !Grow()) return false;
    items_[count_++] = binding;
    return true;
}

bool BindingList::Remove(Binding* binding) {
    Binding** end = items_ + count_;
    Binding** found = std::find(items_, end, binding);
    if (found == end) return false;
    // Later items shift down by one, so order is kept; only the first match is removed.
    std::copy(found + 1, end, found);
    --count_;
    return true;
}

void BindingList::Update(IExpressionContext* context, const WCHAR* name) {
    bool anyStale = false;
    // By index: a delivery may change the list.
    for (int i = 0; i < count_; ++i) {
        Binding* binding = items_[i];
        // An empty name reresolves every binding; otherwise only bindings whose expression depends
        // on that property are reresolved.
        if (!IsNullOrEmpty(name) && !binding->GetExpression()->DependsOnProperty(name)) continue;
        anyStale |= binding->Reresolve(context);
    }
    // Deliveries start only after every binding has been reresolved, and every stale binding is
    // delivered, not only those changed now.
    if (!anyStale) return;
    for (int i = 0; i < count_; ++i)
        if (items_[i]->IsStale()) items_[i]->Deliver();
}

// ---- BindProperty -------------------------------------------------------------------------------

namespace {

void DeleteBinding(BindingList* list, Binding* binding) {
    // A binding is deleted only when this list held it and removed it, so a null or unlisted
    // binding is left alone.
    if (list && binding && list->Remove(binding)) delete binding;
}

}  // namespace

int BindProperty(Element* element, const WCHAR* propertyName, const WCHAR* expressionText, IExpressionContext* context,
                 SuiString* error) {
    if (error) error->Empty();
    if (!element || IsNullOrEmpty(propertyName)) return kSuiNoSuchProperty;
    // An empty expression removes the property's binding instead of binding it.
    if (IsNullOrEmpty(expressionText)) {
        UnbindProperty(element, propertyName);
        return kSuiOk;
    }
    ExpressionNodePtr expression = ParseExpression(expressionText, context, error);
    if (!expression) return kSuiInvalidValue;
    BindingList* list = element->ObtainBindingList();
    if (!list) return kSuiOutOfMemory;
    // Any existing binding for the property is replaced by the new one.
    DeleteBinding(list, list->Find(propertyName));
    auto* binding = new (std::nothrow) Binding(element, propertyName, expression);
    if (!binding) return kSuiOutOfMemory;
    // A name that did not copy intact is reported as out of memory, like a failed append.
    if (!binding->GetPropertyName().Equals(propertyName) || !list->Append(binding)) {
        delete binding;
        return kSuiOutOfMemory;
    }
    if (binding->Deliver() == kSuiNoSuchProperty) {
        // The setter may already have removed or replaced the binding, so it is deleted only if
        // the list still finds it under the name.
        DeleteBinding(list, list->Find(propertyName) == binding ? binding : nullptr);
        return kSuiNoSuchProperty;
    }
    return kSuiOk;
}

void UnbindProperty(Element* element, const WCHAR* propertyName) {
    if (!element || IsNullOrEmpty(propertyName)) return;
    BindingList* list = element->GetBindingList();
    // GetBindingList is used rather than ObtainBindingList, so unbinding never creates a list.
    if (list) DeleteBinding(list, list->Find(propertyName));
}
