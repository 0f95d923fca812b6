#pragma once
// Named expression properties: the leaves that expressions name. Elements hold a collection of
// their own once a property is declared on them; the global object (GetSuiGlobalObject) holds the
// application's published state. A property that changes propagates the change to its dependents.
#include <cstdint>
#include <vector>

#include "host/win/types.h"
#include "sui/win/core/ExpressionNodes.h"
#include "sui/win/core/SuiString.h"

// Where a parse resolves property names.
class IExpressionContext {
public:
    // The node of the property with the name; null when there is none.
    virtual ExpressionNodePtr GetPropertyNode(const WCHAR* name) = 0;

protected:
    ~IExpressionContext() = default;
};

class PropertyValue : public MutableExpressionNode {
public:
    explicit PropertyValue(const WCHAR* name);
    const ExpressionValue& GetCachedValue() const override { return value_; }
    bool AppendExpressionText(SuiString& text) const override { return text.Append(name_); }
    bool DependsOnProperty(const WCHAR* name) const override { return name_.Equals(name); }
    const SuiString& GetName() const { return name_; }

    // Each changes the value; when it changed, traces and propagates. Answers whether it changed.
    bool SetUndefined();
    bool SetString(const WCHAR* text, int count = -1);
    bool SetNumber(int32_t number);
    bool SetBoolean(bool boolean);
    bool SetFromExpression(ExpressionNode* node);

private:
    bool Changed(bool changed, const WCHAR* message);

    SuiString name_;
    ExpressionValue value_;
};

class ExpressionPropertyCollection : public IExpressionContext {
public:
    ExpressionPropertyCollection() = default;
    ExpressionPropertyCollection(const ExpressionPropertyCollection&) = delete;
    ExpressionPropertyCollection& operator=(const ExpressionPropertyCollection&) = delete;

    // Finds only.
    ExpressionNodePtr GetPropertyNode(const WCHAR* name) override;
    virtual ~ExpressionPropertyCollection();
    // Removes the property: its value becomes undefined (dependents see the change) and the
    // collection lets it go. False when absent.
    virtual bool RemoveProperty(const WCHAR* name);

    // Exact, case-sensitive; null for an empty name.
    PropertyValue* FindProperty(const WCHAR* name) const;
    // Appends a new undefined property when missing; `created` tells which. Null without memory
    // or for an empty name.
    PropertyValue* FindOrCreateProperty(const WCHAR* name, bool* created = nullptr);
    int GetPropertyCount() const { return static_cast<int>(properties_.size()); }
    PropertyValue* GetPropertyNodeAt(int index) const;
    const WCHAR* GetPropertyNameAt(int index) const;

    // Each creates the property when missing and answers whether its value changed (false also
    // when the property cannot be had). SetExpression copies the node's value once; it does not bind.
    bool SetString(const WCHAR* name, const WCHAR* text);
    bool SetNumber(const WCHAR* name, int32_t number);
    bool SetBoolean(const WCHAR* name, bool boolean);
    bool SetExpression(const WCHAR* name, ExpressionNode* node);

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
    ExpressionNodePtr GetPropertyNode(const WCHAR* name) override;
    bool RemoveProperty(const WCHAR* name) override;
};

// The one global object, made on first use and dropped when the framework shuts down; null
// without a running framework.
GlobalExpressionPropertyCollection* GetSuiGlobalObject();
