#include "sxi/core/Unicode.h"

namespace Sxi::Unicode {

namespace {
// The digit zero of every block of ten decimal digits, in ascending order.
constexpr uint32_t kDigitZeros[] = {
    0x0030,  0x0660,  0x06F0,  0x07C0,  0x0966,  0x09E6,  0x0A66,  0x0AE6,  0x0B66,  0x0BE6, 0x0C66,
    0x0CE6,  0x0D66,  0x0E50,  0x0ED0,  0x0F20,  0x1040,  0x1090,  0x17E0,  0x1810,  0x1946, 0x19D0,
    0x1A80,  0x1A90,  0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,  0xA8D0,  0xA900,  0xA9D0, 0xAA50,
    0xABF0,  0xFF10,  0x104A0, 0x1D7CE, 0x1D7D8, 0x1D7E2, 0x1D7EC, 0x1D7F6,
};
}  // namespace

bool IsWhiteSpace(uint32_t c) {
    if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    switch (c) {
    case 0x0085: case 0x00A0: case 0x1680: case 0x180E: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

int DigitValue(uint32_t c) {
    if (c == 0x19DA) return 1;  // the one digit outside a block of ten (NEW TAI LUE THAM DIGIT ONE)
    for (uint32_t zero : kDigitZeros) {
        if (zero > c) return -1;
        if (c <= zero + 9) return static_cast<int>(c - zero);
    }
    return -1;
}

bool IsFileNameChar(uint32_t c) {
    if (!IsValidCodePoint(c) || c < 0x20) return false;
    switch (c) {
    case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
        return false;
    default:
        return true;
    }
}

bool IsUriReserved(uint32_t c) {
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '(': case ')': case '*': case '+':
    case ',': case '/': case ':': case ';': case '=': case '?': case '[': case ']': case '@':
        return true;
    default:
        return false;
    }
}

namespace {
// Whether units[i] and units[i + 1] are a high and a low surrogate that make a valid code point.
bool IsValidPairAt(const char16_t* units, int32_t i, int32_t count) {
    return i + 1 < count && IsHighSurrogate(units[i]) && IsLowSurrogate(units[i + 1]) &&
           IsValidCodePoint(CombineSurrogates(units[i], units[i + 1]));
}
}  // namespace

int32_t SanitizeUtf16(char16_t* units, int32_t count) {
    int32_t replaced = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (IsValidPairAt(units, i, count)) {
            ++i;
        } else if (!IsValidCodePoint(units[i])) {  // a lone surrogate among them
            units[i] = static_cast<char16_t>(kReplacementCharacter);
            ++replaced;
        }
    }
    return replaced;
}

bool IsValidUtf16(const char16_t* units, int32_t count) {
    if (!units) return true;
    if (count < 0) {
        count = 0;
        while (units[count] != 0) ++count;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (IsValidPairAt(units, i, count)) {
            ++i;
        } else if (!IsValidCodePoint(units[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace Sxi::Unicode
