// The element as a context of expressions: its own expression properties, the resolution of names
// through its ancestors to the global object, and the re-resolution of its bindings.
#include <new>

#include "sui/core/ExpressionParser.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/Bindings.h"
#include "sui/win/core/Element.h"
#include "sui/win/core/Panels.h"

namespace {

// The element whose context comes next after `element`'s own collection: its parent, or the
// owner of a tooltip's content; null at the top.
Element* NextContext(Element* element) {
    // The parent always wins; the tooltip's owner is used only for an element that has no parent
    // and is itself a ToolTip. Every other parentless element ends the chain with null.
    if (Element* parent = element->GetParent()) return parent;
    if (auto* tip = element->As<ToolTip>()) return tip->GetOwner();
    return nullptr;
}

}  // namespace

// Returns the first own property named `name` found on this element or on any later context, the
// same search as LookupExpressionProperty with Inherited. Only when none has it does the global
// object answer, and without a global object the result is an empty pointer.
ExpressionNodePtr Element::GetPropertyNode(const WCHAR* name) {
    if (IsNullOrEmpty(name)) return {};
    for (Element* e = this; e; e = NextContext(e))
        if (PropertyValue* own = e->expressionProperties_ ? e->expressionProperties_->FindProperty(name) : nullptr)
            return own;
    GlobalExpressionPropertyCollection* global = GetSuiGlobalObject();
    return global ? global->GetPropertyNode(name) : ExpressionNodePtr();
}

// OwnOnly returns after checking this element, so ancestors and the global object are skipped. For
// example, a name declared only on the parent gives null with OwnOnly but the parent's node with
// Inherited.
ExpressionNode* Element::LookupExpressionProperty(const WCHAR* name, ExpressionLookup lookup) {
    if (IsNullOrEmpty(name)) return nullptr;
    for (Element* e = this; e; e = NextContext(e)) {
        if (PropertyValue* own = e->expressionProperties_ ? e->expressionProperties_->FindProperty(name) : nullptr)
            return own;
        if (lookup == ExpressionLookup::OwnOnly) return nullptr;
    }
    GlobalExpressionPropertyCollection* global = GetSuiGlobalObject();
    return global ? global->FindProperty(name) : nullptr;
}

SuiString Element::GetExpressionPropertyString(const WCHAR* name, ExpressionLookup lookup) {
    ExpressionNode* node = LookupExpressionProperty(name, lookup);
    if (!node) return {};
    // The string is built with an explicit length taken from the node's value rather than from a
    // terminator.
    return SuiString(node->GetString(), node->GetValue().GetTextLength());
}

int32_t Element::GetExpressionPropertyNumber(const WCHAR* name, ExpressionLookup lookup) {
    ExpressionNode* node = LookupExpressionProperty(name, lookup);
    return node ? node->GetNumber() : 0;
}

bool Element::GetExpressionPropertyBoolean(const WCHAR* name, ExpressionLookup lookup) {
    ExpressionNode* node = LookupExpressionProperty(name, lookup);
    return node && node->GetBoolean();
}

SuiString Element::GetExpressionPropertyString(const WCHAR* name, const WCHAR* defaultValue) {
    ExpressionNode* node = LookupExpressionProperty(name, ExpressionLookup::Inherited);
    // A node that exists but is not defined counts as missing, so the default applies. The second
    // lookup repeats the search through the other overload so the text keeps its explicit length.
    if (!node || !node->IsDefined()) return SuiString(defaultValue);
    return GetExpressionPropertyString(name, ExpressionLookup::Inherited);
}

int32_t Element::GetExpressionPropertyNumber(const WCHAR* name, int32_t defaultValue) {
    ExpressionNode* node = LookupExpressionProperty(name, ExpressionLookup::Inherited);
    // An undeclared name and a declared but undefined one both give defaultValue.
    return node && node->IsDefined() ? node->GetNumber() : defaultValue;
}

bool Element::GetExpressionPropertyBoolean(const WCHAR* name, bool defaultValue) {
    ExpressionNode* node = LookupExpressionProperty(name, ExpressionLookup::Inherited);
    return node && node->IsDefined() ? node->GetBoolean() : defaultValue;
}

// `created` is cleared first so it stays false on every failing path. The collection is allocated
// on the first declaration, and a failed nothrow allocation gives null rather than an exception.
PropertyValue* Element::DeclareExpressionProperty(const WCHAR* name, bool* created) {
    *created = false;
    if (IsNullOrEmpty(name)) return nullptr;
    if (!expressionProperties_) expressionProperties_ = new (std::nothrow) ExpressionPropertyCollection();
    return expressionProperties_ ? expressionProperties_->FindOrCreateProperty(name, created) : nullptr;
}

template <class Set>
bool Element::SetExpressionProperty(const WCHAR* name, Set set) {
    bool created = false;
    PropertyValue* property = DeclareExpressionProperty(name, &created);
    if (!property) return false;
    // Holds the property in an ExpressionNodePtr while the bindings are updated and the value is
    // set.
    ExpressionNodePtr keep(property);
    // A new name takes over the bindings below that reached further up for it; they move first,
    // so that they hear the value as it is set.
    if (created) UpdateBindingsOfTree(name);
    set(*property);
    return true;
}

bool Element::SetExpressionPropertyString(const WCHAR* name, const WCHAR* value) {
    return SetExpressionProperty(name, [&](PropertyValue& p) { p.SetString(value); });
}

bool Element::SetExpressionPropertyNumber(const WCHAR* name, int32_t value) {
    return SetExpressionProperty(name, [&](PropertyValue& p) { p.SetNumber(value); });
}

bool Element::SetExpressionPropertyBoolean(const WCHAR* name, bool value) {
    return SetExpressionProperty(name, [&](PropertyValue& p) { p.SetBoolean(value); });
}

bool Element::SetExpressionPropertyExpression(const WCHAR* name, const WCHAR* expressionText) {
    // The text is parsed with this element as its context. A parse failure returns false before
    // any name is declared, so no property is left behind without a value.
    ExpressionNodePtr expression = ParseExpression(expressionText, this, nullptr);
    if (!expression) return false;
    return SetExpressionProperty(name, [&](PropertyValue& p) { p.SetFromExpression(expression.get()); });
}

// The count and the index accessors below cover only this element's own collection, never its
// ancestors or the global object. Without a collection they give 0 and null.
int Element::GetExpressionPropertyCount() const {
    return expressionProperties_ ? expressionProperties_->GetPropertyCount() : 0;
}

const WCHAR* Element::GetExpressionPropertyNameAt(int index) const {
    return expressionProperties_ ? expressionProperties_->GetPropertyNameAt(index) : nullptr;
}

ExpressionNode* Element::GetExpressionPropertyValueAt(int index) const {
    return expressionProperties_ ? expressionProperties_->GetPropertyNodeAt(index) : nullptr;
}

void Element::UpdateBindings(const WCHAR* name) {
    if (BindingList* list = GetBindingList()) list->Update(this, name);
}

// Depth-first order: this element's own bindings come first, then the tooltip's subtree, then each
// child's subtree. The child count is read again on each pass.
void Element::UpdateBindingsOfTree(const WCHAR* name) {
    UpdateBindings(name);
    if (ToolTip* tip = GetToolTip()) tip->UpdateBindingsOfTree(name);
    for (int i = 0; i < GetChildCount(); ++i)
        if (Element* child = GetChild(i)) child->UpdateBindingsOfTree(name);
}
