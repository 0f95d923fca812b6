#pragma once
// UTF-8 <-> UTF-16 for the stand-ins: the simulated machine keeps names and paths as UTF-8, the
// Windows stand-in speaks UTF-16. Malformed input becomes U+FFFD.
#include <string>
#include <string_view>

namespace sim {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace sim
