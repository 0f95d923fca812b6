/*
 * Small UTF-16 helpers over LPCWSTR: length and view accept a null pointer as empty text,
 * conversions go through the sim Utf16 routines, and CopyOutWide applies the size-or-copy rule to
 * caller buffers.
 */
#include "host/win/wide.h"

#include <cstring>

#include "host/sim/Utf16.h"

namespace hostwin {

size_t WideLength(LPCWSTR text) {
    if (!text) return 0;
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

std::u16string_view WideView(LPCWSTR text) { return {text ? text : u"", WideLength(text)}; }

std::string ToUtf8(std::u16string_view text) { return sim::Utf16ToUtf8(text); }

std::string ToUtf8(LPCWSTR text) { return ToUtf8(WideView(text)); }

std::u16string FromUtf8(std::string_view text) { return sim::Utf8ToUtf16(text); }

DWORD CopyOutWide(std::u16string_view text, LPWSTR buffer, DWORD size) {
    // Example: 5-unit text with size 5 returns 6 and copies nothing; with size 6 it copies the
    // text and its NUL and returns 5.
    if (!buffer || size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

}  // namespace hostwin
