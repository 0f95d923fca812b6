// Expression properties, their collections and the global object.
#include "sui/core/ExpressionProperties.h"

#include <algorithm>
#include <new>

#include "sui/core/FrameworkLifetime.h"
#include "sui/core/SuiText.h"

// ---- PropertyValue --------------------------------------------------------------------------------

PropertyValue::PropertyValue(const char16_t* name) : name_(name) {}

// The setters hand in the result of the matching ExpressionValue setter, which answers false when
// the new value equals the old one. Only a real change is traced and propagated. For example,
// SetNumber(5) twice notifies dependents once.
bool PropertyValue::Changed(bool changed, const char16_t* message) {
    if (!changed) return false;
    TraceExpression(this, message, true);
    PropagateChange();
    return true;
}

bool PropertyValue::SetUndefined() { return Changed(value_.SetUndefined(), u"Undefined property value."); }

bool PropertyValue::SetString(const char16_t* text, int count) {
    return Changed(value_.SetString(text, count), u"Set property string value.");
}

bool PropertyValue::SetNumber(int32_t number) { return Changed(value_.SetNumber(number), u"Set property number value."); }

bool PropertyValue::SetBoolean(bool boolean) { return Changed(value_.SetBoolean(boolean), u"Set property boolean value."); }

// A null node changes nothing and answers false. Otherwise the node's current value is copied
// once, so later changes of the node do not reach this property.
bool PropertyValue::SetFromExpression(ExpressionNode* node) {
    if (!node) return false;
    return Changed(value_.CopyFrom(&node->GetValue()), u"Set property value from expression.");
}

// ---- ExpressionPropertyCollection ----------------------------------------------------------------

ExpressionPropertyCollection::~ExpressionPropertyCollection() {
    // Each list entry holds one reference, which is given back here.
    for (PropertyValue* property : properties_) property->Release();
}

// Linear search by case-sensitive equality, answering the first match.
PropertyValue* ExpressionPropertyCollection::FindProperty(const char16_t* name) const {
    if (IsNullOrEmpty(name)) return nullptr;
    for (PropertyValue* property : properties_)
        if (property->GetName().Equals(name)) return property;
    return nullptr;
}

PropertyValue* ExpressionPropertyCollection::FindOrCreateProperty(const char16_t* name, bool* created) {
    if (created) *created = false;
    if (IsNullOrEmpty(name)) return nullptr;
    if (PropertyValue* found = FindProperty(name)) return found;
    auto* property = new (std::nothrow) PropertyValue(name);
    if (!property) return nullptr;
    // A new property whose stored name differs from the requested one is released rather than
    // listed, so every listed property can be found again by the name it was asked for.
    if (!property->GetName().Equals(name)) {
        property->Release();
        return nullptr;
    }
    // push_back may throw when memory runs out. The new property's only reference is then
    // released, and `created` stays false.
    try {
        properties_.push_back(property);
    } catch (const std::bad_alloc&) {
        property->Release();
        return nullptr;
    }
    if (created) *created = true;
    return property;
}

// Finds only. An absent name yields an empty pointer, so a parse in an element's own collection
// cannot create properties.
ExpressionNodePtr ExpressionPropertyCollection::GetPropertyNode(const char16_t* name) { return FindProperty(name); }

PropertyValue* ExpressionPropertyCollection::GetPropertyNodeAt(int index) const {
    return index >= 0 && index < GetPropertyCount() ? properties_[static_cast<size_t>(index)] : nullptr;
}

const char16_t* ExpressionPropertyCollection::GetPropertyNameAt(int index) const {
    PropertyValue* property = GetPropertyNodeAt(index);
    return property ? property->GetName().c_str() : nullptr;
}

// The default count of -1 makes the value measure the text. A missing property starts undefined,
// so setting it to an empty string still counts as a change (undefined to string) and answers
// true.
bool ExpressionPropertyCollection::SetString(const char16_t* name, const char16_t* text) {
    PropertyValue* property = FindOrCreateProperty(name);
    return property && property->SetString(text);
}

bool ExpressionPropertyCollection::SetNumber(const char16_t* name, int32_t number) {
    PropertyValue* property = FindOrCreateProperty(name);
    return property && property->SetNumber(number);
}

bool ExpressionPropertyCollection::SetBoolean(const char16_t* name, bool boolean) {
    PropertyValue* property = FindOrCreateProperty(name);
    return property && property->SetBoolean(boolean);
}

bool ExpressionPropertyCollection::SetExpression(const char16_t* name, ExpressionNode* node) {
    PropertyValue* property = FindOrCreateProperty(name);
    return property && property->SetFromExpression(node);
}

void ExpressionPropertyCollection::Forget(PropertyValue* property) {
    auto found = std::find(properties_.begin(), properties_.end(), property);
    if (found == properties_.end()) return;  // already taken out while its change propagated
    properties_.erase(found);
    property->Release();
}

bool ExpressionPropertyCollection::RemoveProperty(const char16_t* name) {
    PropertyValue* property = FindProperty(name);
    if (!property) return false;
    // Forget may drop the collection's reference. `keep` holds another one, so the property
    // outlives the SetUndefined and Forget calls in this method.
    ExpressionNodePtr keep(property);  // dependents hear of the change before it goes
    property->SetUndefined();
    // If propagating the change already took the property out, Forget finds nothing and returns.
    Forget(property);
    return true;
}

// ---- The global object ------------------------------------------------------------------------------

ExpressionNodePtr GlobalExpressionPropertyCollection::GetPropertyNode(const char16_t* name) {
    // Unlike the base class, a missing name is created undefined. Null comes back only for an
    // empty name or when memory runs out.
    return FindOrCreateProperty(name);
}

bool GlobalExpressionPropertyCollection::RemoveProperty(const char16_t* name) {
    PropertyValue* property = FindProperty(name);
    if (!property) return false;
    // The node stays listed, so trees that resolved this name keep it and see a later Set. The
    // answer is true even when the value was already undefined.
    property->SetUndefined();
    return true;
}

namespace {
GlobalExpressionPropertyCollection* g_globalObject = nullptr;
}

GlobalExpressionPropertyCollection* GetSuiGlobalObject() { return ObtainFrameworkSingleton(g_globalObject); }
