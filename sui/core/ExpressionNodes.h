#pragma once
// The nodes of a parsed binding expression: reference-counted, shared between equal expressions
// of one context (the creators hand back a live node with the same operator and the very same
// operands), and kept current by change propagation. A property node (PropertyValue) that changes
// runs three passes over its dependents: invalidate, recompute, revalidate, so that each computed
// node is recomputed at most once per change and each dependent is told at most once.
//
// UI thread only; nothing is locked.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "sui/core/ExpressionValue.h"
#include "sui/core/PointerSlotTable.h"
#include "sui/core/SuiString.h"

class ExpressionNode;

// What a node or a binding hears of a node it listens to.
class IExpressionListener {
public:
    virtual void OnExpressionMarkCachedValueInvalid() = 0;
    virtual void OnExpressionMarkCachedValueValid() = 0;
    virtual void OnExpressionValueChanged(ExpressionNode* input) = 0;

protected:
    ~IExpressionListener() = default;
};

class ExpressionNode : public IExpressionListener {
public:
    ExpressionNode(const ExpressionNode&) = delete;
    ExpressionNode& operator=(const ExpressionNode&) = delete;

    void OnExpressionMarkCachedValueInvalid() override {}
    void OnExpressionMarkCachedValueValid() override {}
    void OnExpressionValueChanged(ExpressionNode*) override {}
    virtual ~ExpressionNode();

    // The current value (a computed node brings its cache up to date first).
    virtual const ExpressionValue& GetValue() { return GetCachedValue(); }
    // The value as it stands, without recomputing (for traces).
    virtual const ExpressionValue& GetCachedValue() const = 0;
    bool IsNaN() { return GetValue().IsNaN(); }
    const char16_t* GetString() { return GetValue().GetText(); }
    int32_t GetNumber() { return GetValue().GetNumber(); }
    bool GetBoolean() { return GetValue().GetBoolean(); }
    ExpressionValueType GetType() { return GetValue().GetType(); }
    bool IsDefined() { return GetType() != ExpressionValueType::Undefined; }

    // A complete expression that parses back, in the same context, to this very node.
    // Written on demand: keeping it in every node would make long chains quadratic in memory.
    virtual bool AppendExpressionText(SuiString& text) const = 0;
    SuiString GetExpressionText() const;
    virtual bool DependsOnProperty(const char16_t*) const { return false; }
    // A node that never changes keeps no listeners.
    virtual bool AddListener(IExpressionListener*) { return false; }
    virtual bool RemoveListener(IExpressionListener*) { return false; }

    void AddRef() { ++references_; }
    void Release();
    // 0 for literals and properties, one more than the deepest operand for the others.
    int GetDepth() const { return depth_; }

protected:
    // `counted`: whether the node takes part in the live-node count (the two boolean literals,
    // which live as long as the process, do not).
    explicit ExpressionNode(bool counted = true);
    int depth_ = 0;

private:
    int32_t references_ = 1;
    bool counted_;
};

// A counted reference: taking a node adds a reference, letting go releases one.
class ExpressionNodePtr {
public:
    ExpressionNodePtr() = default;
    ExpressionNodePtr(ExpressionNode* node) : node_(node) {
        if (node_) node_->AddRef();
    }
    ExpressionNodePtr(const ExpressionNodePtr& other) : ExpressionNodePtr(other.node_) {}
    ExpressionNodePtr(ExpressionNodePtr&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
    ExpressionNodePtr& operator=(ExpressionNodePtr other) noexcept {
        std::swap(node_, other.node_);
        return *this;
    }
    ~ExpressionNodePtr() { Reset(); }
    // Takes over a reference that the caller already holds (a creator's).
    static ExpressionNodePtr Adopt(ExpressionNode* node) {
        ExpressionNodePtr ptr;
        ptr.node_ = node;
        return ptr;
    }
    void Reset() {
        if (ExpressionNode* node = std::exchange(node_, nullptr)) node->Release();
    }
    ExpressionNode* get() const { return node_; }
    ExpressionNode* operator->() const { return node_; }
    ExpressionNode& operator*() const { return *node_; }
    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const ExpressionNodePtr& other) const { return node_ == other.node_; }
    bool operator!=(const ExpressionNodePtr& other) const { return node_ != other.node_; }

private:
    ExpressionNode* node_ = nullptr;
};

// A node whose value can change: it keeps its listeners (each holds a reference to the node).
class MutableExpressionNode : public ExpressionNode {
public:
    bool AddListener(IExpressionListener* listener) override;
    bool RemoveListener(IExpressionListener* listener) override;
    // Runs the three passes over the listeners; called by whatever changed this node's value.
    // Called during another propagation, it runs once that one has ended.
    void PropagateChange();
    int GetListenerCount() const { return static_cast<int>(liveListeners_); }

protected:
    using ExpressionNode::ExpressionNode;
    ~MutableExpressionNode() override;
    // Calls `call` on each listener registered when the pass began and still registered.
    template <class Call>
    void ForEachListener(Call call);

private:
    void RunPasses();
    // The listener's slot in listeners_, or kNoSlot.
    static constexpr size_t kNoSlot = static_cast<size_t>(-1);
    size_t FindListener(IExpressionListener* listener) const;
    void CompactListeners();

    // In the order they came; a listener that went leaves a null slot until the list is compacted,
    // so that many listeners (every binding to one global property) come and go in constant time.
    std::vector<IExpressionListener*> listeners_;
    size_t liveListeners_ = 0;
    // The slots of the listeners, kept once the list is long enough for a search to cost.
    PointerSlotTable listenerSlots_;
    uint32_t listenerChanges_ = 0;
};

// A node computed from other nodes, with its cached value and its place in a propagation.
class ComputedExpressionNode : public MutableExpressionNode {
public:
    enum State : int32_t { Valid = 0, Invalid = 1, Unchanged = 2, ChangedPending = 3, ChangedNotified = 4 };

    void OnExpressionMarkCachedValueInvalid() override;
    void OnExpressionMarkCachedValueValid() override;
    void OnExpressionValueChanged(ExpressionNode* input) override;
    const ExpressionValue& GetValue() override;
    const ExpressionValue& GetCachedValue() const override { return value_; }
    // Computes the value into the cache; answers whether it changed.
    virtual bool Recompute() = 0;
    State GetState() const { return state_; }

protected:
    using MutableExpressionNode::MutableExpressionNode;
    void EnsureValid();
    void NotifyListenersOfChange();
    // Listens to each operand; the node's depth becomes one more than the deepest.
    void ListenTo(const ExpressionNodePtr* operands, size_t count);
    void StopListeningTo(const ExpressionNodePtr* operands, size_t count);
    template <class Operands>
    void ListenTo(const Operands& operands) { ListenTo(operands.data(), operands.size()); }
    template <class Operands>
    void StopListeningTo(const Operands& operands) { StopListeningTo(operands.data(), operands.size()); }

    ExpressionValue value_;
    State state_ = Valid;
};

class StringLiteral : public ExpressionNode {
public:
    explicit StringLiteral(const SuiString& text);
    ~StringLiteral() override;
    const ExpressionValue& GetCachedValue() const override { return value_; }
    bool AppendExpressionText(SuiString& text) const override;

private:
    ExpressionValue value_;
};

class NumberLiteral : public ExpressionNode {
public:
    explicit NumberLiteral(int32_t number);
    ~NumberLiteral() override;
    const ExpressionValue& GetCachedValue() const override { return value_; }
    bool AppendExpressionText(SuiString& text) const override;

private:
    ExpressionValue value_;
};

class BooleanLiteral : public ExpressionNode {
public:
    explicit BooleanLiteral(bool value);
    const ExpressionValue& GetCachedValue() const override { return value_; }
    bool AppendExpressionText(SuiString& text) const override;

private:
    ExpressionValue value_;
};
class BooleanTrueLiteral : public BooleanLiteral {
public:
    BooleanTrueLiteral() : BooleanLiteral(true) {}
};
class BooleanFalseLiteral : public BooleanLiteral {
public:
    BooleanFalseLiteral() : BooleanLiteral(false) {}
};

enum class UnaryOperator : int32_t { Not = 0, Negate = 1 };
enum class BinaryOperator : int32_t {
    Add = 0, Subtract, Multiply, Divide, Modulo, Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, And, Or,
};
const char16_t* BinaryOperatorText(BinaryOperator op);

class UnaryOperatorExpression : public ComputedExpressionNode {
public:
    UnaryOperatorExpression(UnaryOperator op, ExpressionNode* operand);
    ~UnaryOperatorExpression() override;
    bool Recompute() override;
    bool AppendExpressionText(SuiString& text) const override;
    bool DependsOnProperty(const char16_t* name) const override;

private:
    UnaryOperator op_;
    std::array<ExpressionNodePtr, 1> operands_;
};

class BinaryOperatorExpression : public ComputedExpressionNode {
public:
    BinaryOperatorExpression(BinaryOperator op, ExpressionNode* left, ExpressionNode* right);
    ~BinaryOperatorExpression() override;
    bool Recompute() override;
    bool AppendExpressionText(SuiString& text) const override;
    bool DependsOnProperty(const char16_t* name) const override;

private:
    BinaryOperator op_;
    std::array<ExpressionNodePtr, 2> operands_;
};

class QuestionMarkOperator : public ComputedExpressionNode {
public:
    QuestionMarkOperator(ExpressionNode* condition, ExpressionNode* whenTrue, ExpressionNode* whenFalse);
    ~QuestionMarkOperator() override;
    bool Recompute() override;
    bool AppendExpressionText(SuiString& text) const override;
    bool DependsOnProperty(const char16_t* name) const override;

private:
    std::array<ExpressionNodePtr, 3> operands_;
};

// ---- Creators: a live node of the kind with the same operator and the very same operands (the
// same text, the same number) is handed back with an added reference. Null without memory. ----
ExpressionNodePtr CreateStringLiteral(const char16_t* text, int count = -1);
ExpressionNodePtr CreateNumberLiteral(int32_t number);
ExpressionNodePtr GetBooleanTrueLiteral();
ExpressionNodePtr GetBooleanFalseLiteral();
ExpressionNodePtr CreateUnaryOperatorExpression(UnaryOperator op, ExpressionNode* operand);
ExpressionNodePtr CreateBinaryOperatorExpression(BinaryOperator op, ExpressionNode* left, ExpressionNode* right);
ExpressionNodePtr CreateQuestionMarkOperator(ExpressionNode* condition, ExpressionNode* whenTrue, ExpressionNode* whenFalse);

// A string in double quotes, with every backslash and double quote preceded by a backslash.
bool QuoteExpressionString(const char16_t* text, int count, SuiString& quoted);

// ---- Tracing (to the platform's trace, SuiTraceText), and the live-node count ----
bool IsExpressionTraceEnabled();
void SetExpressionTraceEnabled(bool enabled);
int GetExpressionNodeCount();
// "[Expression 0x…; text] - message" (with the node's value as a third field when asked), one tab
// per nesting level in front. Nothing while tracing is off.
void TraceExpression(const ExpressionNode* node, const char16_t* message, bool withValue = false);
// Raises the trace nesting depth for its lifetime.
class ExpressionTraceIndent {
public:
    ExpressionTraceIndent();
    ~ExpressionTraceIndent();
    ExpressionTraceIndent(const ExpressionTraceIndent&) = delete;
    ExpressionTraceIndent& operator=(const ExpressionTraceIndent&) = delete;
};
// The value shown in a trace: strings quoted.
bool AppendTraceValue(const ExpressionNode* node, SuiString& text);

// The deepest tree a parse may build (and the deepest nesting it accepts).
constexpr int kMaxExpressionDepth = 256;
