#pragma once
// Rules for single characters: valid code points, surrogate pairs and the character classes that
// the text functions test with. Code points travel as unsigned 32-bit values; a UTF-16 unit passed
// in is simply zero-extended. Also the text encoding codes and flags of Sxi::String::Encode.
#include <cstdint>

namespace Sxi {

// Byte encodings of text. The same codes select the byte-order mark and line end of text files.
enum class TextEncoding : int32_t {
    None = 0,  // FromBytes found no byte-order mark
    Ascii7 = 1,
    Utf8 = 2,
    Utf16LE = 3,
    Utf16BE = 4,
    Utf32LE = 5,
    Utf32BE = 6,
};

// Flags of Sxi::String::Encode and the To... conversions.
namespace EncodeFlag {
constexpr uint32_t ByteOrderMark = 1;  // put U+FEFF in the chosen encoding first (not for Ascii7)
constexpr uint32_t NoTerminator = 2;   // leave out the terminating NUL character
}  // namespace EncodeFlag

namespace Unicode {

constexpr uint32_t kReplacementCharacter = 0xFFFD;

constexpr bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
constexpr bool IsHighSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsSupplementary(uint32_t c) { return c >= 0x10000 && c <= 0x10FFFF; }
// U+FDD0..U+FDEF, or a code point up to U+10FFFF whose low 16 bits are FFFE or FFFF.
constexpr bool IsNonCharacter(uint32_t c) {
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c <= 0x10FFFF && (c & 0xFFFE) == 0xFFFE);
}
// Not 0, not above U+10FFFD, not a noncharacter, not a surrogate.
constexpr bool IsValidCodePoint(uint32_t c) {
    return c != 0 && c <= 0x10FFFD && !IsNonCharacter(c) && !IsSurrogate(c);
}
constexpr uint32_t CombineSurrogates(uint32_t high, uint32_t low) { return high * 0x400 + low - 0x35FDC00; }
constexpr void SplitSurrogates(uint32_t c, uint32_t& high, uint32_t& low) {
    high = (c >> 10) + 0xD7C0;
    low = (c & 0x3FF) | 0xDC00;
}
// Units of the code point in UTF-16 (0 when it is not valid).
constexpr int Utf16Length(uint32_t c) { return !IsValidCodePoint(c) ? 0 : c > 0xFFFF ? 2 : 1; }
// Writes the code point's UTF-16 units (one, or a surrogate pair) and answers their number; writes
// nothing and answers 0 when it is not valid.
constexpr int ToUtf16(uint32_t c, char16_t* units) {
    int count = Utf16Length(c);
    if (count == 1) {
        units[0] = static_cast<char16_t>(c);
    } else if (count == 2) {
        uint32_t high, low;
        SplitSurrogates(c, high, low);
        units[0] = static_cast<char16_t>(high);
        units[1] = static_cast<char16_t>(low);
    }
    return count;
}
// Bytes of the code point in UTF-8 (0 when it is not valid).
constexpr int Utf8Length(uint32_t c) {
    return !IsValidCodePoint(c) ? 0 : c > 0xFFFF ? 4 : c >= 0x800 ? 3 : c >= 0x80 ? 2 : 1;
}

bool IsWhiteSpace(uint32_t c);

constexpr int DecimalDigitValue(uint32_t c) { return c >= '0' && c <= '9' ? static_cast<int>(c - '0') : -1; }
// The value of a decimal digit of any script, else -1.
int DigitValue(uint32_t c);
inline bool IsDigit(uint32_t c) { return DigitValue(c) != -1; }
// '0'..'9' for a value 0..9 (the argument's low byte), else 0.
constexpr char16_t DigitChar(uint32_t value) {
    return (value & 0xFF) <= 9 ? static_cast<char16_t>('0' + (value & 0xFF)) : 0;
}

constexpr int HexDigitValue(uint32_t c) {
    return c >= '0' && c <= '9'   ? static_cast<int>(c - '0')
           : c >= 'a' && c <= 'f' ? static_cast<int>(c - 'a' + 10)
           : c >= 'A' && c <= 'F' ? static_cast<int>(c - 'A' + 10)
                                  : -1;
}
constexpr bool IsHexDigit(uint32_t c) { return HexDigitValue(c) != -1; }
// The upper-case digit for a value 0..15 (the argument's low byte), else 0.
constexpr char16_t HexDigitChar(uint32_t value) {
    return (value & 0xFF) <= 15 ? static_cast<char16_t>(u"0123456789ABCDEF"[value & 0xFF]) : 0;
}
constexpr void ByteToHex(uint8_t byte, char16_t& high, char16_t& low) {
    high = HexDigitChar(byte >> 4);
    low = HexDigitChar(byte & 0xF);
}
// first * 16 + second when both are hex digits, else -1.
constexpr int HexPairValue(uint32_t first, uint32_t second) {
    return IsHexDigit(first) && IsHexDigit(second) ? HexDigitValue(first) * 16 + HexDigitValue(second) : -1;
}

constexpr int BinaryDigitValue(uint32_t c) { return c == '0' ? 0 : c == '1' ? 1 : -1; }
constexpr bool IsBinaryDigit(uint32_t c) { return BinaryDigitValue(c) != -1; }
constexpr char16_t BinaryDigitChar(uint32_t value) {
    return (value & 0xFF) == 0 ? u'0' : (value & 0xFF) == 1 ? u'1' : 0;
}

constexpr bool IsAscii(uint32_t c) { return c >= 0x01 && c <= 0x7F; }
constexpr bool IsPrintableAscii(uint32_t c) { return c >= 0x20 && c <= 0x7E; }
constexpr bool IsAsciiLower(uint32_t c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsAsciiUpper(uint32_t c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsAsciiLetter(uint32_t c) { return IsAsciiLower(c) || IsAsciiUpper(c); }
constexpr uint32_t ToAsciiLower(uint32_t c) { return IsAsciiUpper(c) ? c + 32 : c; }
constexpr uint32_t ToAsciiUpper(uint32_t c) { return IsAsciiLower(c) ? c - 32 : c; }

// A valid code point that is not below U+0020 and not one of " * / : < > ? \ |
bool IsFileNameChar(uint32_t c);
// The reserved characters of RFC 3986, and '%'.
bool IsUriReserved(uint32_t c);
// The unreserved characters of RFC 3986: letters, digits, - . _ ~
constexpr bool IsUriUnreserved(uint32_t c) {
    return IsAsciiLetter(c) || DecimalDigitValue(c) != -1 || c == '-' || c == '.' || c == '_' || c == '~';
}

// Makes `count` units well-formed in place: a high surrogate followed by a low surrogate whose
// pair is a valid code point stays; every other surrogate, 0 unit or noncharacter becomes U+FFFD.
// Returns the number of units replaced.
int32_t SanitizeUtf16(char16_t* units, int32_t count);
// True when sanitising the units would replace none (count -1: up to a 0 unit; true for count 0).
bool IsValidUtf16(const char16_t* units, int32_t count);

}  // namespace Unicode
}  // namespace Sxi
