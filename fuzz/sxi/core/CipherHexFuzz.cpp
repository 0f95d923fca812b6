// Hexadecimal cipher text as the daemon receives it: any text deciphers without harm, and text
// enciphered here comes back unchanged.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzCheck.h"
#include "sxi/core/Blowfish.h"
#include "sxi/core/String.h"

using fuzzsupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    static const Sxi::Crypto::Blowfish cipher(Sxi::ByteArray("fuzzing key of the daemon protocol", 34));
    Sxi::String text = Sxi::String::FromUtf8(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    Sxi::String plain = cipher.DecryptFromHex(text);
    (void)plain;
    Sxi::String hex = cipher.EncryptToHex(text);
    Check(text.Length() == 0 ? hex.Length() == 0 : hex.Length() > 0 && hex.Length() % 16 == 0);
    // Text that does not end in U+0000 survives the round trip (Strings hold no U+0000 at all).
    Check(cipher.DecryptFromHex(hex) == text);
    return 0;
}
