/*
 * Splits binding-expression text into tokens, one per call of Next. Next skips whitespace, handles
 * operators and punctuation itself, and hands strings, numbers and words to ReadString, ReadNumber
 * and ReadWord. The token's kind, text and number stay in members for the getters until the next
 * call. Failures set the kind to Error and leave a message through Fail. Words become keywords,
 * the MaxInt and MinInt numbers, function names (when the next non-blank character is '(') or
 * identifiers.
 */
#include "sui/core/ExpressionTokenizer.h"

#include "sui/core/ExpressionValue.h"
#include "sui/core/PropertyValues.h"
#include "sui/core/SuiText.h"

namespace {

// Only ASCII letters and underscore start a word, so any other letter is an invalid token.
bool IsWordStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool IsWordChar(char16_t c) { return IsWordStart(c) || (c >= u'0' && c <= u'9'); }

}  // namespace

ExpressionTokenKind ExpressionTokenizer::Fail(const char16_t* message) {
    error_ = message;
    return kind_ = ExpressionTokenKind::Error;
}

ExpressionTokenKind ExpressionTokenizer::Next() {
    using K = ExpressionTokenKind;
    // Cleared on every call so no token shows the previous token's text or number. ReadString
    // appends into word_ and relies on it starting empty.
    word_.Empty();
    number_ = 0;
    while (position_ < length_ && IsWhitespaceChar(text_[position_])) ++position_;
    if (position_ >= length_) return kind_ = K::End;
    char16_t c = text_[position_];
    // At answers 0 past the end, so a final "!" or "<" safely reads as a one-character token.
    char16_t next = At(position_ + 1);
    auto two = [&](K kind) {
        position_ += 2;
        return kind_ = kind;
    };
    auto one = [&](K kind) {
        position_ += 1;
        return kind_ = kind;
    };
    switch (c) {
    case u'"':
    case u'\'': return ReadString(c);
    // A lone '=' is an error; only "==" is a token.
    case u'=': return next == u'=' ? two(K::Equal) : Fail(u"Invalid token.");
    case u'!': return next == u'=' ? two(K::NotEqual) : one(K::Not);
    case u'<': return next == u'=' ? two(K::LessOrEqual) : one(K::Less);
    case u'>': return next == u'=' ? two(K::GreaterOrEqual) : one(K::Greater);
    case u'+': return one(K::Plus);
    // Minus is always its own token, because ReadNumber starts only at a digit. "-5" reads as
    // Minus, then Number 5.
    case u'-': return one(K::Minus);
    case u'*': return one(K::Multiply);
    case u'/': return one(K::Divide);
    case u'%': return one(K::Modulo);
    case u'(': return one(K::OpenParen);
    case u')': return one(K::CloseParen);
    case u'.': return one(K::Dot);
    case u'?': return one(K::Question);
    case u':': return one(K::Colon);
    case u',': return one(K::Comma);
    default: break;
    }
    if (c >= u'0' && c <= u'9') return ReadNumber();
    if (IsWordStart(c)) return ReadWord();
    return Fail(u"Invalid token.");
}

ExpressionTokenKind ExpressionTokenizer::ReadNumber() {
    // The longest run that the integer syntax accepts.
    int start = position_;
    int end = start;
    // A "0x" prefix reads hex digits, otherwise decimal digits. The run stops at the first other
    // character, so "12ab" reads as Number 12 and then Identifier ab. "0x" alone fails the parse
    // because it has no digits.
    if (At(start) == u'0' && (At(start + 1) == u'x' || At(start + 1) == u'X')) {
        end = start + 2;
        while (end < length_ && HexDigitValue(text_[end]) >= 0) ++end;
    } else {
        while (end < length_ && DecimalDigitValue(text_[end]) >= 0) ++end;
    }
    // Overflow is rejected here. "2147483648" fails because a non-negative literal is capped at
    // 2147483647, so MinInt is the only way to write INT32_MIN.
    if (!ParseExpressionInteger(text_ + start, end - start, &number_)) return Fail(u"Invalid number literal.");
    position_ = end;
    return kind_ = ExpressionTokenKind::Number;
}

ExpressionTokenKind ExpressionTokenizer::ReadWord() {
    using K = ExpressionTokenKind;
    int start = position_;
    while (position_ < length_ && IsWordChar(text_[position_])) ++position_;
    word_.Assign(text_ + start, position_ - start);
    // Keywords are case-sensitive; "True" is an identifier.
    if (word_.Equals(u"true")) return kind_ = K::True;
    if (word_.Equals(u"false")) return kind_ = K::False;
    if (word_.Equals(u"and")) return kind_ = K::And;
    if (word_.Equals(u"or")) return kind_ = K::Or;
    if (word_.Equals(u"MaxInt")) {
        number_ = INT32_MAX;
        return kind_ = K::Number;
    }
    if (word_.Equals(u"MinInt")) {
        number_ = INT32_MIN;
        return kind_ = K::Number;
    }
    // Looks past blanks without consuming them. "max (a)" yields FunctionName, with position_ left
    // right after the word.
    int after = position_;
    while (after < length_ && IsWhitespaceChar(text_[after])) ++after;
    return kind_ = At(after) == u'(' ? K::FunctionName : K::Identifier;
}

ExpressionTokenKind ExpressionTokenizer::ReadString(char16_t quote) {
    // Starts after the opening quote. runStart marks the unescaped run that is copied into word_
    // in one piece.
    int i = position_ + 1;
    int runStart = i;
    for (;;) {
        if (i >= length_) return Fail(u"Unterminated string literal.");
        char16_t c = text_[i];
        // Only the opening quote kind ends the literal, so 'a"b' reads as a"b.
        if (c == quote) break;
        if (c == 0) return Fail(u"String literals cannot contain embedded null characters.");
        if (c != u'\\') {
            ++i;
            continue;
        }
        // Flushes the pending run before the escaped character is added.
        word_.Append(text_ + runStart, i - runStart);
        if (i + 1 >= length_) return Fail(u"Unterminated string literal.");
        char16_t escaped = text_[i + 1];
        char16_t value = 0;
        int used = 2;
        switch (escaped) {
        case u'"':
        case u'\'':
        case u'\\': value = escaped; break;
        case u'b': value = 0x08; break;
        case u'f': value = 0x0C; break;
        case u'n': value = 0x0A; break;
        case u'r': value = 0x0D; break;
        case u't': value = 0x09; break;
        case u'v': value = 0x0B; break;
        case u'u': {
            uint32_t code = 0;
            for (int k = 0; k < 4; ++k) {
                int digit = HexDigitValue(At(i + 2 + k));
                if (i + 2 + k >= length_ || digit < 0) return Fail(u"Invalid unicode escape sequence in string literal.");
                code = code << 4 | static_cast<uint32_t>(digit);
            }
            if (code == 0) return Fail(u"String literals cannot contain embedded null characters.");
            value = static_cast<char16_t>(code);
            used = 6;
            break;
        }
        default: return Fail(u"Invalid escape sequence in string literal.");
        }
        word_.Append(&value, 1);
        i += used;
        runStart = i;
    }
    // Flushes the last run and moves past the closing quote.
    word_.Append(text_ + runStart, i - runStart);
    position_ = i + 1;
    return kind_ = ExpressionTokenKind::String;
}
