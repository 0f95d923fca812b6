#pragma once
// The tokens of the binding-expression language.
#include <cstdint>

#include "sui/core/SuiString.h"

enum class ExpressionTokenKind : int32_t {
    Error = 0, End, String, Number, Identifier, True, False, Not, Equal, NotEqual, Less, Greater, LessOrEqual,
    GreaterOrEqual, Plus, Minus, Multiply, Divide, Modulo, And, Or, OpenParen, CloseParen, Dot, Question, Colon,
    FunctionName, Comma,
};

class ExpressionTokenizer {
public:
    ExpressionTokenizer(const char16_t* text, int length) : text_(text ? text : u""), length_(text ? length : 0) {}

    // Reads the next token; an Error token leaves its message in GetError.
    ExpressionTokenKind Next();
    ExpressionTokenKind GetKind() const { return kind_; }
    // The word of an identifier or function name, the value of a string literal.
    const SuiString& GetText() const { return word_; }
    int32_t GetNumber() const { return number_; }
    const char16_t* GetError() const { return error_; }

private:
    ExpressionTokenKind Fail(const char16_t* message);
    ExpressionTokenKind ReadString(char16_t quote);
    ExpressionTokenKind ReadNumber();
    ExpressionTokenKind ReadWord();
    char16_t At(int i) const { return i < length_ ? text_[i] : 0; }

    const char16_t* text_;
    int length_;
    int position_ = 0;
    ExpressionTokenKind kind_ = ExpressionTokenKind::Error;
    SuiString word_;
    int32_t number_ = 0;
    const char16_t* error_ = nullptr;
};
