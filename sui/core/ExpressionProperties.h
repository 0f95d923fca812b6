#pragma once
// Named expression properties: the leaves that expressions name. Elements hold a collection of
// their own once a property is declared on them; the global object (GetSuiGlobalObject) holds the
// application's published state. A property that changes propagates the change to its dependents.
#include <cstdint>
#include <vector>

#include "sui/core/ExpressionNodes.h"
#include "sui/core/SuiString.h"

// Where a parse resolves property names.
class IExpressionContext {
public:
    // The node of the property with the name; null when there is none.
    virtual ExpressionNodePtr GetPropertyNode(const char16_t* name) = 0;

protected:
    ~IExpressionContext() = default;
};

class PropertyValue : public MutableExpressionNode {
public:
    explicit PropertyValue(const char16_t* name);
    const ExpressionValue& GetCachedValue() const override { return value_; }
    bool AppendExpressionText(SuiString& text) const override { return text.Append(name_); }
    bool DependsOnProperty(const char16_t* name) const override { return name_.Equals(name); }
    const SuiString& GetName() const { return name_; }

    // Each changes the value; when it changed, traces and propagates. Answers whether it changed.
    bool SetUndefined();
    bool SetString(const char16_t* text, int count = -1);
    bool SetNumber(int32_t number);
    bool SetBoolean(bool boolean);
    bool SetFromExpression(ExpressionNode* node);

private:
    bool Changed(bool changed, const char16_t* message);

    SuiString name_;
    ExpressionValue value_;
};

class ExpressionPropertyCollection : public IExpressionContext {
public:
    ExpressionPropertyCollection() = default;
    ExpressionPropertyCollection(const ExpressionPropertyCollection&) = delete;
    ExpressionPropertyCollection& operator=(const ExpressionPropertyCollection&) = delete;

    // Finds only.
    ExpressionNodePtr GetPropertyNode(const char16_t* name) override;
    virtual ~ExpressionPropertyCollection();
    // Removes the property: its value becomes undefined (dependents see the change) and the
    // collection lets it go. False when absent.
    virtual bool RemoveProperty(const char16_t* name);

    // Exact, case-sensitive; null for an empty name.
    PropertyValue* FindProperty(const char16_t* name) const;
    // Appends a new undefined property when missing; `created` tells which. Null without memory
    // or for an empty name.
    PropertyValue* FindOrCreateProperty(const char16_t* name, bool* created = nullptr);
    int GetPropertyCount() const { return static_cast<int>(properties_.size()); }
    PropertyValue* GetPropertyNodeAt(int index) const;
    const char16_t* GetPropertyNameAt(int index) const;

    // Each creates the property when missing and answers whether its value changed (false also
    // when the property cannot be had). SetExpression copies the node's value once; it does not bind.
    bool SetString(const char16_t* name, const char16_t* text);
    bool SetNumber(const char16_t* name, int32_t number);
    bool SetBoolean(const char16_t* name, bool boolean);
    bool SetExpression(const char16_t* name, ExpressionNode* node);

protected:
    // Takes the property out of the list and releases it.
    void Forget(PropertyValue* property);

private:
    std::vector<PropertyValue*> properties_;  // each holds one reference
};

// The global object: a reference never fails (a missing property is created undefined), and a
// removed property keeps its node, only its value becomes undefined.
class GlobalExpressionPropertyCollection : public ExpressionPropertyCollection {
public:
    ExpressionNodePtr GetPropertyNode(const char16_t* name) override;
    bool RemoveProperty(const char16_t* name) override;
};

// The one global object, made on first use and dropped when the framework shuts down; null
// without a running framework.
GlobalExpressionPropertyCollection* GetSuiGlobalObject();
