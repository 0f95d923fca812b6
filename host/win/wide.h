#pragma once
// UTF-16 text helpers shared by the Windows stand-in's areas (not a Windows interface).
#include <string>
#include <string_view>

#include "host/win/types.h"

namespace hostwin {

// Length of a NUL-terminated wide text; 0 for a null pointer.
size_t WideLength(LPCWSTR text);
std::u16string_view WideView(LPCWSTR text);
// UTF-8 and UTF-16 conversions; unpaired surrogates and bad bytes become U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::string ToUtf8(LPCWSTR text);
std::u16string FromUtf8(std::string_view text);

// The usual answer of a call that fills a caller's buffer of `size` units: when the text and its
// NUL fit, copies them and returns the text's length; otherwise returns the length needed
// including the NUL (and copies nothing).
DWORD CopyOutWide(std::u16string_view text, LPWSTR buffer, DWORD size);

}  // namespace hostwin
