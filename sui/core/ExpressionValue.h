#pragma once
// The value of the binding-expression language: undefined, a string, a boolean or a number (a
// number may be not-a-number). Every value offers a text, a number and a boolean view, and says
// whether it has a number view at all (isNaN); operators read the views, never the type alone.
#include <cstdint>

#include "sui/core/SuiString.h"

enum class ExpressionValueType : int32_t {
    Undefined = 0,
    String = 1,
    Boolean = 2,
    Number = 4,
};

class ExpressionValue {
public:
    ExpressionValue() = default;

    ExpressionValueType GetType() const { return type_; }
    // The text view: the string, the decimal form of a number, "true"/"false", "undefined", "NaN".
    const char16_t* GetText() const;
    int GetTextLength() const;
    int32_t GetNumber() const { return number_; }
    bool GetBoolean() const { return boolean_; }
    bool IsNaN() const { return isNaN_; }
    bool IsDefined() const { return type_ != ExpressionValueType::Undefined; }

    // Each answers whether the value changed.
    bool SetUndefined();
    bool SetNaN();
    bool SetString(const char16_t* text, int count = -1);
    bool SetNumber(int32_t number);
    bool SetBoolean(bool boolean);
    // False for null, or when type, text view, number, boolean and isNaN all equal the stored ones.
    bool CopyFrom(const ExpressionValue* other);

private:
    ExpressionValueType type_ = ExpressionValueType::Undefined;
    SuiString text_;
    int32_t number_ = 0;
    bool boolean_ = false;
    bool isNaN_ = true;
};

// The integer syntax of number literals and of the number view of strings, on the whole text:
// "0x" with 1 to 8 hexadecimal digits (the 32-bit pattern), or an optional "-" and decimal digits
// within the 32-bit range. No white space, no "+".
bool ParseExpressionInteger(const char16_t* text, int count, int32_t* value);

// "==" and "!=".
bool ExpressionValuesEqual(const ExpressionValue& a, const ExpressionValue& b);

enum class ExpressionOrder { Less, NotLess, Unordered };
// "<", "<=", ">", ">=": strings by UTF-16 code unit; otherwise by number view, unordered when
// either has no number view.
ExpressionOrder CompareExpressionValues(const ExpressionValue& a, const ExpressionValue& b);
