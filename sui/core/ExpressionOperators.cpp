// Literals and operator nodes, their shared-node registries and what they compute.
#include <compare>
#include <cstdint>
#include <string>

#include "sui/core/ExpressionNodes.h"
#include "sui/core/ExpressionRegistry.h"
#include "sui/core/SuiText.h"

namespace {

// Sharing compares operands by node identity rather than by structure, which is enough because
// operands come from the same creators and are shared themselves. The defaulted three-way
// comparison orders keys member by member.
struct StringKey {
    std::u16string text;
    auto operator<=>(const StringKey&) const = default;
};
struct NumberKey {
    int32_t number;
    auto operator<=>(const NumberKey&) const = default;
};
struct UnaryKey {
    UnaryOperator op;
    ExpressionNode* operand;
    auto operator<=>(const UnaryKey&) const = default;
};
struct BinaryKey {
    BinaryOperator op;
    ExpressionNode* left;
    ExpressionNode* right;
    auto operator<=>(const BinaryKey&) const = default;
};
struct QuestionKey {
    ExpressionNode* condition;
    ExpressionNode* whenTrue;
    ExpressionNode* whenFalse;
    auto operator<=>(const QuestionKey&) const = default;
};

// Builds the key from the value's text and length, so text past an embedded zero counts. It must
// equal the key CreateStringLiteral built for this text, or the destructor's Leave would not find
// the entry it made.
StringKey KeyOf(const ExpressionValue& value) {
    return {std::u16string(value.GetText(), static_cast<size_t>(value.GetTextLength()))};
}

// Arithmetic in unsigned 32 bits: it wraps like two's complement, and nothing overflows.
int32_t Wrap(uint32_t value) { return static_cast<int32_t>(value); }
// Wrap and U only reinterpret bits. Adding, subtracting and multiplying in uint32_t wraps modulo
// 2^32 with no undefined overflow, e.g. MaxInt + 1 gives MinInt.
uint32_t U(int32_t value) { return static_cast<uint32_t>(value); }

// Division truncating toward zero; MinInt / -1 is MinInt and MinInt % -1 is 0.
int32_t Divide(int32_t a, int32_t b) { return b == -1 ? Wrap(0u - U(a)) : a / b; }
// A divisor of -1 is handled apart because INT32_MIN / -1 and INT32_MIN % -1 overflow in int32_t.
// Divide negates in unsigned instead: 0u - 0x80000000 is 0x80000000, so the result is MinInt
// again. Remainder by -1 is always 0.
int32_t Remainder(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }

}  // namespace

// ---- Literals ---------------------------------------------------------------------------------

StringLiteral::StringLiteral(const SuiString& text) { value_.SetString(text.c_str(), text.GetLength()); }

// The key here must equal the one the creator registered: the value's text, rebuilt from the
// cached value.
StringLiteral::~StringLiteral() { ExpressionNodeRegistry<StringKey>::Leave(KeyOf(value_), this); }

bool StringLiteral::AppendExpressionText(SuiString& text) const {
    return QuoteExpressionString(value_.GetText(), value_.GetTextLength(), text);
}

NumberLiteral::NumberLiteral(int32_t number) { value_.SetNumber(number); }

// Leaves the registry under the same number the literal was created with.
NumberLiteral::~NumberLiteral() { ExpressionNodeRegistry<NumberKey>::Leave({value_.GetNumber()}, this); }

bool NumberLiteral::AppendExpressionText(SuiString& text) const {
    // Negative values come only from hexadecimal literals and MinInt; written so, they parse back
    // to this very literal (a "-" would parse as the minus operator, and -2147483648 not at all).
    int32_t n = value_.GetNumber();
    // MinInt gets its own name, because 2147483648 does not fit in int32_t and so could not be
    // read back.
    if (n == INT32_MIN) return text.Append(u"MinInt");
    // Any other negative is written as eight hexadecimal digits, e.g. -1 becomes 0xFFFFFFFF.
    if (n < 0) return text.AppendFormat(u"0x%1!08X!", static_cast<uint32_t>(n));
    return text.AppendFormat(u"%1!d!", n);
}

// Passes false so the two boolean literals stay out of the live-node count. Their text is whatever
// text the boolean value gives.
BooleanLiteral::BooleanLiteral(bool value) : ExpressionNode(false) { value_.SetBoolean(value); }

bool BooleanLiteral::AppendExpressionText(SuiString& text) const { return text.Append(value_.GetText()); }

ExpressionNodePtr CreateStringLiteral(const char16_t* text, int count) {
    // A null text is read as the empty string, and a negative count as a terminated text whose
    // length is measured.
    if (!text) text = u"";
    if (count < 0) count = TextLength(text);
    StringKey key;
    // Building the key can throw std::bad_alloc. It is turned into a null result here, which is
    // how creators report no memory.
    try {
        key.text.assign(text, static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        return {};
    }
    return ObtainSharedNode(key, [&]() -> ExpressionNode* {
        // If the copy comes out shorter than asked, the maker returns null. This counts as no
        // memory rather than producing a literal whose text differs from its key.
        SuiString copy(text, count);
        if (copy.GetLength() != count) return nullptr;
        return new (std::nothrow) StringLiteral(copy);
    });
}

ExpressionNodePtr CreateNumberLiteral(int32_t number) {
    return ObtainSharedNode(NumberKey{number}, [&]() -> ExpressionNode* { return new (std::nothrow) NumberLiteral(number); });
}

ExpressionNodePtr GetBooleanTrueLiteral() {
    // Created once on the first call and never deleted. The static pointer keeps the reference
    // count of 1 the node started with, so the count never falls to zero while callers' references
    // are balanced.
    static BooleanTrueLiteral* literal = new BooleanTrueLiteral();  // lives as long as the process
    // Each call adds a reference for the caller.
    return ExpressionNodePtr(literal);
}

ExpressionNodePtr GetBooleanFalseLiteral() {
    static BooleanFalseLiteral* literal = new BooleanFalseLiteral();
    return ExpressionNodePtr(literal);
}

// ---- Operators ----------------------------------------------------------------------------------

const char16_t* BinaryOperatorText(BinaryOperator op) {
    // The order must match BinaryOperator, from Add through Or: 13 entries. Any value outside the
    // table is written as "?".
    static const char16_t* const texts[] = {u"+", u"-", u"*", u"/", u"%", u"==", u"!=", u"<", u"<=", u">", u">=", u"and", u"or"};
    auto index = static_cast<uint32_t>(op);
    return index < std::size(texts) ? texts[index] : u"?";
}

namespace {

// Makes a computed node: traces its creation, computes its value once and listens to its operands.
template <class Node>
Node* Prepare(Node* node, const char16_t* created) {
    // Null from a failed nothrow new passes straight through, which the creator reports as no
    // memory.
    if (!node) return nullptr;
    TraceExpression(node, created);
    // Fills the cache once so the node has a value before anything reads it. The changed flag is
    // ignored, since no one listens yet.
    node->Recompute();
    return node;
}

// Used by DependsOnProperty. It is true as soon as one operand reports a dependency; operands are
// never null because the creators refuse null operands.
template <class Operands>
bool AnyDependsOn(const Operands& operands, const char16_t* name) {
    for (const ExpressionNodePtr& operand : operands)
        if (operand->DependsOnProperty(name)) return true;
    return false;
}

}  // namespace

UnaryOperatorExpression::UnaryOperatorExpression(UnaryOperator op, ExpressionNode* operand)
    : op_(op), operands_{ExpressionNodePtr(operand)} {
    // The operand reference is already held in operands_. ListenTo makes this node hear the
    // operand's changes and sets this node's depth.
    ListenTo(operands_);
}

UnaryOperatorExpression::~UnaryOperatorExpression() {
    TraceExpression(this, u"UnaryOperatorExpression destroyed.");
    // The key has to repeat the creator's key exactly: the operator and the raw operand pointer.
    ExpressionNodeRegistry<UnaryKey>::Leave({op_, operands_[0].get()}, this);
    StopListeningTo(operands_);
}

bool UnaryOperatorExpression::Recompute() {
    ExpressionNode* operand = operands_[0].get();
    // Not always yields a boolean: the negation of the operand's boolean reading, whatever its
    // type.
    if (op_ == UnaryOperator::Not) return value_.SetBoolean(!operand->GetBoolean());
    if (op_ == UnaryOperator::Negate) {
        // Negate keeps NaN as NaN. Otherwise it negates in unsigned, e.g. 5 becomes 0xFFFFFFFB,
        // which is -5, and MinInt stays MinInt.
        if (operand->IsNaN()) return value_.SetNaN();
        return value_.SetNumber(Wrap(0u - U(operand->GetNumber())));
    }
    // An operator value outside the enum yields Undefined.
    return value_.SetUndefined();
}

bool UnaryOperatorExpression::AppendExpressionText(SuiString& text) const {
    // No parentheses are written around a unary operator. A Negate of the literal 5 writes "-5",
    // which the parser reads back as the minus operator on 5, the same shared node.
    return text.Append(op_ == UnaryOperator::Not ? u"!" : u"-") && operands_[0]->AppendExpressionText(text);
}

bool UnaryOperatorExpression::DependsOnProperty(const char16_t* name) const { return AnyDependsOn(operands_, name); }

BinaryOperatorExpression::BinaryOperatorExpression(BinaryOperator op, ExpressionNode* left, ExpressionNode* right)
    : op_(op), operands_{ExpressionNodePtr(left), ExpressionNodePtr(right)} {
    ListenTo(operands_);
}

BinaryOperatorExpression::~BinaryOperatorExpression() {
    TraceExpression(this, u"BinaryOperatorExpression destroyed.");
    ExpressionNodeRegistry<BinaryKey>::Leave({op_, operands_[0].get(), operands_[1].get()}, this);
    StopListeningTo(operands_);
}

bool BinaryOperatorExpression::Recompute() {
    ExpressionNode* left = operands_[0].get();
    ExpressionNode* right = operands_[1].get();
    switch (op_) {
    case BinaryOperator::Add:
    case BinaryOperator::Subtract:
    case BinaryOperator::Multiply:
    case BinaryOperator::Divide:
    case BinaryOperator::Modulo: {
        // In arithmetic, a NaN in either operand makes the result NaN before any number is read.
        if (left->IsNaN() || right->IsNaN()) return value_.SetNaN();
        uint32_t a = U(left->GetNumber()), b = U(right->GetNumber());
        switch (op_) {
        case BinaryOperator::Add: return value_.SetNumber(Wrap(a + b));
        case BinaryOperator::Subtract: return value_.SetNumber(Wrap(a - b));
        case BinaryOperator::Multiply: return value_.SetNumber(Wrap(a * b));
        default: break;
        }
        // Division and remainder by zero give NaN. Otherwise they truncate toward zero like C++,
        // e.g. 7 / -2 is -3 and 7 % -2 is 1.
        if (b == 0) return value_.SetNaN();
        return value_.SetNumber(op_ == BinaryOperator::Divide ? Divide(Wrap(a), Wrap(b)) : Remainder(Wrap(a), Wrap(b)));
    }
    case BinaryOperator::Equal: return value_.SetBoolean(ExpressionValuesEqual(left->GetValue(), right->GetValue()));
    case BinaryOperator::NotEqual: return value_.SetBoolean(!ExpressionValuesEqual(left->GetValue(), right->GetValue()));
    case BinaryOperator::Less:
        return value_.SetBoolean(CompareExpressionValues(left->GetValue(), right->GetValue()) == ExpressionOrder::Less);
    case BinaryOperator::Greater:
        // Greater and LessOrEqual swap the operands, so only the Less and NotLess answers of one
        // comparison are ever tested. a > b is asked as b < a.
        return value_.SetBoolean(CompareExpressionValues(right->GetValue(), left->GetValue()) == ExpressionOrder::Less);
    case BinaryOperator::LessOrEqual:
        return value_.SetBoolean(CompareExpressionValues(right->GetValue(), left->GetValue()) == ExpressionOrder::NotLess);
    case BinaryOperator::GreaterOrEqual:
        return value_.SetBoolean(CompareExpressionValues(left->GetValue(), right->GetValue()) == ExpressionOrder::NotLess);
    // And and Or yield one operand's whole value, not a boolean. And takes the left value when the
    // left reads false and the right value otherwise; Or takes the left value when it reads true.
    // Only the chosen operand's value is read, though both stay listened to.
    case BinaryOperator::And: return value_.CopyFrom(&(left->GetBoolean() ? right : left)->GetValue());
    case BinaryOperator::Or: return value_.CopyFrom(&(left->GetBoolean() ? left : right)->GetValue());
    }
    return value_.SetUndefined();
}

bool BinaryOperatorExpression::AppendExpressionText(SuiString& text) const {
    // Each binary operator is written fully parenthesized, e.g. Add of 1 and 2 gives "(1 + 2)".
    // The chain of && stops at the first failed append and answers false.
    return text.Append(u"(") && operands_[0]->AppendExpressionText(text) && text.Append(u" ") &&
           text.Append(BinaryOperatorText(op_)) && text.Append(u" ") && operands_[1]->AppendExpressionText(text) &&
           text.Append(u")");
}

bool BinaryOperatorExpression::DependsOnProperty(const char16_t* name) const { return AnyDependsOn(operands_, name); }

QuestionMarkOperator::QuestionMarkOperator(ExpressionNode* condition, ExpressionNode* whenTrue, ExpressionNode* whenFalse)
    : operands_{ExpressionNodePtr(condition), ExpressionNodePtr(whenTrue), ExpressionNodePtr(whenFalse)} {
    ListenTo(operands_);
}

QuestionMarkOperator::~QuestionMarkOperator() {
    TraceExpression(this, u"QuestionMarkOperator destroyed.");
    ExpressionNodeRegistry<QuestionKey>::Leave({operands_[0].get(), operands_[1].get(), operands_[2].get()}, this);
    StopListeningTo(operands_);
}

bool QuestionMarkOperator::Recompute() {
    // Reads the condition, then the value of only the chosen branch, and copies that value
    // whatever its type.
    ExpressionNode* chosen = operands_[0]->GetBoolean() ? operands_[1].get() : operands_[2].get();
    return value_.CopyFrom(&chosen->GetValue());
}

bool QuestionMarkOperator::AppendExpressionText(SuiString& text) const {
    // Written as "(c ? t : f)", so the whole conditional stays one operand when nested in another
    // operator.
    return text.Append(u"(") && operands_[0]->AppendExpressionText(text) && text.Append(u" ? ") &&
           operands_[1]->AppendExpressionText(text) && text.Append(u" : ") && operands_[2]->AppendExpressionText(text) &&
           text.Append(u")");
}

bool QuestionMarkOperator::DependsOnProperty(const char16_t* name) const { return AnyDependsOn(operands_, name); }

ExpressionNodePtr CreateUnaryOperatorExpression(UnaryOperator op, ExpressionNode* operand) {
    // A null operand gives a null result before any key is built, so every node keeps non-null
    // operands.
    if (!operand) return {};
    return ObtainSharedNode(UnaryKey{op, operand}, [&]() -> ExpressionNode* {
        return Prepare(new (std::nothrow) UnaryOperatorExpression(op, operand), u"UnaryOperatorExpression created.");
    });
}

ExpressionNodePtr CreateBinaryOperatorExpression(BinaryOperator op, ExpressionNode* left, ExpressionNode* right) {
    if (!left || !right) return {};
    // The key holds the raw operand pointers in order. "a - b" and "b - a" are different nodes, as
    // are the same operands under two operators.
    return ObtainSharedNode(BinaryKey{op, left, right}, [&]() -> ExpressionNode* {
        return Prepare(new (std::nothrow) BinaryOperatorExpression(op, left, right), u"BinaryOperatorExpression created.");
    });
}

ExpressionNodePtr CreateQuestionMarkOperator(ExpressionNode* condition, ExpressionNode* whenTrue, ExpressionNode* whenFalse) {
    if (!condition || !whenTrue || !whenFalse) return {};
    return ObtainSharedNode(QuestionKey{condition, whenTrue, whenFalse}, [&]() -> ExpressionNode* {
        return Prepare(new (std::nothrow) QuestionMarkOperator(condition, whenTrue, whenFalse),
                       u"QuestionMarkOperator created.");
    });
}
