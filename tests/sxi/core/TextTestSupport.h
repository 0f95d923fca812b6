#pragma once
// Helpers of the text tests: readable printing of Strings and ByteArrays in failure messages, and
// short ways to write expected units and bytes.
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

namespace Sxi {

// Prints a String as its text with every unit outside printable ASCII as \uXXXX.
inline void PrintTo(const String& s, std::ostream* os) {
    *os << '"';
    for (int32_t i = 0; i < s.Length(); ++i) {
        char16_t u = s[i];
        if (u >= 0x20 && u < 0x7F && u != '\\') {
            *os << static_cast<char>(u);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(u));
            *os << buffer;
        }
    }
    *os << '"';
}

// Prints a ByteArray as upper-case hex bytes separated by spaces.
inline void PrintTo(const ByteArray& b, std::ostream* os) {
    if (b.IsNull()) {
        *os << "<empty>";
        return;
    }
    ByteArray text = b.ToHex(' ').ToAscii(EncodeFlag::NoTerminator);
    os->write(reinterpret_cast<const char*>(text.Data()), text.Size());
}

}  // namespace Sxi

namespace texttest {

// The units of a String, for comparing with a u"" literal or a list of units.
inline std::u16string Units(const Sxi::String& s) { return std::u16string(s.Units(), static_cast<size_t>(s.Length())); }

// A String of exactly the given units, bypassing the constructors' clean-up (for testing what
// operations do with any units).
inline Sxi::String Raw(const std::u16string& units) {
    char16_t* out;
    Sxi::String s = Sxi::String::Allocate(static_cast<int32_t>(units.size()), out);
    for (size_t i = 0; i < units.size(); ++i) out[i] = units[i];
    return s;
}

// Bytes from hex text with optional spaces: "C3 A9".
inline Sxi::ByteArray Bytes(const char* hex) {
    std::string digits;
    for (const char* p = hex; *p; ++p)
        if (*p != ' ') digits += *p;
    return Sxi::ByteArray::FromHex(Sxi::String(digits.c_str()));
}

inline std::vector<uint8_t> Vec(const Sxi::ByteArray& b) { return std::vector<uint8_t>(b.Data(), b.Data() + b.Size()); }

// The UTF-8 text of a String.
inline std::string Utf8(const Sxi::String& s) {
    Sxi::ByteArray b = s.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(b.Data()), static_cast<size_t>(b.Size()));
}

}  // namespace texttest
