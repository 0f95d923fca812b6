#pragma once
// The Base64 form of a text's UTF-8 bytes (the create-account link carries values this way).
#include "sxi/core/String.h"

// Standard Base64 (RFC 4648 alphabet, padded, one line) of the text's UTF-8 bytes; the empty text
// gives the empty text. The result is 4 * ceil(bytes / 3) characters long.
Sxi::String Base64OfUtf8(const Sxi::String& text);
