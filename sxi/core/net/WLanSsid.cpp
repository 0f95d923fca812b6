/*
 * Converts SSIDs between raw bytes and String text, and derives the profile name. SsidFromBytes
 * walks the bytes with WellFormed and appends each accepted character through AppendUnit as one or
 * two UTF-16 units; each rejected lead byte is appended as U+EF00 plus its value. SsidBytes
 * reverses this: byte characters go back as single bytes and everything else goes through
 * AppendUtf8. ProfileNameOfSsid works on the text alone, one unit at a time.
 */
#include "sxi/core/net/WLanSsid.h"

#include <vector>

#include "sxi/core/Unicode.h"

namespace Sxi::Networking {

namespace {

constexpr uint32_t kByteBase = 0xEF00;  // + the byte
constexpr char16_t kReplacement = 0xFFFD;

// The 256 characters U+EF00..U+EFFF. A decoded character in this range is never kept as text, so
// it can't be confused with a stored byte.
bool IsByte(uint32_t c) { return c >= kByteBase && c <= kByteBase + 0xFF; }
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the start of the bytes (with its code point), 0
// when none starts there: no overlong forms, no surrogates, nothing above U+10FFFF.
size_t WellFormed(const unsigned char* bytes, size_t left, uint32_t& codePoint) {
    unsigned char lead = bytes[0];
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    size_t length;
    // The per-lead narrowing of the second byte rejects overlong forms (E0, F0), surrogates (ED)
    // and code points above U+10FFFF (F4). For example, E0 80 80 fails because 0x80 < 0xA0.
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Checking the length first keeps the loop inside the buffer, and a sequence cut off at the
    // end yields 0.
    if (left < length || bytes[1] < low || bytes[1] > high) return 0;
    for (size_t i = 1; i < length; ++i) {
        if (!IsContinuation(bytes[i])) return 0;
        codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
    }
    return length;
}

void AppendUnit(std::vector<char16_t>& units, uint32_t c) {
    if (c >= 0x10000) {
        uint32_t high, low;
        Unicode::SplitSurrogates(c, high, low);
        units.push_back(static_cast<char16_t>(high));
        units.push_back(static_cast<char16_t>(low));
    } else {
        units.push_back(static_cast<char16_t>(c));
    }
}

void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

String SsidFromBytes(const void* data, size_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::vector<char16_t> units;
    // No sequence yields more units than it has bytes (four bytes give one surrogate pair), so
    // this reservation is always enough.
    units.reserve(length);
    for (size_t at = 0; at < length;) {
        uint32_t c = 0;
        size_t used = WellFormed(bytes + at, length - at, c);
        if (used == 0 || !Unicode::IsValidCodePoint(c) || IsByte(c)) {
            // Not a character a String holds (or one that would read as a byte): the lead byte
            // stands alone, and what follows is looked at afresh.
            AppendUnit(units, kByteBase + bytes[at]);
            // Only one byte is consumed, so a valid sequence after a bad lead is still decoded.
            // For example, 41 FF 42 gives A, U+EFFF, B, and SsidBytes turns U+EFFF back into FF.
            // Likewise, EE BC 81 decodes to U+EF01, a byte character, so it is kept as three byte
            // characters.
            ++at;
            continue;
        }
        AppendUnit(units, c);
        at += used;
    }
    return units.empty() ? String() : String(units.data(), static_cast<int32_t>(units.size()));
}

std::string SsidBytes(const String& ssid) {
    std::string bytes;
    const int32_t length = ssid.Length();
    for (int32_t i = 0; i < length; ++i) {
        uint32_t c = ssid[i];
        // A high surrogate is combined only when a low one follows it; i then skips the low unit.
        if (Unicode::IsHighSurrogate(c) && i + 1 < length && Unicode::IsLowSurrogate(ssid[i + 1])) {
            c = Unicode::CombineSurrogates(c, ssid[++i]);
        }
        if (IsByte(c)) {
            bytes.push_back(static_cast<char>(c - kByteBase));
        } else {
            AppendUtf8(bytes, c);
        }
    }
    return bytes;
}

String ProfileNameOfSsid(const String& ssid) {
    const int32_t length = ssid.Length();
    if (length == 0) return String();
    std::vector<char16_t> units(ssid.Units(), ssid.Units() + length);
    for (char16_t& unit : units) {
        // This works per UTF-16 unit, so both halves of a surrogate pair are at least 0x20 and are
        // kept. Each replacement is one unit, so the length never changes.
        bool carried = unit == u'\t' || unit == u'\n' || (unit >= 0x20 && !IsByte(unit));
        if (!carried) unit = kReplacement;
    }
    return String(units.data(), length);
}

}  // namespace Sxi::Networking
