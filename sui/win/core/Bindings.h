#pragma once
// Bindings: a property of an element that follows an expression's value. The binding listens to
// the root node of its expression and writes the value's text into the property, through the
// owner's SetProperty, once when it is made and again on each change ("true", "12", "undefined",
// "NaN"...).
#include <vector>

#include "host/win/types.h"
#include "sui/core/ExpressionNodes.h"
#include "sui/core/ExpressionProperties.h"
#include "sui/core/SuiString.h"
#include "sui/win/core/Properties.h"

class Binding final : public IExpressionListener, public PooledObject {
public:
    // Starts listening to the expression (a null expression is refused by BindProperty).
    Binding(ObjectWithProperties* owner, const WCHAR* propertyName, ExpressionNodePtr expression);
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;
    // Stops listening and releases the expression.
    ~Binding();

    void OnExpressionMarkCachedValueInvalid() override {}
    void OnExpressionMarkCachedValueValid() override {}
    void OnExpressionValueChanged(ExpressionNode*) override { Deliver(); }

    // Writes the expression's current text into the property; answers the setter's result.
    int Deliver();
    // Parses the expression's text again in the context; a different node replaces the old one
    // and marks the binding stale. Answers whether it did.
    bool Reresolve(IExpressionContext* context);

    const SuiString& GetPropertyName() const { return propertyName_; }
    ExpressionNode* GetExpression() const { return expression_.get(); }
    bool IsStale() const { return stale_; }
    bool IsListening() const { return listening_; }

private:
    ObjectWithProperties* owner_;
    SuiString propertyName_;
    ExpressionNodePtr expression_;
    bool stale_ = false;
    bool listening_ = false;
};

// The bindings of one object, in the order they were made; deletes them when it goes.
class BindingList : public PooledObject {
public:
    explicit BindingList(ObjectWithProperties* owner) : owner_(owner) {}
    BindingList(const BindingList&) = delete;
    BindingList& operator=(const BindingList&) = delete;
    ~BindingList();

    ObjectWithProperties* GetOwner() const { return owner_; }
    int GetCount() const { return count_; }
    Binding* GetAt(int index) const;
    Binding* Find(const WCHAR* propertyName) const;
    // False without memory (the binding is not kept then).
    bool Append(Binding* binding);
    // Takes the binding out of the list, without deleting it; false when it is not there.
    bool Remove(Binding* binding);
    // Re-resolves every binding (`name` null or empty) or those whose expression depends on the
    // name, then delivers each binding left stale, in list order.
    void Update(IExpressionContext* context, const WCHAR* name);

private:
    bool Grow();

    ObjectWithProperties* owner_;
    // Most objects bind one or two properties: those live in the list itself, more in a block
    // of their own.
    static constexpr int kInlineBindings = 2;
    Binding* inline_[kInlineBindings] = {};
    Binding** items_ = inline_;
    int count_ = 0;
    int capacity_ = kInlineBindings;
};
