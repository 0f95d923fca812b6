// IsTextUnicode: the deterministic tests described in host/win/codepages.h.
#include <cstdlib>

#include "host/win/codepages.h"

namespace {

// count holds whole 16-bit units; an odd-sized buffer gets none, so every unit-based test fails on
// it.
struct Units {
    const unsigned char* bytes;
    size_t count;  // whole units
    uint16_t At(size_t i, bool swapped) const {
        unsigned lo = bytes[2 * i], hi = bytes[2 * i + 1];
        // Swapped reads a unit big-endian, the plain form little-endian.
        return static_cast<uint16_t>(swapped ? (lo << 8) | hi : (hi << 8) | lo);
    }
};

bool Ascii16(const Units& u, bool swapped) {
    // Empty input is not ASCII; otherwise every unit must lie in 1 to 0x7F.
    if (u.count == 0) return false;
    for (size_t i = 0; i < u.count; ++i) {
        uint16_t c = u.At(i, swapped);
        if (c == 0 || c > 0x7F) return false;
    }
    return true;
}

// Written UTF-16 varies in its low bytes far more than in its high bytes.
bool Statistics(const Units& u, bool swapped) {
    if (u.count == 0) return false;
    if (u.count == 1) {
        uint16_t c = u.At(0, swapped);
        // A single unit counts when its high byte is 0 and its low byte is not.
        return (c >> 8) == 0 && (c & 0xFF) != 0;
    }
    long low = 0, high = 0;
    for (size_t i = 1; i < u.count; ++i) {
        uint16_t a = u.At(i - 1, swapped), b = u.At(i, swapped);
        low += std::abs(static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF));
        high += std::abs(static_cast<int>(a >> 8) - static_cast<int>(b >> 8));
    }
    // Example: "ab" little-endian gives units 0x0061 and 0x0062, so low 1 against high 0, which
    // passes.
    return low > 2 * high;
}

bool Controls(const Units& u) {
    for (size_t i = 0; i < u.count; ++i)
        if (u.At(i, false) < 0x20) return true;
    return false;
}

bool IllegalChars(const Units& u) {
    for (size_t i = 0; i < u.count; ++i) {
        uint16_t c = u.At(i, false);
        // A zero unit is illegal except as the last unit, where it can end the string.
        if (c == 0xFFFE || c == 0xFFFF || c == 0x0A0D || (c == 0 && i + 1 < u.count)) return true;
    }
    return false;
}

}  // namespace

BOOL IsTextUnicode(const void* buffer, int size, int* result) {
    // With no result pointer, every test is asked.
    int asked = result ? *result : ~0;
    if (!buffer || size < 2) {
        if (result) *result = 0;
        return FALSE;
    }
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    bool odd = size % 2 != 0;
    Units units{bytes, odd ? 0 : static_cast<size_t>(size) / 2};
    int found = 0;
    auto test = [&](int flag, auto check) {
        if ((asked & flag) && check()) found |= flag;
    };
    test(IS_TEXT_UNICODE_ASCII16, [&] { return Ascii16(units, false); });
    test(IS_TEXT_UNICODE_REVERSE_ASCII16, [&] { return Ascii16(units, true); });
    test(IS_TEXT_UNICODE_STATISTICS, [&] { return Statistics(units, false); });
    test(IS_TEXT_UNICODE_REVERSE_STATISTICS, [&] { return Statistics(units, true); });
    test(IS_TEXT_UNICODE_CONTROLS, [&] { return Controls(units); });
    test(IS_TEXT_UNICODE_SIGNATURE, [&] { return bytes[0] == 0xFF && bytes[1] == 0xFE; });
    test(IS_TEXT_UNICODE_REVERSE_SIGNATURE, [&] { return bytes[0] == 0xFE && bytes[1] == 0xFF; });
    test(IS_TEXT_UNICODE_ILLEGAL_CHARS, [&] { return IllegalChars(units); });
    test(IS_TEXT_UNICODE_ODD_LENGTH, [&] { return odd; });
    test(IS_TEXT_UNICODE_NULL_BYTES, [&] {
        for (int i = 0; i < size; ++i)
            if (bytes[i] == 0) return true;
        return false;
    });
    if (result) *result = found;
    // Only the ASCII16, statistics and signature tests count for TRUE, and only when asked; the
    // reverse and other flags are reported through result alone, and illegal characters veto a
    // positive answer.
    bool positive = found & (IS_TEXT_UNICODE_ASCII16 | IS_TEXT_UNICODE_STATISTICS | IS_TEXT_UNICODE_SIGNATURE);
    return positive && !(found & IS_TEXT_UNICODE_ILLEGAL_CHARS) ? TRUE : FALSE;
}
