/*
 * Converts bytes to base64 text with the standard alphabet and '=' padding, and back. Encoding
 * works on groups of three bytes; decoding feeds six bits per character into a bit buffer and
 * emits a byte whenever eight or more are held.
 */
#include "host/sim/Base64.h"

#include <cstdint>

namespace sim {

namespace {
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string EncodeBase64(std::string_view bytes) {
    std::string out;
    // Every started group of three bytes takes four characters: 4 bytes reserve (6 / 3) * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
        out.push_back(kAlphabet[group >> 18 & 63]);
        out.push_back(kAlphabet[group >> 12 & 63]);
        // Missing bytes become '=': the single byte 0x4D gives the group 0x4D0000 and the text
        // "TQ==".
        out.push_back(i + 1 < bytes.size() ? kAlphabet[group >> 6 & 63] : '=');
        out.push_back(i + 2 < bytes.size() ? kAlphabet[group & 63] : '=');
    }
    return out;
}

std::optional<std::string> TryDecodeBase64(std::string_view text) {
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    bool padded = false;
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == ' ' || c == '\t') continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        size_t value = kAlphabet.find(c);
        // The '=' characters themselves are not counted, but any alphabet character after one
        // rejects the text.
        if (value == std::string_view::npos || padded) return std::nullopt;
        buffer = (buffer << 6) | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    // Only a character count of 4n + 1 leaves 6 bits; "TQ" leaves 4 bits after its byte 0x4D and
    // is accepted, the low bits being dropped.
    if (bits >= 6) return std::nullopt;  // one lone character cannot make a byte
    return out;
}

}  // namespace sim
