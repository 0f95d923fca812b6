/*
 * Implements the Blowfish cipher over a reference-counted key block shared by copies. SetKey
 * builds a new block from the given key or DefaultKey, and Schedule fills its P and S tables.
 * EncryptWords and DecryptWords encipher one block of two words, RunEcb processes a buffer in ECB
 * mode, and Run adds CBC chaining through the block's currentChain, which persists between calls.
 * The hex text forms pad UTF-8 to whole blocks and always use ECB, so they never touch the chain.
 */
#include "sxi/core/Blowfish.h"

#include <cstring>

#include "sxi/core/BlowfishTables.h"
#include "sxi/core/Unicode.h"
#include "sxi/core/System.h"

// The value shipped with the build for the "CipherDefaultKey" setting comes from the build
// configuration (SXI_CIPHER_DEFAULT_KEY in sxi/core/CMakeLists.txt), its only definition.
#ifndef SXI_CIPHER_DEFAULT_KEY
#error "SXI_CIPHER_DEFAULT_KEY must be set by the build configuration"
#endif

namespace Sxi::Crypto {

namespace {

// Also bounds the hexadecimal key text at 112 digits.
constexpr int32_t kMaxKeyLength = 56;

// Big-endian: the bytes 01 02 03 04 load as 0x01020304; Store is the inverse.
inline uint32_t Load(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void Store(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// A key of 1..56 bytes from hexadecimal text, or empty.
ByteArray KeyFromHex(const String& hex) {
    // Only an even count of 2 to 112 digits is accepted: 10 digits give a 5-byte key, while 9 or
    // 114 give an empty key, which makes DefaultKey fall back.
    if (hex.Length() < 2 || hex.Length() > 2 * kMaxKeyLength || hex.Length() % 2 != 0) return ByteArray();
    return ByteArray::FromHex(hex);
}

}  // namespace

ByteArray Blowfish::DefaultKey() {
    // The build value is used only when the setting is missing or malformed; a malformed build
    // value gives an empty key.
    ByteArray configured = KeyFromHex(System::CipherDefaultKeySetting());
    if (configured.Size() > 0) return configured;
    return KeyFromHex(String::FromAscii(SXI_CIPHER_DEFAULT_KEY));
}

Blowfish::Blowfish() { SetKey(ByteArray()); }

Blowfish::Blowfish(const ByteArray& key) { SetKey(key); }

Blowfish::Blowfish(const ByteArray& key, ChainValue chain) { SetKey(key, chain); }

Blowfish::Blowfish(ChainValue chain) { SetKey(ByteArray(), chain); }

void Blowfish::SetKey(const ByteArray& key) { SetKey(key, ChainValue()); }

void Blowfish::SetKey(const ByteArray& key, ChainValue chain) {
    // The new block is made before scheduling, so copies sharing the old block keep the old key
    // and chain; a 60-byte key uses its first 56 bytes.
    ByteArray used = key.Size() > 0 ? key : DefaultKey();
    block_.MakeNew();
    int32_t length = used.Size() < kMaxKeyLength ? used.Size() : kMaxKeyLength;
    Schedule(used.Data(), length, chain);
}

// Both chain values are reset here, so a new key always starts a new CBC chain.
void Blowfish::Schedule(const uint8_t* key, int32_t length, ChainValue chain) {
    KeyBlock& b = *block_;
    b.initialChain = chain;
    b.currentChain = chain;
    std::memcpy(b.p, Detail::kBlowfishInitialP, sizeof b.p);
    std::memcpy(b.s, Detail::kBlowfishInitialS, sizeof b.s);
    // The key is cycled over the 72 bytes of P; with a 5-byte key, P[0] takes bytes 0 to 3 and
    // P[1] takes bytes 4, 0, 1 and 2. An empty key leaves P at its initial values.
    if (length > 0) {
        int32_t k = 0;
        for (uint32_t& word : b.p) {
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i) {
                v = (v << 8) | key[k];
                k = (k + 1) % length;
            }
            word ^= v;
        }
    }
    // A running block starting at zero is enciphered 521 times (9 pairs for P, 512 for S). Each
    // result replaces the next pair, and later encryptions already use the replaced entries, so
    // the order of these loops cannot change.
    uint32_t left = 0, right = 0;
    for (int i = 0; i < 18; i += 2) {
        EncryptWords(left, right);
        b.p[i] = left;
        b.p[i + 1] = right;
    }
    for (auto& box : b.s) {
        for (int i = 0; i < 256; i += 2) {
            EncryptWords(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
}

// The macro reads a local named `s`, so every function using it declares one.
#define SXI_BF_F(x) ((((s[0][(x) >> 24] + s[1][((x) >> 16) & 0xFF]) ^ s[2][((x) >> 8) & 0xFF]) + s[3][(x) & 0xFF]))

void Blowfish::EncryptWords(uint32_t& left, uint32_t& right) const {
    const KeyBlock& b = *block_;
    const auto& s = b.s;
    // P[0] is applied first, P[1] to P[16] in eight pairs of rounds, and P[17] last; the final
    // assignment undoes the last half-swap.
    uint32_t l = left ^ b.p[0], r = right;
    for (int i = 1; i < 16; i += 2) {
        r ^= SXI_BF_F(l) ^ b.p[i];
        l ^= SXI_BF_F(r) ^ b.p[i + 1];
    }
    left = r ^ b.p[17];
    right = l;
}

void Blowfish::DecryptWords(uint32_t& left, uint32_t& right) const {
    const KeyBlock& b = *block_;
    const auto& s = b.s;
    // The same rounds with P taken in reverse, from P[17] down to P[0].
    uint32_t l = left ^ b.p[17], r = right;
    for (int i = 16; i > 0; i -= 2) {
        r ^= SXI_BF_F(l) ^ b.p[i];
        l ^= SXI_BF_F(r) ^ b.p[i - 1];
    }
    left = r ^ b.p[0];
    right = l;
}

void Blowfish::EncryptBlock(uint8_t block[8]) const {
    uint32_t l = Load(block), r = Load(block + 4);
    EncryptWords(l, r);
    Store(block, l);
    Store(block + 4, r);
}

void Blowfish::DecryptBlock(uint8_t block[8]) const {
    uint32_t l = Load(block), r = Load(block + 4);
    DecryptWords(l, r);
    Store(block, l);
    Store(block + 4, r);
}

// Two blocks at a time: their rounds are independent, so the processor overlaps the S-box loads
// of one with those of the other.
void Blowfish::RunEcb(uint8_t* bytes, int32_t size, bool encrypt) const {
    const KeyBlock& b = *block_;
    const auto& s = b.s;
    uint8_t* p = bytes;
    uint8_t* end = bytes + size;
    // Blocks are taken in pairs of 16 bytes; since the size is a multiple of 8, at most one block
    // is left for the second loop, e.g. 40 bytes give two pairs and one single block.
    for (; end - p >= 16; p += 16) {
        uint32_t l0 = Load(p), r0 = Load(p + 4), l1 = Load(p + 8), r1 = Load(p + 12);
        const uint32_t first = encrypt ? b.p[0] : b.p[17];
        l0 ^= first;
        l1 ^= first;
        for (int i = 1; i < 17; i += 2) {
            // For decryption the keys mirror DecryptWords: i = 1 gives P[16] and P[15].
            uint32_t k1 = encrypt ? b.p[i] : b.p[17 - i], k2 = encrypt ? b.p[i + 1] : b.p[16 - i];
            r0 ^= SXI_BF_F(l0) ^ k1;
            r1 ^= SXI_BF_F(l1) ^ k1;
            l0 ^= SXI_BF_F(r0) ^ k2;
            l1 ^= SXI_BF_F(r1) ^ k2;
        }
        const uint32_t last = encrypt ? b.p[17] : b.p[0];
        Store(p, r0 ^ last);
        Store(p + 4, l0);
        Store(p + 8, r1 ^ last);
        Store(p + 12, l1);
    }
    for (; p < end; p += 8) {
        uint32_t l = Load(p), r = Load(p + 4);
        if (encrypt)
            EncryptWords(l, r);
        else
            DecryptWords(l, r);
        Store(p, l);
        Store(p + 4, r);
    }
}

#undef SXI_BF_F

bool Blowfish::Run(uint8_t* bytes, int32_t size, int mode, bool encrypt) {
    // Any mode other than Cbc runs ECB, which ignores the chain.
    if (bytes == nullptr || size <= 0 || size % 8 != 0) return false;
    if (mode != Cbc) {
        RunEcb(bytes, size, encrypt);
        return true;
    }
    uint8_t* end = bytes + size;
    ChainValue c = block_->currentChain;
    // Encryption XORs each plain block with the chain and the cipher block becomes the next chain.
    // Decryption saves the cipher block before deciphering, because it is the next chain.
    for (uint8_t* p = bytes; p < end; p += 8) {
        uint32_t l = Load(p), r = Load(p + 4);
        if (encrypt) {
            l ^= c.left;
            r ^= c.right;
            EncryptWords(l, r);
            c = {l, r};
        } else {
            ChainValue cipher{l, r};
            DecryptWords(l, r);
            l ^= c.left;
            r ^= c.right;
            c = cipher;
        }
        Store(p, l);
        Store(p + 4, r);
    }
    // Stored back in the shared block, so two 8-byte calls give the same bytes as one 16-byte
    // call.
    block_->currentChain = c;
    return true;
}

bool Blowfish::Encrypt(ByteArray& data, int mode) {
    if (data.Size() == 0 || data.Size() % 8 != 0) return false;
    // Read-only data gives a null MutableData, so Run returns false and leaves the bytes
    // untouched.
    return Run(data.MutableData(), data.Size(), mode, true);
}

bool Blowfish::Decrypt(ByteArray& data, int mode) {
    if (data.Size() == 0 || data.Size() % 8 != 0) return false;
    return Run(data.MutableData(), data.Size(), mode, false);
}

ByteArray Blowfish::Encrypt(const ByteArray& data, int mode) {
    // The copy has a new, writable block, so read-only input still works.
    ByteArray copy = data.Copy();
    return Encrypt(copy, mode) ? copy : ByteArray();
}

ByteArray Blowfish::Decrypt(const ByteArray& data, int mode) {
    ByteArray copy = data.Copy();
    return Decrypt(copy, mode) ? copy : ByteArray();
}

// Returns to the chain value given when the key was set.
void Blowfish::ResetChain() { block_->currentChain = block_->initialChain; }

Blowfish::ChainValue Blowfish::Chain() const { return block_->currentChain; }

String Blowfish::EncryptToHex(const String& text) const {
    if (text.Length() == 0) return String();
    ByteArray utf8 = text.ToUtf8(EncodeFlag::NoTerminator);
    int32_t size = utf8.Size();
    if (size <= 0) return String();
    // Zero fill: 13 UTF-8 bytes become 16, and the ByteArray(int) constructor zeroes the 3 extra
    // bytes.
    int32_t padded = (size + 7) / 8 * 8;
    ByteArray buffer(padded);
    uint8_t* bytes = buffer.MutableData();
    if (bytes == nullptr) return String();
    std::memcpy(bytes, utf8.Data(), static_cast<size_t>(size));
    RunEcb(bytes, padded, true);
    return buffer.ToHex();
}

String Blowfish::DecryptFromHex(const String& hex) const {
    if (hex.Length() == 0) return String();
    ByteArray bytes = ByteArray::FromHex(hex);
    // Cipher text that is not whole blocks is no message of ours: nothing is read from it.
    if (bytes.Size() == 0 || bytes.Size() % 8 != 0) return String();
    uint8_t* data = bytes.MutableData();
    if (data == nullptr) return String();
    RunEcb(data, bytes.Size(), false);
    int32_t size = bytes.Size();
    while (size > 0 && data[size - 1] == 0) --size;
    if (size == 0) return String();
    return String::FromUtf8(reinterpret_cast<const char*>(data), size);
}

// The key is scheduled anew on each call; UTF-8 key text longer than 56 bytes is cut to its first
// 56.
String EncryptToHex(const String& text, const String& keyText) {
    if (text.Length() == 0) return String();
    if (keyText.Length() == 0) return Blowfish().EncryptToHex(text);
    return Blowfish(keyText.ToUtf8(EncodeFlag::NoTerminator)).EncryptToHex(text);
}

String DecryptFromHex(const String& hex, const String& keyText) {
    if (hex.Length() == 0) return String();
    if (keyText.Length() == 0) return Blowfish().DecryptFromHex(hex);
    return Blowfish(keyText.ToUtf8(EncodeFlag::NoTerminator)).DecryptFromHex(hex);
}

}  // namespace Sxi::Crypto
