#include "quill/runtime/JsonReader.h"

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Lexer states.
enum : uint8_t {
    LEX_BETWEEN,
    LEX_KEYWORD,
    LEX_STRING,
    LEX_ESCAPE,
    LEX_UNICODE,       // \u digits
    LEX_AFTER_HIGH,    // a high surrogate escape is complete: a backslash must follow
    LEX_AFTER_HIGH_BS, // ... then "u"
    LEX_MINUS,
    LEX_INTEGER,
    LEX_FRACTION_START,
    LEX_FRACTION,
    LEX_EXPONENT_START,
    LEX_EXPONENT_SIGN,
    LEX_EXPONENT,
};

// Token kinds (also the terminal symbols of the grammar) and non-terminals.
enum : uint8_t {
    TOKEN_KEYWORD = 0,
    TOKEN_STRING = 1,
    TOKEN_NUMBER = 2,
    TOKEN_LBRACE = 3,
    TOKEN_RBRACE = 4,
    TOKEN_LBRACKET = 5,
    TOKEN_RBRACKET = 6,
    TOKEN_COLON = 7,
    TOKEN_COMMA = 8,
    SYMBOL_VALUE = 9,
    SYMBOL_OBJECT_START,
    SYMBOL_MEMBER,
    SYMBOL_AFTER_MEMBER,
    SYMBOL_ARRAY_START,
    SYMBOL_ITEM,
    SYMBOL_AFTER_ITEM,
};

// Status flags beyond the public ones: the number being read.
enum : uint32_t {
    NUMBER_NEGATIVE = 0x4,
    NUMBER_LEADING_ZERO = 0x8,
    NUMBER_FRACTION = 0x10,
    NUMBER_EXPONENT_NEGATIVE = 0x20,
    NUMBER_EXPONENT_DIGITS = 0x40,
    NUMBER_FLAGS = 0x7C,
};

const size_t kInlineToken = 64;
const size_t kInlineStack = 32;

}  // namespace

struct JsonReader {
    JsonReader_Handlers handlers;
    JsonReader_Allocator allocator;
    void* user;
    size_t consumed;  // bytes decoded so far
    int error;
    size_t errorOffset;
    int encoding;
    uint32_t flags;

    // Encoding detection: the first bytes, held until the encoding is known.
    uint8_t head[4];
    int headLength;

    // Decoder: the partial character.
    uint8_t partial[4];
    int partialSeen;
    int partialExpected;
    uint32_t partialCodePoint;
    size_t partialStart;
    uint32_t highUnit;  // UTF-16 high surrogate waiting for its low half
    size_t highUnitStart;

    // Current token.
    uint8_t lexState;
    size_t tokenStart;
    size_t offset;  // offset of the character being examined
    const char* keyword;
    int keywordLength;
    int keywordPosition;
    int unicodeDigits;
    uint32_t unicodeValue;
    uint32_t highSurrogate;
    size_t escapeStart;
    size_t highEscapeStart;

    // Number accumulators.
    uint64_t mantissa;
    int significantDigits;
    int64_t exponentAdjust;
    int32_t exponent;
    bool lostDigit;
    bool keptDigitsCut;  // a non-zero digit beyond the kept ones (below)
    double numberDouble;
    int64_t numberInteger;
    unsigned numberFlags;

    // Token text.
    char* token;
    size_t tokenLength;
    size_t tokenCapacity;
    unsigned stringFlags;

    // Grammar stack.
    uint8_t* stack;
    size_t stackLength;
    size_t stackCapacity;

    char tokenInline[kInlineToken];
    uint8_t stackInline[kInlineStack];
};

namespace {

void* DefaultAllocate(JsonReader*, size_t size) { return malloc(size); }
void* DefaultReallocate(JsonReader*, void* pointer, size_t size) { return realloc(pointer, size); }
void DefaultFree(JsonReader*, void* pointer) { free(pointer); }

const JsonReader_Allocator kDefaultAllocator = {DefaultAllocate, DefaultReallocate, DefaultFree};

void* Allocate(JsonReader* r, size_t size) {
    r->flags |= JSON_STATUS_IN_ALLOCATOR;
    void* p = r->allocator.allocate(r, size);
    r->flags &= ~JSON_STATUS_IN_ALLOCATOR;
    return p;
}

void* Reallocate(JsonReader* r, void* pointer, size_t size) {
    r->flags |= JSON_STATUS_IN_ALLOCATOR;
    void* p = r->allocator.reallocate(r, pointer, size);
    r->flags &= ~JSON_STATUS_IN_ALLOCATOR;
    return p;
}

void Release(JsonReader* r, void* pointer) {
    r->flags |= JSON_STATUS_IN_ALLOCATOR;
    r->allocator.free(r, pointer);
    r->flags &= ~JSON_STATUS_IN_ALLOCATOR;
}

bool Fail(JsonReader* r, int error, size_t offset) {
    r->error = error;
    r->errorOffset = offset;
    return false;
}

void FreeBuffers(JsonReader* r) {
    if (r->token != r->tokenInline) Release(r, r->token);
    if (r->stack != r->stackInline) Release(r, r->stack);
    r->token = r->tokenInline;
    r->tokenCapacity = kInlineToken;
    r->stack = r->stackInline;
    r->stackCapacity = kInlineStack;
}

// Token and grammar back to the start: the stack holds the single symbol "value".
void ResetTokenState(JsonReader* r) {
    r->lexState = LEX_BETWEEN;
    r->tokenStart = 0;
    r->tokenLength = 0;
    r->stringFlags = 0;
    r->highSurrogate = 0;
    r->partialSeen = 0;
    r->highUnit = 0;
    r->stack[0] = SYMBOL_VALUE;
    r->stackLength = 1;
}

void InitState(JsonReader* r) {
    r->user = nullptr;
    r->consumed = 0;
    r->error = JSON_ERROR_NONE;
    r->errorOffset = 0;
    r->encoding = JSON_ENCODING_UNKNOWN;
    r->flags = 0;
    r->headLength = 0;
    r->token = r->tokenInline;
    r->tokenCapacity = kInlineToken;
    r->stack = r->stackInline;
    r->stackCapacity = kInlineStack;
    ResetTokenState(r);
}

// A buffer starts in the reader's own storage and moves to the heap the first time it grows.
void* GrowBuffer(JsonReader* r, void* buffer, const void* inlineBuffer, size_t used, size_t capacity) {
    if (buffer != inlineBuffer) return Reallocate(r, buffer, capacity);
    void* grown = Allocate(r, capacity);
    if (grown) memcpy(grown, inlineBuffer, used);
    return grown;
}

bool GrowStack(JsonReader* r) {
    size_t capacity = r->stackCapacity * 2;
    void* stack = GrowBuffer(r, r->stack, r->stackInline, r->stackLength, capacity);
    if (!stack) return Fail(r, JSON_ERROR_OUT_OF_MEMORY, r->offset);
    r->stack = static_cast<uint8_t*>(stack);
    r->stackCapacity = capacity;
    return true;
}

inline bool Push(JsonReader* r, uint8_t symbol) {
    if (r->stackLength == r->stackCapacity && !GrowStack(r)) return false;
    r->stack[r->stackLength++] = symbol;
    return true;
}

bool GrowToken(JsonReader* r, size_t needed) {
    size_t capacity = r->tokenCapacity * 2;
    if (capacity < needed) capacity = needed;
    void* token = GrowBuffer(r, r->token, r->tokenInline, r->tokenLength, capacity);
    if (!token) return Fail(r, JSON_ERROR_OUT_OF_MEMORY, r->offset);
    r->token = static_cast<char*>(token);
    r->tokenCapacity = capacity;
    return true;
}

inline bool AppendBytes(JsonReader* r, const char* bytes, size_t count) {
    if (r->tokenLength + count + 1 > r->tokenCapacity && !GrowToken(r, r->tokenLength + count + 1)) return false;
    memcpy(r->token + r->tokenLength, bytes, count);
    r->tokenLength += count;
    return true;
}

// Appends one character as UTF-8 (code points up to 0x1FFFFF fit four bytes) and notes its class.
bool AppendCodePoint(JsonReader* r, uint32_t c) {
    char bytes[4];
    size_t count;
    if (c < 0x80) {
        bytes[0] = static_cast<char>(c);
        count = 1;
        if (c < 0x20) r->stringFlags |= JSON_STRING_HAS_CONTROL | (c == 0 ? JSON_STRING_HAS_NUL : 0);
    } else if (c < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        count = 2;
        r->stringFlags |= JSON_STRING_HAS_NON_ASCII;
    } else if (c < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        count = 3;
        r->stringFlags |= JSON_STRING_HAS_NON_ASCII;
    } else {
        bytes[0] = static_cast<char>(0xF0 | ((c >> 18) & 0x07));
        bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
        count = 4;
        r->stringFlags |= JSON_STRING_HAS_NON_ASCII | JSON_STRING_HAS_SUPPLEMENTARY;
    }
    return AppendBytes(r, bytes, count);
}

bool IsWordCharacter(uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

int HexDigit(uint32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

// ---- Handlers and grammar ----

#define CALL_HANDLER(call)                                       \
    do {                                                         \
        r->flags |= JSON_STATUS_IN_HANDLER;                      \
        int ok_ = (call);                                        \
        r->flags &= ~JSON_STATUS_IN_HANDLER;                     \
        if (!ok_) return Fail(r, JSON_ERROR_ABORTED, r->tokenStart); \
    } while (0)

inline __attribute__((always_inline)) bool CallValue(JsonReader* r, uint8_t kind) {
    switch (kind) {
    case TOKEN_KEYWORD:
        if (r->keyword[0] == 'n') {
            CALL_HANDLER(r->handlers.null(r->user));
        } else {
            CALL_HANDLER(r->handlers.boolean(r->user, r->keyword[0] == 't'));
        }
        return true;
    case TOKEN_STRING:
        r->token[r->tokenLength] = '\0';
        CALL_HANDLER(r->handlers.string(r->user, r->token, r->tokenLength, r->stringFlags));
        return true;
    default:
        CALL_HANDLER(r->handlers.number(r->user, r->numberDouble, r->numberInteger, r->numberFlags));
        return true;
    }
}

bool StartsValue(uint8_t kind) { return kind <= TOKEN_NUMBER || kind == TOKEN_LBRACE || kind == TOKEN_LBRACKET; }

inline __attribute__((always_inline)) bool Grammar(JsonReader* r, uint8_t kind) {
    for (;;) {
        if (r->stackLength == 0) return Fail(r, JSON_ERROR_SYNTAX, r->tokenStart);
        uint8_t& top = r->stack[r->stackLength - 1];
        if (top < SYMBOL_VALUE) {
            if (top != kind) return Fail(r, JSON_ERROR_SYNTAX, r->tokenStart);
            --r->stackLength;
            if (kind == TOKEN_RBRACE) CALL_HANDLER(r->handlers.endObject(r->user));
            if (kind == TOKEN_RBRACKET) CALL_HANDLER(r->handlers.endArray(r->user));
            return true;
        }
        switch (top) {
        case SYMBOL_VALUE:
            if (kind <= TOKEN_NUMBER) {
                --r->stackLength;
                return CallValue(r, kind);
            }
            if (kind == TOKEN_LBRACE) {
                CALL_HANDLER(r->handlers.startObject(r->user));
                r->stack[r->stackLength - 1] = TOKEN_RBRACE;
                return Push(r, SYMBOL_OBJECT_START);
            }
            if (kind == TOKEN_LBRACKET) {
                CALL_HANDLER(r->handlers.startArray(r->user));
                r->stack[r->stackLength - 1] = TOKEN_RBRACKET;
                return Push(r, SYMBOL_ARRAY_START);
            }
            return Fail(r, JSON_ERROR_SYNTAX, r->tokenStart);
        case SYMBOL_OBJECT_START:
            if (kind == TOKEN_STRING) {
                top = SYMBOL_AFTER_MEMBER;
                if (!Push(r, SYMBOL_MEMBER)) return false;
                continue;
            }
            if (kind == TOKEN_RBRACE) {
                --r->stackLength;
                continue;
            }
            return Fail(r, JSON_ERROR_SYNTAX, r->tokenStart);
        case SYMBOL_MEMBER:
            if (kind != TOKEN_STRING) return Fail(r, JSON_ERROR_SYNTAX, r->tokenStart);
            r->token[r->tokenLength] = '\0';
            CALL_HANDLER(r->handlers.memberName(r->user, r->token, r->tokenLength, r->stringFlags));
            r->stack[r->stackLength - 1] = SYMBOL_VALUE;
            return Push(r, TOKEN_COLON);
        case SYMBOL_AFTER_MEMBER:
            if (kind == TOKEN_RBRACE) {
                --r->stackLength;
                continue;
            }
            if (kind == TOKEN_COMMA) return Push(r, SYMBOL_MEMBER);
            return Fail(r, JSON_ERROR_SYNTAX, r->tokenStart);
        case SYMBOL_ARRAY_START:
            if (StartsValue(kind)) {
                top = SYMBOL_AFTER_ITEM;
                if (!Push(r, SYMBOL_ITEM)) return false;
                continue;
            }
            if (kind == TOKEN_RBRACKET) {
                --r->stackLength;
                continue;
            }
            return Fail(r, JSON_ERROR_SYNTAX, r->tokenStart);
        case SYMBOL_ITEM:
            if (!StartsValue(kind)) return Fail(r, JSON_ERROR_SYNTAX, r->tokenStart);
            CALL_HANDLER(r->handlers.arrayItem(r->user));
            r->stack[r->stackLength - 1] = SYMBOL_VALUE;
            continue;
        default:  // SYMBOL_AFTER_ITEM
            if (kind == TOKEN_RBRACKET) {
                --r->stackLength;
                continue;
            }
            if (kind == TOKEN_COMMA) return Push(r, SYMBOL_ITEM);
            return Fail(r, JSON_ERROR_SYNTAX, r->tokenStart);
        }
    }
}

// ---- Numbers ----

inline void StartNumber(JsonReader* r) {
    r->flags &= ~NUMBER_FLAGS;
    r->mantissa = 0;
    r->significantDigits = 0;
    r->exponentAdjust = 0;
    r->exponent = 0;
    r->lostDigit = false;
    r->keptDigitsCut = false;
    r->tokenLength = 0;  // the digits beyond the mantissa's go to the token buffer
}

// Significant digits beyond the mantissa's 19 that are kept for the double: more than the longest
// decimal a rounding decision between two doubles can depend on (767 digits), so that the double is
// the correctly rounded one; past them only whether a non-zero digit follows counts.
const size_t kMaxDroppedDigits = 800;

// A significant digit beyond the 19 of the mantissa: integer digits raise the exponent, fraction
// digits are dropped from the integer; the digit is kept in the token buffer for the double.
__attribute__((noinline)) bool DropDigit(JsonReader* r, unsigned digit, bool fraction) {
    if (!fraction) ++r->exponentAdjust;
    if (digit != 0) r->lostDigit = true;
    if (r->tokenLength < kMaxDroppedDigits) {
        const char c = static_cast<char>('0' + digit);
        return AppendBytes(r, &c, 1);
    }
    if (digit != 0) r->keptDigitsCut = true;
    return true;
}

// False only when memory for a kept digit was refused (the error is set).
inline bool AccumulateDigit(JsonReader* r, unsigned digit, bool fraction) {
    if (r->significantDigits == 0 && digit == 0) {
        if (fraction) --r->exponentAdjust;  // zeros before the first significant digit of a fraction
        return true;
    }
    if (r->significantDigits < 19) {
        r->mantissa = r->mantissa * 10 + digit;
        ++r->significantDigits;
        if (fraction) --r->exponentAdjust;
        return true;
    }
    return DropDigit(r, digit, fraction);
}

inline void AccumulateExponent(JsonReader* r, unsigned digit) {
    r->flags |= NUMBER_EXPONENT_DIGITS;
    if (r->exponent > (INT32_MAX - static_cast<int32_t>(digit)) / 10) {
        r->exponent = INT32_MAX;
    } else {
        r->exponent = r->exponent * 10 + static_cast<int32_t>(digit);
    }
}

const uint64_t kIntegerPowers[20] = {1ULL,
                                     10ULL,
                                     100ULL,
                                     1000ULL,
                                     10000ULL,
                                     100000ULL,
                                     1000000ULL,
                                     10000000ULL,
                                     100000000ULL,
                                     1000000000ULL,
                                     10000000000ULL,
                                     100000000000ULL,
                                     1000000000000ULL,
                                     10000000000000ULL,
                                     100000000000000ULL,
                                     1000000000000000ULL,
                                     10000000000000000ULL,
                                     100000000000000000ULL,
                                     1000000000000000000ULL,
                                     10000000000000000000ULL};

// How many decimal digits a non-zero integer has.
inline int DecimalDigits(uint64_t m) {
    const int guess = ((64 - std::countl_zero(m)) * 1233) >> 12;  // the bits times log10(2), or one less
    return guess + (m >= kIntegerPowers[guess] ? 1 : 0);
}

// Powers of ten that a double holds exactly.
const double kExactPowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

const uint64_t kExactMantissaLimit = uint64_t{1} << 53;

const double kSigns[2] = {1.0, -1.0};

// The double nearest to digits × 10^exponent (the digits a decimal integer without a sign, at most
// 830 of them). Out of the double's range it is infinity or zero.
double NearestDouble(const char* digits, size_t count, int64_t exponent) {
    // Far beyond the range the text need not be read at all (and the exponent stays printable).
    const int64_t magnitude = exponent + static_cast<int64_t>(count);  // value < 10^magnitude
    if (magnitude > 310) return HUGE_VAL;
    if (magnitude < -330) return 0.0;
    char text[kMaxDroppedDigits + 64];
    memcpy(text, digits, count);
    char* end = text + count;
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, exponent).ptr;
    double value = 0.0;
    if (std::from_chars(text, end, value).ec == std::errc::result_out_of_range) value = magnitude > 0 ? HUGE_VAL : 0.0;
    return value;
}

// The double nearest to mantissa × 10^exponent (mantissa not zero), where the one exact operation of
// the common case does not apply: the mantissa needs more than 53 bits or the power of ten is not
// exact. Converting the mantissa first and scaling it after would round twice.
__attribute__((noinline)) double NearestDouble(uint64_t mantissa, int64_t exponent) {
    if (exponent == 0) return static_cast<double>(mantissa);  // one rounding
    while (mantissa % 10 == 0) {
        mantissa /= 10;
        ++exponent;
    }
    if (mantissa < kExactMantissaLimit && exponent >= -22 && exponent <= 22) {
        return exponent >= 0 ? static_cast<double>(mantissa) * kExactPowers[exponent]
                             : static_cast<double>(mantissa) / kExactPowers[-exponent];
    }
    char digits[20];
    const char* end = std::to_chars(digits, digits + sizeof digits, mantissa).ptr;
    return NearestDouble(digits, static_cast<size_t>(end - digits), exponent);
}

// What a number token leaves for its values: the kept significant digits, the final power of ten,
// the sign, whether a non-zero digit was dropped, and (when the scanner read it directly) the integer part.
struct NumberParts {
    uint64_t mantissa;
    int64_t exponent;
    bool negative;
    bool lost;
    bool integerKnown;
    bool fractionNonZero;
    uint64_t integerPart;
};

// What the number handler gets for a number.
struct NumberValues {
    double value;
    int64_t integer;
    unsigned flags;
};

inline __attribute__((always_inline)) NumberValues ComputeNumberValues(const NumberParts& parts) {
    NumberValues values;
    bool negative = parts.negative;
    int64_t exponent = parts.exponent;
    // The integer: the mantissa scaled by the exponent. Multiplying stops at 19 digits (any exponent
    // left then is an overflow); dividing notes whether a non-zero digit was lost.
    uint64_t m = parts.mantissa;
    bool lost = parts.lost;
    bool overflow = false;
    if (parts.integerKnown) {
        m = parts.integerPart;
        lost = lost || parts.fractionNonZero;
    } else if (m != 0 && exponent != 0) {
        if (exponent > 0) {
            int64_t room = 19 - DecimalDigits(m);
            int64_t k = exponent < room ? exponent : room;
            if (k > 0) m *= kIntegerPowers[k];
            overflow = exponent > k;
        } else if (exponent >= -19 && m >= kIntegerPowers[-exponent]) {
            // A division by a power that is not known here: only when the integer is not zero.
            const uint64_t power = kIntegerPowers[-exponent];
            const uint64_t whole = m / power;
            if (whole * power != m) lost = true;
            m = whole;
        } else {
            lost = true;  // every digit is below the unit
            m = 0;
        }
    }
    // Without branches on the sign: a negative integer reaches one further (INT64_MIN), and
    // (m ^ -1) + 1 is 0 - m.
    const uint64_t signMask = 0 - uint64_t{negative};
    overflow = overflow || m > uint64_t{INT64_MAX} + uint64_t{negative};
    if (overflow) {
        values.integer = static_cast<int64_t>(uint64_t{INT64_MAX} + uint64_t{negative});
        values.flags = JSON_NUMBER_INEXACT | JSON_NUMBER_OVERFLOW;
    } else {
        values.integer = static_cast<int64_t>((m ^ signMask) - signMask);
        values.flags = lost ? JSON_NUMBER_INEXACT : 0;
    }
    // The double: the mantissa times a power of ten; one exact operation when both fit a double
    // exactly (then correctly rounded), otherwise the general conversion.
    const uint64_t dm = parts.mantissa;
    double value = 0.0;
    if (dm != 0) {
        if (dm < kExactMantissaLimit && static_cast<uint64_t>(exponent + 22) <= 44) {  // -22 to 22
            // Through the signed conversion, which is one instruction (the mantissa fits it).
            const double exact = static_cast<double>(static_cast<int64_t>(dm));
            value = exponent >= 0 ? exact * kExactPowers[exponent] : exact / kExactPowers[-exponent];
        } else if (exponent == 0) {
            value = static_cast<double>(dm);  // a large integer: one rounding
        } else {
            value = NearestDouble(dm, exponent);
        }
    }
    values.value = value * kSigns[negative];  // exact, and zero becomes -0 for a minus sign
    return values;
}

// The number's values from its parts, into the record for the number handler.
inline __attribute__((always_inline)) void SetNumberValues(JsonReader* r, const NumberParts& parts) {
    const NumberValues values = ComputeNumberValues(parts);
    r->numberDouble = values.value;
    r->numberInteger = values.integer;
    r->numberFlags = values.flags;
}

inline __attribute__((always_inline)) bool EmitNumberParts(JsonReader* r, const NumberParts& parts) {
    SetNumberValues(r, parts);
    return Grammar(r, TOKEN_NUMBER);
}

// A number read character by character by the state machine.
bool EmitNumber(JsonReader* r) {
    NumberParts parts;
    parts.mantissa = r->mantissa;
    parts.exponent = r->exponentAdjust + ((r->flags & NUMBER_EXPONENT_NEGATIVE) ? -int64_t{r->exponent}
                                                                               : int64_t{r->exponent});
    parts.negative = r->flags & NUMBER_NEGATIVE;
    parts.lost = r->lostDigit;
    parts.integerKnown = false;
    parts.fractionNonZero = false;
    parts.integerPart = 0;
    SetNumberValues(r, parts);
    if (parts.lost) {
        // Digits beyond the mantissa's were not all zero: the double comes from all the digits kept.
        char digits[20 + kMaxDroppedDigits + 1];
        char* end = std::to_chars(digits, digits + 20, parts.mantissa).ptr;
        memcpy(end, r->token, r->tokenLength);
        end += r->tokenLength;
        if (r->keptDigitsCut) *end++ = '1';  // stands for the non-zero digits beyond
        const int64_t exponent = parts.exponent - static_cast<int64_t>(end - digits) + r->significantDigits;
        const double value = NearestDouble(digits, static_cast<size_t>(end - digits), exponent);
        r->numberDouble = parts.negative ? -value : value;
    }
    return Grammar(r, TOKEN_NUMBER);
}

// ---- Lexer over code points ----

bool LexCharacter(JsonReader* r, uint32_t c, size_t offset) {
    r->offset = offset;
    for (;;) {
        switch (r->lexState) {
        case LEX_BETWEEN:
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return true;
            if (r->stackLength == 0) return Fail(r, JSON_ERROR_TRAILING, offset);
            r->tokenStart = offset;
            switch (c) {
            case '"':
                r->lexState = LEX_STRING;
                r->tokenLength = 0;
                r->stringFlags = 0;
                return true;
            case '-':
                StartNumber(r);
                r->flags |= NUMBER_NEGATIVE;
                r->lexState = LEX_MINUS;
                return true;
            case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
                StartNumber(r);
                if (c == '0') r->flags |= NUMBER_LEADING_ZERO;
                AccumulateDigit(r, c - '0', false);
                r->lexState = LEX_INTEGER;
                return true;
            case 't':
            case 'f':
            case 'n':
                r->keyword = c == 't' ? "true" : c == 'f' ? "false" : "null";
                r->keywordLength = c == 'f' ? 5 : 4;
                r->keywordPosition = 1;
                r->lexState = LEX_KEYWORD;
                return true;
            case '{': return Grammar(r, TOKEN_LBRACE);
            case '}': return Grammar(r, TOKEN_RBRACE);
            case '[': return Grammar(r, TOKEN_LBRACKET);
            case ']': return Grammar(r, TOKEN_RBRACKET);
            case ':': return Grammar(r, TOKEN_COLON);
            case ',': return Grammar(r, TOKEN_COMMA);
            default:
                return Fail(r, IsWordCharacter(c) ? JSON_ERROR_UNKNOWN_KEYWORD : JSON_ERROR_UNKNOWN_SYMBOL, offset);
            }
        case LEX_KEYWORD:
            if (r->keywordPosition < r->keywordLength) {
                if (c != static_cast<unsigned char>(r->keyword[r->keywordPosition])) {
                    return Fail(r, JSON_ERROR_UNKNOWN_KEYWORD, r->tokenStart);
                }
                ++r->keywordPosition;
                return true;
            }
            if (IsWordCharacter(c)) return Fail(r, JSON_ERROR_UNKNOWN_KEYWORD, r->tokenStart);
            r->lexState = LEX_BETWEEN;
            if (!Grammar(r, TOKEN_KEYWORD)) return false;
            continue;  // the character after the keyword starts the next token
        case LEX_STRING:
            if (c == '"') {
                r->lexState = LEX_BETWEEN;
                return Grammar(r, TOKEN_STRING);
            }
            if (c == '\\') {
                r->escapeStart = offset;
                r->lexState = LEX_ESCAPE;
                return true;
            }
            if (c < 0x20) return Fail(r, JSON_ERROR_CONTROL_CHARACTER, offset);
            return AppendCodePoint(r, c);
        case LEX_ESCAPE: {
            uint32_t decoded;
            switch (c) {
            case '"': decoded = '"'; break;
            case '\\': decoded = '\\'; break;
            case '/': decoded = '/'; break;
            case 'b': decoded = '\b'; break;
            case 'f': decoded = '\f'; break;
            case 'n': decoded = '\n'; break;
            case 'r': decoded = '\r'; break;
            case 't': decoded = '\t'; break;
            case 'u':
                r->unicodeDigits = 0;
                r->unicodeValue = 0;
                r->lexState = LEX_UNICODE;
                return true;
            default: return Fail(r, JSON_ERROR_INVALID_ESCAPE, r->escapeStart);
            }
            r->lexState = LEX_STRING;
            return AppendCodePoint(r, decoded);
        }
        case LEX_UNICODE: {
            int digit = HexDigit(c);
            if (digit < 0) return Fail(r, JSON_ERROR_INVALID_ESCAPE, r->escapeStart);
            r->unicodeValue = (r->unicodeValue << 4) | static_cast<uint32_t>(digit);
            if (++r->unicodeDigits < 4) return true;
            uint32_t unit = r->unicodeValue;
            if (r->highSurrogate) {
                if (unit < 0xDC00 || unit > 0xDFFF) return Fail(r, JSON_ERROR_LONE_HIGH_SURROGATE, r->escapeStart);
                uint32_t combined = 0x10000 + ((r->highSurrogate - 0xD800) << 10) + (unit - 0xDC00);
                r->highSurrogate = 0;
                r->lexState = LEX_STRING;
                return AppendCodePoint(r, combined);
            }
            if (unit >= 0xDC00 && unit <= 0xDFFF) return Fail(r, JSON_ERROR_LONE_LOW_SURROGATE, r->escapeStart);
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                r->highSurrogate = unit;
                r->highEscapeStart = r->escapeStart;
                r->lexState = LEX_AFTER_HIGH;
                return true;
            }
            r->lexState = LEX_STRING;
            return AppendCodePoint(r, unit);
        }
        case LEX_AFTER_HIGH:
            if (c != '\\') return Fail(r, JSON_ERROR_LONE_HIGH_SURROGATE, r->highEscapeStart);
            r->escapeStart = offset;
            r->lexState = LEX_AFTER_HIGH_BS;
            return true;
        case LEX_AFTER_HIGH_BS:
            if (c != 'u') return Fail(r, JSON_ERROR_LONE_HIGH_SURROGATE, r->highEscapeStart);
            r->unicodeDigits = 0;
            r->unicodeValue = 0;
            r->lexState = LEX_UNICODE;
            return true;
        case LEX_MINUS:
            if (c < '0' || c > '9') return Fail(r, JSON_ERROR_INVALID_NUMBER, r->tokenStart);
            if (c == '0') r->flags |= NUMBER_LEADING_ZERO;
            if (!AccumulateDigit(r, c - '0', false)) return false;
            r->lexState = LEX_INTEGER;
            return true;
        case LEX_INTEGER:
            if (c >= '0' && c <= '9') {
                if (r->flags & NUMBER_LEADING_ZERO) return Fail(r, JSON_ERROR_INVALID_NUMBER, r->tokenStart);
                return AccumulateDigit(r, c - '0', false);
            }
            if (c == '.') {
                r->lexState = LEX_FRACTION_START;
                return true;
            }
            if (c == 'e' || c == 'E') {
                r->lexState = LEX_EXPONENT_START;
                return true;
            }
            r->lexState = LEX_BETWEEN;
            if (!EmitNumber(r)) return false;
            continue;
        case LEX_FRACTION_START:
            if (c < '0' || c > '9') return Fail(r, JSON_ERROR_INVALID_NUMBER, r->tokenStart);
            r->flags |= NUMBER_FRACTION;
            if (!AccumulateDigit(r, c - '0', true)) return false;
            r->lexState = LEX_FRACTION;
            return true;
        case LEX_FRACTION:
            if (c >= '0' && c <= '9') return AccumulateDigit(r, c - '0', true);
            if (c == 'e' || c == 'E') {
                r->lexState = LEX_EXPONENT_START;
                return true;
            }
            r->lexState = LEX_BETWEEN;
            if (!EmitNumber(r)) return false;
            continue;
        case LEX_EXPONENT_START:
            if (c == '+' || c == '-') {
                if (c == '-') r->flags |= NUMBER_EXPONENT_NEGATIVE;
                r->lexState = LEX_EXPONENT_SIGN;
                return true;
            }
            [[fallthrough]];
        case LEX_EXPONENT_SIGN:
            if (c < '0' || c > '9') return Fail(r, JSON_ERROR_INVALID_NUMBER, r->tokenStart);
            AccumulateExponent(r, c - '0');
            r->lexState = LEX_EXPONENT;
            return true;
        default:  // LEX_EXPONENT
            if (c >= '0' && c <= '9') {
                AccumulateExponent(r, c - '0');
                return true;
            }
            r->lexState = LEX_BETWEEN;
            if (!EmitNumber(r)) return false;
            continue;
        }
    }
}

// The end-of-input mark.
bool LexEnd(JsonReader* r) {
    r->offset = r->consumed;
    switch (r->lexState) {
    case LEX_BETWEEN:
        break;
    case LEX_KEYWORD:
        if (r->keywordPosition < r->keywordLength) return Fail(r, JSON_ERROR_INCOMPLETE, r->consumed);
        r->lexState = LEX_BETWEEN;
        if (!Grammar(r, TOKEN_KEYWORD)) return false;
        break;
    case LEX_INTEGER:
    case LEX_FRACTION:
    case LEX_EXPONENT:
        r->lexState = LEX_BETWEEN;
        if (!EmitNumber(r)) return false;
        break;
    default:
        return Fail(r, JSON_ERROR_INCOMPLETE, r->consumed);
    }
    if (r->stackLength != 0) return Fail(r, JSON_ERROR_INCOMPLETE, r->consumed);
    return true;
}

// ---- Decoders ----

// One byte of UTF-8 through the byte-at-a-time decoder.
bool DecodeUtf8Byte(JsonReader* r, uint8_t b, size_t offset) {
    if (r->partialSeen == 0) {
        if (b < 0x80) return LexCharacter(r, b, offset);
        if (b >= 0xC0 && b <= 0xDF) {
            r->partialExpected = 2;
            r->partialCodePoint = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            r->partialExpected = 3;
            r->partialCodePoint = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF7) {
            r->partialExpected = 4;
            r->partialCodePoint = b & 0x07;
        } else {
            return Fail(r, JSON_ERROR_INVALID_UTF8, offset);
        }
        r->partialSeen = 1;
        r->partialStart = offset;
        return true;
    }
    if ((b & 0xC0) != 0x80) return Fail(r, JSON_ERROR_INCOMPLETE_UTF8, r->partialStart);
    r->partialCodePoint = (r->partialCodePoint << 6) | (b & 0x3F);
    if (++r->partialSeen < r->partialExpected) return true;
    r->partialSeen = 0;
    uint32_t c = r->partialCodePoint;
    static const uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMinimum[r->partialExpected]) return Fail(r, JSON_ERROR_OVERLONG_UTF8, r->partialStart);
    if (r->partialExpected == 3 && c >= 0xD800 && c <= 0xDFFF) {
        return Fail(r, JSON_ERROR_ENCODED_SURROGATE, r->partialStart);
    }
    return LexCharacter(r, c, r->partialStart);
}

// Bytes that pass unchanged inside a string: printable ASCII other than '"' and '\'.
struct PlainTable {
    bool plain[256];
    constexpr PlainTable() : plain() {
        for (int i = 0x20; i < 0x80; ++i) plain[i] = i != '"' && i != '\\';
    }
};
constexpr PlainTable kPlain;

// Token kinds of the one-character tokens, 0xFF for every other byte.
struct StructuralTable {
    uint8_t kind[256];
    constexpr StructuralTable() : kind() {
        for (int i = 0; i < 256; ++i) kind[i] = 0xFF;
        kind[static_cast<unsigned char>('{')] = TOKEN_LBRACE;
        kind[static_cast<unsigned char>('}')] = TOKEN_RBRACE;
        kind[static_cast<unsigned char>('[')] = TOKEN_LBRACKET;
        kind[static_cast<unsigned char>(']')] = TOKEN_RBRACKET;
        kind[static_cast<unsigned char>(':')] = TOKEN_COLON;
        kind[static_cast<unsigned char>(',')] = TOKEN_COMMA;
    }
};
constexpr StructuralTable kStructural;

// Index of the first byte at or after i that is not plain string content (or n).
inline size_t ScanPlain(const uint8_t* p, size_t i, size_t n) {
#if defined(__SSE2__)
    // Sixteen bytes at a time: a quote, a backslash, or (as signed bytes) anything below 0x20, which
    // takes in the bytes of 0x80 and above.
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    while (i + 16 <= n) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                       _mm_cmplt_epi8(v, space));
        int mask = _mm_movemask_epi8(special);
        if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        i += 16;
    }
#endif
    while (i < n && kPlain.plain[p[i]]) ++i;
    return i;
}

inline bool IsDigitByte(uint8_t b) { return b >= '0' && b <= '9'; }

inline size_t SkipWhiteSpace(const uint8_t* p, size_t i, size_t n) {
    // Most bytes looked at here are no white space: one comparison settles those.
    while (i < n && p[i] <= ' ' && (p[i] == ' ' || p[i] == '\n' || p[i] == '\r' || p[i] == '\t')) ++i;
    return i;
}

inline const uint8_t* SkipWhiteSpaceTo(const uint8_t* q, const uint8_t* stop) {
    return q + SkipWhiteSpace(q, 0, static_cast<size_t>(stop - q));
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define JSON_EIGHT_DIGITS 1
// Eight ASCII digits at once (little-endian loads): whether all eight bytes are digits, and their value.
inline bool EightDigits(const uint8_t* p, uint32_t* value) {
    uint64_t v;
    memcpy(&v, p, 8);
    if ((((v & 0xF0F0F0F0F0F0F0F0ULL) | (((v + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) >> 4))) !=
        0x3333333333333333ULL) {
        return false;
    }
    v -= 0x3030303030303030ULL;
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
         (((v >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >> 32;
    *value = static_cast<uint32_t>(v);
    return true;
}
#endif

// Reads a whole number token that ends inside the chunk, with the accumulation of the state machine.
// Answers false, having taken nothing, for anything unusual (an error, or a token that reaches the end
// of the chunk): the state machine then reads it character by character and reports it exactly.
inline __attribute__((always_inline)) bool ScanNumber(const uint8_t* p, size_t i, size_t n, size_t* end,
                                                      NumberParts* parts) {
    // The accumulators live in locals here (the input bytes could alias the record otherwise) and are
    // stored once at the end; the digit rules are AccumulateDigit's.
    uint64_t mantissa = 0;
    int significant = 0;
    int64_t adjust = 0;
    bool lost = false;
    uint32_t flags = 0;
    int32_t exponent = 0;
    size_t j = i;
    if (p[j] == '-') {
        flags |= NUMBER_NEGATIVE;
        if (++j == n) return false;
    }
    if (!IsDigitByte(p[j])) return false;
    if (p[j] == '0') {
        flags |= NUMBER_LEADING_ZERO;
        if (++j == n || IsDigitByte(p[j])) return false;
    } else {
        // Integer digits after a non-zero first digit are all significant; beyond 19 they only
        // raise the exponent.
#ifdef JSON_EIGHT_DIGITS
        uint32_t eight;
        while (significant <= 11 && j + 8 <= n && EightDigits(p + j, &eight)) {
            mantissa = mantissa * 100000000 + eight;
            significant += 8;
            j += 8;
        }
#endif
        for (; j < n && IsDigitByte(p[j]) && significant < 19; ++j) {
            mantissa = mantissa * 10 + (p[j] - '0');
            ++significant;
        }
        for (; j < n && IsDigitByte(p[j]); ++j) {
            ++adjust;
            lost |= p[j] != '0';
        }
        if (j == n) return false;
    }
    // Without an exponent the integer is the integer part, exact unless a fraction digit is not zero:
    // kept here so the value needs no division later.
    uint64_t integerPart = mantissa;
    bool integerKnown = adjust == 0;
    bool fractionNonZero = false;
    if (p[j] == '.') {
        if (++j == n || !IsDigitByte(p[j])) return false;
        flags |= NUMBER_FRACTION;
        if (significant == 0) {
            for (; j < n && p[j] == '0'; ++j) --adjust;  // zeros before the first significant digit
        }
#ifdef JSON_EIGHT_DIGITS
        uint32_t eight;
        while (significant <= 11 && j + 8 <= n && EightDigits(p + j, &eight)) {
            mantissa = mantissa * 100000000 + eight;
            fractionNonZero |= eight != 0;
            significant += 8;
            adjust -= 8;
            j += 8;
        }
#endif
        for (; j < n && IsDigitByte(p[j]) && significant < 19; ++j) {
            unsigned d = p[j] - '0';
            fractionNonZero |= d != 0;
            mantissa = mantissa * 10 + d;
            ++significant;
            --adjust;
        }
        for (; j < n && IsDigitByte(p[j]); ++j) {
            lost |= p[j] != '0';  // dropped beyond 19 significant digits
        }
        fractionNonZero |= lost;
        if (j == n) return false;
    }
    if (p[j] == 'e' || p[j] == 'E') {
        if (++j == n) return false;
        if (p[j] == '+' || p[j] == '-') {
            if (p[j] == '-') flags |= NUMBER_EXPONENT_NEGATIVE;
            if (++j == n) return false;
        }
        if (!IsDigitByte(p[j])) return false;
        flags |= NUMBER_EXPONENT_DIGITS;
        integerKnown = false;
        while (j < n && IsDigitByte(p[j])) {
            int32_t d = p[j++] - '0';
            exponent = exponent > (INT32_MAX - d) / 10 ? INT32_MAX : exponent * 10 + d;
        }
        if (j == n) return false;
    }
    // Non-zero digits beyond the 19 kept: the state machine keeps them for the double.
    if (lost) return false;
    parts->mantissa = mantissa;
    parts->exponent = adjust + ((flags & NUMBER_EXPONENT_NEGATIVE) ? -int64_t{exponent} : int64_t{exponent});
    parts->negative = flags & NUMBER_NEGATIVE;
    parts->lost = lost;
    parts->integerKnown = integerKnown;
    parts->fractionNonZero = fractionNonZero;
    parts->integerPart = integerPart;
    // A terminator of 0x80 or above is left to the byte decoder, which checks it before the number
    // may end (an invalid byte there is an encoding error with no number event).
    if (p[j] >= 0x80) return false;
    *end = j;
    return true;
}

// Up to N digits from q into value (value × 10 + digit each), fully unrolled: every count ends on a
// path of its own, so the position after the digits is known from the branches taken, not computed
// from the bytes (the next loads need not wait for it).
template <int N>
inline __attribute__((always_inline)) int ReadShortDigitRun(const uint8_t* q, uint64_t* value) {
    uint64_t m = *value;
    int count = 0;
#pragma GCC unroll 19
    for (; count < N; ++count) {
        const unsigned digit = q[count] - '0';
        if (digit > 9) break;
        m = m * 10 + digit;
    }
    *value = m;
    return count;
}

// The run of digits at q, at most 19 of them, as a number; answers their count, or 20 when there
// are more. Runs of eight are taken at once.
inline __attribute__((always_inline)) int ReadDigitRun(const uint8_t* q, uint64_t* value) {
    uint64_t m = 0;
    int count;
#ifdef JSON_EIGHT_DIGITS
    uint32_t eight;
    if (EightDigits(q, &eight)) {
        m = eight;
        if (EightDigits(q + 8, &eight)) {
            m = m * 100000000 + eight;
            count = 16 + ReadShortDigitRun<3>(q + 16, &m);
            if (count == 19 && IsDigitByte(q[19])) count = 20;
        } else {
            count = 8 + ReadShortDigitRun<7>(q + 8, &m);
        }
    } else {
        count = ReadShortDigitRun<7>(q, &m);
    }
#else
    count = ReadShortDigitRun<19>(q, &m);
    if (count == 19 && IsDigitByte(q[19])) count = 20;
#endif
    *value = m;
    return count;
}

// Bytes from a number's first byte that ScanCommonNumber may look at: a sign, 20 bytes for at most
// 19 integer digits, a point, 28 bytes for at most 19 fraction digits (eight, then a run of 20), and
// behind a shorter fraction the exponent's letter, sign, at most four digits and the terminator.
const size_t kCommonNumberRoom = 64;

// A common number, read without checking for the end of the chunk (the caller leaves
// kCommonNumberRoom bytes), with the accumulation of the state machine. Answers false, having taken
// nothing, for any other number and for an error: ScanNumber then reads it.
inline __attribute__((always_inline)) bool ScanCommonNumber(const uint8_t* p, size_t i, size_t* end,
                                                            NumberParts* parts) {
    const uint8_t* q = p + i;
    const bool negative = *q == '-';
    q += negative;
    // The integer part: at most 19 digits, no leading zero.
    uint64_t mantissa;
    const int integerDigits = ReadDigitRun(q, &mantissa);
    if (integerDigits == 0 || integerDigits > 19 || (*q == '0' && integerDigits > 1)) return false;
    q += integerDigits;
    const uint64_t integerPart = mantissa;
    int64_t adjust = 0;
    uint64_t fraction = 0;
    if (*q == '.') {
        // At most 19 significant digits in all (the zeros before the first significant one of a
        // fraction do not count). Fractions are mostly short: their first eight digits are taken
        // one by one, the rest in runs.
        ++q;
        int fractionDigits = ReadShortDigitRun<8>(q, &fraction);
        if (fractionDigits == 8) {
            uint64_t more;
            const int moreDigits = ReadDigitRun(q + 8, &more);
            fraction = fraction * kIntegerPowers[moreDigits > 11 ? 0 : moreDigits] + more;
            fractionDigits += moreDigits;
        }
        if (fractionDigits == 0 || fractionDigits > 19 || (mantissa != 0 && integerDigits + fractionDigits > 19)) {
            return false;
        }
        mantissa = mantissa * kIntegerPowers[fractionDigits] + fraction;
        q += fractionDigits;
        adjust = -fractionDigits;
    }
    bool integerKnown = true;
    if ((*q | 0x20) == 'e') {
        ++q;
        const bool exponentNegative = *q == '-';
        q += *q == '-' || *q == '+';
        uint64_t exponent = 0;
        const int exponentDigits = ReadShortDigitRun<4>(q, &exponent);
        if (exponentDigits == 0) return false;
        q += exponentDigits;
        if (IsDigitByte(*q)) return false;
        adjust += exponentNegative ? -static_cast<int64_t>(exponent) : static_cast<int64_t>(exponent);
        integerKnown = false;
    }
    // A terminator of 0x80 or above is left to the byte decoder (see ScanNumber).
    if (*q >= 0x80) return false;
    parts->mantissa = mantissa;
    parts->exponent = adjust;
    parts->negative = negative;
    parts->lost = false;
    parts->integerKnown = integerKnown;
    parts->fractionNonZero = fraction != 0;
    parts->integerPart = integerPart;
    *end = static_cast<size_t>(q - p);
    return true;
}

// Either reader, for a number whose first byte is at i.
inline __attribute__((always_inline)) bool ScanAnyNumber(const uint8_t* p, size_t i, size_t n, size_t* end,
                                                         NumberParts* parts) {
    if (n - i >= kCommonNumberRoom && ScanCommonNumber(p, i, end, parts)) return true;
    return ScanNumber(p, i, n, end, parts);
}

// The same for ParseUtf8, out of line so that the string paths there keep their registers.
__attribute__((noinline)) bool ScanNumberToken(const uint8_t* p, size_t i, size_t n, size_t* end, NumberParts* parts) {
    return ScanAnyNumber(p, i, n, end, parts);
}

const size_t kHandlerRefused = SIZE_MAX;

// Whether a number follows the comma at i, directly or after one space: a cheap look before the
// run of number items is tried, so that arrays of other values do not pay for it.
inline bool StartsNumberAfterComma(const uint8_t* p, size_t i, size_t n) {
    if (i + 2 >= n) return false;
    const uint8_t next = p[i + 1] == ' ' ? p[i + 2] : p[i + 1];
    return next == '-' || IsDigitByte(next);
}

// Inside an array, after an item: the items that follow while each is a number ended within the
// chunk, from the comma at i, without the grammar's stack. The grammar would push an item for each
// comma and take it off again for its number (the room for it is there: the array's first item
// needed the same, so nothing is allocated either way); the events, offsets and errors are the same. Answers where reading stopped (i when
// nothing was read: the general path then takes the comma), or kHandlerRefused when a handler ended
// the parse. Kept out of ParseUtf8, so that its loop has the registers to itself.
__attribute__((noinline)) size_t ReadNumberItems(JsonReader* r, const uint8_t* p, size_t i, size_t n, size_t base) {
    // Nothing but the handlers runs between here and the end of the loop, so the handler flag is set
    // once for all of them, and the offset of the character being examined (which no handler can
    // see) is stored once at the end. The handlers never change; the user data may (a handler may
    // set it). The loop works on pointers, with the offset of a byte its address plus `toOffset`:
    // fewer values live across the handler calls.
    r->flags |= JSON_STATUS_IN_HANDLER;
    const uint8_t* const stop = p + n;
    const uintptr_t toOffset = base - reinterpret_cast<uintptr_t>(p);
    const uint8_t* at = p + i;  // a comma
    const uint8_t* end = nullptr;
    for (;;) {
        const uint8_t* q = at + 1;
        size_t length;
        NumberParts parts;
        // The scanners refuse anything but a number's first byte themselves.
        if (static_cast<size_t>(stop - q) >= kCommonNumberRoom) {
            if (*q <= ' ') q = SkipWhiteSpaceTo(q, stop);
            if (!ScanAnyNumber(q, 0, static_cast<size_t>(stop - q), &length, &parts)) break;
        } else {
            q = SkipWhiteSpaceTo(q, stop);
            if (q == stop || !ScanNumber(q, 0, static_cast<size_t>(stop - q), &length, &parts)) break;
        }
        end = q + length;
        r->tokenStart = reinterpret_cast<uintptr_t>(q) + toOffset;
        const NumberValues values = ComputeNumberValues(parts);
        if (!r->handlers.arrayItem(r->user) || !r->handlers.number(r->user, values.value, values.integer, values.flags)) {
            r->flags &= ~JSON_STATUS_IN_HANDLER;
            r->offset = reinterpret_cast<uintptr_t>(end) + toOffset;
            Fail(r, JSON_ERROR_ABORTED, r->tokenStart);
            return kHandlerRefused;
        }
        // A number read ends before the end of the chunk, at its terminator.
        at = end;
        if (*at != ',') {
            at = SkipWhiteSpaceTo(at, stop);
            if (at == stop || *at != ',') break;
        }
    }
    r->flags &= ~JSON_STATUS_IN_HANDLER;
    if (end) r->offset = reinterpret_cast<uintptr_t>(end) + toOffset;
    return static_cast<size_t>(at - p);
}

// UTF-8 input, with fast paths for the common states; anything unusual goes through the byte decoder,
// so both routes report the same events and errors.
bool ParseUtf8(JsonReader* r, const uint8_t* p, size_t n, size_t base) {
    size_t i = 0;
    while (i < n) {
        if (r->partialSeen == 0) {
            switch (r->lexState) {
            case LEX_STRING: {
                size_t j = ScanPlain(p, i, n);
                if (j > i) {
                    r->offset = base + i;
                    if (!AppendBytes(r, reinterpret_cast<const char*>(p + i), j - i)) return false;
                    i = j;
                    if (i == n) return true;
                }
                uint8_t b = p[i];
                if (b == '"') {
                    r->offset = base + i;
                    r->lexState = LEX_BETWEEN;
                    ++i;
                    if (!Grammar(r, TOKEN_STRING)) return false;
                    continue;
                }
                if (b >= 0xC2 && b <= 0xF4) {
                    // A whole, valid multi-byte character within the chunk is copied as it is.
                    size_t length = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
                    if (i + length <= n) {
                        bool valid = (p[i + 1] & 0xC0) == 0x80;
                        if (length >= 3) valid = valid && (p[i + 2] & 0xC0) == 0x80;
                        if (length == 4) valid = valid && (p[i + 3] & 0xC0) == 0x80;
                        if (valid && length == 3) {
                            uint32_t c = ((b & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
                            valid = c >= 0x800 && (c < 0xD800 || c > 0xDFFF);
                        } else if (valid && length == 4) {
                            valid = b > 0xF0 || p[i + 1] >= 0x90;  // not overlong
                        }
                        if (valid) {
                            r->offset = base + i;
                            r->stringFlags |= JSON_STRING_HAS_NON_ASCII |
                                              (length == 4 ? JSON_STRING_HAS_SUPPLEMENTARY : 0);
                            if (!AppendBytes(r, reinterpret_cast<const char*>(p + i), length)) return false;
                            i += length;
                            continue;
                        }
                    }
                }
                break;
            }
            case LEX_BETWEEN: {
                i = SkipWhiteSpace(p, i, n);
                if (i == n) return true;
                if (r->stackLength == 0) break;
                uint8_t b = p[i];
                uint8_t kind = kStructural.kind[b];
                if (kind == TOKEN_COMMA && r->stack[r->stackLength - 1] == SYMBOL_AFTER_ITEM &&
                    StartsNumberAfterComma(p, i, n)) {
                    size_t next = ReadNumberItems(r, p, i, n, base);
                    if (next == kHandlerRefused) return false;
                    if (next != i) {
                        i = next;
                        continue;
                    }
                }
                if (kind != 0xFF) {
                    r->tokenStart = r->offset = base + i;
                    ++i;
                    if (!Grammar(r, kind)) return false;
                    continue;
                }
                if (b == '"') {
                    r->tokenStart = r->offset = base + i;
                    r->lexState = LEX_STRING;
                    r->tokenLength = 0;
                    r->stringFlags = 0;
                    ++i;
                    continue;
                }
                if (b == '-' || IsDigitByte(b)) {
                    size_t end;
                    NumberParts parts;
                    if (ScanNumberToken(p, i, n, &end, &parts)) {
                        r->tokenStart = base + i;
                        r->offset = base + end;
                        if (!EmitNumberParts(r, parts)) return false;
                        i = end;
                        continue;
                    }
                } else if (b == 't' || b == 'f' || b == 'n') {
                    // A whole keyword followed by a character that cannot continue it.
                    const char* keyword = b == 't' ? "true" : b == 'f' ? "false" : "null";
                    size_t length = b == 'f' ? 5 : 4;
                    if (i + length < n && memcmp(p + i, keyword, length) == 0 && p[i + length] < 0x80 &&
                        !IsWordCharacter(p[i + length])) {
                        r->tokenStart = base + i;
                        r->offset = base + i + length;
                        r->keyword = keyword;
                        r->keywordLength = static_cast<int>(length);
                        r->keywordPosition = static_cast<int>(length);
                        if (!Grammar(r, TOKEN_KEYWORD)) return false;
                        i += length;
                        continue;
                    }
                }
                break;
            }
            case LEX_INTEGER:
                if (!(r->flags & NUMBER_LEADING_ZERO)) {
                    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
                        r->offset = base + i;
                        if (!AccumulateDigit(r, p[i] - '0', false)) return false;
                    }
                    if (i == n) return true;
                }
                break;
            case LEX_FRACTION:
                for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
                    r->offset = base + i;
                    if (!AccumulateDigit(r, p[i] - '0', true)) return false;
                }
                if (i == n) return true;
                break;
            default:
                break;
            }
        }
        if (!DecodeUtf8Byte(r, p[i], base + i)) return false;
        ++i;
    }
    return true;
}

bool DecodeUnit16(JsonReader* r, uint32_t unit, size_t offset) {
    if (r->highUnit) {
        if (unit < 0xDC00 || unit > 0xDFFF) return Fail(r, JSON_ERROR_LONE_HIGH_SURROGATE, r->highUnitStart);
        uint32_t c = 0x10000 + ((r->highUnit - 0xD800) << 10) + (unit - 0xDC00);
        r->highUnit = 0;
        return LexCharacter(r, c, r->highUnitStart);
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) return Fail(r, JSON_ERROR_LONE_LOW_SURROGATE, offset);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        r->highUnit = unit;
        r->highUnitStart = offset;
        return true;
    }
    return LexCharacter(r, unit, offset);
}

bool ParseWide(JsonReader* r, const uint8_t* p, size_t n, size_t base) {
    int unitSize = r->encoding <= JSON_ENCODING_UTF16BE ? 2 : 4;
    bool little = r->encoding == JSON_ENCODING_UTF16LE || r->encoding == JSON_ENCODING_UTF32LE;
    for (size_t i = 0; i < n; ++i) {
        if (r->partialSeen == 0) r->partialStart = base + i;
        r->partial[r->partialSeen++] = p[i];
        if (r->partialSeen < unitSize) continue;
        r->partialSeen = 0;
        const uint8_t* u = r->partial;
        if (unitSize == 2) {
            uint32_t unit = little ? (u[0] | (uint32_t{u[1]} << 8)) : ((uint32_t{u[0]} << 8) | u[1]);
            if (!DecodeUnit16(r, unit, r->partialStart)) return false;
        } else {
            uint32_t c = little ? (u[0] | (uint32_t{u[1]} << 8) | (uint32_t{u[2]} << 16) | (uint32_t{u[3]} << 24))
                                : ((uint32_t{u[0]} << 24) | (uint32_t{u[1]} << 16) | (uint32_t{u[2]} << 8) | u[3]);
            if (c >= 0xD800 && c <= 0xDFFF) return Fail(r, JSON_ERROR_ENCODED_SURROGATE, r->partialStart);
            if (c > 0x10FFFF) return Fail(r, JSON_ERROR_OUT_OF_RANGE, r->partialStart);
            if (!LexCharacter(r, c, r->partialStart)) return false;
        }
    }
    return true;
}

bool Decode(JsonReader* r, const uint8_t* p, size_t n) {
    size_t base = r->consumed;
    r->consumed += n;
    if (r->encoding == JSON_ENCODING_UTF8) return ParseUtf8(r, p, n, base);
    return ParseWide(r, p, n, base);
}

// Chooses the encoding from the first bytes; final settles it with what there is.
bool Detect(JsonReader* r, bool final) {
    const uint8_t* h = r->head;
    int n = r->headLength;
    if (n >= 2) {
        if (h[0] && h[1]) {
            r->encoding = JSON_ENCODING_UTF8;
        } else if (h[0]) {
            if (n >= 3) {
                r->encoding = h[2] ? JSON_ENCODING_UTF16LE : JSON_ENCODING_UTF32LE;
            } else if (final) {
                r->encoding = JSON_ENCODING_UTF16LE;
            }
        } else {
            r->encoding = h[1] ? JSON_ENCODING_UTF16BE : JSON_ENCODING_UTF32BE;
        }
    } else if (final) {
        r->encoding = JSON_ENCODING_UTF8;
    }
    return r->encoding != JSON_ENCODING_UNKNOWN;
}

bool Feed(JsonReader* r, const uint8_t* p, size_t n, bool final) {
    if (r->encoding == JSON_ENCODING_UNKNOWN) {
        while (n > 0 && r->headLength < 3 && !Detect(r, false)) {
            r->head[r->headLength++] = *p++;
            --n;
        }
        if (!Detect(r, final)) return true;
        uint8_t head[4];
        int headLength = r->headLength;
        memcpy(head, r->head, sizeof head);
        r->headLength = 0;
        if (headLength && !Decode(r, head, static_cast<size_t>(headLength))) return false;
    }
    return n == 0 || Decode(r, p, n);
}

bool Finish(JsonReader* r) {
    if (r->encoding == JSON_ENCODING_UNKNOWN && !Feed(r, nullptr, 0, true)) return false;
    if (r->partialSeen != 0 || r->highUnit != 0) return Fail(r, JSON_ERROR_INCOMPLETE, r->consumed);
    return LexEnd(r);
}

const char* const kErrorTexts[] = {
    "no error",
    "the parser ran out of memory",
    "no more input can be parsed because parsing finished during a previous call",
    "parsing was aborted by a callback",
    "the input is incomplete",
    "the input has trailing garbage",
    "the input contains a syntax error",
    "the input contains an unknown symbol",
    "the input contains an unknown keyword",
    "the input contains an invalid number",
    "the input contains an invalid escape sequence",
    "the string value contains an unescaped control character (U+0000 - U+001F)",
    "the input contains a Unicode high surrogate that is not followed by a low surrogate",
    "the input contains a Unicode low surrogate that is not preceded by a high surrogate",
    "the input contains an invalid UTF-8 sequence",
    "the input contains an incomplete UTF-8 sequence",
    "the input contains an overlong UTF-8 sequence",
    "the input contains an encoded Unicode surrogate codepoint",
    "the input contains a codepoint outside the Unicode range (U+0000 - U+10FFFF)",
};

const unsigned kGuardFlags = JSON_STATUS_IN_ALLOCATOR | JSON_STATUS_IN_HANDLER;

}  // namespace

JsonReader* JsonReader_Create(const JsonReader_Handlers* handlers, const JsonReader_Allocator* allocator) {
    if (!handlers || !handlers->null || !handlers->boolean || !handlers->string || !handlers->number ||
        !handlers->startObject || !handlers->endObject || !handlers->memberName || !handlers->startArray ||
        !handlers->endArray || !handlers->arrayItem) {
        return nullptr;
    }
    if (!allocator) allocator = &kDefaultAllocator;
    if (!allocator->allocate || !allocator->reallocate || !allocator->free) return nullptr;
    auto* r = static_cast<JsonReader*>(allocator->allocate(nullptr, sizeof(JsonReader)));
    if (!r) return nullptr;
    memset(static_cast<void*>(r), 0, sizeof *r);
    r->handlers = *handlers;
    r->allocator = *allocator;
    InitState(r);
    return r;
}

unsigned JsonReader_Free(JsonReader* r) {
    if (!r) return 0;
    if (r->flags & kGuardFlags) return r->flags & kGuardFlags;
    FreeBuffers(r);
    JsonReader_Allocator allocator = r->allocator;
    allocator.free(nullptr, r);
    return 0;
}

unsigned JsonReader_Reset(JsonReader* r) {
    if (!r) return 0;
    if (r->flags & kGuardFlags) return r->flags & kGuardFlags;
    FreeBuffers(r);
    InitState(r);
    return 0;
}

void JsonReader_SetUserData(JsonReader* r, void* user) {
    if (r) r->user = user;
}

void* JsonReader_GetUserData(const JsonReader* r) { return r ? r->user : nullptr; }

int JsonReader_SetEncoding(JsonReader* r, int encoding) {
    if (!r || (r->flags & JSON_STATUS_STARTED) || encoding < JSON_ENCODING_UNKNOWN || encoding > JSON_ENCODING_UTF32BE) {
        return 0;
    }
    r->encoding = encoding;
    return 1;
}

int JsonReader_GetEncoding(const JsonReader* r) { return r ? r->encoding : 0; }

int JsonReader_Parse(JsonReader* r, const void* bytes, size_t length, int final) {
    if (!r || (r->flags & kGuardFlags)) return 0;
    r->flags |= JSON_STATUS_STARTED;
    if (r->flags & JSON_STATUS_FINISHED) {
        r->error = JSON_ERROR_FINISHED;
        r->errorOffset = 0;
        return 0;
    }
    if (!bytes) length = 0;
    bool ok = Feed(r, static_cast<const uint8_t*>(bytes), length, final != 0);
    if (ok && final) ok = Finish(r);
    if (!ok || final) {
        FreeBuffers(r);
        ResetTokenState(r);
        r->flags |= JSON_STATUS_FINISHED;
    }
    return ok ? 1 : 0;
}

int JsonReader_GetError(const JsonReader* r) { return r ? r->error : JSON_ERROR_OUT_OF_MEMORY; }
size_t JsonReader_GetErrorOffset(const JsonReader* r) { return r ? r->errorOffset : 0; }
int JsonReader_IsStarted(const JsonReader* r) { return r && (r->flags & JSON_STATUS_STARTED) ? 1 : 0; }
int JsonReader_IsFinished(const JsonReader* r) { return r && (r->flags & JSON_STATUS_FINISHED) ? 1 : 0; }

size_t JsonReader_GetTokenOffset(const JsonReader* r) {
    return r && (r->flags & JSON_STATUS_IN_HANDLER) ? r->tokenStart : 0;
}

const char* JsonReader_ErrorString(int error) {
    if (error < 0 || error >= static_cast<int>(sizeof kErrorTexts / sizeof kErrorTexts[0])) return "";
    return kErrorTexts[error];
}

#undef JSON_EIGHT_DIGITS
