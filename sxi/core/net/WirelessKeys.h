#pragma once
// Keys of the Wi-Fi model: which texts are acceptable as a WPA passphrase, a WPA pre-shared key
// in hexadecimal or a WEP key; random passphrases and WEP keys; and the WPA pre-shared key of a
// passphrase and a network name (IEEE 802.11i).
#include <cstdint>

#include "sxi/core/String.h"

namespace Sxi::Networking {

// The 64 characters a generated passphrase is made of: letters and digits that cannot be taken
// for one another (no i, l, I, O, S, 0, 1, 5) and ten symbols.
extern const char kPassphraseAlphabet[65];

// 8 to 63 units, all printable ASCII (0x20-0x7E).
bool IsValidPassphrase(const String& text);
// Exactly 64 hexadecimal digits.
bool IsValidPreSharedKey(const String& text);
// Exactly 10 or 26 hexadecimal digits (keys typed as 5 or 13 characters are not accepted).
bool IsValidWepKey(const String& text);

// A random passphrase of the length's low 16 bits, clamped to 8..63, from the alphabet above.
// Empty when no random bytes could be had.
String GeneratePassphrase(uint32_t length);
// 5 (WEP-40) or 13 (WEP-104) random bytes as upper-case hexadecimal; empty when no random bytes
// could be had.
String GenerateWep40Key();
String GenerateWep104Key();

// PBKDF2-HMAC-SHA1 of the passphrase's UTF-8 bytes salted with the SSID's bytes (SsidBytes), 4096 iterations, 32
// bytes, as 64 upper-case hexadecimal digits; empty when the passphrase is not valid.
String DerivePreSharedKey(const String& passphrase, const String& ssid);

}  // namespace Sxi::Networking
