// The recursive-descent parser of the expression language.
#include "sui/core/ExpressionParser.h"

#include <algorithm>
#include <vector>

#include "sui/core/ExpressionFunctions.h"
#include "sui/core/ExpressionTokenizer.h"
#include "sui/core/SuiText.h"

namespace {

using K = ExpressionTokenKind;

// Binding level of a two-operand operator token, -1 for any other token.
int OperatorLevel(K kind) {
    // A higher level binds tighter: "a or b and c" groups as a or (b and c), and "1 + 2 * 3" as 1
    // + (2 * 3). Every non-operator token gets -1, which is below any minimum Chain asks for, so
    // the loop stops there.
    switch (kind) {
    case K::Or: return 0;
    case K::And: return 1;
    case K::Equal:
    case K::NotEqual: return 2;
    case K::Less:
    case K::LessOrEqual:
    case K::Greater:
    case K::GreaterOrEqual: return 3;
    case K::Plus:
    case K::Minus: return 4;
    case K::Multiply:
    case K::Divide:
    case K::Modulo: return 5;
    default: return -1;
    }
}

// Called only with tokens that OperatorLevel gave a level. K::Or reaches the default.
BinaryOperator OperatorOf(K kind) {
    switch (kind) {
    case K::Plus: return BinaryOperator::Add;
    case K::Minus: return BinaryOperator::Subtract;
    case K::Multiply: return BinaryOperator::Multiply;
    case K::Divide: return BinaryOperator::Divide;
    case K::Modulo: return BinaryOperator::Modulo;
    case K::Equal: return BinaryOperator::Equal;
    case K::NotEqual: return BinaryOperator::NotEqual;
    case K::Less: return BinaryOperator::Less;
    case K::LessOrEqual: return BinaryOperator::LessOrEqual;
    case K::Greater: return BinaryOperator::Greater;
    case K::GreaterOrEqual: return BinaryOperator::GreaterOrEqual;
    case K::And: return BinaryOperator::And;
    default: return BinaryOperator::Or;
    }
}

// One parser serves one parse. Each rule starts with its first token current and returns with the
// first token after it current. A rule that fails returns null, and every caller returns null in
// turn.
class Parser {
public:
    Parser(const char16_t* text, int length, IExpressionContext* context, int maxNesting)
        : tokens_(text, length), context_(context), maxNesting_(maxNesting) {}

    ExpressionNodePtr Parse() {
        if (!Advance()) return {};
        // Advance has made the first token current, so an input of nothing but its end is refused
        // here.
        if (tokens_.GetKind() == K::End) return Fail(u"Empty expression.");
        ExpressionNodePtr tree = Expression();
        if (!tree) return {};
        // The whole input must be used: "1 2" parses 1 and then fails here.
        if (tokens_.GetKind() != K::End) return Fail(u"Extra token after expression.");
        return tree;
    }

    const SuiString& GetError() const { return error_; }

private:
    // Counts one level of nested parsing for its lifetime.
    struct Nest {
        // Counts one level for the lifetime of the Nest and gives it back on every return path,
        // failed ones included.
        explicit Nest(Parser& parser) : parser_(parser) { ++parser_.nesting_; }
        ~Nest() { --parser_.nesting_; }
        Parser& parser_;
    };

    ExpressionNodePtr Fail(const char16_t* message) {
        // Only the first message is kept. As a failure unwinds, outer rules may call Fail again,
        // and that must not overwrite the cause.
        if (!failed_) {
            failed_ = true;
            error_.Assign(message);
        }
        return {};
    }
    ExpressionNodePtr FailWithName(const char16_t* format, const SuiString& name) {
        if (!failed_) {
            failed_ = true;
            // If the name cannot be formatted into the message, the error says there is no memory
            // instead.
            if (!error_.Format(format, name)) error_.Assign(u"Out of memory.");
        }
        return {};
    }
    bool Advance() {
        // Only an error token stops the parse, and it is reported with the tokenizer's own
        // message.
        if (tokens_.Next() != K::Error) return true;
        Fail(tokens_.GetError());
        return false;
    }
    // nesting_ starts at -1, so the outermost Expression is level 0. With a limit of 256, the
    // 257th nested level fails.
    bool TooDeep() { return nesting_ > maxNesting_; }
    // A made node: null means no memory; a tree too deep is refused.
    ExpressionNodePtr Made(ExpressionNodePtr node) {
        // The creators return null only when memory runs out, because the parser never passes them
        // null operands.
        if (!node) return Fail(u"Out of memory.");
        if (node->GetDepth() > kMaxExpressionDepth) return Fail(u"Expression is nested too deeply.");
        return node;
    }
    static bool WouldBeTooDeep(std::initializer_list<ExpressionNode*> operands) {
        // Checked before a node is created, so a too-deep node is never made or shared. Operands
        // of depth 256 would give 257, which is refused.
        int depth = 0;
        for (ExpressionNode* operand : operands) depth = std::max(depth, operand->GetDepth());
        return depth + 1 > kMaxExpressionDepth;
    }

    // expression: chain ["?" expression ":" expression]
    ExpressionNodePtr Expression() {
        Nest nest(*this);
        if (TooDeep()) return Fail(u"Expression is nested too deeply.");
        // A chain that is not followed by "?" is the whole expression.
        ExpressionNodePtr condition = Chain(0);
        if (!condition || tokens_.GetKind() != K::Question) return condition;
        if (!Advance()) return {};
        // Both branches are whole Expressions. So "a ? b : c ? d : e" groups as a ? b : (c ? d :
        // e), and a conditional inside the true branch needs no parentheses.
        ExpressionNodePtr whenTrue = Expression();
        if (!whenTrue) return {};
        if (tokens_.GetKind() != K::Colon) return Fail(u"Expected ':'.");
        if (!Advance()) return {};
        ExpressionNodePtr whenFalse = Expression();
        if (!whenFalse) return {};
        if (WouldBeTooDeep({condition.get(), whenTrue.get(), whenFalse.get()}))
            return Fail(u"Expression is nested too deeply.");
        return Made(CreateQuestionMarkOperator(condition.get(), whenTrue.get(), whenFalse.get()));
    }

    // chain(p): unary {operator of level >= p, chain(level + 1)}
    ExpressionNodePtr Chain(int minimum) {
        // Each right operand is read by Chain(level + 1), which makes operators left-associative.
        // For "1 - 2 - 3", Chain(0) reads 1, then sees "-" (level 4). Chain(5) reads 2 and stops
        // at the second "-" because 4 < 5. left becomes (1 - 2), and the loop then adds "- 3".
        ExpressionNodePtr left = Unary();
        while (left) {
            K kind = tokens_.GetKind();
            int level = OperatorLevel(kind);
            if (level < minimum) break;
            if (!Advance()) return {};
            ExpressionNodePtr right = Chain(level + 1);
            if (!right) return {};
            if (WouldBeTooDeep({left.get(), right.get()})) return Fail(u"Expression is nested too deeply.");
            // Assigning the result releases the previous left. A shared node that is still
            // referenced elsewhere lives on.
            left = Made(CreateBinaryOperatorExpression(OperatorOf(kind), left.get(), right.get()));
        }
        return left;
    }

    // unary: ("!" | "-") unary | postfix
    ExpressionNodePtr Unary() {
        K kind = tokens_.GetKind();
        // A minus at an operand position is always the prefix operator. A binary minus is only
        // ever seen by Chain after an operand.
        if (kind != K::Not && kind != K::Minus) return Postfix();
        // Each prefix operator counts as a nesting level, so a long run like "!!!!…" meets the
        // nesting limit rather than recursing without end.
        Nest nest(*this);
        if (TooDeep()) return Fail(u"Expression is nested too deeply.");
        if (!Advance()) return {};
        ExpressionNodePtr operand = Unary();
        if (!operand) return {};
        if (WouldBeTooDeep({operand.get()})) return Fail(u"Expression is nested too deeply.");
        return Made(CreateUnaryOperatorExpression(kind == K::Not ? UnaryOperator::Not : UnaryOperator::Negate, operand.get()));
    }

    // postfix: primary {"." FunctionName arguments}
    ExpressionNodePtr Postfix() {
        ExpressionNodePtr node = Primary();
        // "x.F(y)" is read as F(x, y), and calls chain left to right: "x.F().G()" is G(F(x)).
        while (node && tokens_.GetKind() == K::Dot) {
            if (!Advance()) return {};
            if (tokens_.GetKind() != K::FunctionName) return Fail(u"Expected function call.");
            node = Call(node);
        }
        return node;
    }

    ExpressionNodePtr Primary() {
        switch (tokens_.GetKind()) {
        case K::String: {
            // The token's length is passed, so the string literal keeps any character after an
            // embedded zero.
            ExpressionNodePtr node = Made(CreateStringLiteral(tokens_.GetText().c_str(), tokens_.GetText().GetLength()));
            return node && Advance() ? node : ExpressionNodePtr();
        }
        case K::Number: {
            ExpressionNodePtr node = Made(CreateNumberLiteral(tokens_.GetNumber()));
            return node && Advance() ? node : ExpressionNodePtr();
        }
        case K::True:
        case K::False: {
            // The two boolean literals cannot fail for lack of memory, so they skip Made.
            ExpressionNodePtr node = tokens_.GetKind() == K::True ? GetBooleanTrueLiteral() : GetBooleanFalseLiteral();
            return Advance() ? node : ExpressionNodePtr();
        }
        case K::Identifier: {
            // A name is looked up only in the context. A name the context does not know, or no
            // context at all, fails with the name in the message.
            ExpressionNodePtr node = context_ ? context_->GetPropertyNode(tokens_.GetText().c_str()) : ExpressionNodePtr();
            if (!node) return FailWithName(u"Property '%1' does not exist.", tokens_.GetText());
            return Advance() ? node : ExpressionNodePtr();
        }
        case K::OpenParen: {
            if (!Advance()) return {};
            ExpressionNodePtr inner = Expression();
            if (!inner) return {};
            if (tokens_.GetKind() != K::CloseParen) return Fail(u"Missing ')'.");
            // Parentheses make no node: "(a)" gives the very node that "a" does.
            return Advance() ? inner : ExpressionNodePtr();
        }
        case K::FunctionName: return Call({});
        default: return Fail(u"Unexpected token.");
        }
    }

    // FunctionName arguments, with the receiver (when given) as the first argument.
    ExpressionNodePtr Call(const ExpressionNodePtr& receiver) {
        // The name is looked up first, so an unknown function fails before its arguments are read.
        int index = LookupExpressionFunction(tokens_.GetText().c_str());
        if (index < 0) return FailWithName(u"Call to unknown function '%1'.", tokens_.GetText());
        Nest nest(*this);
        if (TooDeep()) return Fail(u"Expression is nested too deeply.");
        std::vector<ExpressionNodePtr> arguments;
        std::vector<ExpressionNode*> raw;
        // push_back can throw std::bad_alloc. It is caught below and turned into the out-of-memory
        // message.
        try {
            if (receiver) arguments.push_back(receiver);
            if (!Advance()) return {};  // the name; now "("
            if (!Advance()) return {};
            if (tokens_.GetKind() == K::CloseParen) {
                if (!Advance()) return {};
            } else {
                for (;;) {
                    ExpressionNodePtr argument = Expression();
                    if (!argument) return {};
                    arguments.push_back(argument);
                    if (tokens_.GetKind() == K::CloseParen) {
                        if (!Advance()) return {};
                        break;
                    }
                    if (tokens_.GetKind() != K::Comma) return Fail(u"Expected ',' between function call arguments.");
                    if (!Advance()) return {};
                }
            }
            const ExpressionFunctionInfo& info = GetExpressionFunctionInfo(index);
            auto count = static_cast<int64_t>(arguments.size());
            // The count includes the receiver, so "x.F(y)" passes two arguments.
            if (count < info.minArguments || count > info.maxArguments)
                return Fail(u"Incorrect number of arguments to function call.");
            int depth = 0;
            for (const ExpressionNodePtr& argument : arguments) {
                raw.push_back(argument.get());
                depth = std::max(depth, argument->GetDepth());
            }
            if (depth + 1 > kMaxExpressionDepth) return Fail(u"Expression is nested too deeply.");
        } catch (const std::bad_alloc&) {
            return Fail(u"Out of memory.");
        }
        // raw holds plain pointers, while arguments keeps their references alive until the call
        // node has been created.
        return Made(CreateFunctionCallExpression(index, raw.data(), static_cast<int>(raw.size())));
    }

    ExpressionTokenizer tokens_;
    IExpressionContext* context_;
    int maxNesting_;
    int nesting_ = -1;  // the outermost expression is no nesting
    bool failed_ = false;
    SuiString error_;
};

// A whole terminated text that is one property name (the commonest binding, "~Busy"): its node
// straight from the context, without tokens or a tree. Null for any other text, a keyword, or a
// name the context does not know, which the parser then reads and reports as always.
ExpressionNodePtr BarePropertyNode(const char16_t* text, int length, IExpressionContext* context) {
    // A bare name is an ASCII letter or underscore, then letters, digits or underscores. Any other
    // character leaves the text to the full parser.
    auto wordStart = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    if (!context || length <= 0 || !wordStart(text[0])) return {};
    int end = 1;
    while (end < length && (wordStart(text[end]) || (text[end] >= u'0' && text[end] <= u'9'))) ++end;
    if (end != length) return {};
    // These words are literals or operators, not property names, so they go to the full parser.
    static const char16_t* const kKeywords[] = {u"true", u"false", u"and", u"or", u"MaxInt", u"MinInt"};
    for (const char16_t* keyword : kKeywords)
        if (StringsEqual(text, keyword)) return {};
    // Null when the context does not know the name; the parser then reads the text again and
    // reports it.
    return context->GetPropertyNode(text);
}

ExpressionNodePtr Run(const char16_t* text, int length, IExpressionContext* context, SuiString* error, int maxNesting) {
    // With no context given, names are looked up in the global object.
    if (!context) context = GetSuiGlobalObject();
    Parser parser(text, length, context, maxNesting);
    ExpressionNodePtr tree = parser.Parse();
    // On success the error is cleared; on failure it gets the parser's first message.
    if (error) error->Assign(tree ? SuiString() : parser.GetError());
    return tree;
}

}  // namespace

ExpressionNodePtr ParseExpression(const char16_t* text, int length, IExpressionContext* context, SuiString* error) {
    if (error) error->Empty();
    if (!text) length = 0;
    const bool terminated = length < 0;
    // The length is measured to at most one past the limit, so an overlong text is found without
    // reading all of it.
    if (terminated) length = TextLengthBounded(text, kMaxExpressionLength + 1);
    if (length > kMaxExpressionLength) {
        if (error) error->Assign(u"Expression is too long.");
        return {};
    }
    // The shortcut is taken only for terminated text, because StringsEqual and GetPropertyNode
    // take the text without a length and read to its terminating zero.
    if (terminated)
        if (ExpressionNodePtr node = BarePropertyNode(text, length, context ? context : GetSuiGlobalObject())) return node;
    return Run(text, length, context, error, kMaxExpressionDepth);
}

ExpressionNodePtr ParseExpression(const char16_t* text, IExpressionContext* context, SuiString* error) {
    return ParseExpression(text, -1, context, error);
}

ExpressionNodePtr ReparseExpression(const ExpressionNode* node, IExpressionContext* context, SuiString* error) {
    if (error) error->Empty();
    if (!node) return {};
    SuiString text;
    // The only failure of writing the text is a failed append, which is reported as no memory.
    if (!node->AppendExpressionText(text)) {
        if (error) error->Assign(u"Out of memory.");
        return {};
    }
    // The written form puts each operator in parentheses and each branch of a conditional in a
    // nested parse of its own: at most two levels for each level of the tree.
    return Run(text.c_str(), text.GetLength(), context, error, 2 * kMaxExpressionDepth + 2);
}

ExpressionNodePtr ParseExpressionLiteral(const char16_t* text, SuiString* error) {
    if (error) error->Empty();
    auto fail = [&](const char16_t* message) {
        if (error) error->Assign(message);
        return ExpressionNodePtr();
    };
    // Accepts exactly one literal, with an optional minus before a number, and never any operator
    // node.
    int length = text ? TextLengthBounded(text, kMaxExpressionLength + 1) : 0;
    if (length > kMaxExpressionLength) return fail(u"Expression is too long.");
    ExpressionTokenizer tokens(text, length);
    K kind = tokens.Next();
    if (kind == K::Error) return fail(tokens.GetError());
    if (kind == K::End) return fail(u"Empty literal.");
    ExpressionNodePtr literal;
    bool negate = false;
    if (kind == K::Minus) {
        negate = true;
        kind = tokens.Next();
        if (kind == K::Error) return fail(tokens.GetError());
    }
    if (kind == K::Number) {
        // The minus is applied in unsigned like Negate: "-5" gives 0u - 5, which is -5.
        literal = CreateNumberLiteral(negate ? static_cast<int32_t>(0u - static_cast<uint32_t>(tokens.GetNumber()))
                                             : tokens.GetNumber());
    } else if (!negate && kind == K::String) {
        literal = CreateStringLiteral(tokens.GetText().c_str(), tokens.GetText().GetLength());
    } else if (!negate && (kind == K::True || kind == K::False)) {
        literal = kind == K::True ? GetBooleanTrueLiteral() : GetBooleanFalseLiteral();
    } else {
        SuiString message;
        if (!message.Format(u"'%1' is not a string, number, or boolean literal.", text ? text : u"")) return fail(u"Out of memory.");
        if (error) message.TransferTo(*error);
        return {};
    }
    // A null literal here can only mean no memory.
    if (!literal) return fail(u"Out of memory.");
    kind = tokens.Next();
    if (kind == K::Error) return fail(tokens.GetError());
    // Only the end may follow the literal: "5 6" fails here.
    if (kind != K::End) return fail(u"Extra token after literal.");
    return literal;
}
