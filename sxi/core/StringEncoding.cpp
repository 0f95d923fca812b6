// Sxi::String to and from byte encodings: 7-bit ASCII, UTF-8, UTF-16 and UTF-32 in both byte
// orders, and the byte-order-mark detection of FromBytes. Every decoder runs twice over its input,
// first counting the units and then writing them into the one block it allocates.
#include <cstring>

#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

namespace Sxi {

namespace {

using Unicode::kReplacementCharacter;

// Collects decoded code points: counts units in the first pass, writes them in the second.
struct UnitSink {
    char16_t* out = nullptr;  // null while counting
    int32_t count = 0;

    void Put(uint32_t codePoint) {
        // Values above 0xFFFF take two units, for example U+1F600 becomes D83D DE00; count grows
        // by 2 in both passes, so the writing pass fills exactly the counted length.
        if (codePoint > 0xFFFF) {
            if (out) {
                uint32_t high, low;
                Unicode::SplitSurrogates(codePoint, high, low);
                out[count] = static_cast<char16_t>(high);
                out[count + 1] = static_cast<char16_t>(low);
            }
            count += 2;
        } else {
            if (out) out[count] = static_cast<char16_t>(codePoint);
            ++count;
        }
    }
};

template <class Decode>
String DecodeTwice(Decode decode) {
    UnitSink counter;
    // The same decode runs twice, so it must give the same units both times; the first pass only
    // sizes the block.
    decode(counter);
    UnitSink writer;
    String result = String::Allocate(counter.count, writer.out);
    // Without a unit pointer from Allocate the second pass is skipped and the result is returned
    // as it is.
    if (writer.out) decode(writer);
    return result;
}

// Continuation bytes have the bit pattern 10xxxxxx.
bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// UTF-8: each ill-formed sequence gives one U+FFFD for its lead byte, and decoding goes on right
// after that lead byte, so the bytes that followed are decoded on their own.
void DecodeUtf8(const uint8_t* bytes, int32_t length, UnitSink& sink) {
    for (int32_t i = 0; i < length;) {
        uint8_t lead = bytes[i];
        // left is the number of bytes after the lead byte, so each branch checks that its whole
        // sequence fits before reading it.
        int32_t left = length - i - 1;
        uint32_t value = kReplacementCharacter;
        int32_t used = 1;
        // 0x00 is not in this range, so a zero byte inside an explicit length decodes to U+FFFD.
        if (lead >= 0x01 && lead <= 0x7F) {
            value = lead;
        } else if (lead >= 0xC0 && lead <= 0xDF) {
            if (left >= 1 && IsContinuation(bytes[i + 1])) {
                uint32_t v = ((lead & 0x1Fu) << 6) | (bytes[i + 1] & 0x3Fu);
                // Overlong forms are rejected: C0 80 gives v = 0, below 0x80, so it becomes one
                // U+FFFD and the stray 80 then yields a second.
                if (v >= 0x80) value = v, used = 2;
            }
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            if (left >= 2 && IsContinuation(bytes[i + 1]) && IsContinuation(bytes[i + 2])) {
                uint32_t v = ((lead & 0x0Fu) << 12) | ((bytes[i + 1] & 0x3Fu) << 6) | (bytes[i + 2] & 0x3Fu);
                // Encoded surrogates and noncharacters fail here: ED A0 80 gives v = 0xD800 and
                // yields three U+FFFD, one for the lead byte and one for each continuation byte
                // decoded on its own.
                if (v >= 0x800 && !Unicode::IsSurrogate(v) && !Unicode::IsNonCharacter(v)) value = v, used = 3;
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            if (left >= 3 && IsContinuation(bytes[i + 1]) && IsContinuation(bytes[i + 2]) &&
                IsContinuation(bytes[i + 3])) {
                uint32_t v = ((lead & 0x07u) << 18) | ((bytes[i + 1] & 0x3Fu) << 12) | ((bytes[i + 2] & 0x3Fu) << 6) |
                             (bytes[i + 3] & 0x3Fu);
                // Values above U+10FFFF fail, as F4 90 80 80 gives 0x110000, and so do plane-end
                // values such as U+1FFFE, whose low 16 bits are 0xFFFE or 0xFFFF.
                if (v >= 0x10000 && v <= 0x10FFFF && (v & 0xFFFF) < 0xFFFE) value = v, used = 4;
            }
        }
        // 0x00, stray continuation bytes and 0xF5..0xFF keep the replacement character.
        sink.Put(value);
        i += used;
    }
}

uint32_t Read16(const uint8_t* p, bool bigEndian) {
    // Assembles one 16-bit unit: bytes 34 12 read as 0x1234 in little-endian order and as 0x3412
    // in big-endian order.
    return bigEndian ? (uint32_t{p[0]} << 8) | p[1] : (uint32_t{p[1]} << 8) | p[0];
}

uint32_t Read32(const uint8_t* p, bool bigEndian) {
    return bigEndian ? (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]
                     : (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

// UTF-16 units in the given byte order, made well-formed as they are read.
void DecodeUtf16(const uint8_t* bytes, int32_t count, bool bigEndian, UnitSink& sink) {
    for (int32_t i = 0; i < count; ++i) {
        uint32_t unit = Read16(bytes + 2 * i, bigEndian);
        // A high surrogate is paired only if another unit follows and that unit is a low
        // surrogate.
        if (Unicode::IsHighSurrogate(unit) && i + 1 < count) {
            uint32_t next = Read16(bytes + 2 * (i + 1), bigEndian);
            if (Unicode::IsLowSurrogate(next)) {
                uint32_t c = Unicode::CombineSurrogates(unit, next);
                // A pair that decodes to a plane-end value ending in FFFE or FFFF is not taken as
                // a pair; its high unit falls through to the single-unit check below, and the low
                // unit is checked on its own in the next iteration.
                if ((c & 0xFFFE) != 0xFFFE) {
                    sink.Put(c);
                    // The extra step skips the low surrogate that was just consumed.
                    ++i;
                    continue;
                }
            }
        }
        sink.Put(Unicode::IsValidCodePoint(unit) ? unit : kReplacementCharacter);
    }
}

void DecodeUtf32(const uint8_t* bytes, int32_t count, bool bigEndian, UnitSink& sink) {
    for (int32_t i = 0; i < count; ++i) {
        uint32_t value = Read32(bytes + 4 * i, bigEndian);
        // Values above 0xFFFF that pass the check are split into a surrogate pair by Put.
        sink.Put(Unicode::IsValidCodePoint(value) ? value : kReplacementCharacter);
    }
}

// Number of units (of `width` bytes each) before the first all-zero unit.
int32_t CountUntilZero(const uint8_t* bytes, int width) {
    int32_t count = 0;
    // The loop has no upper bound, so the input must contain an all-zero unit; count is in units,
    // not bytes.
    for (const uint8_t* p = bytes;; p += width, ++count) {
        bool zero = true;
        for (int b = 0; b < width; ++b) zero = zero && p[b] == 0;
        if (zero) return count;
    }
}

String FromUtf16(const void* units, int32_t count, bool bigEndian) {
    if (!units || count == 0) return String();
    auto bytes = static_cast<const uint8_t*>(units);
    // A negative count means the input is zero-terminated; the terminator itself is not decoded.
    if (count < 0) count = CountUntilZero(bytes, 2);
    return DecodeTwice([&](UnitSink& sink) { DecodeUtf16(bytes, count, bigEndian, sink); });
}

String FromUtf32(const void* values, int32_t count, bool bigEndian) {
    if (!values || count == 0) return String();
    auto bytes = static_cast<const uint8_t*>(values);
    if (count < 0) count = CountUntilZero(bytes, 4);
    return DecodeTwice([&](UnitSink& sink) { DecodeUtf32(bytes, count, bigEndian, sink); });
}

// Walks the code points of a String; a lone surrogate (which a String never holds) reads as U+FFFD.
template <class Visit>
void ForEachCodePoint(const String& s, Visit visit) {
    const char16_t* units = s.Units();
    for (int32_t i = 0, n = s.Length(); i < n; ++i) {
        uint32_t u = units[i];
        if (Unicode::IsHighSurrogate(u) && i + 1 < n && Unicode::IsLowSurrogate(units[i + 1])) {
            // The pre-increment consumes the low surrogate, so each pair is visited once.
            visit(Unicode::CombineSurrogates(u, units[++i]));
        } else {
            visit(Unicode::IsSurrogate(u) ? kReplacementCharacter : u);
        }
    }
}

void Write16(uint8_t* p, uint32_t unit, bool bigEndian) {
    // 0xFEFF is written as FE FF in big-endian order and FF FE in little-endian order.
    p[bigEndian ? 0 : 1] = static_cast<uint8_t>(unit >> 8);
    p[bigEndian ? 1 : 0] = static_cast<uint8_t>(unit);
}

void Write32(uint8_t* p, uint32_t value, bool bigEndian) {
    // Byte b, counted from the least significant, goes to p[b] in little-endian order and to p[3 -
    // b] in big-endian order.
    for (int b = 0; b < 4; ++b) p[bigEndian ? 3 - b : b] = static_cast<uint8_t>(value >> (8 * b));
}

ByteArray EncodeUtf16(const String& s, uint32_t flags, bool bigEndian) {
    // The size is computed in 64 bits so a long string cannot overflow before the INT32_MAX check.
    // "A" with a mark and a terminator gives 2 + 2 + 2 = 6 bytes, FF FE 41 00 00 00 in
    // little-endian order.
    int64_t size = 2 * int64_t{s.Length()} + ((flags & EncodeFlag::ByteOrderMark) ? 2 : 0) +
                   ((flags & EncodeFlag::NoTerminator) ? 0 : 2);
    if (size > INT32_MAX) return ByteArray();
    ByteArray result(static_cast<int32_t>(size));
    uint8_t* out = result.MutableData();
    if (!out) return result;
    if (flags & EncodeFlag::ByteOrderMark) Write16(out, 0xFEFF, bigEndian), out += 2;
    const char16_t* units = s.Units();
    // Units are copied as they are, with no pairing; the two terminator bytes are never written
    // and stay as allocated.
    for (int32_t i = 0; i < s.Length(); ++i, out += 2) Write16(out, units[i], bigEndian);
    return result;
}

ByteArray EncodeUtf32(const String& s, uint32_t flags, bool bigEndian) {
    int64_t codePoints = 0;
    // A pair is one UTF-32 value, so code points are counted first: U+1F600 takes two units but
    // only 4 bytes.
    ForEachCodePoint(s, [&](uint32_t) { ++codePoints; });
    int64_t size = 4 * codePoints + ((flags & EncodeFlag::ByteOrderMark) ? 4 : 0) +
                   ((flags & EncodeFlag::NoTerminator) ? 0 : 4);
    if (size > INT32_MAX) return ByteArray();
    ByteArray result(static_cast<int32_t>(size));
    uint8_t* out = result.MutableData();
    if (!out) return result;
    if (flags & EncodeFlag::ByteOrderMark) Write32(out, 0xFEFF, bigEndian), out += 4;
    // The second walk visits the same code points as the counting one, so out ends exactly before
    // the terminator, which is left as allocated.
    ForEachCodePoint(s, [&](uint32_t c) { Write32(out, c, bigEndian), out += 4; });
    return result;
}

}  // namespace

// --- Decoding ----------------------------------------------------------------------------------

String String::FromUtf8(const char* bytes, int32_t length) {
    if (!bytes || length == 0) return String();
    // A negative length means the input is NUL-terminated, and strlen measures it.
    if (length < 0) length = static_cast<int32_t>(std::strlen(bytes));
    auto data = reinterpret_cast<const uint8_t*>(bytes);
    return DecodeTwice([&](UnitSink& sink) { DecodeUtf8(data, length, sink); });
}

String String::FromUtf16LE(const void* units, int32_t count) { return FromUtf16(units, count, false); }
String String::FromUtf16BE(const void* units, int32_t count) { return FromUtf16(units, count, true); }
String String::FromUtf32LE(const void* values, int32_t count) { return FromUtf32(values, count, false); }
String String::FromUtf32BE(const void* values, int32_t count) { return FromUtf32(values, count, true); }

String String::FromBytes(const void* bytes, int32_t length) {
    TextEncoding ignored;
    return FromBytes(bytes, length, ignored);
}

String String::FromBytes(const void* data, int32_t length, TextEncoding& found) {
    // found is reset first, so every early return below, including a length that does not fit the
    // mark, leaves it as None.
    found = TextEncoding::None;
    if (!data || length <= 0) return String();
    auto b = static_cast<const uint8_t*>(data);
    auto startsWith = [&](std::initializer_list<uint8_t> mark) {
        return length >= static_cast<int32_t>(mark.size()) && std::memcmp(b, mark.begin(), mark.size()) == 0;
    };
    // Reads go byte by byte, so the input needs no alignment. Four-byte marks come first:
    // FF FE 00 00 is always UTF-32LE.
    if (startsWith({0xEF, 0xBB, 0xBF})) {
        found = TextEncoding::Utf8;
        // A bare mark yields an empty String, but found still reports UTF-8.
        return length == 3 ? String() : FromUtf8(reinterpret_cast<const char*>(b + 3), length - 3);
    }
    for (bool bigEndian : {false, true}) {
        if (startsWith(bigEndian ? std::initializer_list<uint8_t>{0x00, 0x00, 0xFE, 0xFF}
                                 : std::initializer_list<uint8_t>{0xFF, 0xFE, 0x00, 0x00})) {
            // A UTF-32 body must be whole 4-byte values; otherwise the result is empty and found
            // stays None.
            if (length % 4 != 0) return String();
            found = bigEndian ? TextEncoding::Utf32BE : TextEncoding::Utf32LE;
            return length == 4 ? String() : FromUtf32(b + 4, (length - 4) / 4, bigEndian);
        }
    }
    for (bool bigEndian : {false, true}) {
        if (startsWith(bigEndian ? std::initializer_list<uint8_t>{0xFE, 0xFF}
                                 : std::initializer_list<uint8_t>{0xFF, 0xFE})) {
            // An odd length cannot hold whole UTF-16 units, so the result is empty and found stays
            // None.
            if (length % 2 != 0) return String();
            found = bigEndian ? TextEncoding::Utf16BE : TextEncoding::Utf16LE;
            return length == 2 ? String() : FromUtf16(b + 2, (length - 2) / 2, bigEndian);
        }
    }
    // Input without a byte-order mark is not guessed at: the result is empty and found stays None.
    return String();
}

// --- Encoding ----------------------------------------------------------------------------------

ByteArray String::Encode(TextEncoding encoding, uint32_t flags) const {
    switch (encoding) {
    case TextEncoding::Ascii7: return ToAscii(flags);
    case TextEncoding::Utf8: return ToUtf8(flags);
    case TextEncoding::Utf16LE: return ToUtf16LE(flags);
    case TextEncoding::Utf16BE: return ToUtf16BE(flags);
    case TextEncoding::Utf32LE: return ToUtf32LE(flags);
    case TextEncoding::Utf32BE: return ToUtf32BE(flags);
    // Any other encoding, such as None, gives an empty ByteArray.
    default: return ByteArray();
    }
}

ByteArray String::ToAscii(uint32_t flags) const {
    // When IsAscii is false the result is an empty ByteArray rather than a lossy one.
    if (!IsAscii()) return ByteArray();
    // The optional terminator is one extra byte that the loop never writes, so it stays as
    // allocated.
    ByteArray result(Length() + ((flags & EncodeFlag::NoTerminator) ? 0 : 1));
    uint8_t* out = result.MutableData();
    if (!out) return result;
    const char16_t* units = Units();
    for (int32_t i = 0; i < Length(); ++i) out[i] = static_cast<uint8_t>(units[i]);
    return result;
}

// Flags 0 means no byte-order mark and a terminating zero byte.
ByteArray String::ToUtf8Default() const { return ToUtf8(0); }

ByteArray String::ToLatin1Default() const {
    ByteArray result(Length() + 1);  // zero-filled: the terminator is already there
    uint8_t* out = result.MutableData();
    if (!out) return result;
    const char16_t* units = Units();
    // Only the low 8 bits of each unit are kept, so U+0141 becomes 0x41, and each half of a
    // surrogate pair gives its own byte.
    for (int32_t i = 0; i < Length(); ++i) out[i] = static_cast<uint8_t>(units[i] & 0xFF);
    return result;
}

ByteArray String::ToUtf8(uint32_t flags) const {
    int64_t size = ((flags & EncodeFlag::ByteOrderMark) ? 3 : 0) + ((flags & EncodeFlag::NoTerminator) ? 0 : 1);
    // Counts the exact byte length first: "é€😀" takes 2 + 3 + 4 bytes, plus 1 for the terminator,
    // which makes 10.
    ForEachCodePoint(*this, [&](uint32_t c) { size += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; });
    if (size > INT32_MAX) return ByteArray();
    ByteArray result(static_cast<int32_t>(size));  // zero-filled: the terminator is already there
    uint8_t* out = result.MutableData();
    if (!out) return result;
    // The mark is the UTF-8 encoding of U+FEFF.
    if (flags & EncodeFlag::ByteOrderMark) *out++ = 0xEF, *out++ = 0xBB, *out++ = 0xBF;
    ForEachCodePoint(*this, [&](uint32_t c) {
        if (c < 0x80) {
            *out++ = static_cast<uint8_t>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<uint8_t>(0xC0 | (c >> 6));
            *out++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out++ = static_cast<uint8_t>(0xE0 | (c >> 12));
            *out++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
        } else {
            *out++ = static_cast<uint8_t>(0xF0 | (c >> 18));
            *out++ = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
        }
    });
    return result;
}

ByteArray String::ToUtf16LE(uint32_t flags) const { return EncodeUtf16(*this, flags, false); }
ByteArray String::ToUtf16BE(uint32_t flags) const { return EncodeUtf16(*this, flags, true); }
ByteArray String::ToUtf32LE(uint32_t flags) const { return EncodeUtf32(*this, flags, false); }
ByteArray String::ToUtf32BE(uint32_t flags) const { return EncodeUtf32(*this, flags, true); }

}  // namespace Sxi
