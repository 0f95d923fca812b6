/*
 * Helpers for the hash and cipher tests, all working on std::string as a byte container. FromHex
 * and ToHex convert between bytes and hex digits, Upper folds only ASCII letters, RandomBytes
 * draws repeatable bytes from a seeded generator, and Bytes wraps a string in a ByteArray.
 */
#pragma once
// Helpers of the hash and cipher tests: hex conversion of plain byte strings and repeatable
// random data.
#include <cstdint>
#include <random>
#include <string>

#include "sxi/core/ByteArray.h"

namespace cryptotest {

inline std::string FromHex(const std::string& hex) {
    std::string out;
    // Reads two digits per byte; an odd trailing digit is dropped, and std::stoi throws if a pair
    // starts with no hex digit.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string ToHex(const void* data, size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    auto p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        // High nibble first, in upper case: 0xA5 becomes "A5".
        out.push_back(digits[p[i] >> 4]);
        out.push_back(digits[p[i] & 15]);
    }
    return out;
}

inline std::string ToHex(const Sxi::ByteArray& bytes) { return ToHex(bytes.Data(), static_cast<size_t>(bytes.Size())); }

// Only ASCII letters change; other bytes, including those above 0x7F, are kept.
inline std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

inline std::string RandomBytes(std::mt19937& random, size_t size) {
    std::string out(size, '\0');
    // Keeps the low eight bits of each draw, so the same seed gives the same bytes.
    for (char& c : out) c = static_cast<char>(random() & 0xFF);
    return out;
}

// The size is narrowed to int32_t, which the ByteArray constructor takes.
inline Sxi::ByteArray Bytes(const std::string& s) { return Sxi::ByteArray(s.data(), static_cast<int32_t>(s.size())); }

}  // namespace cryptotest
