/*
 * Checks texts against the length and character rules of WPA passphrases, hexadecimal pre-shared
 * keys and WEP keys, makes random passphrases and WEP keys from Random::Bytes, and derives a
 * pre-shared key from a passphrase and an SSID with Crypto::DeriveKey. Each generator returns the
 * empty string when fewer random bytes arrive than were asked for.
 */
#include "sxi/core/net/WirelessKeys.h"

#include "sxi/core/Hash.h"
#include "sxi/core/Unicode.h"
#include "sxi/core/Random.h"
#include "sxi/core/net/WLanSsid.h"

namespace Sxi::Networking {

const char kPassphraseAlphabet[65] = "abcdefghjkmnopqrstuvwxyzABCDEFGHJKLMNPQRTUVWXYZ2346789!@#%&*-=+?";

namespace {

String RandomHex(int32_t bytes) {
    ByteArray random = Random::Bytes(bytes);
    if (random.Size() != bytes) return String();
    return random.ToHex();
}

}  // namespace

bool IsValidPassphrase(const String& text) {
    return text.Length() >= 8 && text.Length() <= 63 && text.IsPrintableAscii();
}

bool IsValidPreSharedKey(const String& text) { return text.Length() == 64 && text.IsHexDigits(); }

bool IsValidWepKey(const String& text) { return (text.Length() == 10 || text.Length() == 26) && text.IsHexDigits(); }

String GeneratePassphrase(uint32_t length) {
    // Only the low 16 bits count before clamping: 0x10005 keeps 5 and becomes 8, while 100 becomes
    // 63.
    uint32_t count = length & 0xFFFF;
    if (count < 8) count = 8;
    if (count > 63) count = 63;
    ByteArray random = Random::Bytes(static_cast<int32_t>(count));
    if (random.Size() != static_cast<int32_t>(count)) return String();
    char16_t* units;
    String result = String::Allocate(static_cast<int32_t>(count), units);
    if (units == nullptr) return String();
    for (uint32_t i = 0; i < count; ++i)
        units[i] = static_cast<char16_t>(kPassphraseAlphabet[random[static_cast<int32_t>(i)] & 0x3F]);
    return result;
}

String GenerateWep40Key() { return RandomHex(5); }

String GenerateWep104Key() { return RandomHex(13); }

String DerivePreSharedKey(const String& passphrase, const String& ssid) {
    if (!IsValidPassphrase(passphrase)) return String();
    ByteArray password = passphrase.ToUtf8(EncodeFlag::NoTerminator);
    std::string ssidBytes = SsidBytes(ssid);
    ByteArray salt(ssidBytes.data(), static_cast<int32_t>(ssidBytes.size()));
    return Crypto::DeriveKey(password, salt, 4096, 32).ToHex();
}

}  // namespace Sxi::Networking
