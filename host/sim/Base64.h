#pragma once
// Base64 (the standard alphabet with padding) for the machine's own formats: scenario file
// contents and the <data> elements of property lists.
#include <optional>
#include <string>
#include <string_view>

namespace sim {

std::string EncodeBase64(std::string_view bytes);
// Line breaks, blanks and tabs are skipped; nothing for any other character outside the alphabet
// or for a length that is not whole.
std::optional<std::string> TryDecodeBase64(std::string_view text);

}  // namespace sim
