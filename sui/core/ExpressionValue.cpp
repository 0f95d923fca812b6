/*
 * Holds one dynamically typed value (undefined, string, number or boolean) together with text,
 * number, boolean and NaN views that each setter keeps consistent. The setters answer whether
 * anything changed, and PropertyValue uses that to decide whether to propagate. The same file
 * parses integer text for the tokenizer and for string values. It also defines loose equality
 * between numbers, numeric strings and booleans, and an ordering that reports NaN operands as
 * unordered.
 */
#include "sui/core/ExpressionValue.h"

#include <algorithm>

#include "sui/core/PropertyValues.h"
#include "sui/core/SuiText.h"

// Accepts "0x" followed by 1 to 8 hex digits, or an optional '-' followed by decimal digits.
// Blanks, '+' and an empty text fail. A negative count measures the text. *value is written only
// on success.
bool ParseExpressionInteger(const char16_t* text, int count, int32_t* value) {
    if (!text) return false;
    if (count < 0) count = TextLength(text);
    if (count == 0) return false;
    uint32_t result = 0;
    if (count >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        int digits = count - 2;
        // Eight hex digits fill 32 bits and are reinterpreted as signed, so "0xFFFFFFFF" gives -1.
        if (digits < 1 || digits > 8) return false;
        for (int i = 2; i < count; ++i) {
            int digit = HexDigitValue(text[i]);
            if (digit < 0) return false;
            result = result << 4 | static_cast<uint32_t>(digit);
        }
        *value = static_cast<int32_t>(result);
        return true;
    }
    int i = 0;
    bool negative = text[0] == u'-';
    if (negative) ++i;
    if (i == count) return false;
    const uint32_t limit = negative ? 2147483648u : 2147483647u;
    for (; i < count; ++i) {
        int digit = DecimalDigitValue(text[i]);
        if (digit < 0) return false;
        // Checked before multiplying so nothing overflows. For a positive value with result
        // 214748364, digit 7 passes, since (2147483647-7)/10 = 214748364, while digit 8 fails,
        // since the bound is 214748363.
        if (result > (limit - static_cast<uint32_t>(digit)) / 10) return false;
        result = result * 10 + static_cast<uint32_t>(digit);
    }
    *value = static_cast<int32_t>(negative ? 0u - result : result);
    return true;
}

// Numbers keep their decimal text in text_. Booleans, undefined and NaN answer fixed texts.
const char16_t* ExpressionValue::GetText() const {
    switch (type_) {
    case ExpressionValueType::String: return text_.c_str();
    case ExpressionValueType::Boolean: return boolean_ ? u"true" : u"false";
    case ExpressionValueType::Number: return isNaN_ ? u"NaN" : text_.c_str();
    default: return u"undefined";
    }
}

int ExpressionValue::GetTextLength() const {
    // Uses the stored length when text_ holds the text, and otherwise measures the fixed text.
    if (type_ == ExpressionValueType::String || (type_ == ExpressionValueType::Number && !isNaN_)) return text_.GetLength();
    return TextLength(GetText());
}

bool ExpressionValue::SetUndefined() {
    if (type_ == ExpressionValueType::Undefined) return false;
    type_ = ExpressionValueType::Undefined;
    text_.Empty();
    number_ = 0;
    boolean_ = false;
    // Undefined also sets the NaN flag, so ordering against it is Unordered.
    isNaN_ = true;
    return true;
}

bool ExpressionValue::SetNaN() {
    if (type_ == ExpressionValueType::Number && isNaN_) return false;
    type_ = ExpressionValueType::Number;
    text_.Empty();
    number_ = 0;
    boolean_ = false;
    isNaN_ = true;
    return true;
}

bool ExpressionValue::SetString(const char16_t* text, int count) {
    if (!text) text = u"";
    if (count < 0) count = TextLength(text);
    // An identical string answers false without touching the value.
    if (type_ == ExpressionValueType::String && text_.GetLength() == count && std::equal(text, text + count, text_.c_str())) return false;
    SuiString copy(text, count);
    type_ = ExpressionValueType::String;
    copy.TransferTo(text_);
    int32_t number = 0;
    // Strings carry a numeric view: "42" gives 42, while "", "4 2" or "abc" give NaN with number
    // 0. Any non-empty string, even "0" or "false", is true as a boolean.
    isNaN_ = !ParseExpressionInteger(text_.c_str(), text_.GetLength(), &number);
    number_ = isNaN_ ? 0 : number;
    boolean_ = !text_.IsEmpty();
    return true;
}

bool ExpressionValue::SetNumber(int32_t number) {
    if (type_ == ExpressionValueType::Number && !isNaN_ && number_ == number) return false;
    type_ = ExpressionValueType::Number;
    number_ = number;
    // text_ gets the decimal text so GetText can answer it without formatting.
    text_.Format(u"%1!d!", number);
    boolean_ = number != 0;
    isNaN_ = false;
    return true;
}

bool ExpressionValue::SetBoolean(bool boolean) {
    if (type_ == ExpressionValueType::Boolean && boolean_ == boolean) return false;
    type_ = ExpressionValueType::Boolean;
    text_.Empty();
    // A boolean's numeric view is 1 or 0. Its text comes from fixed strings, so text_ is emptied.
    number_ = boolean ? 1 : 0;
    boolean_ = boolean;
    isNaN_ = false;
    return true;
}

bool ExpressionValue::CopyFrom(const ExpressionValue* other) {
    // A null source or the value itself answers false.
    if (!other || other == this) return false;
    // All views, text included, must match for the copy to count as no change.
    if (type_ == other->type_ && number_ == other->number_ && boolean_ == other->boolean_ && isNaN_ == other->isNaN_ &&
        GetTextLength() == other->GetTextLength() &&
        std::equal(GetText(), GetText() + GetTextLength(), other->GetText()))
        return false;
    type_ = other->type_;
    text_.Assign(other->text_);
    number_ = other->number_;
    boolean_ = other->boolean_;
    isNaN_ = other->isNaN_;
    return true;
}

namespace {

bool SameText(const ExpressionValue& a, const ExpressionValue& b) {
    int length = a.GetTextLength();
    return length == b.GetTextLength() && std::equal(a.GetText(), a.GetText() + length, b.GetText());
}

}  // namespace

// Values of the same type compare directly. Undefined equals undefined, and NaN never equals
// anything, not even another NaN.
bool ExpressionValuesEqual(const ExpressionValue& a, const ExpressionValue& b) {
    if (a.GetType() == b.GetType()) {
        switch (a.GetType()) {
        case ExpressionValueType::Undefined: return true;
        case ExpressionValueType::String: return SameText(a, b);
        case ExpressionValueType::Boolean: return a.GetBoolean() == b.GetBoolean();
        case ExpressionValueType::Number: return !a.IsNaN() && !b.IsNaN() && a.GetNumber() == b.GetNumber();
        }
        return false;
    }
    auto numberAndString = [](const ExpressionValue& x, const ExpressionValue& y) {
        return x.GetType() == ExpressionValueType::Number && y.GetType() == ExpressionValueType::String;
    };
    // A number and a string compare by their numeric views: 5 equals "5" and "05", but not "abc".
    if (numberAndString(a, b) || numberAndString(b, a))
        return !a.IsNaN() && !b.IsNaN() && a.GetNumber() == b.GetNumber();
    // A boolean is turned into the number 1 or 0 and compared again. For example, true equals "1",
    // and false does not equal "", whose numeric view is NaN. Undefined against any other type
    // ends false.
    if (a.GetType() == ExpressionValueType::Boolean || b.GetType() == ExpressionValueType::Boolean) {
        ExpressionValue number;
        const ExpressionValue& boolean = a.GetType() == ExpressionValueType::Boolean ? a : b;
        const ExpressionValue& other = a.GetType() == ExpressionValueType::Boolean ? b : a;
        number.SetNumber(boolean.GetBoolean() ? 1 : 0);
        return ExpressionValuesEqual(number, other);
    }
    return false;
}

ExpressionOrder CompareExpressionValues(const ExpressionValue& a, const ExpressionValue& b) {
    // Two strings compare by unsigned UTF-16 code units, so "B" is less than "a". Two strings are
    // never Unordered.
    if (a.GetType() == ExpressionValueType::String && b.GetType() == ExpressionValueType::String) {
        const char16_t* x = a.GetText();
        const char16_t* y = b.GetText();
        bool less = std::lexicographical_compare(x, x + a.GetTextLength(), y, y + b.GetTextLength(),
                                                 [](char16_t p, char16_t q) { return static_cast<uint16_t>(p) < static_cast<uint16_t>(q); });
        return less ? ExpressionOrder::Less : ExpressionOrder::NotLess;
    }
    // Everything else orders by numeric view. Undefined, NaN numbers and non-numeric strings make
    // the result Unordered. Booleans count as 0 or 1, so "10" against 9 is NotLess.
    if (a.IsNaN() || b.IsNaN()) return ExpressionOrder::Unordered;
    return a.GetNumber() < b.GetNumber() ? ExpressionOrder::Less : ExpressionOrder::NotLess;
}
