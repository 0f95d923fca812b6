#include "setup/win/WinBase64.h"

#include "sxi/core/ByteArray.h"
#include "sxi/core/Unicode.h"

Sxi::String Base64OfUtf8(const Sxi::String& text) {
    // The encoder sizes its own output (4 characters for every 3 bytes begun), so no text is too
    // long or too short for it, the empty one included.
    return text.ToUtf8(Sxi::EncodeFlag::NoTerminator).ToBase64(0);
}
